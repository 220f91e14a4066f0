// The reference tables' rows made equal to the master's through the engine's components, on the
// real server: what runs of a table the data comparer could compare only in part.
#include "IBTestAttachment.h"
#include "ScratchDatabase.h"

#include "qorComponent.h"
#include "qorEngineComponents.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qor;
using namespace velmora::test;

namespace {

using Lines = std::vector<std::string>;

Lines Rows(const ScratchDatabase& aDb, const std::string& aTable) {
    AttachedStatement db(aDb.ConnectionString());
    Lines rows;
    for (bool more = db.Open("SELECT ID, V FROM " + aTable + " ORDER BY ID"); more; more = db.SQL.Next())
        rows.push_back(db.SQL.Fields()[0].AsString() + "|" + db.SQL.Fields()[1].AsString());
    return rows;
}

}  // namespace

// PART holds a master row that no statement can carry (a NUL in a text): the data comparer
// compares the table in part. By default what it compared runs (dbcompare --data); a sync that
// executes only wholly compared tables (the update tool's step 5) leaves PART as it was. WHOLE,
// compared whole, runs either way.
TEST(TableDataSyncTest, ATableComparedInPartRunsUnlessOnlyWhollyComparedTablesMay) {
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path dir = UniqueScratchPath("data-sync");
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);  // the data script and its blob file are written here
    Lines messages;
    SetShowMessageHandler([&](const std::string& aText) { messages.push_back(aText); });
    for (const bool onlyWhole : {false, true}) {
        SCOPED_TRACE(onlyWhole ? "only wholly compared" : "what was compared");
        messages.clear();
        ScratchDatabase master, target;
        for (const ScratchDatabase* db : {&master, &target})
            for (const char* table : {"PART", "WHOLE"})
                db->Execute(std::string("CREATE TABLE ") + table + " (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))");
        master.Execute("INSERT INTO PART VALUES (1, 'a')");
        master.Execute("INSERT INTO PART VALUES (2, 'b' || ASCII_CHAR(0))");
        master.Execute("INSERT INTO WHOLE VALUES (1, 'w')");
        target.Execute("INSERT INTO WHOLE VALUES (2, 'x')");
        auto masterDb = NewAttachment(master.ConnectionString()), targetDb = NewAttachment(target.ConnectionString());
        {
            TEngineComponents engine(*masterDb, *targetDb);
            TDataSyncOptions options;
            options.Execute = true;
            options.ExecuteOnlyWhollyCompared = onlyWhole;
            Lines executed;
            options.OnTableExecuted = [&](const TTableSyncResult& aTable) {
                executed.push_back(aTable.Table + (aTable.Executed ? " executed" : " failed"));
            };
            const std::vector<TTableSyncResult> results = engine.SyncData({{"PART", "ID"}, {"WHOLE", "ID"}}, options);
            ASSERT_EQ(results.size(), 2u);
            EXPECT_TRUE(results[0].Compared);
            EXPECT_FALSE(results[0].Complete);
            EXPECT_EQ(results[0].Changes, 1);
            EXPECT_TRUE(results[1].Complete);
            EXPECT_EQ(results[1].Changes, 2);
            EXPECT_EQ(results[0].Executed, !onlyWhole);
            const Lines expected = onlyWhole ? Lines{"WHOLE executed"} : Lines{"PART executed", "WHOLE executed"};
            EXPECT_EQ(executed, expected);
        }
        EXPECT_EQ(Rows(target, "PART"), onlyWhole ? Lines{} : Lines{"1|a"});
        EXPECT_EQ(Rows(target, "WHOLE"), Lines{"1|w"});
        ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
        EXPECT_NE(messages[0].find("the row ID = 2 is not inserted"), std::string::npos) << messages[0];
    }
    SetShowMessageHandler(nullptr);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}
