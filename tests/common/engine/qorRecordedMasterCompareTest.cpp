// A master read once answers every later comparison: engines whose master connection shares one
// recording, run on several threads at once, write the scripts and data scripts and raise the
// events of an engine that reads the master itself, while the master's server is asked each
// question once.
#include "IBTestAttachment.h"
#include "ScratchDatabase.h"
#include "qorFixturePairsTestKit.h"

#include "qorEngineComponents.h"
#include "qorQueryRecording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qor;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;

namespace {

// One comparison: its script, the data script of a reference table, and every event raised.
struct TRunRecord {
    bool Compared = false;
    std::vector<std::string> Script;
    std::vector<std::string> Data;
    int DataChanges = 0;
    std::vector<std::string> Events;
};

TRunRecord CompareOnce(const std::string& aMaster, const std::string& aTarget, const std::string& aTable,
                       const std::shared_ptr<TQORQueryRecording>& aRecording) {
    // The master's attachment names no character set: the connection settles it by attaching.
    auto master = NewAttachment(aMaster, "");
    auto target = NewAttachment(aTarget);
    TEngineComponents engine(*master, *target);
    engine.QORConnectionIBX_SOURCE.SetRecording(aRecording);
    TRunRecord record;
    auto note = [&record](TObject* aSender, const std::string& aWhat) {
        const auto* component = dynamic_cast<TComponent*>(aSender);
        record.Events.push_back((component ? component->Name : std::string("?")) + ": " + aWhat);
    };
    TUpdateEngineEvents events;
    events.LogNextLine = [note](TObject* s, const std::string& t) { note(s, "log " + t); };
    events.ProgressUpdate = [note](TObject* s, int v, int m) { note(s, "progress " + std::to_string(v) + "/" + std::to_string(m)); };
    engine.WireEvents(events);
    for (TIBDBExtract* extractor : {&engine.IBDBExtract_SOURCE, &engine.IBDBExtract_TARGET})
        extractor->OnLogNextLine = [note](TObject* s, const std::string& t) { note(s, "object " + t); };
    for (TQORConnectionIBX* connection : {&engine.QORConnectionIBX_SOURCE, &engine.QORConnectionIBX_TARGET})
        connection->OnErrorMessage = [note](TObject* s, const std::string& t) { note(s, "connection error " + t); };
    record.Compared = engine.ExtractAndCompareDatabases();
    record.Script = engine.GetScript();
    if (!aTable.empty()) {
        const std::string kept = velmora::test::UniqueScratchPath("recorded-data") + ".sql";
        TDataSyncOptions options;
        options.KeptScript = kept;
        for (const TTableSyncResult& table : engine.SyncData({{aTable, ""}}, options)) {
            record.DataChanges += table.Changes;
            // Each run keeps its script in a file of its own: its name is not what is compared.
            for (std::string line : table.Script) {
                const std::string stem = std::filesystem::path(kept).stem().string();
                for (std::size_t at; (at = line.find(stem)) != std::string::npos;) line.replace(at, stem.size(), "DATA");
                record.Data.push_back(line);
            }
        }
        std::filesystem::remove(kept);
    }
    return record;
}

}  // namespace

// Every fixture pair: four engines on four threads share one recording of the master. Each
// writes the script (and the data script) of an engine without one and hears the same events;
// the server was asked what one engine alone asks, and a comparison after them asks nothing.
TEST(RecordedMasterCompareTest, EnginesSharingTheMastersAnswersWriteWhatReadingItWrites) {
    velmora::test::ExportCredentials();
    for (const velmora::test::TFixturePair& pair : velmora::test::FixturePairs()) {
        ScratchDatabase master, target;
        velmora::test::LoadFixturePair(pair, 6, master, target);
        if (HasFatalFailure()) return;
        const std::string what = velmora::test::FixturePairName(pair, 6);
        SCOPED_TRACE(what);
        const TRunRecord reference = CompareOnce(master.ConnectionString(), target.ConnectionString(), pair.Table, nullptr);
        ASSERT_TRUE(reference.Compared);
        ASSERT_GT(reference.Script.size(), 10u);
        if (!pair.Table.empty()) {
            ASSERT_GT(reference.DataChanges, 0);
        }

        auto alone = std::make_shared<TQORQueryRecording>();
        EXPECT_EQ(CompareOnce(master.ConnectionString(), target.ConnectionString(), pair.Table, alone).Script,
                  reference.Script);
        ASSERT_GT(alone->ServerReads(), 10);

        auto shared = std::make_shared<TQORQueryRecording>();
        std::vector<TRunRecord> runs(4);
        std::vector<std::thread> threads;
        for (TRunRecord& run : runs)
            threads.emplace_back([&, shared] {
                run = CompareOnce(master.ConnectionString(), target.ConnectionString(), pair.Table, shared);
            });
        for (std::thread& thread : threads) thread.join();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE("engine " + std::to_string(i + 1));
            EXPECT_TRUE(runs[i].Compared);
            EXPECT_EQ(runs[i].Script, reference.Script);
            EXPECT_EQ(runs[i].Data, reference.Data);
            EXPECT_EQ(runs[i].Events, reference.Events);
        }
        EXPECT_EQ(shared->ServerReads(), alone->ServerReads()) << "each question went to the server once";
        const TRunRecord after = CompareOnce(master.ConnectionString(), target.ConnectionString(), pair.Table, shared);
        EXPECT_EQ(after.Script, reference.Script);
        EXPECT_EQ(shared->ServerReads(), alone->ServerReads()) << "a later comparison asks the server nothing";
        if (HasFailure()) return;
    }
}
