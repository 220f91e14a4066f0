/*
 * Builds the update window and hands the steps to the workflow. The constructor lays out the
 * controls, then gives the workflow a host whose callbacks append log lines, move the progress
 * bar, fill the script pane and re-read the enable flags. It also installs global message and
 * event-turn handlers in the engine library; the destructor clears them before the workflow goes.
 * Each button runs its step through RunStep, which marks the window busy. While busy, log and
 * progress updates let the event loop run at most every 30 ms, and closing is refused.
 */
#include "MainWindow.h"

#include "ProgramVersion.h"
#include "UpdateText.h"

#include "qorProcessMessages.h"
#include "qorStatement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>
#include <iostream>

namespace velmora {

namespace {

const char* const kBaseTitle = "Velmora Update";

const char* const kHelpText =
    "Актуализация Velmora\n"
    "\n"
    "1. Актуализацията се прави на СЪРВЪРА при затворена от всички работни места програма.\n"
    "2. Преди актуализацията ЗАДЪЛЖИТЕЛНО направете АРХИВ на цялата папка.\n"
    "3. Изпълнете последователно стъпки 1-5\n";

QString Q(const std::string& aText) { return QString::fromStdString(aText); }

template <typename Widget>
Widget* Named(Widget* aWidget, const char* aName) {
    aWidget->setObjectName(aName);
    return aWidget;
}

QPushButton* Button(const char* aName, const char* aCaption, QWidget* aParent) {
    return Named(new QPushButton(QString::fromUtf8(aCaption), aParent), aName);
}

bool PlatformHasScreen() {
    const QString platform = QGuiApplication::platformName();
    // Platforms named offscreen or minimal have no screen to show a box on; any other platform
    // counts as having one.
    return platform != "offscreen" && platform != "minimal";
}

long long NowMs() {
    using namespace std::chrono;
    // The steady clock never goes backwards, so the 30 ms throttle in LetEventsRun ignores
    // wall-clock changes.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string MainWindowTitle() { return std::string(kBaseTitle) + ", Ver: " + GetAppVersion(); }

bool ApplyDefaultFont() {
    std::error_code ec;
    // The marker file's mere presence keeps the platform's default font. Thanks to the error code,
    // a failed check counts as absent instead of throwing.
    if (std::filesystem::exists("Tahoma.txt", ec)) return false;
    if (!QFontDatabase::families().contains("Segoe UI")) return false;
    const QFont font("Segoe UI", 9);
    QApplication::setFont(font);
    // Message boxes and menus also get the font by class name, not only through the application
    // default.
    QApplication::setFont(font, "QMessageBox");
    QApplication::setFont(font, "QMenu");
    return true;
}

TMainF::TMainF(const TConnectionSettings& aSettings, QWidget* aParent) : QMainWindow(aParent) {
    setObjectName("MainF");
    BuildControls();

    TWorkflowHost host;
    host.StepStarted = [this](const std::string& aSeparator) {
        // StartStep passes an empty separator for the first step of a run, before anything was
        // logged, so no line is added then.
        if (!aSeparator.empty()) AppendLogLine(aSeparator);
    };
    // The member is read at call time, so a handler replaced after construction is the one asked.
    // An unset handler answers no.
    host.ConfirmDataLoss = [this](const std::string& aText) { return ConfirmDataLoss && ConfirmDataLoss(aText); };
    host.AppendLog = [this](const std::string& aLine) { AppendLogLine(aLine); };
    host.Progress = [this](int aValue, int aMax) { IBDBExtract_SOURCEProgressUpdate(nullptr, aValue, aMax); };
    host.ScriptPane = [this](const std::vector<std::string>& aLines) { SetScriptPane(aLines); };
    host.ControlsChanged = [this] { ApplyControls(); };
    fWorkflow = std::make_unique<TUpdateWorkflow>(aSettings, host);

    MessageBox = [this](const std::string& aText) {
        if (PlatformHasScreen())
            QMessageBox::information(this, windowTitle(), Q(aText));
        else
            std::cerr << aText << std::endl;
    };
    // Yes only when clicked: the default button and a closed box are no.
    ConfirmDataLoss = [this](const std::string& aText) {
        // Without a screen the question is printed and answered no, so an unattended run does not
        // go ahead with data loss.
        if (!PlatformHasScreen()) {
            std::cerr << aText << std::endl;
            return false;
        }
        return QMessageBox::warning(this, windowTitle(), Q(aText), QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
    // Engine components without an error handler show their errors as modal messages.
    qor::SetShowMessageHandler([this](const std::string& aText) { ShowModalMessage(aText); });
    // The engine's long loops give the user-interface loop a turn between units of work.
    qor::qorSetProcessMessagesHandler([this] { LetEventsRun(); });

    // FormCreate needs the workflow for ApplyControls, so it runs last.
    FormCreate();
}

TMainF::~TMainF() {
    // The global handlers capture this window, so they are cleared before it goes. The workflow is
    // then destroyed while the controls its host callbacks touch still exist.
    qor::qorSetProcessMessagesHandler(nullptr);
    qor::SetShowMessageHandler(nullptr);
    fWorkflow.reset();
}

void TMainF::BuildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* top = new QHBoxLayout();

    // The field starts at the same local address the data module falls back to.
    eServer = Named(new QLineEdit("127.0.0.1", central), "eServer");
    cbDatabase = Named(new QComboBox(central), "cbDatabase");
    cbDatabase->setEditable(false);
    // The selector's text becomes the workflow's target, source and program names through
    // SelectDatabase.
    cbDatabase->addItem("Velmora.fdb");
    eDirectory = Named(new QLineEdit(central), "eDirectory");
    // The folder is shown, not edited, because step 1 always uses the process's current directory.
    eDirectory->setEnabled(false);
    ConnectBtn = Button("ConnectBtn", "1. Зареди", central);
    CompareBtn = Button("CompareBtn", "2. Сравни", central);
    UpdateBtn = Button("UpdateBtn", "3. Изпълни", central);
    CheckBtn = Button("CheckBtn", "4. Провери", central);
    btnDataCompare = Button("btnDataCompare", "5. Списъци", central);
    btndataUpdate = Button("btndataUpdate", "6. Изпълни", central);
    btnCheck = Button("btnCheck", "5. Списъци", central);
    ExitBtn = Button("ExitBtn", "Изход", central);
    // The sixth-step and control-view buttons are built and wired but kept hidden.
    btndataUpdate->setVisible(false);
    btnCheck->setVisible(false);

    // The folder on a row of its own, so that the whole of it is shown beside the server fields.
    top->addWidget(eServer);
    top->addWidget(cbDatabase);
    top->addWidget(eDirectory, 1);
    top->addWidget(ExitBtn);
    layout->addLayout(top);
    auto* steps = new QHBoxLayout();
    for (QPushButton* button : {ConnectBtn, CompareBtn, UpdateBtn, CheckBtn, btnDataCompare, btndataUpdate, btnCheck})
        steps->addWidget(button);
    steps->addStretch(1);
    layout->addLayout(steps);

    Gauge1 = Named(new QProgressBar(central), "Gauge1");
    Gauge1->setTextVisible(false);
    // The range of 0 to 100 holds only until the first progress update, which sets its own
    // maximum.
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    layout->addWidget(Gauge1);

    MemoHelp = Named(new QPlainTextEdit(central), "MemoHelp");
    MemoHelp->setReadOnly(true);
    MemoHelp->setFixedHeight(96);
    MemoHelp->setPlainText(QString::fromUtf8(kHelpText));
    layout->addWidget(MemoHelp);

    Splitter1 = Named(new QSplitter(Qt::Horizontal, central), "Splitter1");
    MemoExtr = Named(new QTextEdit(Splitter1), "MemoExtr");
    MemoExtr->setReadOnly(true);
    MemoExtr->setAcceptRichText(false);
    // Lines wrap at the pane's width: paths and summaries are read whole at any window size.
    MemoExtr->setLineWrapMode(QTextEdit::WidgetWidth);
    MemoExtr->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MemoExtr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoResult = Named(new QPlainTextEdit(Splitter1), "MemoResult");
    // The script pane does not wrap, so each script line stays on one screen line.
    MemoResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Splitter1->addWidget(MemoExtr);
    Splitter1->addWidget(MemoResult);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1, 1);

    setCentralWidget(central);
    aStatusBar = Named(new QStatusBar(this), "aStatusBar");
    setStatusBar(aStatusBar);

    QObject::connect(ConnectBtn, &QPushButton::clicked, this, [this] { ConnectBtnClick(); });
    QObject::connect(CompareBtn, &QPushButton::clicked, this, [this] { CompareBtnClick(); });
    QObject::connect(UpdateBtn, &QPushButton::clicked, this, [this] { UpdateBtnClick(); });
    QObject::connect(CheckBtn, &QPushButton::clicked, this, [this] { CheckBtnClick(); });
    QObject::connect(btnDataCompare, &QPushButton::clicked, this, [this] { btnDataCompareClick(); });
    QObject::connect(btndataUpdate, &QPushButton::clicked, this, [this] { btndataUpdateClick(); });
    QObject::connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
    QObject::connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
    // Only a pick by the user runs the selector's handler.
    QObject::connect(cbDatabase, &QComboBox::activated, this, [this](int) { cbDatabaseChange(); });
}

void TMainF::FormCreate() {
    MemoExtr->clear();
    MemoResult->clear();
    {
        // Setting the first entry under a signal blocker emits nothing, so SelectDatabase is not
        // called here.
        const QSignalBlocker quiet(cbDatabase);
        cbDatabase->setCurrentIndex(0);
    }
    ApplyControls();
    eDirectory->setText(Q(WorkingDirectory()));
    FitFolderField();
    setWindowTitle(Q(MainWindowTitle()));
}

void TMainF::FitFolderField() {
    // The field's frame and margins are what its own size hint adds to its 17 characters.
    const QFontMetrics metrics(eDirectory->font());
    // For example, with an 'x' 7 pixels wide and a size hint of 140, the padding is 140 − 119 =
    // 21. That padding is added to the folder text's width, and a negative difference counts as
    // zero.
    const int padding = eDirectory->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    eDirectory->setMinimumWidth(metrics.horizontalAdvance(eDirectory->text()) + std::max(0, padding));
    eDirectory->setCursorPosition(0);
    // No smaller than the layout allows: every caption and the whole folder stay readable.
    centralWidget()->layout()->activate();
    // Activating the layout first makes minimumSizeHint reflect the new field width.
    setMinimumSize(minimumSizeHint());
}

void TMainF::ApplyControls() {
    // Copies each workflow enable flag onto its control; the workflow calls this through the host
    // after changing the flags.
    const TStepControls& c = fWorkflow->Controls();
    ConnectBtn->setEnabled(c.ConnectBtn);
    CompareBtn->setEnabled(c.CompareBtn);
    UpdateBtn->setEnabled(c.UpdateBtn);
    CheckBtn->setEnabled(c.CheckBtn);
    btnDataCompare->setEnabled(c.btnDataCompare);
    btndataUpdate->setEnabled(c.btndataUpdate);
    eServer->setEnabled(c.eServer);
    cbDatabase->setEnabled(c.cbDatabase);
}

void TMainF::FormResize() {
    // The log pane gets half the window less 10 pixels, and the script pane gets the rest of the
    // splitter less its handle. With a width of 810, the left pane is 400; with a 790-pixel
    // splitter and a 5-pixel handle, the right pane is 385.
    const int left = (width() - 10) / 2;
    Splitter1->setSizes({left, std::max(0, Splitter1->width() - left - Splitter1->handleWidth())});
}

void TMainF::resizeEvent(QResizeEvent* aEvent) {
    QMainWindow::resizeEvent(aEvent);
    FormResize();
}

void TMainF::showEvent(QShowEvent* aEvent) {
    QMainWindow::showEvent(aEvent);
    FormResize();
}

void TMainF::closeEvent(QCloseEvent* aEvent) {
    // A step holds the attachments and the engine until it ends.
    if (fBusy)
        aEvent->ignore();
    else
        QMainWindow::closeEvent(aEvent);
}

// Only forwards to the workflow, which masks the password and feeds both the run log and
// AppendLogLine.
void TMainF::LogNextLine(qor::TObject* Sender, const std::string& LogText) { fWorkflow->LogNextLine(Sender, LogText); }

void TMainF::AppendLogLine(const std::string& aLine) {
    QTextCursor cursor(MemoExtr->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is started only after existing text, so the first line has no empty line above
    // it.
    if (!MemoExtr->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(Q(aLine));
    MemoExtr->verticalScrollBar()->setValue(MemoExtr->verticalScrollBar()->maximum());
    // Each line gives the event loop a turn, subject to LetEventsRun's busy check and throttle.
    LetEventsRun();
}

void TMainF::IBDBExtract_SOURCEProgressUpdate(qor::TObject*, int Value, int MaxValue) {
    // The maximum is set before the value, so a value above the old maximum is not rejected.
    Gauge1->setMaximum(MaxValue);
    Gauge1->setValue(Value);
    LetEventsRun();
}

void TMainF::SetScriptPane(const std::vector<std::string>& aLines) {
    QStringList lines;
    for (const std::string& line : aLines) lines << Q(line);
    MemoResult->setPlainText(lines.join('\n'));
}

void TMainF::ShowModalMessage(const std::string& aText) {
    // The workflow gets the unmasked text first: during step 5 it buffers the text, otherwise it
    // logs it masked. Only then is the box shown, with the password masked.
    fWorkflow->RecordMessage(aText);
    if (MessageBox) MessageBox(qor::qorMaskPassword(aText, fWorkflow->Settings().Password));
}

void TMainF::LetEventsRun() {
    // Nothing is processed outside a step, and within a step at most one turn per 30 ms. For
    // example, after a turn at 100 ms, a call at 110 is skipped and one at 135 runs.
    if (!fBusy) return;
    const long long now = NowMs();
    if (now - fLastEventTurn < 30) return;
    fLastEventTurn = now;
    // Clicks delivered here cannot start a second step, since RunStep returns while busy; closing
    // is refused for the same reason.
    QCoreApplication::processEvents();
}

void TMainF::RunStep(const std::function<void()>& aStep) {
    if (fBusy) return;
    fBusy = true;
    try {
        aStep();
    } catch (const std::exception& e) {
        // The flag is cleared before the report, so its log lines no longer hand out event turns
        // and the window can close again.
        fBusy = false;
        // The default error report of a step without its own guard.
        ShowModalMessage(e.what());
        return;
    }
    fBusy = false;
}

void TMainF::ConnectBtnClick() {
    RunStep([this] {
        // The server field and selection are read only at step 1; the later steps use the
        // attachments Load made with them.
        fWorkflow->Server = eServer->text().toStdString();
        fWorkflow->DatabaseSelection = cbDatabase->currentText().toStdString();
        fWorkflow->Load();
    });
}

void TMainF::CompareBtnClick() {
    RunStep([this] { fWorkflow->Compare(); });
}

void TMainF::UpdateBtnClick() {
    RunStep([this] { fWorkflow->Execute(); });
}

void TMainF::CheckBtnClick() {
    RunStep([this] { fWorkflow->Check(); });
}

void TMainF::btnDataCompareClick() {
    RunStep([this] { fWorkflow->Lists(); });
}

void TMainF::btndataUpdateClick() {
    RunStep([this] { fWorkflow->ExecuteAgain(); });
}

void TMainF::btnCheckClick() {
    RunStep([this] { fWorkflow->ControlViewCheck(); });
}

void TMainF::ExitBtnClick() { close(); }

// Only the user's pick reaches this, and it sets the target, source and program names before step
// 1.
void TMainF::cbDatabaseChange() { fWorkflow->SelectDatabase(cbDatabase->currentText().toStdString()); }

}  // namespace velmora
