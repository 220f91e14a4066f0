// Master and target read at the same time give what reading one after the other gives: the same
// script and the same events in the same order, on the caller's thread, run after run; an
// extraction that fails stops the comparison as before.
#include "IBTestAttachment.h"
#include "ScratchDatabase.h"
#include "qorFixturePairsTestKit.h"

#include "qorEngineComponents.h"
#include "qorEventRelay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qor;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;

namespace {

// One comparison of the engine the programs run on: its script and every event it raised, with
// the sender, in the order the host heard them.
struct TRunRecord {
    bool Compared = false;
    std::vector<std::string> Script;
    std::vector<std::string> Events;
    bool AllOnCallerThread = true;
    bool MasterReadElsewhere = false;  // the master's objects were accepted on another thread
};

TRunRecord CompareOnce(const std::string& aMaster, const std::string& aTarget, bool aSideBySide) {
    auto master = NewAttachment(aMaster);
    auto target = NewAttachment(aTarget);
    TEngineComponents engine(*master, *target);
    TRunRecord record;
    const std::thread::id caller = std::this_thread::get_id();
    auto note = [&record, caller](TObject* aSender, const std::string& aWhat) {
        if (std::this_thread::get_id() != caller) record.AllOnCallerThread = false;
        const auto* component = dynamic_cast<TComponent*>(aSender);
        record.Events.push_back((component ? component->Name : std::string("?")) + ": " + aWhat);
    };
    TUpdateEngineEvents events;
    events.LogNextLine = [note](TObject* s, const std::string& t) { note(s, "log " + t); };
    events.ProgressUpdate = [note](TObject* s, int v, int m) {
        note(s, "progress " + std::to_string(v) + "/" + std::to_string(m));
    };
    engine.WireEvents(events);
    for (TIBDBExtract* extractor : {&engine.IBDBExtract_SOURCE, &engine.IBDBExtract_TARGET}) {
        extractor->OnLogNextLine = [note](TObject* s, const std::string& t) { note(s, "object " + t); };
        extractor->OnProgressUpdateEx = [note](TObject* s, bool d, const std::string& t, int v, int m) {
            note(s, std::string(d ? "detail " : "phase ") + t + " " + std::to_string(v) + "/" + std::to_string(m));
        };
    }
    for (TQORConnectionIBX* connection : {&engine.QORConnectionIBX_SOURCE, &engine.QORConnectionIBX_TARGET})
        connection->OnErrorMessage = [note](TObject* s, const std::string& t) { note(s, "connection error " + t); };
    // Acceptance is asked on the reading thread.
    engine.IBDBExtract_SOURCE.OnAcceptObj = [&record, caller](TObject*, const std::string&, TDbObject, bool&) {
        if (std::this_thread::get_id() != caller) record.MasterReadElsewhere = true;
    };
    engine.aDBComparer.ReadSideBySide = aSideBySide;
    record.Compared = engine.ExtractAndCompareDatabases();
    record.Script = engine.GetScript();
    return record;
}

void ExpectSameRun(const TRunRecord& aRun, const TRunRecord& aOneAfterTheOther, const std::string& aWhat) {
    EXPECT_EQ(aRun.Compared, aOneAfterTheOther.Compared) << aWhat;
    EXPECT_EQ(aRun.Script, aOneAfterTheOther.Script) << aWhat;
    EXPECT_EQ(aRun.Events, aOneAfterTheOther.Events) << aWhat;
    EXPECT_TRUE(aRun.AllOnCallerThread) << aWhat;
}

}  // namespace

// Every fixture pair, compared ten times with both databases read at once: the scripts and the
// events (log lines of every object, phases and progress of both extractors, the comparer's
// lines) are those of the reading one after the other, each time.
TEST(SideBySideTest, ScriptsAndEventsAreThoseOfTheReadingOneAfterTheOther) {
    velmora::test::ExportCredentials();
    for (const velmora::test::TFixturePair& pair : velmora::test::FixturePairs()) {
        ScratchDatabase master, target;
        velmora::test::LoadFixturePair(pair, 5, master, target);
        if (HasFatalFailure()) return;
        const std::string what = velmora::test::FixturePairName(pair, 5);
        const TRunRecord reference = CompareOnce(master.ConnectionString(), target.ConnectionString(), false);
        ASSERT_TRUE(reference.Compared) << what;
        ASSERT_FALSE(reference.MasterReadElsewhere) << what;
        ASSERT_GT(reference.Script.size(), 10u) << what;
        for (int run = 0; run < 10; ++run) {
            const TRunRecord sideBySide = CompareOnce(master.ConnectionString(), target.ConnectionString(), true);
            EXPECT_TRUE(sideBySide.MasterReadElsewhere) << what;
            ExpectSameRun(sideBySide, reference, what + ", run " + std::to_string(run + 1));
            if (HasFailure()) return;
        }
    }
}

// A database that cannot be attached ends the comparison, whichever side it is: no script, and
// the events are those of the reading one after the other (a failed target: none of the
// master's).
TEST(SideBySideTest, AFailedExtractionStopsTheComparisonAsBefore) {
    velmora::test::ExportCredentials();
    ScratchDatabase db;
    velmora::test::LoadFixtureScripts(db, {"code_new.sql"});
    const std::string missing = "127.0.0.1:" + velmora::test::UniqueScratchPath("missing") + ".fdb";
    const std::pair<std::string, std::string> sides[] = {{db.ConnectionString(), missing},
                                                         {missing, db.ConnectionString()}};
    for (const auto& [master, target] : sides) {
        const TRunRecord reference = CompareOnce(master, target, false);
        const TRunRecord sideBySide = CompareOnce(master, target, true);
        EXPECT_FALSE(sideBySide.Compared) << master << " -> " << target;
        ExpectSameRun(sideBySide, reference, master + " -> " + target);
        bool masterHeard = false;
        for (const std::string& event : sideBySide.Events)
            if (event.starts_with("IBDBExtract_SOURCE") || event.starts_with("QORConnectionIBX_SOURCE")) masterHeard = true;
        EXPECT_EQ(masterHeard, target != missing) << "the master is heard only after a target that was read";
    }
}

// A target that cannot be read cancels the master's read rather than waiting for it; the cancel
// ends with that run: the same engine, given a target it can read, compares as a new one does.
TEST(SideBySideTest, AFailedTargetCancelsOnlyThatRunOfTheMaster) {
    velmora::test::ExportCredentials();
    ScratchDatabase master, target;
    velmora::test::LoadFixtureScripts(master, {"code_new.sql"});
    velmora::test::LoadFixtureScripts(target, {"code_old.sql"});
    const std::string missing = "127.0.0.1:" + velmora::test::UniqueScratchPath("missing") + ".fdb";
    auto masterDb = NewAttachment(master.ConnectionString());
    auto targetDb = NewAttachment(missing);
    TEngineComponents engine(*masterDb, *targetDb);
    engine.aDBComparer.ReadSideBySide = true;
    EXPECT_FALSE(engine.ExtractAndCompareDatabases());
    EXPECT_FALSE(engine.IBDBExtract_SOURCE.Cancelled());
    targetDb->DatabaseName = target.ConnectionString();
    ASSERT_TRUE(engine.ExtractAndCompareDatabases());
    const TRunRecord fresh = CompareOnce(master.ConnectionString(), target.ConnectionString(), true);
    ASSERT_TRUE(fresh.Compared);
    EXPECT_EQ(engine.GetScript(), fresh.Script);
}

// Events raised on a worker reach the host's thread in the order they were raised, and a modal
// message of the worker is shown there too.
TEST(SideBySideTest, RelayedEventsArriveInOrderOnTheDeliveringThread) {
    TEventRelay relay;
    std::vector<std::string> heard;
    const std::thread::id host = std::this_thread::get_id();
    bool onHost = true;
    const TLogNextLineEvent log = [&](TObject*, const std::string& t) {
        onHost = onHost && std::this_thread::get_id() == host;
        heard.push_back(t);
    };
    SetShowMessageHandler([&](const std::string& t) { log(nullptr, "box " + t); });
    const TLogNextLineEvent relayed = relay.Relayed(log);
    std::thread worker([&] {
        const TThreadRelayScope scope(relay);
        for (int i = 0; i < 500; ++i) relayed(nullptr, std::to_string(i));
        ShowMessage("last");
        relay.Close();
    });
    while (relay.Deliver(std::chrono::milliseconds(5))) {
    }
    worker.join();
    SetShowMessageHandler(nullptr);
    ASSERT_EQ(heard.size(), 501u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(heard[i], std::to_string(i));
    EXPECT_EQ(heard.back(), "box last");
    EXPECT_TRUE(onHost);
}
