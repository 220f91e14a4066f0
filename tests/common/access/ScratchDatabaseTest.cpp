// End-to-end proof of the scratch database fixture through the bare Firebird client.
#include "ScratchDatabase.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <filesystem>
#include <string>

using velmora::test::ScratchDatabase;
using velmora::test::StatusText;
using velmora::test::TestCredentials;

namespace {

// Reads the single VARCHAR value that `sql` returns.
std::string SelectOneString(const std::string& connectionString, const std::string& sql) {
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    // The parameter buffer starts with its version byte, then holds each item as a tag byte, one
    // length byte and the value bytes.
    std::string dpb(1, char(isc_dpb_version1));
    for (auto [tag, value] : {std::pair{isc_dpb_user_name, TestCredentials().user},
                              std::pair{isc_dpb_password, TestCredentials().password},
                              std::pair{isc_dpb_lc_ctype, std::string("UTF8")}}) {
        dpb += char(tag);
        // The length takes one byte, so each value must stay within 255 bytes.
        dpb += char(value.size());
        dpb += value;
    }
    if (isc_attach_database(st, 0, connectionString.c_str(), &db, short(dpb.size()), dpb.data()))
        throw std::runtime_error(StatusText(st));
    isc_start_transaction(st, &tr, 1, &db, 0, nullptr);
    isc_dsql_allocate_statement(st, &db, &stmt);
    // XSQLDA_LENGTH(1) sizes the descriptor for one output column; raw operator new pairs with the
    // operator delete at the end.
    XSQLDA* out = static_cast<XSQLDA*>(::operator new(XSQLDA_LENGTH(1)));
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    // The statement is prepared at dialect 3, and the prepare fills sqlvar[0] with the column's
    // type and length.
    if (isc_dsql_prepare(st, &tr, &stmt, 0, sql.c_str(), 3, out)) throw std::runtime_error(StatusText(st));
    // The buffer holds a 2-byte length prefix plus the data: a VARCHAR(40) in UTF8 needs at most 2
    // + 40 × 4 = 162 bytes.
    char buffer[256] = {};
    short nullInd = 0;
    out->sqlvar[0].sqldata = buffer;
    out->sqlvar[0].sqlind = &nullInd;
    isc_dsql_execute(st, &tr, &stmt, 1, nullptr);
    std::string result;
    // If the fetch returns no row or the value is null, the result stays empty.
    if (isc_dsql_fetch(st, &stmt, 1, out) == 0 && nullInd == 0) {
        // The first 2 bytes give the length: a 12-byte value is copied from buffer[2] through
        // buffer[13].
        const auto len = *reinterpret_cast<unsigned short*>(buffer);
        result.assign(buffer + 2, len);
    }
    isc_dsql_free_statement(st, &stmt, DSQL_drop);
    isc_commit_transaction(st, &tr);
    isc_detach_database(st, &db);
    ::operator delete(out);
    return result;
}

}  // namespace

TEST(ScratchDatabaseTest, CreatesWritesReadsAndDrops) {
    std::string path;
    {
        ScratchDatabase db;
        path = db.Path();
        // The connection string puts the loopback host in front of the file path.
        EXPECT_EQ(db.ConnectionString(), "127.0.0.1:" + path);
        ASSERT_TRUE(std::filesystem::exists(path));
        db.Execute("CREATE TABLE PROBE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
        // The doubled quote is stored as a single quote, and the non-ASCII letters test the UTF8
        // round trip.
        db.Execute("INSERT INTO PROBE (ID, NAME) VALUES (1, 'Иван O''Brien')");
        EXPECT_EQ(SelectOneString(db.ConnectionString(), "SELECT NAME FROM PROBE WHERE ID = 1"), "Иван O'Brien");
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the scratch database is dropped afterwards";
}

TEST(ScratchDatabaseTest, FailingStatementReportsServerText) {
    ScratchDatabase db;
    try {
        db.Execute("CREATE TABLE BROKEN (ID NO_SUCH_TYPE)");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        // The server's message names the unknown type, and Execute passes it on in a
        // runtime_error.
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_TYPE"), std::string::npos) << e.what();
    }
}
