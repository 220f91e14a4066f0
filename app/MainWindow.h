// The update window: the numbered step buttons, the server field, the database selector, the log
// and script panes and the progress bar. The steps themselves run in the workflow.
#pragma once

#include "UpdateWorkflow.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTextEdit;

namespace velmora {

class TMainF : public QMainWindow {
public:
    explicit TMainF(const TConnectionSettings& aSettings, QWidget* aParent = nullptr);
    ~TMainF() override;

    TUpdateWorkflow& Workflow() { return *fWorkflow; }

    // Controls (object names as the members).
    QLineEdit* eServer = nullptr;
    QComboBox* cbDatabase = nullptr;
    QLineEdit* eDirectory = nullptr;
    QPushButton* ConnectBtn = nullptr;
    QPushButton* CompareBtn = nullptr;
    QPushButton* UpdateBtn = nullptr;
    QPushButton* CheckBtn = nullptr;
    QPushButton* btnDataCompare = nullptr;
    QPushButton* btndataUpdate = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* ExitBtn = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPlainTextEdit* MemoHelp = nullptr;
    QTextEdit* MemoExtr = nullptr;
    QPlainTextEdit* MemoResult = nullptr;
    QSplitter* Splitter1 = nullptr;
    QStatusBar* aStatusBar = nullptr;

    // Shows a modal message: the default is a message box, or standard error on a platform
    // without a screen (offscreen, minimal), so that nothing waits for a click nobody can make.
    std::function<void(const std::string& aText)> MessageBox;
    // Asks before step 3 runs a script that would lose stored data; true only for an explicit
    // yes. The default is a question whose default answer is no (no on a platform without a
    // screen).
    std::function<bool(const std::string& aText)> ConfirmDataLoss;

    // Log handler: the password masked, the line appended, the newest line kept in view.
    void LogNextLine(qor::TObject* Sender, const std::string& LogText);
    // Progress handler.
    void IBDBExtract_SOURCEProgressUpdate(qor::TObject* Sender, int Value, int MaxValue);

    // Button and selector handlers.
    void ConnectBtnClick();
    void CompareBtnClick();
    void UpdateBtnClick();
    void CheckBtnClick();
    void btnDataCompareClick();
    void btndataUpdateClick();
    void btnCheckClick();
    void ExitBtnClick();
    void cbDatabaseChange();

protected:
    void resizeEvent(QResizeEvent* aEvent) override;
    void showEvent(QShowEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;

private:
    void BuildControls();
    void FormCreate();
    void FormResize();
    // Makes the folder field wide enough for the whole folder and the window's minimum size the
    // one at which no caption or folder is cut.
    void FitFolderField();
    void ApplyControls();
    void AppendLogLine(const std::string& aLine);
    void SetScriptPane(const std::vector<std::string>& aLines);
    void ShowModalMessage(const std::string& aText);
    // Gives the user-interface loop a turn during a step (at most every few milliseconds).
    void LetEventsRun();
    // Runs a step handler unless one is running already.
    void RunStep(const std::function<void()>& aStep);

    std::unique_ptr<TUpdateWorkflow> fWorkflow;
    bool fBusy = false;
    long long fLastEventTurn = 0;
};

// The window's base title + ", Ver: " + the version.
std::string MainWindowTitle();
// Unless "Tahoma.txt" exists in the working directory, and when the system has the font
// "Segoe UI", makes it at 9 points the default, message and menu font. True when it did.
bool ApplyDefaultFont();

}  // namespace velmora
