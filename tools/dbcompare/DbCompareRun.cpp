#include "DbCompareRun.h"

#include "ConsoleReport.h"
#include "ScriptSide.h"
#include "UpdateEngine.h"

#include "qorScriptCheck.h"
#include "qorStatement.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace dbcompare {

namespace {

// An attachment for the given database with the run's credentials.
void SetUpAttachment(qor::TIBDatabase& aAttachment, const std::string& aDatabase, const TCredentials& aCredentials) {
    aAttachment.DatabaseName = aDatabase;
    aAttachment.SetParamValue("user_name", aCredentials.User);
    aAttachment.SetParamValue("password", aCredentials.Password);
}

class TRun {
public:
    TRun(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aErr, bool aProgressBar)
        : fOptions(aOptions), fReport(aErr, aCredentials.Password, aProgressBar) {
        SetUpAttachment(fMasterDb, aOptions.Master, aCredentials);
        SetUpAttachment(fTargetDb, aOptions.Target, aCredentials);
        fEngine = std::make_unique<velmora::TEngineComponents>(fMasterDb, fTargetDb);
        velmora::TEngineComponents& e = *fEngine;
        e.ShowFullLog = aOptions.Verbose;

        auto error = [this](qor::TObject*, const std::string& t) { fReport.Error(t); };
        auto verboseLog = [this](qor::TObject*, const std::string& t) {
            if (fOptions.Verbose) fReport.Line(t);
        };
        for (qor::TQORConnectionIBX* connection : {&e.QORConnectionIBX_SOURCE, &e.QORConnectionIBX_TARGET})
            connection->OnErrorMessage = error;
        const std::pair<qor::TIBDBExtract*, const char*> extractors[] = {{&e.IBDBExtract_SOURCE, "master"},
                                                                         {&e.IBDBExtract_TARGET, "target"}};
        for (const auto& [extractor, label] : extractors) {
            extractor->ShowFullLog = aOptions.Verbose;
            extractor->OnLogNextLine = verboseLog;
            extractor->OnErrorMessage = error;
            extractor->OnProgressUpdateEx = [this, label = std::string(label)](qor::TObject*, bool aDetailed,
                                                                              const std::string& aText, int aValue,
                                                                              int aMax) {
                // Phases move the bar; within a phase only the caption changes.
                if (!aDetailed) fReport.Progress(label + ": " + aText, aValue, aMax);
            };
        }
        e.aIBSQLExec.OnErrorMessage = error;
        e.aIBSQLExec.OnLogNextLine = [this](qor::TObject*, const std::string& t) { fReport.Line(t); };
        e.aIBSQLExec.OnProgressUpdate = [this](qor::TObject*, int aValue, int aMax) {
            fReport.Progress("execute", aValue, aMax);
        };
        e.aDBComparer.OnErrorMessage = error;
        e.aDBComparer.OnLogNextLine = verboseLog;
        fScriptSides = std::make_unique<TScriptSides>(e, aOptions, fReport, aCredentials.User);
    }

    int Run(std::ostream& aScript) {
        if (!fOptions.RunScript.empty())
            return LoadSavedScript(*fEngine, fOptions.RunScript, fReport) && Execute() ? exDone : exError;
        std::vector<std::string> script;
        if (!Compare(script)) return exError;
        if (!WriteScript(script, aScript)) return exError;
        if (fOptions.Execute) {
            if (!Execute()) return exError;
            if (fOptions.Check && !Compare(script)) return exError;
        }
        if (!fOptions.Check) return exDone;
        const std::vector<std::string> header = fEngine->GetScriptHeader();
        if (IsScriptFile(fOptions.Target) ? ScriptTargetMatches(script, header)
                                          : qor::ScriptHoldsOnlyHeader(qor::qorJoinLines(script), header))
            return exMatch;
        fReport.Line("dbcompare: TARGET does not match MASTER");
        return exDiffers;
    }

private:
    // Runs the executor's list against the target; false (summarised) when a statement failed.
    bool Execute() {
        const bool ok = fEngine->ExecuteScript();
        fReport.EndProgress();
        const int failed = fEngine->aIBSQLExec.Errors;
        if (!ok || failed > 0 || fReport.ErrorCount() > 0) {
            fReport.Line("dbcompare: " + std::to_string(failed) + " statement(s) of the script failed");
            return false;
        }
        return true;
    }

    // Reads both databases and fills the statement list; the rendered script in aScript.
    bool Compare(std::vector<std::string>& aScript) {
        const bool compared = fEngine->ExtractAndCompareDatabases();
        fReport.EndProgress();
        if (!compared || fReport.ErrorCount() > 0) {
            if (fReport.ErrorCount() == 0) fReport.Error(fEngine->aDBComparer.MsgManager().ErrSummary());
            return false;
        }
        // Changes the script makes with a risk, or cannot make, are named.
        for (const qor::TWrnLine& warning : fEngine->aDBComparer.WrnScript()) fReport.Line("warning: " + warning.Text);
        aScript = fEngine->GetScript();
        return true;
    }

    bool WriteScript(const std::vector<std::string>& aLines, std::ostream& aStdout) {
        const std::string text = qor::qorJoinLines(aLines);
        if (fOptions.OutputFile.empty()) {
            aStdout << text;
            aStdout.flush();
            if (!aStdout) fReport.Error("the script could not be written to standard output");
            return static_cast<bool>(aStdout);
        }
        std::ofstream file(fOptions.OutputFile, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file) {
            fReport.Error("the script could not be written to " + fOptions.OutputFile);
            return false;
        }
        return true;
    }

    const TDbCompareOptions& fOptions;
    TConsoleReport fReport;
    qor::TIBDatabase fMasterDb;
    qor::TIBDatabase fTargetDb;
    std::unique_ptr<velmora::TEngineComponents> fEngine;
    std::unique_ptr<TScriptSides> fScriptSides;
};

}  // namespace

int RunDbCompare(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aScript,
                 std::ostream& aErr, bool aProgressBar) {
    try {
        TRun run(aOptions, aCredentials, aErr, aProgressBar);
        return run.Run(aScript);
    } catch (const std::exception& e) {
        // Nothing should escape the engine; if something does, it is still an error, masked.
        TConsoleReport report(aErr, aCredentials.Password, false);
        report.Error(e.what());
        return exError;
    }
}

}  // namespace dbcompare
