// Trigger texts: the header from the type number (table, database and DDL triggers), the empty
// body and the bookkeeping that keeps a trigger with an empty body until its body is restored.
#include "qorSecurityTestKit.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::testkit;

namespace {

// Typ is the trigger's type number, Owner the table or DATABASE, and Event the text
// TriggerEventText is expected to give.
struct EventCase {
    std::int64_t Typ;
    const char* Owner;
    const char* Event;
};

TEST(TriggerTexts, EventTextFollowsTheTypeNumber) {
    TComparePair db;
    const EventCase cases[] = {
        {1, "T", "BEFORE INSERT"},
        {6, "T", "AFTER DELETE"},
        {17, "T", "BEFORE INSERT OR UPDATE"},
        {114, "T", "AFTER INSERT OR UPDATE OR DELETE"},
        {8192, "DATABASE", "ON CONNECT\r\n"},
        {8196, "DATABASE", "ON TRANSACTION ROLLBACK\r\n"},
        // DDL triggers: bit 0 after, bits 13-14 the kind, one bit per statement.
        {16384 + 2, "DATABASE", "BEFORE CREATE TABLE"},
        {16384 + 1 + (std::int64_t{1} << 3) + (std::int64_t{1} << 47), "DATABASE", "AFTER DROP TABLE OR DROP MAPPING"},
        {9223372036854767614, "DATABASE", "BEFORE ANY DDL STATEMENT"},
        {9223372036854767615, "DATABASE", "AFTER ANY DDL STATEMENT"},
    };
    // Each trigger gets its own name "TR" plus its type, so the cases do not collide in one
    // collection. Database events end with CR LF, while table and DDL events do not.
    for (const EventCase& c : cases) {
        TTrgData* trg = Trigger(db.Master, "TR" + std::to_string(c.Typ), c.Owner, c.Typ);
        // For example, 17 reads as BEFORE INSERT OR UPDATE. For 16384 + 2, bit 0 is clear, so
        // BEFORE, and the statement bit gives CREATE TABLE.
        EXPECT_EQ(trg->TriggerEventText(), c.Event) << c.Typ;
    }
}

TEST(TriggerTexts, HeaderQuotesNamesAndCarriesActivityAndPosition) {
    TComparePair db;
    TTrgData* trg = Trigger(db.Master, "T_BIU", "Order \"Lines\"", 17, "AS BEGIN NEW.ID = 1; END");
    // The table name holds a space and quotes, so it is wrapped in quotes with each inner quote
    // doubled. The header ends in "POSITION 0 " plus CR LF, and the body follows straight after.
    EXPECT_EQ(trg->Def(),
              "CREATE TRIGGER T_BIU FOR \"Order \"\"Lines\"\"\"\r\nACTIVE BEFORE INSERT OR UPDATE POSITION 0 \r\n"
              "AS BEGIN NEW.ID = 1; END");
    trg->Active = false;
    trg->Position = 5;
    EXPECT_EQ(trg->TriggerHeader(), "CREATE TRIGGER T_BIU FOR \"Order \"\"Lines\"\"\"\r\nINACTIVE BEFORE INSERT OR UPDATE POSITION 5 \r\n");

    TTrgData* onConnect = Trigger(db.Master, "on connect", "DATABASE", 8192);
    // A database trigger has no FOR clause. Its event text already ends in CR LF, so POSITION
    // starts a new line with a leading space.
    EXPECT_EQ(onConnect->TriggerHeader(), "CREATE TRIGGER \"on connect\"\r\nACTIVE ON CONNECT\r\n POSITION 0 \r\n");
    // This trigger was made without a body argument, and its alter text carries AS BEGIN END.
    EXPECT_EQ(onConnect->AlterDef(), "ALTER TRIGGER \"on connect\"\r\nAS BEGIN END");
    EXPECT_EQ(onConnect->DropDef(), "DROP TRIGGER \"on connect\"");
}

TEST(TriggerTexts, EmptyDefIgnoresOnlyTheBody) {
    TComparePair db;
    TTrgData* a = Trigger(db.Master, "TR", "T", 1, "AS BEGIN NEW.ID = 1; END");
    TTrgData* b = Trigger(db.Target, "TR", "T", 1, "AS BEGIN NEW.ID = 2; END");
    // The two texts match although the bodies differ, because EmptyDef leaves the body out; a
    // different position still makes them differ.
    EXPECT_EQ(a->EmptyDef(), b->EmptyDef());
    EXPECT_EQ(a->Body(), "AS BEGIN NEW.ID = 1; END");  // put back after the empty text
    b->Position = 1;
    EXPECT_NE(a->EmptyDef(), b->EmptyDef());
    // With no source body set, SourceDef falls back to the body and equals Def.
    EXPECT_EQ(a->SourceDef(), a->Def());  // no source body: the body stands in
}

TEST(TriggerTexts, AssignEmptyBodyAltersOnceAndMarksTheMasterForRestore) {
    TComparePair db;
    TTrgData* master = Trigger(db.Master, "TR", "T", 1, "AS BEGIN NEW.ID = 1; END");
    TTrgData* target = Trigger(db.Target, "TR", "T", 1, "AS BEGIN NEW.ID = 1; END");
    // Pairing and created flags must be in place before AssignEmptyBody, since the restore mark
    // goes to the master twin and the step reads the created flag.
    Pair(master, target);
    db.InitCreatedFlags();

    target->AssignEmptyBody();
    // A second call on a body that is already empty adds no statement: one alter is expected.
    target->AssignEmptyBody();
    EXPECT_TRUE(master->RestoreBody());
    EXPECT_TRUE(target->HasEmptyBody());
    ASSERT_EQ(db.Steps(), (std::vector<std::string>{"alter TR"}));
    // The empty body still declares and assigns a variable I.
    EXPECT_EQ(db.TextOf(0), "ALTER TRIGGER TR\r\n AS Declare variable I integer;\r\nBEGIN I = 0; END\r\n");

    TTrgData* dropped = Trigger(db.Target, "GONE", "T", 1);
    // Marked as not created, this trigger gives no statement when its body is emptied.
    dropped->SetObjCreated(false);
    dropped->AssignEmptyBody();
    EXPECT_EQ(db.Steps().size(), 1u);  // a trigger not created is left alone
}

TEST(TriggerTexts, AssignCopiesWhatTheTextsAreBuiltFrom) {
    TComparePair db;
    TTrgData* source = Trigger(db.Master, "TR", "T", 114, "AS BEGIN END");
    source->Active = false;
    source->Position = 3;
    source->SetDescription("audit");
    TTrgData copy(&db.Target);
    // Assign copies type, active flag, position, body and description, so the copy's Def matches
    // the source's.
    copy.Assign(*source);
    EXPECT_EQ(copy.Def(), source->Def());
    EXPECT_EQ(copy.Description(), "audit");
}

}  // namespace
