#include "DbCompareRun.h"

#include "AdminSteps.h"
#include "ConsoleReport.h"
#include "DataSync.h"
#include "ScriptSide.h"

#include "qorEngineComponents.h"
#include "qorScriptCheck.h"
#include "qorScriptFile.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <functional>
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
    TRun(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aErr, bool aProgressBar,
         TRunOutcome& aOutcome, std::shared_ptr<qor::TQORQueryRecording> aMasterReads)
        : fOptions(aOptions), fReport(aErr, aCredentials.Password, aProgressBar), fOutcome(aOutcome) {
        SetUpAttachment(fMasterDb, aOptions.Master, aCredentials);
        SetUpAttachment(fTargetDb, aOptions.Target, aCredentials);
        fEngine = std::make_unique<qor::TEngineComponents>(fMasterDb, fTargetDb);
        qor::TEngineComponents& e = *fEngine;
        // The master does not change while the run lasts: what it answered once answers again.
        e.QORConnectionIBX_SOURCE.SetRecording(aMasterReads ? std::move(aMasterReads)
                                                            : std::make_shared<qor::TQORQueryRecording>());
        e.ShowFullLog = aOptions.Verbose;
        e.DataScriptFile = aOptions.DataScriptFile;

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
        const int code = RunSteps(aScript);
        fOutcome.FirstError = fReport.FirstError();
        return code;
    }

private:
    int RunSteps(std::ostream& aScript) {
        if (!fOptions.RunScript.empty()) return RunSavedScript();
        ApplySelection(*fEngine, fOptions.Admin);
        std::vector<std::string> script;
        const bool compared = Compare(script);
        if (Interrupted() || !compared) return exError;
        fOutcome.Statements = fEngine->ChangingStatements();
        const std::vector<qor::TDataLoss> losses = DataLoss();
        if (fOptions.Admin.Plan) return Plan(script, losses, aScript);
        for (const qor::TDataLoss& loss : losses) fReport.Line("warning: data loss: " + qor::DataLossLine(loss));
        if (!WriteScript(script, aScript)) return exError;
        if (fOptions.Execute && Refused(losses)) return exRefused;
        // Reference rows are compared on the target as it will be: after the structure.
        bool structureMatches = HoldsOnlyHeader(script);
        if (fOptions.Execute) {
            if (!Execute()) return exError;
        }
        int dataChanges = 0;
        if (!fOptions.Admin.Data.empty()) {
            const TDataSyncResult data =
                fOptions.Execute ? SyncReferenceData(*fEngine, fOptions.Admin.Data, true, fReport)
                                 : SyncReferenceData(*fEngine, fOptions.Admin.Data, false, fReport, fOptions.OutputFile);
            fOutcome.RowChanges = data.Changes;
            if (Interrupted() || !data.Ok) return exError;
            if (!fOptions.Execute && !WriteScript(data.Script, aScript, true)) return exError;
            dataChanges = fOptions.Execute ? 0 : data.Changes;
        }
        if (fOptions.Execute && fOptions.Check) {
            const bool compared = !Interrupted() && Compare(script);
            if (!compared) return exError;
            structureMatches = HoldsOnlyHeader(script);
            if (!fOptions.Admin.Data.empty()) dataChanges = SyncReferenceData(*fEngine, fOptions.Admin.Data, false, fReport).Changes;
        }
        if (!fOptions.Check) return exDone;
        if (dataChanges == 0 && structureMatches) return exMatch;
        fReport.Line("dbcompare: TARGET does not match MASTER");
        return exDiffers;
    }

    // An interrupt asked the run to stop: nothing more is started.
    bool Interrupted() {
        if (!qor::qorStopRequested()) return false;
        fOutcome.Interrupted = true;
        fReport.Line("dbcompare: interrupted");
        return true;
    }

    // A saved script runs as saved, behind the same gate: its drops of tables and stored columns
    // that hold rows (no comparison stands behind it to warn about anything else).
    int RunSavedScript() {
        if (!LoadSavedScript(*fEngine, fOptions.RunScript, fReport)) return exError;
        const std::vector<qor::TDataLoss> losses = DataLoss();
        for (const qor::TDataLoss& loss : losses) fReport.Line("warning: data loss: " + qor::DataLossLine(loss));
        if (Refused(losses)) return exRefused;
        const bool ok = Execute();
        // What the executor does not run (SELECT, SET ...) is logged as skipped and counted.
        if (const int skipped = fEngine->aIBSQLExec.Skipped; skipped > 0)
            fReport.Line("dbcompare: " + std::to_string(skipped) + " statement(s) of the script skipped (not run by the executor)");
        return ok ? exDone : exError;
    }

    // The statements of the executor's list that would lose stored data; a script TARGET holds
    // no rows to count.
    std::vector<qor::TDataLoss> DataLoss() {
        if (IsScriptFile(fOptions.Target)) return qor::ScriptDataLoss(*fEngine, nullptr);
        return qor::ScriptDataLoss(*fEngine, &fTargetDb);
    }

    // Nothing runs when data would be lost, unless the user allows it.
    bool Refused(const std::vector<qor::TDataLoss>& aLosses) {
        if (aLosses.empty() || fOptions.Admin.AllowDataLoss) return false;
        for (const qor::TDataLoss& loss : aLosses) fOutcome.Refused.push_back(fReport.Masked(qor::DataLossLine(loss)));
        fReport.Line("dbcompare: nothing executed: " + std::to_string(aLosses.size()) +
                     " statement(s) would lose stored data (--allow-data-loss runs them)");
        return true;
    }

    // Runs the executor's list against the target; false (summarised) when a statement failed.
    bool Execute() {
        if (Interrupted()) return false;
        fOutcome.Executed = fOutcome.Executed || fEngine->ChangingStatements() > 0;
        const bool ok = fEngine->ExecuteScript();
        fReport.EndProgress();
        if (!ok && qor::qorStopRequested()) {
            // The executor stops between statements: what ran is committed, the rest is not.
            fOutcome.Interrupted = true;
            fReport.Line("dbcompare: interrupted: the update stopped after its current statement");
            return false;
        }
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
            // A script side that could not be read names its errors as --run-script does.
            if (IsScriptFile(fOptions.Master) || IsScriptFile(fOptions.Target))
                ReportScriptErrors(fEngine->aDBComparer.MsgManager(), fReport);
            return false;
        }
        // A selected object that needs what TARGET lacks and the selection leaves out: the server
        // would refuse the script, so none is written or run.
        const std::vector<std::string> missing = MissingContextLines(*fEngine, fOptions.Admin);
        for (const std::string& line : missing) fReport.Error(line);
        if (!missing.empty()) {
            fReport.Line("dbcompare: nothing executed: the selection leaves out " + std::to_string(missing.size()) +
                         " object(s) that selected objects need and TARGET lacks");
            return false;
        }
        // Changes the script makes with a risk, or cannot make, are named.
        for (const qor::TWrnLine& warning : fEngine->aDBComparer.WrnScript()) fReport.Line("warning: " + warning.Text);
        aScript = fEngine->GetScript();
        return true;
    }

    // The check rule on the structure script the executor holds now.
    bool HoldsOnlyHeader(const std::vector<std::string>& aScript) {
        const std::vector<std::string> header = fEngine->GetScriptHeader();
        return IsScriptFile(fOptions.Target) ? ScriptTargetMatches(aScript, header)
                                             : qor::ScriptHoldsOnlyHeader(qor::qorJoinLines(aScript), header);
    }

    // The plan instead of the script; the exit status as for --check.
    int Plan(const std::vector<std::string>& aScript, const std::vector<qor::TDataLoss>& aLosses, std::ostream& aStdout) {
        std::vector<TPlanEntry> plan = ScriptPlan(*fEngine);
        // Only the header: nothing acted on. A script of nothing but warnings about differences
        // it cannot mend does not match either.
        const bool onlyHeader = HoldsOnlyHeader(aScript);
        if (onlyHeader) plan.clear();
        for (const TDataTable& table : fOptions.Admin.Data) {
            const TDataSyncResult data = SyncReferenceData(*fEngine, {table}, false, fReport);
            if (!data.Ok) return exError;
            if (data.Changes > 0)
                plan.push_back({"data", table.Table, "synchronise rows", std::to_string(data.Changes) + " row statement(s)",
                                "rows differ from MASTER by " + table.Key, data.Changes, {}});
        }
        const std::vector<std::string> warnings = fEngine->ComparisonWarnings();
        const std::string text = fOptions.Admin.Json ? PlanJson(plan, warnings, aLosses) : PlanText(plan, warnings, aLosses);
        if (!WriteText(text, aStdout, false)) return exError;
        return plan.empty() && onlyHeader ? exMatch : exDiffers;
    }

    // The script to standard output, or saved as the engine saves scripts.
    bool WriteScript(const std::vector<std::string>& aLines, std::ostream& aStdout, bool aAppend = false) {
        if (fOptions.OutputFile.empty()) return WriteText(qor::qorJoinLines(aLines), aStdout, aAppend);
        return Saved([&] { qor::SaveScriptFile(fOptions.OutputFile, aLines, aAppend); });
    }

    bool WriteText(const std::string& text, std::ostream& aStdout, bool aAppend) {
        if (!fOptions.OutputFile.empty()) return Saved([&] { qor::SaveTextFile(fOptions.OutputFile, text, aAppend); });
        aStdout << text;
        aStdout.flush();
        if (!aStdout) fReport.Error("the script could not be written to standard output");
        return static_cast<bool>(aStdout);
    }

    // Runs a writing of the output file; false (reported) when it failed.
    bool Saved(const std::function<void()>& aSave) {
        try {
            aSave();
        } catch (const std::runtime_error&) {
            fReport.Error("the script could not be written to " + fOptions.OutputFile);
            return false;
        }
        return true;
    }

    const TDbCompareOptions& fOptions;
    TConsoleReport fReport;
    TRunOutcome& fOutcome;
    qor::TIBDatabase fMasterDb;
    qor::TIBDatabase fTargetDb;
    std::unique_ptr<qor::TEngineComponents> fEngine;
    std::unique_ptr<TScriptSides> fScriptSides;
};

}  // namespace

int RunDbCompare(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aScript,
                 std::ostream& aErr, bool aProgressBar, TRunOutcome* aOutcome,
                 std::shared_ptr<qor::TQORQueryRecording> aMasterReads) {
    TRunOutcome ignored;
    TRunOutcome& outcome = aOutcome ? *aOutcome : ignored;
    try {
        TRun run(aOptions, aCredentials, aErr, aProgressBar, outcome, std::move(aMasterReads));
        return run.Run(aScript);
    } catch (const std::exception& e) {
        // Nothing should escape the engine; if something does, it is still an error, masked.
        TConsoleReport report(aErr, aCredentials.Password, false);
        report.Error(e.what());
        if (outcome.FirstError.empty()) outcome.FirstError = report.FirstError();
        return exError;
    }
}

}  // namespace dbcompare
