// Keyword recognition per server version and the identifier quoting rule, checked against the
// real Firebird 3 server: names written by the rule must be accepted as the server reads them.
#include "qorKeywords.h"

#include "ScratchDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qor;

namespace {

struct QuoteCase {
    const char* ident;
    TIBSQLServerVersionType version;
    bool needsQuotes;
};

const QuoteCase QuoteCases[] = {
    {"", st_Firebird_30, false},
    {"CUSTOMER", st_Firebird_30, false},
    {"A$1_B", st_Firebird_30, false},
    {"Customer", st_Firebird_30, true},     // mixed case
    {"MY TABLE", st_Firebird_30, true},     // blank
    {"MY-TABLE", st_Firebird_30, true},     // hyphen
    {"1ST", st_Firebird_30, true},          // leading digit
    {"_X", st_Firebird_30, true},           // leading underscore
    {"KEY", st_Firebird_30, false},         // keyword Firebird 3 does not reserve
    {"KEY", st_Firebird_40, true},          // ... but Firebird 4 does
    {"ROW", st_Firebird_30, true},          // further reserved word
    {"RETURN", st_Firebird_30, true},       // further reserved word
    {"SELECT", st_Firebird_30, true},       // keyword
    {"INTEGER", st_Firebird_30, true},      // synonym of INT
    {"BOOLEAN", st_FireBird_15, false},     // neither keyword nor reserved there
    {"BOOLEAN", st_Firebird_30, true},      // further reserved from Firebird 3 on
    {"WAIT", st_InterBase_4x, true},        // further reserved in InterBase 4
    {"WAIT", st_Yaffil_1x, false},          // this version reserves no further word
    {"SELECT", st_Yaffil_1x, true},         // but its keywords still count
    {"BIGINT", st_InterBase_2020, false},   // identifier test uses the InterBase 7 row
    {"DESCRIPTION", st_InterBase_2020, true},
    {"CONNECT", st_Firebird_25, false},
    // Rejected by the server as unquoted names from Firebird 3 on.
    {"CONNECT", st_Firebird_30, true},
    {"DISCONNECT", st_Firebird_30, true},
    {"INSENSITIVE", st_Firebird_30, true},
    {"RECURSIVE", st_Firebird_30, true},
    {"SENSITIVE", st_Firebird_30, true},
    {"START", st_Firebird_30, true},
    {"START", st_Firebird_40, true},
    {"RECURSIVE", st_Firebird_40, true},
};

TEST(IBKeywordsTest, IdentNeedsQuotesByVersion) {
    for (const auto& c : QuoteCases)
        EXPECT_EQ(IBIdentNeedsQuotes(c.ident, c.version), c.needsQuotes)
            << "'" << c.ident << "' version " << int(c.version);
}

TEST(IBKeywordsTest, KeywordTableAndSymbols) {
    const auto keywords = IBKeywords();
    ASSERT_EQ(keywords.size(), 193u);
    std::set<int> codes;
    for (const auto& k : keywords) codes.insert(k.Symbol);
    EXPECT_EQ(codes.size(), 188u);  // five synonym pairs share a code
    EXPECT_EQ(*codes.begin(), IBFirstKeywordSymbol);
    EXPECT_EQ(*codes.rbegin(), IBLastKeywordSymbol());
    EXPECT_LT(IBLastKeywordSymbol(), 255);

    EXPECT_EQ(IBKeywordSymbol("int", st_Firebird_30), IBKeywordSymbol("INTEGER", st_Firebird_30));
    EXPECT_EQ(IBKeywordSymbol("ASC", st_Firebird_25), IBKeywordSymbol("ascending", st_Firebird_25));
    EXPECT_EQ(IBKeywordSymbol("ASC", st_Firebird_30), IBIdentSymbol);
    EXPECT_EQ(IBKeywordSymbol("CUSTOMER", st_Firebird_30), IBIdentSymbol);
    EXPECT_NE(IBKeywordSymbol("select", st_InterBase_4x), IBIdentSymbol);
    EXPECT_EQ(IBKeywordSymbol("ROLE", st_InterBase_4x), IBIdentSymbol);
    EXPECT_NE(IBKeywordSymbol("ROLE", st_InterBase_5x), IBIdentSymbol);

    // Reading a script, InterBase 2020 recognises every keyword; quoting uses its narrower row.
    const int bigint = IBKeywordSymbol("BIGINT", st_Firebird_30);
    EXPECT_TRUE(IBParserKeywordMask(st_InterBase_2020).test(std::size_t(bigint)));
    EXPECT_EQ(IBKeywordSymbol("BIGINT", st_InterBase_2020), IBIdentSymbol);
    EXPECT_FALSE(IBParserKeywordMask(st_FireBird_15).test(std::size_t(IBKeywordSymbol("USING", st_Firebird_40))));
}

TEST(IBKeywordsTest, QuoteIdentByDialect) {
    struct Case {
        const char* ident;
        TDatabaseType db;
        int dialect;
        const char* expected;
    } const cases[] = {
        {"CUSTOMER", dbInterBase, 3, "CUSTOMER"},
        {"Customer", dbInterBase, 3, "\"Customer\""},
        {"A\"B", dbInterBase, 3, "\"A\"\"B\""},
        {"\"", dbInterBase, 3, "\"\"\"\""},
        {"ORDER", dbInterBase, 3, "\"ORDER\""},
        {"\xD0\x9A\xD0\x9B\xD0\x98\xD0\x95\xD0\x9D\xD0\xA2", dbInterBase, 3,
         "\"\xD0\x9A\xD0\x9B\xD0\x98\xD0\x95\xD0\x9D\xD0\xA2\""},
        {"", dbInterBase, 3, ""},
        {"Customer", dbInterBase, 1, "Customer"},
        {"ORDER", dbInterBase, 2, "ORDER"},
        {"Customer", dbAbstract, 3, "Customer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteIdentByDialect(c.ident, c.db, st_Firebird_30, c.dialect), c.expected) << c.ident;
}

// Words the Firebird 3 rule quotes, and keywords of the table it leaves unquoted.
void SplitFirebird3Words(std::vector<std::string>& quoted, std::vector<std::string>& unquoted) {
    std::set<std::string> q, u;
    for (const auto& k : IBKeywords())
        (IBIdentNeedsQuotes(k.Word, st_Firebird_30) ? q : u).insert(std::string(k.Word));
    for (auto& w : IBFurtherReservedWords(st_Firebird_30)) {
        EXPECT_TRUE(IBIdentNeedsQuotes(w, st_Firebird_30)) << w;
        q.insert(w);
    }
    quoted.assign(q.begin(), q.end());
    unquoted.assign(u.begin(), u.end());
}

// Creates one table with a SMALLINT column per name, each written as the rule writes it; on
// failure names the words the server rejected one by one.
void ExpectColumnsAccepted(const velmora::test::ScratchDatabase& db, const std::string& table,
                           const std::vector<std::string>& words) {
    auto column = [](const std::string& w) {
        return QuoteIdentByDialect(w, dbInterBase, st_Firebird_30, 3) + " SMALLINT";
    };
    std::string sql = "CREATE TABLE " + table + " (";
    for (std::size_t i = 0; i < words.size(); ++i) sql += (i ? ", " : "") + column(words[i]);
    sql += ")";
    try {
        db.Execute(sql);
    } catch (const std::exception&) {
        int n = 0;
        for (const auto& w : words) {
            try {
                db.Execute("CREATE TABLE " + table + "_" + std::to_string(++n) + " (" + column(w) + ")");
            } catch (const std::exception& e) {
                ADD_FAILURE() << "server rejects column " << column(w) << ": " << e.what();
            }
        }
        ADD_FAILURE() << "table " << table << " not created";
    }
}

TEST(IBKeywordsServerTest, Firebird3AcceptsNamesAsTheRuleWritesThem) {
    velmora::test::ScratchDatabase db;
    std::vector<std::string> quoted, unquoted;
    SplitFirebird3Words(quoted, unquoted);
    ASSERT_GT(quoted.size(), 150u);
    ASSERT_GT(unquoted.size(), 40u);

    ExpectColumnsAccepted(db, "RULE_QUOTED", quoted);
    ExpectColumnsAccepted(db, "RULE_UNQUOTED", unquoted);

    // Table names that need quoting: an embedded double quote and a Cyrillic name.
    for (const std::string name : {"A\"B", "\xD0\x9A\xD0\x9B\xD0\x98\xD0\x95\xD0\x9D\xD0\xA2", "Mixed Case"}) {
        const auto q = QuoteIdentByDialect(name, dbInterBase, st_Firebird_30, 3);
        EXPECT_NO_THROW(db.Execute("CREATE TABLE " + q + " (ID INTEGER)")) << q;
        EXPECT_NO_THROW(db.Execute("INSERT INTO " + q + " (ID) VALUES (1)")) << q;
    }
}

TEST(IBKeywordsServerTest, Firebird3RejectsTheAddedWordsUnquoted) {
    velmora::test::ScratchDatabase db;
    int n = 0;
    for (const char* w : {"CONNECT", "DISCONNECT", "INSENSITIVE", "RECURSIVE", "SENSITIVE", "START"}) {
        EXPECT_ANY_THROW(db.Execute("CREATE TABLE T" + std::to_string(++n) + " (" + w + " SMALLINT)")) << w;
        EXPECT_NO_THROW(db.Execute("CREATE TABLE Q" + std::to_string(n) + " (" +
                                   QuoteIdentByDialect(w, dbInterBase, st_Firebird_30, 3) + " SMALLINT)"))
            << w;
    }
}

}  // namespace
