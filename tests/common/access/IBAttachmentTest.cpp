// The attachment layer against the real server: parameter lists, transactions with their
// parameters, database information, attachment user names, the embedded engine.
#include "IBTestAttachment.h"
#include "SilentServer.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>

using namespace qor;
using velmora::test::AttachedStatement;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;
using velmora::test::TestCredentials;

// Names match without regard to case, so "user_name" finds the "USER_NAME=" line.
TEST(IBAttachmentTest, ParameterLinesMatchNamesWithoutRegardToCase) {
    std::vector<std::string> lines = {"USER_NAME=sysdba", "Password=a=b", "lc_ctype=WIN1251"};
    EXPECT_EQ(IBParamValue(lines, "user_name"), "sysdba");
    EXPECT_EQ(IBParamValue(lines, "PASSWORD"), "a=b") << "the value is everything after the first =";
    // A name that has no line reads as the empty string.
    EXPECT_EQ(IBParamValue(lines, "sql_role_name"), "");
    // "LC_CTYPE" finds the existing "lc_ctype" line, which keeps its own spelling and gets only
    // the new value; "sql_role_name" has no line, so the next call appends one at the end with the
    // name as given.
    IBSetParamValue(lines, "LC_CTYPE", "UTF8");
    IBSetParamValue(lines, "sql_role_name", "ADMIN");
    EXPECT_EQ(lines, (std::vector<std::string>{"USER_NAME=sysdba", "Password=a=b", "lc_ctype=UTF8",
                                               "sql_role_name=ADMIN"}));
    // Clearing lc_ctype takes the list from four lines back to three.
    IBSetParamValue(lines, "lc_ctype", "");
    EXPECT_EQ(lines.size(), 3u) << "an empty value removes the line";
}

TEST(IBAttachmentTest, AttachReadsDatabaseInformation) {
    // The scratch database is created with character set UTF8, dialect 3 and page size 8192, and
    // the expectations below read these back.
    ScratchDatabase scratch("UTF8", 3, 8192);
    auto db = NewAttachment(scratch.ConnectionString());
    db->Open();
    ASSERT_TRUE(db->Connected());
    TIBDatabaseInfo info;
    info.SetDatabase(db.get());
    // Read queries the attachment each time: after Close the same object throws EIBError instead
    // of returning the earlier values.
    const TIBDatabaseInfoValues v = info.Read();
    EXPECT_NE(v.Version.find("3.0"), std::string::npos) << v.Version;
    EXPECT_EQ(v.ODSMajorVersion, 12);
    EXPECT_EQ(v.PageSize, 8192);
    EXPECT_EQ(v.DBSQLDialect, 3);
    EXPECT_EQ(v.ReadOnly, 0);
    EXPECT_GT(v.NumBuffers, 0);
    EXPECT_GT(v.DBImplementationNo, 0);
    db->Close();
    EXPECT_FALSE(db->Connected());
    EXPECT_THROW(info.Read(), EIBError);
}

TEST(IBAttachmentTest, TwoAttachmentsReportTwoUserNames) {
    ScratchDatabase scratch;
    auto first = NewAttachment(scratch.ConnectionString());
    auto second = NewAttachment(scratch.ConnectionString());
    first->Open();
    TIBDatabaseInfo info;
    info.SetDatabase(first.get());
    // UserNames lists one entry per attachment to the database, so it grows with the second Open
    // even though it is read through the first attachment.
    EXPECT_EQ(info.UserNames().size(), 1u);
    second->Open();
    const std::vector<std::string> names = info.UserNames();
    ASSERT_EQ(names.size(), 2u);
    std::string user = TestCredentials().user;
    // The expected name is the configured user upper-cased byte by byte, and every reported name
    // must equal it.
    for (char& c : user) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& name : names) EXPECT_EQ(name, user);
    second->Close();
    EXPECT_EQ(info.UserNames().size(), 1u);
}

TEST(IBAttachmentTest, WrongPasswordRaisesTheServerTextAndStaysDetached) {
    ScratchDatabase scratch;
    auto db = NewAttachment(scratch.ConnectionString());
    // Built from the real password so that it surely differs from it and can be searched for in
    // the error text.
    const std::string wrong = "not-" + TestCredentials().password + "-x";
    // SetParamValue replaces the password line before Open, so the attach uses the wrong value.
    db->SetParamValue("password", wrong);
    try {
        db->Open();
        FAIL() << "attached with a wrong password";
    } catch (const EIBError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("user name and password are not defined"), std::string::npos) << text;
        // The server's own text must come through, but never the typed password.
        EXPECT_EQ(text.find(wrong), std::string::npos);
    }
    EXPECT_FALSE(db->Connected());
}

// A refused line is named by its parameter name only: a value (or a password typed on a line
// of its own) never reaches the error text.
TEST(IBAttachmentTest, UnknownParameterIsRefusedWithoutItsValue) {
    // One scratch database serves all three cases, and each case gets a fresh attachment.
    ScratchDatabase scratch;
    struct Case {
        std::string line, expected, secret;
    } cases[] = {
        {"lc_ctpye=Secret-Value-1", "Unknown database parameter \"lc_ctpye\"", "Secret-Value-1"},
        {"Secret-Value-2", "no \"=\"", "Secret-Value-2"},
        {"user_name=" + std::string(300, 'x'), "longer than 255 bytes", std::string(300, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        auto db = NewAttachment(scratch.ConnectionString());
        // Pushing onto Params bypasses SetParamValue, so the malformed line reaches Open exactly
        // as written.
        db->Params.push_back(c.line);
        try {
            db->Open();
            ADD_FAILURE() << "attached";
        } catch (const EIBError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.expected), std::string::npos) << text;
            // Both sides are lower-cased, so the secret counts as present even if the error text
            // changes its case.
            EXPECT_EQ(qorLowerCase(text).find(qorLowerCase(c.secret)), std::string::npos) << text;
        }
        EXPECT_FALSE(db->Connected());
    }
}

// What a reader in each transaction kind sees of a row that another attachment changes and
// commits after the reader started; and whether a nowait writer fails at once on a locked row.
TEST(IBAttachmentTest, TransactionParametersTakeEffect) {
    ScratchDatabase scratch;
    scratch.Execute("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
    scratch.Execute("INSERT INTO T VALUES (1, 10)");
    struct Case {
        std::vector<std::string> params;
        bool seesForeignCommit;
    } cases[] = {
        {{"concurrency", "nowait"}, false},                   // snapshot: keeps its view
        {{"read_committed", "rec_version", "nowait"}, true},  // sees the committed change
    };
    // value follows the committed V: in the first case the reader sees 10, its writer commits 11
    // and the snapshot reader still sees 10; the second case starts at 11, its writer commits 12,
    // and the read-committed reader sees 12.
    int value = 10;
    for (const Case& c : cases) {
        AttachedStatement reader(scratch.ConnectionString());
        reader.Transaction.Params = c.params;
        // Open starts the reader's transaction with the case's parameters; SQL.Close ends only the
        // cursor, and the second Open runs in the same transaction, which is what makes the two
        // cases differ.
        ASSERT_TRUE(reader.Open("SELECT V FROM T WHERE ID = 1"));
        EXPECT_EQ(reader.SQL.Fields()[0].AsInteger(), value);
        reader.SQL.Close();

        AttachedStatement writer(scratch.ConnectionString());
        // The writer is a separate attachment, and its update is committed before the reader reads
        // again.
        writer.Exec("UPDATE T SET V = V + 1");
        ++value;
        ASSERT_TRUE(reader.Open("SELECT V FROM T WHERE ID = 1"));
        EXPECT_EQ(reader.SQL.Fields()[0].AsInteger(), c.seesForeignCommit ? value : value - 1);
        // Rolling back ends the reader's transaction, so its view does not outlive the case.
        reader.Transaction.Rollback();
    }

    // nowait: an update of a row locked by another transaction fails at once (no waiting)
    AttachedStatement holder(scratch.ConnectionString());
    holder.SQL.SQL().SetText("UPDATE T SET V = 0");
    // The update stays uncommitted, so the holder keeps the row locked.
    holder.SQL.ExecQuery();
    AttachedStatement other(scratch.ConnectionString());
    other.SQL.SQL().SetText("UPDATE T SET V = 1");
    try {
        // A second writer on the same row must get the conflict error at once instead of waiting
        // for the holder.
        other.SQL.ExecQuery();
        FAIL() << "no lock conflict";
    } catch (const EIBError& e) {
        EXPECT_NE(std::string(e.what()).find("update conflicts with concurrent update"), std::string::npos) << e.what();
    }
    // Ends the holder's uncommitted update and releases its lock.
    holder.Transaction.Rollback();
}

TEST(IBAttachmentTest, CommitRetainingKeepsTheTransactionAndRollbackUndoes) {
    ScratchDatabase scratch;
    scratch.Execute("CREATE TABLE T (ID INTEGER)");
    AttachedStatement a(scratch.ConnectionString());
    a.SQL.SQL().SetText("INSERT INTO T VALUES (1)");
    a.SQL.ExecQuery();
    // CommitRetaining commits the first row but keeps the same transaction open, so the second
    // insert runs inside it.
    a.Transaction.CommitRetaining();
    EXPECT_TRUE(a.Transaction.InTransaction());
    a.SQL.SQL().SetText("INSERT INTO T VALUES (2)");
    a.SQL.ExecQuery();
    // Rollback undoes only the second insert, which leaves one row whose ID is 1.
    a.Transaction.Rollback();
    EXPECT_FALSE(a.Transaction.InTransaction());
    // Open starts a new transaction, since the previous one ended with the rollback.
    ASSERT_TRUE(a.Open("SELECT COUNT(*), MAX(ID) FROM T"));
    EXPECT_EQ(a.SQL.Fields()[0].AsInteger(), 1);
    EXPECT_EQ(a.SQL.Fields()[1].AsInteger(), 1);
}

TEST(IBAttachmentTest, DetachEndsActiveTransactionsByTheirDefaultAction) {
    ScratchDatabase scratch;
    scratch.Execute("CREATE TABLE T (ID INTEGER)");
    // One pass uses taCommit and one uses taRollback, and each inserts one row: only the committed
    // row survives, so the count is 1.
    for (TTransactionAction action : {taCommit, taRollback}) {
        AttachedStatement a(scratch.ConnectionString());
        a.Transaction.DefaultAction = action;
        a.SQL.SQL().SetText("INSERT INTO T VALUES (1)");
        a.SQL.ExecQuery();
        // Closing the attachment while its transaction is still active ends that transaction by
        // its DefaultAction.
        a.Database->Close();
        EXPECT_FALSE(a.Transaction.InTransaction());
    }
    AttachedStatement check(scratch.ConnectionString());
    ASSERT_TRUE(check.Open("SELECT COUNT(*) FROM T"));
    EXPECT_EQ(check.SQL.Fields()[0].AsInteger(), 1) << "the committed insert only";
}

// A plain path (no host) attaches through the client's embedded engine: no server involved.
TEST(IBAttachmentTest, PlainPathUsesTheEmbeddedEngine) {
    const std::string path = velmora::test::UniqueScratchPath("embedded");
    {
        auto db = NewAttachment(path);
        // Only user and character set clauses are passed, and no password is given to the embedded
        // engine.
        db->CreateDatabase({"USER '" + TestCredentials().user + "'", "DEFAULT CHARACTER SET UTF8"});
        ASSERT_TRUE(db->Connected());
        {
            TIBTransaction tr;
            tr.SetDefaultDatabase(db.get());
            TIBSQL sql;
            sql.SetDatabase(db.get());
            sql.SetTransaction(&tr);
            sql.SQL().SetText("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
            sql.ExecQuery();
            ASSERT_TRUE(sql.Next());
            EXPECT_TRUE(sql.Fields()[0].IsNull()) << "a remote attachment names its protocol";
        }
        // The file must outlive the detach, and the object is opened again because DropDatabase is
        // called on an attached object.
        db->Close();
        ASSERT_TRUE(std::filesystem::exists(path));
        db->Open();
        db->DropDatabase();
    }
    // Once the drop is done, the file is gone from disk.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A server that accepts the connection and then stays silent ends the attach after the connect
// timeout, with the client's error, instead of holding the program for minutes.
TEST(IBAttachmentTest, SilentServerEndsTheAttachAfterTheConnectTimeout) {
    velmora::test::SilentServer silent;
    // The port in the connection string is the silent server's own port.
    auto db = NewAttachment("127.0.0.1/" + std::to_string(silent.Port()) + ":/nowhere/x.fdb");
    // ConnectTimeout is in seconds: 2 seconds against the 10-second bound below leaves room for a
    // slow machine.
    db->ConnectTimeout = 2;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(db->Open(), EIBError);
    // duration_cast truncates, so 9.9 seconds counts as 9 and still meets the bound.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10);
    EXPECT_FALSE(db->Connected());
}
