// dbcompare on the real server: the older and the newer release of a schema in which every code
// and security kind is kept, changed, dropped or added, updated into each other both ways; the
// rows of what both keep stay unchanged and Firebird's own extractor sees the same metadata.
#include "DbCompareRows.h"
#include "DbCompareTestKit.h"

#include <gtest/gtest.h>

using namespace dbcompare::testkit;

TEST(DbCompareCodeReleases, EachReleaseIsUpdatedIntoTheOtherKeepingTheRows) {
    struct Direction {
        const char* master;
        const char* target;
    } const directions[] = {{"code_new.sql", "code_old.sql"}, {"code_old.sql", "code_new.sql"}};
    for (const Direction& d : directions) {
        SCOPED_TRACE(std::string(d.target) + " -> " + d.master);
        ScratchDatabase master, target;
        LoadFixture(master, d.master);
        LoadFixture(target, d.target);
        const auto kept = Kept(master, target);
        ASSERT_EQ(kept.size(), 3u);
        const Lines before = KeptRows(target, kept);
        const std::string dbs = master.ConnectionString() + " " + target.ConnectionString();

        const ToolResult differs = RunTool("--check " + dbs);
        EXPECT_EQ(differs.Exit, 1) << differs.Err;
        const ToolResult update = RunTool("--execute --check " + dbs);
        EXPECT_EQ(update.Exit, 0) << update.Err << "\n" << update.Out;
        EXPECT_EQ(ErrorLines(update.Err), Lines{}) << update.Out;

        EXPECT_EQ(KeptRows(target, kept), before);
        EXPECT_EQ(velmora::test::IsqlExtract(target), velmora::test::IsqlExtract(master));
    }
}
