// The index steps: target-only indices dropped, new ones created (inactive ones switched off after
// their CREATE), changed ones re-created, activation and descriptions brought up to date; and the
// same against a table holding data on the server.
#include "qorRelationsTestKit.h"

#include "qorCompare_Idx.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;
using Steps = std::vector<std::string>;

namespace {

class IndexStepsTest : public ::testing::Test {
protected:
    // Prepare runs first, then the drop, create and alter steps in that order, each over every
    // compared kind. Activation and descriptions come from the alter step.
    void Run() {
        db.Prepare();
        DropIndices(db.Master, db.Target, AllCmpObjTypes);
        CreateIndices(db.Master, db.Target, AllCmpObjTypes);
        AlterIndices(db.Master, db.Target, AllCmpObjTypes);
    }

    TRelationsPair db;
};

TEST_F(IndexStepsTest, IndexInactiveOnlyInTheTargetIsSwitchedOnAndNothingElse) {
    Index(db.Master, {.Name = "IX_A", .Table = "T", .Flds = {"A"}});
    TIdxData* target = Index(db.Target, {.Name = "IX_A", .Table = "T", .Flds = {"A"}, .Active = false});

    Run();

    // A header comment and a closing blank line surround the single ALTER INDEX. No drop or create
    // appears because the fields match.
    EXPECT_EQ(db.Texts(), (Steps{"/* Alter index (Drop, Create)... */\r\n", "ALTER INDEX IX_A ACTIVE\r\n", "\r\n"}));
    // Statement 1 is the ALTER that follows the header comment, and it is tagged as an index
    // alteration.
    EXPECT_EQ(db.Exec.Statement(1)->Operation, odbAlter);
    EXPECT_EQ(db.Exec.Statement(1)->ObjType, dboIndex);
    // The step also updates the target model, so the target index is now marked active.
    EXPECT_TRUE(target->Active);
}

TEST_F(IndexStepsTest, NewInactiveIndexIsCreatedThenSwitchedOffWithItsDescription) {
    // A master-only index is created with its unique and descending flags. It is then switched off
    // and described, in that order.
    Index(db.Master, {.Name = "UQ_B", .Table = "T", .Flds = {"B"}, .Unique = true, .Desc = true, .Active = false,
                      .Description = "Codes"});

    Run();

    EXPECT_EQ(db.Texts(), (Steps{"/* Create index... */\r\n", "CREATE UNIQUE DESC INDEX UQ_B ON T(B)\r\n",
                                 "ALTER INDEX UQ_B INACTIVE\r\n", "COMMENT ON INDEX UQ_B IS\r\n'Codes'\r\n", "\r\n"}));
}

TEST_F(IndexStepsTest, ChangedIndexIsReCreatedKeepingItsActivationAndDescription) {
    // Desc and Active differ while the description does not. The index is re-created and its
    // description is still written again.
    Index(db.Master, {.Name = "IX_C", .Table = "T", .Flds = {"C"}, .Desc = true, .Active = false, .Description = "Same"});
    Index(db.Target, {.Name = "IX_C", .Table = "T", .Flds = {"C"}, .Description = "Same"});

    Run();

    EXPECT_EQ(db.Texts(), (Steps{"/* Alter index (Drop, Create)... */\r\n", "RECONNECT\r\n",
                                 "/* Drop: IX_C (TIdxData) */\r\nDROP INDEX IX_C\r\n", "CREATE DESC INDEX IX_C ON T(C)\r\n",
                                 "ALTER INDEX IX_C INACTIVE\r\n", "COMMENT ON INDEX IX_C IS\r\n'Same'\r\n", "\r\n"}));
}

TEST_F(IndexStepsTest, TargetOnlyIndexIsDroppedExcludedOnesAndEqualOnesAreLeftAlone) {
    Index(db.Target, {.Name = "IX_OLD", .Table = "T", .Flds = {"A"}});
    // CompExclude keeps IX_KEEP although the master lacks it, and keeps IX_NEW from being created.
    Index(db.Target, {.Name = "IX_KEEP", .Table = "T", .Flds = {"A"}})->CompExclude = true;
    Index(db.Master, {.Name = "IX_NEW", .Table = "T", .Flds = {"A"}})->CompExclude = true;
    // An expression index pairs by its Body, so equal bodies give nothing.
    for (TObjs* objs : {&db.Master, &db.Target}) Index(*objs, {.Name = "IX_SAME", .Table = "T", .Body = "(A + 1)"});

    Run();

    EXPECT_EQ(db.Texts(), (Steps{"/* Drop Index... */\r\n", "RECONNECT\r\n",
                                 "/* Drop: IX_OLD (TIdxData) */\r\nDROP INDEX IX_OLD\r\n", "\r\n"}));
}

TEST_F(IndexStepsTest, OnlyADifferentDescriptionGivesOnlyTheDescription) {
    Index(db.Master, {.Name = "IX_D", .Table = "T", .Flds = {"D"}, .Description = "New text"});
    Index(db.Target, {.Name = "IX_D", .Table = "T", .Flds = {"D"}, .Description = "Old text"});

    Run();
    // There is no header or closing line here: a change confined to the description yields just
    // its COMMENT.
    EXPECT_EQ(db.Texts(), Steps{"COMMENT ON INDEX IX_D IS\r\n'New text'\r\n"});

    db.Exec.Clear();
    // Prepare runs again before the second AlterIndices, as Run does before each round.
    db.Prepare();
    TCmpObjSetType withoutDescriptions = AllCmpObjTypes;
    withoutDescriptions.Exclude(coDescription);
    // Without coDescription, the differing texts produce no statement at all.
    AlterIndices(db.Master, db.Target, withoutDescriptions);
    EXPECT_EQ(db.Texts(), Steps{});
}

TEST(IndexStepsServerTest, IndicesCreatedDroppedReCreatedAndSwitchedOverData) {
    velmora::test::ScratchDatabase server;
    server.ExecuteAll(
        "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20), CODE VARCHAR(10));"
        "INSERT INTO T VALUES (1, 'alpha', 'A');"
        "INSERT INTO T VALUES (2, 'beta', 'B');"
        "INSERT INTO T VALUES (3, 'Beta', 'C');"
        "CREATE INDEX IX_NAME ON T (NAME);"
        "CREATE INDEX IX_CODE ON T (CODE);"
        "CREATE INDEX IX_INACT ON T (ID, NAME);"
        "ALTER INDEX IX_INACT INACTIVE;"
        "CREATE INDEX IX_CHANGE ON T (NAME);"
        "CREATE INDEX IX_OLD ON T (CODE, NAME)");

    TRelationsPair db;
    // The target mirrors what the script created, including IX_INACT switched off.
    Index(db.Target, {.Name = "IX_NAME", .Table = "T", .Flds = {"NAME"}});
    Index(db.Target, {.Name = "IX_CODE", .Table = "T", .Flds = {"CODE"}});
    Index(db.Target, {.Name = "IX_INACT", .Table = "T", .Flds = {"ID", "NAME"}, .Active = false});
    Index(db.Target, {.Name = "IX_CHANGE", .Table = "T", .Flds = {"NAME"}});
    Index(db.Target, {.Name = "IX_OLD", .Table = "T", .Flds = {"CODE", "NAME"}});
    Index(db.Master, {.Name = "IX_NAME", .Table = "T", .Flds = {"NAME"}, .Description = "Names"});
    // IX_CODE turns inactive, IX_INACT active, IX_CHANGE descending, and IX_NAME gains a
    // description. UQ_CODE, IX_UPPER and IX_LATER are new, and IX_OLD exists only in the target.
    Index(db.Master, {.Name = "IX_CODE", .Table = "T", .Flds = {"CODE"}, .Active = false});
    Index(db.Master, {.Name = "IX_INACT", .Table = "T", .Flds = {"ID", "NAME"}});
    Index(db.Master, {.Name = "IX_CHANGE", .Table = "T", .Flds = {"NAME"}, .Desc = true});
    // CODE holds 'A', 'B' and 'C', so the unique index can be built over the rows.
    Index(db.Master, {.Name = "UQ_CODE", .Table = "T", .Flds = {"CODE"}, .Unique = true, .Desc = true});
    Index(db.Master, {.Name = "IX_UPPER", .Table = "T", .Body = "(UPPER(NAME))"});
    Index(db.Master, {.Name = "IX_LATER", .Table = "T", .Flds = {"ID"}, .Active = false});
    db.Prepare();

    DropIndices(db.Master, db.Target, AllCmpObjTypes);
    CreateIndices(db.Master, db.Target, AllCmpObjTypes);
    AlterIndices(db.Master, db.Target, AllCmpObjTypes);

    // "other IX_NAME" is the description statement. IX_LATER, new and inactive, is created and
    // then altered off.
    EXPECT_EQ(db.Steps(), (Steps{"unknown ", "drop IX_OLD", "create IX_LATER", "alter IX_LATER", "create IX_UPPER",
                                 "create UQ_CODE", "unknown ", "drop IX_CHANGE", "create IX_CHANGE", "alter IX_CODE",
                                 "alter IX_INACT", "other IX_NAME"}));
    ExecuteGenerated(server, db.Exec);

    // Each row gives name, unique flag, index type, inactive flag, expression, fields and
    // description. IX_OLD no longer appears, and IX_CHANGE and UQ_CODE show type 1, as the
    // descending index does.
    EXPECT_EQ(Rows(server,
                   "select i.rdb$index_name, coalesce(i.rdb$unique_flag, 0), coalesce(i.rdb$index_type, 0), "
                   "coalesce(i.rdb$index_inactive, 0), cast(i.rdb$expression_source as varchar(100)), "
                   "(select list(trim(s.rdb$field_name)) from (select rdb$field_name from rdb$index_segments "
                   " where rdb$index_name = i.rdb$index_name order by rdb$field_position) s), "
                   "cast(i.rdb$description as varchar(100)) from rdb$indices i where i.rdb$relation_name = 'T' order by 1"),
              (Steps{"IX_CHANGE|0|1|0|<null>|NAME|<null>", "IX_CODE|0|0|1|<null>|CODE|<null>",
                     "IX_INACT|0|0|0|<null>|ID,NAME|<null>", "IX_LATER|0|0|1|<null>|ID|<null>",
                     "IX_NAME|0|0|0|<null>|NAME|Names", "IX_UPPER|0|0|0|(UPPER(NAME))|<null>|<null>",
                     "UQ_CODE|1|1|0|<null>|CODE|<null>"}));
    // The expression index answers a search by the upper-cased name.
    EXPECT_EQ(Rows(server, "select count(*) from T where UPPER(NAME) = 'BETA'"), Steps{"2"});
    // The table keeps all three rows through the index changes.
    EXPECT_EQ(Rows(server, "select count(*) from T"), Steps{"3"});
}

}  // namespace
