/*
 * Runs MASTER against many targets at once and writes a summary. RunManyTargets installs a message
 * handler and hands over to TManyTargets. TManyTargets first lists every target, queuing only the
 * first of each database key and marking later ones as the same database. It then checks that the
 * master can be read, and worker threads take queue places from an atomic counter. Each worker
 * attaches its target, claims its database under fLock and calls RunDbCompare with files of its
 * own and the shared master recording. fResults is filled before any thread starts and each queued
 * element is written by the one worker that took it; the summary is written only after every
 * worker is joined.
 */
#include "ManyTargets.h"

#include "ConsoleReport.h"
#include "DbCompareRun.h"
#include "ScriptSide.h"
#include "TargetList.h"
#include "TargetSummary.h"

#include "qorComponent.h"
#include "qorIBAttachment.h"
#include "qorIBSQL.h"
#include "qorQueryRecording.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace dbcompare {

namespace {

namespace fs = std::filesystem;

// The log of the target run on this thread: where the engine's messages meant for a message box go.
thread_local std::ostream* tTargetLog = nullptr;

// What the server calls the database: the file it opened (an alias resolved). Raises the
// client's error when the database cannot be attached.
std::string ServerFileName(const std::string& aTarget, const TCredentials& aCredentials) {
    // Attaches with the given user and password and a UTF8 connection character set; Open throws
    // when the attach fails, which callers catch as std::exception.
    qor::TIBDatabase db;
    db.DatabaseName = aTarget;
    db.SetParamValue("user_name", aCredentials.User);
    db.SetParamValue("password", aCredentials.Password);
    db.SetParamValue("lc_ctype", "UTF8");
    db.Open();
    qor::TIBTransaction transaction;
    // A read-only, read-committed transaction without waiting is enough for one monitoring query.
    transaction.Params = {"read", "read_committed", "rec_version", "nowait"};
    transaction.SetDefaultDatabase(&db);
    qor::TIBSQL query;
    query.SetDatabase(&db);
    query.SetTransaction(&transaction);
    // The Firebird monitoring table mon$database has one row, for the attached database, whose
    // name is the file the server resolved any alias to.
    query.SQL().SetText("select mon$database_name from mon$database");
    query.ExecQuery();
    // No row gives an empty name.
    const std::string name = query.Next() ? qor::qorTrim(query.Fields()[0].AsString()) : std::string();
    transaction.Commit();
    return name;
}

class TManyTargets {
public:
    TManyTargets(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aErr)
        : fOptions(aOptions), fCredentials(aCredentials), fMask(aErr, aCredentials.Password, false) {}

    // Sets up the output folder and the queue, runs the targets unless MASTER fails, and writes
    // the summary; every target gets a result either way.
    int Run(std::ostream& aOut) {
        std::error_code ec;
        // With an error_code, create_directories does not throw, and it reports no error when the
        // folder exists; the is_directory test also catches a path that exists as a file.
        fs::create_directories(fOptions.OutDir, ec);
        if (ec || !fs::is_directory(fOptions.OutDir)) {
            fMask.Error("the folder " + fOptions.OutDir + " cannot be made: " + ec.message());
            return exError;
        }
        // names lines up with fOptions.Targets index by index.
        const std::vector<std::string> names = TargetFileNames(fOptions.Targets);
        std::map<std::string, std::size_t> spelled;  // database key: the first target naming it
        for (std::size_t i = 0; i < fOptions.Targets.size(); ++i) {
            TTargetResult& result = fResults.emplace_back();
            result.Target = fOptions.Targets[i];
            result.FileName = names[i];
            // The key here comes from the spelling alone. For targets A, B, A the queue is [0, 1]
            // and result 2 becomes SameDatabase with Detail "A".
            const auto [first, added] = spelled.emplace(DatabaseKey(result.Target), i);
            if (added)
                fQueue.push_back(i);
            else
                SameAs(result, first->second);
        }
        // An unreadable master marks every queued target Failed; targets already marked
        // SameDatabase keep that state.
        if (!MasterReadable()) {
            for (std::size_t i : fQueue) {
                fResults[i].State = TTargetState::Failed;
                fResults[i].Detail = "MASTER could not be attached";
            }
        } else {
            // Every target's comparison takes the master from what it answered the first.
            fMasterReads = std::make_shared<qor::TQORQueryRecording>();
            RunQueue();
        }
        aOut << (fOptions.Admin.Json ? SummaryJson(fResults) : SummaryText(fResults));
        aOut.flush();
        return WorstExit(fResults);
    }

private:
    // Detail names the target that runs the database, so the summary can point to it.
    void SameAs(TTargetResult& aResult, std::size_t aFirst) {
        aResult.State = TTargetState::SameDatabase;
        aResult.Detail = fResults[aFirst].Target;
    }

    // The master is attached once before any target: a master that cannot be read fails them
    // all at once rather than one by one.
    bool MasterReadable() {
        if (IsScriptFile(fOptions.Master)) {
            if (fs::is_regular_file(fOptions.Master)) return true;
            fMask.Error("MASTER " + fOptions.Master + " cannot be read");
            return false;
        }
        try {
            // The file name is discarded: only whether the attach succeeds matters.
            ServerFileName(fOptions.Master, fCredentials);
            return true;
        } catch (const std::exception& e) {
            fMask.Error("MASTER " + fOptions.Master + " could not be attached: " + e.what());
            return false;
        }
    }

    void RunQueue() {
        // Jobs of zero or less means one thread per hardware thread, and hardware_concurrency may
        // itself be 0.
        unsigned jobs = fOptions.Jobs > 0 ? static_cast<unsigned>(fOptions.Jobs) : std::thread::hardware_concurrency();
        // Clamped to between 1 and the queue size: with 8 hardware threads and 3 targets, 3
        // workers; with an empty queue, one worker that returns at once.
        jobs = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(fQueue.size())));
        std::vector<std::thread> workers;
        for (unsigned w = 0; w < jobs; ++w) workers.emplace_back([this] { Work(); });
        for (std::thread& worker : workers) worker.join();
        // Checked after every worker is joined, so the note follows all progress lines.
        if (qor::qorStopRequested()) {
            std::lock_guard<std::mutex> lock(fLock);
            fMask.Line("dbcompare: interrupted: targets not started are listed as not touched");
        }
    }

    void Work() {
        for (;;) {
            // Tested before taking an index, so after an interrupt no further target is started.
            if (qor::qorStopRequested()) return;
            // The atomic post-increment hands each queue place to exactly one worker.
            const std::size_t next = fNext++;
            if (next >= fQueue.size()) return;
            RunTarget(fResults[fQueue[next]]);
            // fLock guards fDone and the console, so progress lines do not interleave and their
            // counts rise one by one, as in "[2/5] db: ...".
            std::lock_guard<std::mutex> lock(fLock);
            ++fDone;
            const TTargetResult& r = fResults[fQueue[next]];
            fMask.Line("dbcompare: [" + std::to_string(fDone) + "/" + std::to_string(fQueue.size()) + "] " + r.Target +
                       ": " + StateName(r.State));
        }
    }

    // Attaches the target to learn which database it is, claims that database (one run per
    // database), and runs it.
    void RunTarget(TTargetResult& aResult) {
        // A script target keeps the key from its spelling; a database target is keyed with the
        // file the server opened, so two aliases of one file get the same key.
        std::string key = DatabaseKey(aResult.Target);
        if (!IsScriptFile(aResult.Target)) {
            try {
                key = DatabaseKey(aResult.Target, ServerFileName(aResult.Target, fCredentials));
            } catch (const std::exception& e) {
                // RunDbCompare never runs here, so the log is written directly with the masked
                // error.
                aResult.State = TTargetState::NoAttach;
                aResult.Detail = fMask.Masked(e.what());
                WriteLog(aResult, "error: " + aResult.Detail + "\n");
                return;
            }
        }
        {
            std::lock_guard<std::mutex> lock(fLock);
            // Lookup and insertion happen under one lock, so two workers that reach the same
            // database cannot both claim it.
            if (const auto claimed = fClaimed.find(key); claimed != fClaimed.end()) {
                SameAs(aResult, claimed->second);
                return;
            }
            // The index is taken by pointer arithmetic, valid because fResults is not resized once
            // the workers start.
            fClaimed.emplace(key, static_cast<std::size_t>(&aResult - fResults.data()));
        }
        const fs::path dir(fOptions.OutDir);
        TDbCompareOptions one = fOptions;
        one.Target = aResult.Target;
        one.Targets = {aResult.Target};
        one.Check = true;  // the summary says whether it matches
        // For FileName "orders": "orders.plan.json" with --plan and --json, "orders.plan" with
        // --plan alone, else "orders.sql".
        one.OutputFile = (dir / (aResult.FileName + (one.Admin.Plan ? (one.Admin.Json ? ".plan.json" : ".plan") : ".sql"))).string();
        one.DataScriptFile = (dir / (aResult.FileName + ".data.sql")).string();
        std::ofstream log(dir / (aResult.FileName + ".log"), std::ios::binary | std::ios::trunc);
        // The message handler reads this thread_local, so engine messages raised on this thread
        // land in this target's log; it is cleared before the log stream is destroyed at the end
        // of the function.
        tTargetLog = &log;
        TRunOutcome outcome;
        std::ostringstream unused;  // the script goes to its file
        const int code = RunDbCompare(one, fCredentials, unused, log, false, &outcome, fMasterReads);
        tTargetLog = nullptr;
        aResult.Statements = outcome.Statements;
        aResult.Detail = outcome.FirstError;
        // A run counts as changing its target when the update began to run, or, with --execute,
        // when row statements of --data tables were produced.
        const bool changed = outcome.Executed || (fOptions.Execute && outcome.RowChanges > 0);
        switch (code) {
            case exMatch: aResult.State = changed ? TTargetState::Updated : TTargetState::Matched; break;
            case exDiffers: aResult.State = TTargetState::Differs; break;
            case exRefused:
                aResult.State = TTargetState::Refused;
                aResult.DataLoss = outcome.Refused;
                break;
            // exError and any other status land here; an interrupted run that had begun executing
            // is Interrupted, one that had not is NotTouched.
            default:
                if (outcome.Interrupted)
                    aResult.State = outcome.Executed ? TTargetState::Interrupted : TTargetState::NotTouched;
                else
                    aResult.State = TTargetState::Failed;
                if (aResult.Detail.empty())
                    aResult.Detail = outcome.Interrupted ? "stopped by an interrupt" : "see " + aResult.FileName + ".log";
        }
        // The log's stream state is tested after the run, so a failed open or write is reported
        // once on the console.
        if (!log) {
            std::lock_guard<std::mutex> lock(fLock);
            fMask.Error("the log " + (dir / (aResult.FileName + ".log")).string() + " could not be written");
        }
    }

    void WriteLog(const TTargetResult& aResult, const std::string& aText) {
        // A temporary stream, truncating the log, for the attach failure where no run opened one.
        std::ofstream(fs::path(fOptions.OutDir) / (aResult.FileName + ".log"), std::ios::binary | std::ios::trunc) << aText;
    }

    const TDbCompareOptions& fOptions;
    const TCredentials& fCredentials;
    TConsoleReport fMask;  // the run's own lines on aErr, the password masked
    std::vector<TTargetResult> fResults;
    std::vector<std::size_t> fQueue;  // the targets to run, one per database spelling
    // The next queue place to hand out, shared by the workers without a lock.
    std::atomic<std::size_t> fNext{0};
    // Guarded by fLock.
    std::size_t fDone = 0;
    std::mutex fLock;
    std::map<std::string, std::size_t> fClaimed;  // a database's key: the target that runs it
    std::shared_ptr<qor::TQORQueryRecording> fMasterReads;  // shared by the targets' runs, on their threads
};

}  // namespace

int RunManyTargets(const TDbCompareOptions& aOptions, const TCredentials& aCredentials, std::ostream& aOut,
                   std::ostream& aErr) {
    // A message meant for a message box belongs to the log of the target whose run raised it.
    qor::SetShowMessageHandler([&aCredentials, &aErr](const std::string& aText) {
        // The password is masked before the line reaches any stream.
        const std::string line = "dbcompare: " + qor::qorMaskPassword(aText, aCredentials.Password) + "\n";
        if (tTargetLog)
            *tTargetLog << line;
        else
            aErr << line;
    });
    TManyTargets run(aOptions, aCredentials, aErr);
    return run.Run(aOut);
}

}  // namespace dbcompare
