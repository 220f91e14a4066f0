#include "DbCompareRun.h"

#include "ConsoleReport.h"
#include "UpdateEngine.h"

#include "qorConnectionIBX.h"
#include "qorDBComparer.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"
#include "qorIBSQLExec.h"
#include "qorScriptCheck.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace dbcompare {

namespace {

// One database: its attachment, the engine connection over it, its structure and extractor.
struct TSide {
    TSide(const std::string& aDatabase, const TCredentials& aCredentials, TConsoleReport& aReport) {
        Attachment.DatabaseName = aDatabase;
        Attachment.SetParamValue("user_name", aCredentials.User);
        Attachment.SetParamValue("password", aCredentials.Password);
        Connection.SetDatabase(&Attachment);
        Connection.OnErrorMessage = [&aReport](qor::TObject*, const std::string& t) { aReport.Error(t); };
        velmora::SetToolStructureOptions(*Structure.IBServerOptions());
        Extract.SetQORConnection(&Connection);
        Extract.SetDBStructure(&Structure);
        Extract.OnErrorMessage = [&aReport](qor::TObject*, const std::string& t) { aReport.Error(t); };
        Extract.OnProgressUpdateEx = [&aReport, this](qor::TObject*, bool aDetailed, const std::string& aText, int aValue,
                                                     int aMax) {
            // Phases move the bar; within a phase only the caption changes.
            if (!aDetailed) aReport.Progress(Label + ": " + aText, aValue, aMax);
        };
    }

    std::string Label;
    qor::TIBDatabase Attachment;
    qor::TQORConnectionIBX Connection;
    qor::TDBStructure Structure;
    qor::TIBDBExtract Extract;
};

class TRun {
public:
    TRun(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aErr, bool aProgressBar)
        : fOptions(aOptions),
          fReport(aErr, aCredentials.Password, aProgressBar),
          fMaster(aOptions.Master, aCredentials, fReport),
          fTarget(aOptions.Target, aCredentials, fReport) {
        fMaster.Label = "master";
        fTarget.Label = "target";
        auto error = [this](qor::TObject*, const std::string& t) { fReport.Error(t); };
        auto verboseLog = [this](qor::TObject*, const std::string& t) {
            if (fOptions.Verbose) fReport.Line(t);
        };
        for (TSide* side : {&fMaster, &fTarget}) {
            side->Extract.ShowFullLog = aOptions.Verbose;
            side->Extract.OnLogNextLine = verboseLog;
        }

        fExec.SetQORConnection(&fTarget.Connection);
        fExec.IBServerOptions.SQLServerVersion = qor::st_Firebird_30;
        velmora::SetToolCompareOptions(fExec.IBServerOptions.IBCompareOptions);
        fExec.OnErrorMessage = error;
        fExec.OnLogNextLine = [this](qor::TObject*, const std::string& t) { fReport.Line(t); };
        fExec.OnProgressUpdate = [this](qor::TObject*, int aValue, int aMax) { fReport.Progress("execute", aValue, aMax); };

        fComparer.SetDBStructureMaster(&fMaster.Structure);
        fComparer.SetDBStructureTarget(&fTarget.Structure);
        fComparer.SetExtractorMaster(&fMaster.Extract);
        fComparer.SetExtractorTarget(&fTarget.Extract);
        fComparer.SetSQLExec(&fExec);
        velmora::SetToolCompareOptions(fComparer.IBCompareOptions());
        fComparer.SetShowFullLog(aOptions.Verbose);
        fComparer.OnErrorMessage = error;
        fComparer.OnLogNextLine = verboseLog;
    }

    int Run(std::ostream& aScript) {
        std::vector<std::string> script;
        if (!Compare(script)) return exError;
        if (!WriteScript(script, aScript)) return exError;
        if (fOptions.Execute) {
            const bool ok = fExec.ExecuteScript();
            fReport.EndProgress();
            if (!ok || fExec.Errors > 0 || fReport.ErrorCount() > 0) {
                fReport.Line("dbcompare: " + std::to_string(fExec.Errors) + " statement(s) of the script failed");
                return exError;
            }
            if (fOptions.Check && !Compare(script)) return exError;
        }
        if (!fOptions.Check) return exDone;
        if (qor::ScriptHoldsOnlyHeader(Text(script), qor::ScriptHeaderLines(fExec))) return exMatch;
        fReport.Line("dbcompare: TARGET does not match MASTER");
        return exDiffers;
    }

private:
    // Reads both databases and fills the statement list; the rendered script in aScript.
    bool Compare(std::vector<std::string>& aScript) {
        fComparer.ExtractAndCompareDatabases();
        fReport.EndProgress();
        if (fComparer.MsgManager().IsErr() || fReport.ErrorCount() > 0) {
            if (fReport.ErrorCount() == 0) fReport.Error(fComparer.MsgManager().ErrSummary());
            return false;
        }
        // Changes the script makes with a risk, or cannot make, are named.
        for (const qor::TWrnLine& warning : fComparer.WrnScript()) fReport.Line("warning: " + warning.Text);
        aScript.clear();
        fExec.GetScript(aScript, true);
        return true;
    }

    static std::string Text(const std::vector<std::string>& aLines) {
        std::string text;
        for (const std::string& line : aLines) text += line + "\r\n";
        return text;
    }

    bool WriteScript(const std::vector<std::string>& aLines, std::ostream& aStdout) {
        const std::string text = Text(aLines);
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
    TSide fMaster;
    TSide fTarget;
    qor::TIBSQLExec fExec;
    qor::TDBComparer fComparer;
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
