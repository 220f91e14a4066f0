// A recording of what a database answered: each question asked of the server once whoever asks
// and on whatever thread, errors and statements that change things never kept; and the queries of
// connections sharing it show, row by row and value by value, what the server's own query shows.
#include "IBTestAttachment.h"
#include "qorConnectionIBX.h"
#include "qorQueryRecording.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qor;
using velmora::test::NewAttachment;
using velmora::test::ScratchDatabase;

namespace {

std::shared_ptr<const TQORRecordedRows> RowsOf(const std::string& aValue, bool aRepeatable = true) {
    auto rows = std::make_shared<TQORRecordedRows>();
    rows->Columns.push_back({"V", "", 448, 0, 0, 4, 40, iftVarchar});
    rows->Rows.emplace_back(1);
    rows->Rows.back()[0].Kind = vkText;
    rows->Rows.back()[0].Text = aValue;
    rows->Repeatable = aRepeatable;
    return rows;
}

}  // namespace

TEST(QueryRecordingTest, AnAnswerIsKeptOnlyWhenItCanBeGivenAgain) {
    TQORQueryRecording recording;
    const int asker = 0, other = 0;
    int reads = 0;
    auto read = [&reads](std::shared_ptr<const TQORRecordedRows> aRows) {
        return [&reads, aRows] {
            ++reads;
            return aRows;
        };
    };
    const auto first = recording.Rows(&asker, "a", read(RowsOf("1")));
    EXPECT_EQ(recording.Rows(&asker, "a", read(RowsOf("other"))), first) << "the kept rows, not read again";
    EXPECT_EQ(reads, 1);
    EXPECT_NE(recording.Rows(&asker, "b", read(RowsOf("2"))), first) << "another question";

    // An error goes to its asker only; the next asker asks the server itself.
    EXPECT_THROW(recording.Rows(&asker, "c", [&reads]() -> std::shared_ptr<const TQORRecordedRows> {
        ++reads;
        throw std::runtime_error("lost connection");
    }),
                 std::runtime_error);
    EXPECT_EQ(recording.Rows(&asker, "c", read(RowsOf("3")))->Rows[0][0].Text, "3");
    // Rows of a statement that is not a SELECT are given to their asker and not kept.
    EXPECT_EQ(recording.Rows(&asker, "d", read(RowsOf("4", false)))->Rows[0][0].Text, "4");
    // The reader lets go: another asks the server.
    recording.Release(&other);
    recording.Release(&asker);
    EXPECT_EQ(recording.Rows(&other, "d", read(RowsOf("5")))->Rows[0][0].Text, "5");
    EXPECT_EQ(recording.Rows(&asker, "a", read(RowsOf("other"))), first);
    EXPECT_EQ(reads, 6);
    EXPECT_EQ(recording.ServerReads(), 6);

    // An attach that failed is not kept; one that succeeded answers every later attach.
    int attaches = 0;
    EXPECT_EQ(recording.Attach(&asker, [&attaches] {
        ++attaches;
        return std::shared_ptr<const TQORRecordedAttach>();
    }),
              nullptr);
    auto kept = std::make_shared<TQORRecordedAttach>();
    kept->DBCharSet = "UTF8";
    auto attach = [&attaches, kept] {
        ++attaches;
        return std::shared_ptr<const TQORRecordedAttach>(kept);
    };
    EXPECT_EQ(recording.Attach(&asker, attach), kept);
    EXPECT_EQ(recording.Attach(&other, attach), kept);
    EXPECT_EQ(attaches, 2);
}

// Threads asking the same questions at once, each in its own order: each is read once, by the
// reader, and all get the same rows.
TEST(QueryRecordingTest, ThreadsAskingAtOnceHaveEachQuestionReadOnce) {
    TQORQueryRecording recording;
    constexpr int kKeys = 40, kThreads = 6;
    std::vector<std::atomic<int>> reads(kKeys);
    std::vector<std::vector<const TQORRecordedRows*>> seen(kThreads, std::vector<const TQORRecordedRows*>(kKeys));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                const int key = (k + t * 7) % kKeys;  // each thread in its own order
                seen[t][key] = recording.Rows(&seen[t], std::to_string(key), [&reads, key] {
                                                  ++reads[key];
                                                  return RowsOf(std::to_string(key));
                                              }).get();
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int k = 0; k < kKeys; ++k) {
        EXPECT_EQ(reads[k].load(), 1) << k;
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][k], seen[0][k]) << k;
        EXPECT_EQ(seen[0][k]->Rows[0][0].Text, std::to_string(k));
    }
    EXPECT_EQ(recording.ServerReads(), kKeys);
}

namespace {

const char* kRows =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N NUMERIC(18,4), D DOUBLE PRECISION, S VARCHAR(20), "
    "C CHAR(4), W VARCHAR(10) CHARACTER SET WIN1251, B BLOB SUB_TYPE TEXT, X BLOB SUB_TYPE BINARY, "
    "TS TIMESTAMP, F BOOLEAN);"
    "INSERT INTO T VALUES (1, 12345678901234.5678, 0.1, 'Плащане', 'ab', 'Превод', 'дълъг текст', x'00FF10', "
    "'2024-02-29 13:45:10.1230', TRUE);"
    "INSERT INTO T VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    "INSERT INTO T VALUES (3, -1.5, -2e300, '', ' ', '', '', x'', '0001-01-01 00:00:00', FALSE)";

// A connection over aDb's attachment, with a recording or without.
struct Side {
    Side(const ScratchDatabase& aDb, std::shared_ptr<TQORQueryRecording> aRecording)
        : Database(NewAttachment(aDb.ConnectionString(), "")) {
        Connection.SetDatabase(Database.get());
        Connection.SetRecording(std::move(aRecording));
        Connection.OnErrorMessage = [](TObject*, const std::string& t) { ADD_FAILURE() << t; };
        Connection.SetConnected(true);
    }
    // Every row the statement shows, each value with its column's description, and how the
    // navigation ends.
    std::vector<std::string> Walk(const std::string& aText, int aId) {
        auto q = Connection.CreateQuery();
        q->SQL().Add(aText);
        if (q->Params().FindParam("ID")) q->ParamByName("ID").SetAsInteger(aId);
        std::vector<std::string> seen;
        auto row = [&seen, &q](const std::string& aWhen) {
            std::string line = aWhen + (q->Eof() ? " eof" : "") + (q->Active() ? " active" : "");
            for (int i = 0; i < q->Fields().Count(); ++i) {
                const TQORField& f = q->Fields()[i];
                line += " | " + f.FieldName() + "." + f.RelationName() + " " + std::to_string(f.SQLType()) + "/" +
                        std::to_string(f.SQLSubType()) + "/" + std::to_string(f.SQLScale()) + "/" +
                        std::to_string(f.CharSetId()) + "/" + std::to_string(f.Size()) + "/" +
                        std::to_string(f.FieldType()) + " " + std::to_string(f.View().Kind) + " " +
                        (f.IsNull() ? "NULL" : f.AsString());
            }
            seen.push_back(line);
        };
        for (q->Open(); !q->Eof(); q->Next()) row("row");
        row("end");
        q->First();
        row("first");
        q->Last();
        row("last");
        q->Close();
        row("closed");
        return seen;
    }

    std::unique_ptr<TIBDatabase> Database;
    TQORConnectionIBX Connection;
};

}  // namespace

// The queries of two connections sharing a recording show what a plain connection's show: the
// first reads from the server, the second from the recording without attaching; a connection
// reconnected in another character set is answered in that one.
TEST(QueryRecordingTest, RecordedQueriesShowWhatTheServerShows) {
    ScratchDatabase db;
    db.ExecuteAll(kRows);
    const std::pair<const char*, int> statements[] = {
        {"SELECT * FROM T ORDER BY ID", 0},
        {"SELECT * FROM T WHERE ID = :ID", 1},
        {"SELECT * FROM T WHERE ID = :ID", 2},
        {"SELECT * FROM T WHERE ID = :ID", 9},
        {"SELECT COUNT(*), MAX(S) FROM T", 0},
        {"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T'", 0},
    };
    auto recording = std::make_shared<TQORQueryRecording>();
    Side plain(db, nullptr), first(db, recording), second(db, recording);
    EXPECT_FALSE(second.Database->Connected()) << "it took the first one's attach";
    EXPECT_TRUE(second.Connection.Connected());
    EXPECT_EQ(second.Connection.IBServerOptions().DBCharSet(), plain.Connection.IBServerOptions().DBCharSet());
    EXPECT_EQ(second.Connection.IBServerOptions().SQLDialect, plain.Connection.IBServerOptions().SQLDialect);
    EXPECT_EQ(second.Connection.TestConnectInfo(false), plain.Connection.TestConnectInfo(false));
    for (const bool stored : {false, true}) {
        if (stored)
            for (Side* side : {&plain, &first, &second}) side->Connection.ReConnect("NONE");
        for (const auto& [text, id] : statements) {
            SCOPED_TRACE(std::string(text) + " " + std::to_string(id) + (stored ? " as stored" : ""));
            const std::vector<std::string> server = plain.Walk(text, id);
            EXPECT_EQ(first.Walk(text, id), server);
            EXPECT_EQ(second.Walk(text, id), server);
        }
    }
    EXPECT_NE(plain.Walk(statements[1].first, 1), (Side(db, recording).Walk(statements[1].first, 1)))
        << "read in NONE, the texts are the stored bytes";
    EXPECT_FALSE(second.Database->Connected()) << "every answer came from the recording";
    EXPECT_EQ(recording->ServerReads(), 1 + 2 * 6);
}

// Blobs cost round trips each, so the recording keeps a catalogue text whose short copy the row
// has as that copy (a long text is still read), and the catalogue's compiled forms only as being
// there: the engine never reads their content, and reading it from the recording is an error,
// not an empty value. A user table's column named like a copy is no copy: its blob is read.
TEST(QueryRecordingTest, BlobsAreKeptAsTheirInlineCopyOrAsBeingThere) {
    ScratchDatabase db;
    db.ExecuteAll(std::string(kRows) +
                  ";INSERT INTO T (ID, B) VALUES (4, 'текст, по-дълъг от двадесет знака');"
                  "CREATE EXCEPTION E_STOP 'stop'");
    db.Execute("CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN IF (NEW.ID < 0) THEN EXCEPTION E_STOP; END");
    db.Execute("CREATE TRIGGER T_BU FOR T BEFORE UPDATE AS BEGIN END");
    const std::string statements[] = {
        "SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE, CASE WHEN OCTET_LENGTH(RDB$TRIGGER_SOURCE) <= 20 THEN "
        "CAST(RDB$TRIGGER_SOURCE AS VARCHAR(20)) END RDB$TRIGGER_SOURCE_INL FROM RDB$TRIGGERS "
        "WHERE RDB$TRIGGER_NAME STARTING WITH 'T_B' ORDER BY 1",
        "SELECT ID, B, CASE WHEN OCTET_LENGTH(B) <= 20 THEN CAST(B AS VARCHAR(20)) END B_INL FROM T ORDER BY ID",
        "SELECT ID, B, CAST('a different text' AS VARCHAR(20)) B_INL FROM T ORDER BY ID"};
    auto recording = std::make_shared<TQORQueryRecording>();
    Side plain(db, nullptr), recorded(db, recording);
    for (const std::string& statement : statements) EXPECT_EQ(recorded.Walk(statement, 0), plain.Walk(statement, 0)) << statement;

    const std::string compiled =
        "SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_BLR, RDB$DEBUG_INFO FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'T_BI'";
    for (Side* side : {&plain, &recorded}) {
        auto q = side->Connection.CreateQuery();
        q->SQL().Add(compiled);
        q->Open();
        ASSERT_FALSE(q->Eof());
        EXPECT_FALSE(q->FieldByName("RDB$TRIGGER_BLR").IsNull());
        if (side == &recorded) {
            EXPECT_THROW(q->FieldByName("RDB$TRIGGER_BLR").AsString(), EQORError);
        } else {
            EXPECT_FALSE(q->FieldByName("RDB$TRIGGER_BLR").AsString().empty());
        }
        q->Close();
    }
}
