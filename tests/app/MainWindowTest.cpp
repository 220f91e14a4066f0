// The update window offscreen: its controls, captions and enable states through the steps.
#include "AppTestSupport.h"
#include "IBTestAttachment.h"

#include "MainWindow.h"
#include "ProgramVersion.h"
#include "UpdateText.h"

#include "qorStatement.h"
#include "qorUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

using namespace velmora;
using namespace velmora::test;

namespace {

// Builds the one QApplication on the first call and hands the same one to every later call. The
// argc and argv are static because QApplication keeps references to them. The offscreen platform
// is set before construction so the tests run without a display, unless the environment already
// picks a platform.
QApplication& App() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The window with its messages recorded instead of shown.
struct Window {
    // The comma expression calls App() before TMainF is built, so the application object exists
    // before any widget is created.
    Window() : F((App(), TConnectionSettings{TestCredentials().user, TestCredentials().password})) {
        // Replaces the window's message box with a recorder, so a message never opens a modal
        // dialog. The lambda holds this, so it refers to this Window object.
        F.MessageBox = [this](const std::string& aText) { Messages.push_back(aText); };
    }
    std::string Log() const { return F.MemoExtr->toPlainText().toStdString(); }
    // Enabled state of the step controls, in the order of the enable-state table.
    std::string States() const {
        // One character per control, '1' when enabled. For example "1000010" means only ConnectBtn
        // and eServer are enabled.
        std::string s;
        for (QWidget* w : std::initializer_list<QWidget*>{F.ConnectBtn, F.CompareBtn, F.UpdateBtn, F.CheckBtn,
                                                          F.btnDataCompare, F.eServer, F.cbDatabase})
            s += w->isEnabled() ? '1' : '0';
        return s;
    }
    TMainF F;
    std::vector<std::string> Messages;
};

}  // namespace

// Checks every step button by object name: its caption, its enabled state and its visibility,
// including the two buttons that exist but stay hidden.
TEST(MainWindowTest, OpensWithEveryControlInItsInitialState) {
    Window w;
    struct Control {
        const char* name;
        const char* caption;
        bool enabled;
        bool visible;
    } controls[] = {
        {"ConnectBtn", "1. Зареди", true, true},      {"CompareBtn", "2. Сравни", false, true},
        {"UpdateBtn", "3. Изпълни", false, true},     {"CheckBtn", "4. Провери", false, true},
        {"btnDataCompare", "5. Списъци", false, true}, {"btndataUpdate", "6. Изпълни", false, false},
        {"btnCheck", "5. Списъци", true, false},       {"ExitBtn", "Изход", true, true},
    };
    // The window must be shown, because isVisible() is false for every widget of an unshown
    // window.
    w.F.show();
    for (const Control& c : controls) {
        auto* button = w.F.findChild<QPushButton*>(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text().toStdString(), c.caption) << c.name;
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(button->isVisible(), c.visible) << c.name;
    }
    auto* server = w.F.findChild<QLineEdit*>("eServer");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->text(), "127.0.0.1");
    EXPECT_TRUE(server->isEnabled());
    auto* database = w.F.findChild<QComboBox*>("cbDatabase");
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->count(), 1);
    EXPECT_EQ(database->currentText(), "Velmora.fdb");
    EXPECT_FALSE(database->isEditable());
    EXPECT_FALSE(database->isEnabled());
    auto* directory = w.F.findChild<QLineEdit*>("eDirectory");
    ASSERT_NE(directory, nullptr);
    // The folder field shows the process's current directory.
    EXPECT_EQ(directory->text().toStdString(), std::filesystem::current_path().string());
    EXPECT_FALSE(directory->isEnabled());
    for (const char* name : {"Gauge1", "MemoHelp", "MemoExtr", "MemoResult", "Splitter1", "aStatusBar"})
        EXPECT_NE(w.F.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(w.F.MemoExtr->toPlainText().isEmpty());
    EXPECT_TRUE(w.F.MemoResult->toPlainText().isEmpty());
    EXPECT_TRUE(w.F.MemoExtr->isReadOnly());
    EXPECT_TRUE(w.F.MemoHelp->isReadOnly());
    EXPECT_EQ(w.F.MemoHelp->height(), 96);
    // Six blocks: the title, the empty line, the three numbered lines, and an empty last block
    // after the trailing newline.
    EXPECT_EQ(w.F.MemoHelp->document()->blockCount(), 6);
    EXPECT_EQ(w.F.MemoHelp->toPlainText().toStdString(),
              "Актуализация Velmora\n\n"
              "1. Актуализацията се прави на СЪРВЪРА при затворена от всички работни места програма.\n"
              "2. Преди актуализацията ЗАДЪЛЖИТЕЛНО направете АРХИВ на цялата папка.\n"
              "3. Изпълнете последователно стъпки 1-5\n");
    EXPECT_EQ(w.F.windowTitle().toStdString(), "Velmora Update, Ver: " + GetAppVersion());
    // At start only ConnectBtn and eServer are enabled.
    EXPECT_EQ(w.States(), "1000010");
}

TEST(MainWindowTest, LogPaneTakesHalfTheWidthAndShowsLinesAsPlainMaskedText) {
    Window w;
    w.F.show();
    // After the layout runs, the log pane takes half of what is left from a 10-pixel allowance. At
    // width 1010 that is (1010 - 10) / 2 = 500.
    w.F.resize(1010, 700);
    QApplication::processEvents();
    EXPECT_EQ(w.F.MemoExtr->width(), (w.F.width() - 10) / 2);

    // A null sender is accepted. The second line checks that a password between quotes is shown as
    // asterisks, not as its text.
    w.F.LogNextLine(nullptr, "<Source> 127.0.0.1:/a/Source.fdb");
    w.F.LogNextLine(nullptr, "PASSWORD '" + TestCredentials().password + "'");
    EXPECT_EQ(w.Log(), "<Source> 127.0.0.1:/a/Source.fdb\nPASSWORD '********'");
    // Progress arrives as (position, total): position 3 of 7 gives the gauge maximum 7 and value
    // 3.
    w.F.IBDBExtract_SOURCEProgressUpdate(nullptr, 3, 7);
    EXPECT_EQ(w.F.Gauge1->maximum(), 7);
    EXPECT_EQ(w.F.Gauge1->value(), 3);
}

// A second attachment open on the target makes step 1 refuse. Step 1 stays available, and the
// server field and database selector become enabled.
TEST(MainWindowTest, RefusedLoadKeepsStepOneAndEnablesTheSelector) {
    SampleDirectory sample;
    Window w;
    {
        auto other = NewAttachment(sample.TargetConnectionString());
        other->Open();
        w.F.ConnectBtn->click();
        EXPECT_EQ(w.Log(), "<Source> " + sample.SourceConnectionString() + "\n<Target> " +
                               sample.TargetConnectionString() + "\nИма активни клиентски сесии към Velmora: " +
                               qor::qorUpperCase(TestCredentials().user));
        // "1000011": ConnectBtn, eServer and cbDatabase are enabled.
        EXPECT_EQ(w.States(), "1000011");
    }
    // The other attachment closed with its scope, so the same click now loads, makes the backups,
    // and moves on to step 2 only.
    w.F.ConnectBtn->click();
    EXPECT_EQ(w.States(), "0100000");
    EXPECT_NE(w.Log().find("< Database backup. >"), std::string::npos);
}

TEST(MainWindowTest, EnableStatesFollowAFullRun) {
    SampleDirectory sample;
    Window w;
    struct Step {
        QPushButton* button;
        // Each step enables just the next one. After step 5 nothing is enabled.
        const char* states;  // ConnectBtn CompareBtn UpdateBtn CheckBtn btnDataCompare eServer cbDatabase
        const char* closing;  // the step's last two lines: its bracketed end and its summary
    } steps[] = {
        {w.F.ConnectBtn, "0100000", R"(< Program backup. >\nАрхиви: "Backup/Velmora_\d{6}_\d{6}\.fdb", "Backup/Velmora_\d{6}_\d{6}\.exe"; дневник: "Backup/run_\d{6}_\d{6}\.log")"},
        {w.F.CompareBtn, "0010000", R"(< Compare finished. >\nЗагуба на данни: няма\nСкрипт за обновяване: "Backup/update_\d{6}_\d{6}\.sql", команди: \d+, със загуба на данни: 0, предупреждения: 0)"},
        {w.F.UpdateBtn, "0001000", R"(< Script executed succesfully! >\nИзпълнени команди: (\d+) от \1, неуспешни: 0)"},
        {w.F.CheckBtn, "0000100", R"(< Check finished. >\nVelmora\.fdb съответства на Source\.fdb)"},
        {w.F.btnDataCompare, "0000000", R"(Таблица TYPEOFTRANSACTION: данните са приведени към Source\.fdb\nТаблици, приведени към Source\.fdb: 4 от 4)"},
    };
    // Holds the whole log as it stood after the previous step.
    std::string before;
    for (const Step& step : steps) {
        step.button->click();
        EXPECT_EQ(w.States(), step.states) << step.button->objectName().toStdString() << "\n" << w.Log();
        // The log keeps what the steps before showed; the step's own lines follow its separator.
        const std::string log = w.Log();
        // Earlier steps' lines must stay unchanged as the prefix of the log.
        ASSERT_EQ(log.substr(0, before.size()), before) << log;
        if (!before.empty()) {
            // The slice starts at the newline that ends the earlier text. The search for the next
            // newline starts one character later, so it skips that newline and the slice is the
            // newline plus the separator line.
            EXPECT_EQ(log.substr(before.size(), log.find('\n', before.size() + 1) - before.size()),
                      "\n" + StepSeparator(step.button->text().toStdString()));
        }
        // In ECMAScript regex, $ matches only the end of the input, so the closing lines must be
        // the last lines of the log. (?:^|\n) makes them start at a line start. In the closing
        // patterns, \1 requires the executed count to equal the total.
        EXPECT_TRUE(std::regex_search(log, std::regex(std::string("(?:^|\n)") + step.closing + "$"))) << log;
        before = log;
    }
    EXPECT_TRUE(w.Messages.empty()) << ::testing::PrintToString(w.Messages);
    EXPECT_TRUE(w.F.MemoResult->toPlainText().isEmpty());
    // Step 4's check line is trusted only if the witness of both databases agrees as well.
    EXPECT_EQ(WitnessOf(sample.TargetConnectionString()), WitnessOf(sample.SourceConnectionString()))
        << "the check line holds only when Firebird's own extractor agrees";
}

TEST(MainWindowTest, EngineMessagesBecomeModalMessagesThatNeverBlockOffscreen) {
    Window w;
    // Engine messages go through the window's MessageBox hook, with the password masked as in the
    // log.
    qor::ShowMessage("Error: PASSWORD '" + TestCredentials().password + "'");
    EXPECT_EQ(w.Messages, std::vector<std::string>{"Error: PASSWORD '********'"});

    // With the default message box, the text goes to stderr followed by a newline, so nothing
    // waits for a click.
    TMainF plain(TConnectionSettings{"SYSDBA", "pw"});  // the default message box
    testing::internal::CaptureStderr();
    qor::ShowMessage("Error: table not exists");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: table not exists\n");
}

// In a deep folder, shrunk as far as it goes: the whole folder and every caption stay readable.
TEST(MainWindowTest, AtItsMinimumSizeTheWholeFolderAndEveryCaptionAreShown) {
    SampleDirectory sample("a-rather-long-application-folder-Велмора-обновяване-на-сървъра");
    Window w;
    w.F.show();
    // Asking for 1 by 1 leaves the window at its minimum size.
    w.F.resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(w.F.size(), w.F.minimumSize());

    QLineEdit* folder = w.F.eDirectory;
    EXPECT_EQ(folder->text().toStdString(), sample.Path().string());
    // Moving the cursor to the end would scroll the text if it did not fit.
    folder->setCursorPosition(static_cast<int>(folder->text().size()));
    // Nothing scrolled out: the end of the text stands where the whole text's width puts it.
    const QRect cursor = folder->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The cursor lies at or beyond the full text's width, so nothing was scrolled away at the
    // start. Being within the field's width means the end is visible too.
    EXPECT_GE(cursor.center().x(), folder->fontMetrics().horizontalAdvance(folder->text()));
    EXPECT_LE(cursor.center().x(), folder->width());
    for (QPushButton* button : w.F.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        // A visible button narrower than its size hint would cut its caption.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
    }
}

namespace {

// The lines of a text file with CR LF line ends.
std::vector<std::string> LinesOf(const std::filesystem::path& aFile) {
    // A last line without a newline is still returned. No empty entry follows the final CR LF.
    std::vector<std::string> lines;
    std::istringstream in(FileContent(aFile));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// True when the log pane shows its last line whole: scrolled to it, and neither cut at the right
// nor below.
bool LastLineShownWhole(const QTextEdit& aPane) {
    QTextDocument* document = aPane.document();
    // The last block's rectangle is in document coordinates. Subtracting both scroll positions
    // moves it into viewport coordinates, so contains() checks the top, left, right and bottom
    // edges at once.
    QRectF line = document->documentLayout()->blockBoundingRect(document->lastBlock());
    line.translate(-aPane.horizontalScrollBar()->value(), -aPane.verticalScrollBar()->value());
    return QRectF(aPane.viewport()->rect()).contains(line);
}

}  // namespace

// A whole run in the window at its default size, with a reference table that neither database
// has: after each step its summary line is in view, and a picture of the window is written to
// build/screenshots/step-N.png. The table that cannot be compared is reported once, in the log and
// in the run's log file, which holds the log pane's lines.
TEST(MainWindowTest, EachStepEndsWithItsSummaryInViewAtTheDefaultSize) {
    SampleDirectory sample;
    // Dropping the table from both databases leaves step 5 a listed table it cannot compare.
    for (const std::string& database : {sample.TargetConnectionString(), sample.SourceConnectionString()}) {
        AttachedStatement db(database);
        db.Exec("DROP TABLE BANKTYPESTATEMENTSTATUSES");
    }
    Window w;
    w.F.showMaximized();
    QApplication::processEvents();
    // VELMORA_SCREENSHOT_DIR is a build-time path. It is created in case it does not exist yet.
    const std::filesystem::path pictures = VELMORA_SCREENSHOT_DIR;
    std::filesystem::create_directories(pictures);
    const struct {
        QPushButton* button;
        const char* summary;  // the start of the step's last line
    } steps[] = {
        {w.F.ConnectBtn, "Архиви: \"Backup/Velmora_"},
        {w.F.CompareBtn, "Скрипт за обновяване: \"Backup/update_"},
        {w.F.UpdateBtn, "Изпълнени команди: "},
        {w.F.CheckBtn, "Velmora.fdb съответства на Source.fdb"},
        {w.F.btnDataCompare, "Таблици, приведени към Source.fdb: 3 от 4; оставени без промяна: BANKTYPESTATEMENTSTATUSES"},
    };
    // Counts from 1, so the pictures are named step-1.png to step-5.png.
    int number = 0;
    for (const auto& step : steps) {
        ++number;
        step.button->click();
        QApplication::processEvents();
        const std::string log = w.Log();
        // rfind gives the last newline, so the text after it is the last line. If there were no
        // newline, npos + 1 wraps to 0 and the whole log is used.
        EXPECT_TRUE(log.substr(log.rfind('\n') + 1).starts_with(step.summary)) << log;
        EXPECT_TRUE(LastLineShownWhole(*w.F.MemoExtr)) << number;
        const std::filesystem::path picture = pictures / ("step-" + std::to_string(number) + ".png");
        // grab() renders the window into a pixmap, even offscreen.
        EXPECT_TRUE(w.F.grab().save(QString::fromStdString(picture.string()), "PNG")) << picture;
    }

    const std::string log = w.Log();
    const std::string table = "Таблица BANKTYPESTATEMENTSTATUSES";
    // The failed table must appear as its own line, followed by an indented "Error: " line.
    const std::size_t line = log.find("\n" + table + ": данните не са сравнени, оставена без промяна\n  Error: ");
    EXPECT_NE(line, std::string::npos) << log;
    // Searching from two characters past the newline skips this mention, so any later mention of
    // the table fails the test.
    EXPECT_EQ(log.find(table, line + 2), std::string::npos) << log;
    ASSERT_EQ(w.Messages.size(), 1u) << ::testing::PrintToString(w.Messages);  // the message box as well
    // Each line of the single message box text must also appear in the log as a whole line
    // indented by two spaces.
    for (const std::string& messageLine : qor::qorSplitLines(w.Messages[0]))
        EXPECT_NE(log.find("\n  " + messageLine + "\n"), std::string::npos) << messageLine << "\n" << log;

    std::string pane;
    // The run's log file uses CR LF. Joining its lines with "\n" must give exactly the pane's
    // text.
    for (const std::string& fileLine : LinesOf(sample.Path() / w.F.Workflow().RunLogFileName()))
        pane += (pane.empty() ? "" : "\n") + fileLine;
    EXPECT_EQ(pane, log);
}

// A release that drops a column and a table holding the customer's rows: step 2 lists both with
// their rows, step 3 asks naming them and the backup; "no" leaves the target as it was and step 3
// available, "yes" runs the script, and the run's log file holds the list.
TEST(MainWindowTest, StepThreeAsksBeforeLosingDataAndOnlyYesRunsTheScript) {
    SampleDirectory sample;
    LoseCustomerDataInTheRelease(sample);
    Window w;
    std::vector<std::string> questions;
    bool answer = false;
    // Records each question and answers with the current value of answer, so the same hook first
    // refuses and later accepts.
    w.F.ConfirmDataLoss = [&](const std::string& aText) {
        questions.push_back(aText);
        return answer;
    };
    w.F.showMaximized();
    w.F.ConnectBtn->click();
    w.F.CompareBtn->click();
    const std::vector<std::string> atStake = CustomerDataAtStake();
    const std::string log = w.Log();
    for (const std::string& line : atStake) EXPECT_NE(log.find("\n" + line + "\n"), std::string::npos) << line << "\n" << log;
    // Two commands lose data, one for the dropped column and one for the dropped table.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(, със загуба на данни: 2, предупреждения: 0$)"))) << log;
    std::smatch backup;
    // Captures the database backup's path from step 1's summary; the question must name it.
    ASSERT_TRUE(std::regex_search(log, backup, std::regex(R"re(Архиви: "(Backup/Velmora_\d{6}_\d{6}\.fdb)")re"))) << log;
    const std::filesystem::path pictures = VELMORA_SCREENSHOT_DIR;
    std::filesystem::create_directories(pictures);
    EXPECT_TRUE(w.F.grab().save(QString::fromStdString((pictures / "data-loss-step-2.png").string()), "PNG"));

    const std::string target = sample.TargetConnectionString();
    // Snapshots the target before the refused update, to prove the refusal changes nothing.
    const std::string before = WitnessOf(target);
    const auto customers = TableRows(target, "CUSTOMERS", "ID, NAME, CITY");
    const auto notes = TableRows(target, "NOTES", "ID, TEXT");
    w.F.UpdateBtn->click();
    ASSERT_EQ(questions.size(), 1u);
    for (const std::string& line : atStake)
        EXPECT_NE(questions[0].find(line.substr(line.find(": ") + 2)), std::string::npos) << line << "\n" << questions[0];
    EXPECT_NE(questions[0].find(backup[1].str()), std::string::npos) << questions[0];
    EXPECT_TRUE(w.Log().ends_with("\nСкриптът не е изпълнен: загубата на данни не е потвърдена")) << w.Log();
    EXPECT_EQ(WitnessOf(target), before);
    EXPECT_EQ(TableRows(target, "CUSTOMERS", "ID, NAME, CITY"), customers);
    EXPECT_EQ(TableRows(target, "NOTES", "ID, TEXT"), notes);
    // After a refusal, step 3 stays available and step 4 is not enabled.
    EXPECT_TRUE(w.F.UpdateBtn->isEnabled());
    EXPECT_FALSE(w.F.CheckBtn->isEnabled());
    EXPECT_TRUE(w.F.grab().save(QString::fromStdString((pictures / "data-loss-refused.png").string()), "PNG"));

    answer = true;
    // The second attempt asks again; an earlier refusal is not remembered.
    w.F.UpdateBtn->click();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_TRUE(std::regex_search(w.Log(), std::regex(R"(\nИзпълнени команди: (\d+) от \1, неуспешни: 0$)"))) << w.Log();
    EXPECT_EQ(WitnessOf(target), WitnessOf(sample.SourceConnectionString()));
    std::vector<std::string> kept;  // the customers without the dropped city
    // Cutting each row at its last '|' drops the CITY value, the last selected column, which the
    // release removes.
    for (const std::string& row : customers) kept.push_back(row.substr(0, row.rfind('|')));
    EXPECT_EQ(TableRows(target, "CUSTOMERS", "ID, NAME"), kept);
    const std::string file = FileContent(sample.Path() / w.F.Workflow().RunLogFileName());
    // The run's log file records the data-loss list with CR LF line ends, followed by the
    // confirmation with its count of 2.
    for (const std::string& line : atStake) EXPECT_NE(file.find(line + "\r\n"), std::string::npos) << line;
    EXPECT_NE(file.find("Загубата на данни е потвърдена (2 команди)\r\n"), std::string::npos) << file;
}

