/*
 * Exercises TMsgManager, which keeps an ordered list of TMsgData entries and counts them by type.
 * Each adder fills its own fields: AddMsg sets the object only, AddScriptMsg sets a file name and
 * position, and AddObjMsg sets an object and position. ErrSummary joins the error texts in
 * insertion order with CR LF and skips the other types. CopyFrom appends independent copies after
 * the target's own messages and accepts a null source or the manager itself.
 */
#include "qorMsgManager.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(MsgManagerTest, EmptyManager) {
    TMsgManager m;
    EXPECT_FALSE(m.IsMsg());
    EXPECT_FALSE(m.IsErr());
    EXPECT_FALSE(m.IsWrn());
    EXPECT_FALSE(m.IsInf());
    EXPECT_EQ(m.MsgCount() + m.ErrCount() + m.WrnCount() + m.InfCount(), 0);
    EXPECT_EQ(m.ErrSummary(), "");
    // A null source is a no-op rather than a failure.
    m.CopyFrom(nullptr);
    EXPECT_EQ(m.MsgCount(), 0);
}

TEST(MsgManagerTest, CountsAndErrSummary) {
    TMsgManager m;
    TObject obj;
    m.AddMsg("first error", mt_Err, &obj);
    m.AddScriptMsg("a warning", "update.sql", 3, 7, mt_Wrn);
    m.AddObjMsg("second error", &obj, 5, 2, mt_Err);
    EXPECT_EQ(m.ErrCount(), 2);
    EXPECT_EQ(m.WrnCount(), 1);
    EXPECT_EQ(m.InfCount(), 0);
    EXPECT_EQ(m.MsgCount(), 3);
    EXPECT_TRUE(m.IsErr() && m.IsWrn() && m.IsMsg());
    EXPECT_FALSE(m.IsInf());
    // Only the two errors are joined; the warning added between them is skipped.
    EXPECT_EQ(m.ErrSummary(), "first error\r\nsecond error");

    // Each Add... fills exactly its own fields.
    const TMsgData& a = *m.Items(0);
    EXPECT_EQ(a.Obj, &obj);
    EXPECT_EQ(a.FileName, "");
    EXPECT_EQ(a.PosX + a.PosY, 0);
    const TMsgData& b = *m.Items(1);
    EXPECT_EQ(b.Obj, nullptr);
    EXPECT_EQ(b.FileName, "update.sql");
    EXPECT_EQ(b.PosX, 3);
    EXPECT_EQ(b.PosY, 7);
    const TMsgData& c = *m.Items(2);
    EXPECT_EQ(c.Obj, &obj);
    EXPECT_EQ(c.FileName, "");
    EXPECT_EQ(c.PosX, 5);
    EXPECT_EQ(c.PosY, 2);

    m.Clear();
    EXPECT_FALSE(m.IsMsg());
    EXPECT_EQ(m.ErrSummary(), "");
}

TEST(MsgManagerTest, SingleErrorHasNoLineBreak) {
    TMsgManager m;
    m.AddMsg("only", mt_Err);
    m.AddMsg("info", mt_Inf);
    EXPECT_EQ(m.ErrSummary(), "only");
    EXPECT_TRUE(m.IsInf());
}

TEST(MsgManagerTest, CopyFromCopiesAllFieldsInOrder) {
    TObject obj;
    TMsgManager source;
    source.AddScriptMsg("parse error", "a.sql", 1, 2, mt_Err);
    source.AddObjMsg("note", &obj, 3, 4, mt_Inf);
    TMsgManager target;
    target.AddMsg("own", mt_Wrn);
    target.CopyFrom(&source);
    ASSERT_EQ(target.MsgCount(), 3);
    EXPECT_EQ(target.Items(0)->Msg, "own");
    for (int i = 0; i < 2; ++i) {
        const TMsgData& s = *source.Items(i);
        const TMsgData& t = *target.Items(i + 1);
        EXPECT_NE(&s, &t);  // a copy, not the same message
        EXPECT_EQ(t.Msg, s.Msg);
        EXPECT_EQ(t.MsgType, s.MsgType);
        EXPECT_EQ(t.FileName, s.FileName);
        EXPECT_EQ(t.PosX, s.PosX);
        EXPECT_EQ(t.PosY, s.PosY);
        EXPECT_EQ(t.Obj, s.Obj);
    }
    // Clearing the source leaves the target's entries intact, so CopyFrom made separate TMsgData
    // objects.
    source.Clear();  // the copies live on their own
    EXPECT_EQ(target.Items(1)->Msg, "parse error");
}

TEST(MsgManagerTest, CopyFromItselfDoubles) {
    TMsgManager m;
    m.AddMsg("e1", mt_Err);
    m.AddMsg("w1", mt_Wrn);
    // Copying from itself appends the two messages present before the call exactly once, giving
    // four; the summary then lists e1 twice.
    m.CopyFrom(&m);
    ASSERT_EQ(m.MsgCount(), 4);
    EXPECT_EQ(m.Items(2)->Msg, "e1");
    EXPECT_EQ(m.Items(3)->Msg, "w1");
    EXPECT_EQ(m.ErrSummary(), "e1\r\ne1");
}
