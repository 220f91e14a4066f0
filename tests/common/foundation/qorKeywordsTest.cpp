// Keyword recognition per server version and the identifier quoting rule, checked against the
// real Firebird 3 server: names written by the rule must be accepted as the server reads them.
#include "qorKeywords.h"

#include "IBTestAttachment.h"
#include "ScratchDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qor;

namespace {

// One expectation for IBIdentNeedsQuotes: the name, the server version whose keyword and
// reserved-word lists apply, and whether the rule must wrap the name in double quotes.
struct QuoteCase {
    const char* ident;
    TIBSQLServerVersionType version;
    bool needsQuotes;
};

// Where a word's status changes between versions, it appears once on each side of that change, so
// each change is checked both ways; KEY, BOOLEAN, CONNECT, LOCALTIME and WINDOW each appear once
// quoted and once unquoted. The first rows show that the rule also quotes names by their
// characters: lower case, a blank, a hyphen, a leading digit or a leading underscore each force
// quotes, while A$1_B passes bare.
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
    {"LOCALTIME", st_Firebird_25, false},
    {"LOCALTIME", st_Firebird_30, true},
    {"LOCALTIMESTAMP", st_Firebird_30, true},
    {"LOCALTIMESTAMP", st_Firebird_40, true},
    // Reserved from Firebird 4 on.
    {"WINDOW", st_Firebird_30, false},
    {"WINDOW", st_Firebird_40, true},
    {"DECFLOAT", st_Firebird_40, true},
    {"INT128", st_Firebird_40, true},
    {"LATERAL", st_Firebird_40, true},
    {"LOCAL", st_Firebird_40, true},
    {"PUBLICATION", st_Firebird_40, true},
    {"RESETTING", st_Firebird_40, true},
    {"UNBOUNDED", st_Firebird_40, true},
};

// EXPECT keeps the loop going after a failure; the message names the word and gives the version as
// a number, so each failing row can be found.
TEST(IBKeywordsTest, IdentNeedsQuotesByVersion) {
    for (const auto& c : QuoteCases)
        EXPECT_EQ(IBIdentNeedsQuotes(c.ident, c.version), c.needsQuotes)
            << "'" << c.ident << "' version " << int(c.version);
}

// Checks the keyword table and how recognition depends on the version: the same word can map to a
// keyword symbol for one version and to IBIdentSymbol, the plain identifier code, for another.
TEST(IBKeywordsTest, KeywordTableAndSymbols) {
    const auto keywords = IBKeywords();
    // ASSERT rather than EXPECT, because the code counts below only mean something for a table of
    // this size.
    ASSERT_EQ(keywords.size(), 193u);
    std::set<int> codes;
    // A std::set stores each code once, so its size is the number of distinct codes, and begin()
    // and rbegin() give the smallest and the largest.
    for (const auto& k : keywords) codes.insert(k.Symbol);
    EXPECT_EQ(codes.size(), 188u);  // five synonym pairs share a code
    // The distinct codes must run from IBFirstKeywordSymbol to IBLastKeywordSymbol(), so the
    // bounds the module exports agree with its table.
    EXPECT_EQ(*codes.begin(), IBFirstKeywordSymbol);
    EXPECT_EQ(*codes.rbegin(), IBLastKeywordSymbol());
    EXPECT_LT(IBLastKeywordSymbol(), 255);

    // Lookup ignores case and maps synonyms to one code: int and INTEGER give the same symbol.
    EXPECT_EQ(IBKeywordSymbol("int", st_Firebird_30), IBKeywordSymbol("INTEGER", st_Firebird_30));
    EXPECT_EQ(IBKeywordSymbol("ASC", st_Firebird_25), IBKeywordSymbol("ascending", st_Firebird_25));
    // ASC and ascending share a code on Firebird 2.5, yet on Firebird 3 ASC comes back as a plain
    // identifier, so the same word changes class with the version.
    EXPECT_EQ(IBKeywordSymbol("ASC", st_Firebird_30), IBIdentSymbol);
    EXPECT_EQ(IBKeywordSymbol("CUSTOMER", st_Firebird_30), IBIdentSymbol);
    // Lower case still finds SELECT on InterBase 4, while ROLE is an identifier there and a
    // keyword from InterBase 5 on.
    EXPECT_NE(IBKeywordSymbol("select", st_InterBase_4x), IBIdentSymbol);
    EXPECT_EQ(IBKeywordSymbol("ROLE", st_InterBase_4x), IBIdentSymbol);
    EXPECT_NE(IBKeywordSymbol("ROLE", st_InterBase_5x), IBIdentSymbol);

    // Reading a script, InterBase 2020 recognises every keyword; quoting uses its narrower row.
    const int bigint = IBKeywordSymbol("BIGINT", st_Firebird_30);
    // Two views of InterBase 2020. The parser mask, a bit set indexed by symbol code, has BIGINT's
    // bit set; the code is looked up via Firebird 3, where BIGINT is a keyword. Yet
    // IBKeywordSymbol for InterBase 2020 itself returns IBIdentSymbol.
    EXPECT_TRUE(IBParserKeywordMask(st_InterBase_2020).test(std::size_t(bigint)));
    EXPECT_EQ(IBKeywordSymbol("BIGINT", st_InterBase_2020), IBIdentSymbol);
    // USING's code, looked up for Firebird 4, has no bit in the Firebird 1.5 parser mask.
    EXPECT_FALSE(IBParserKeywordMask(st_FireBird_15).test(std::size_t(IBKeywordSymbol("USING", st_Firebird_40))));
}

// Quotes are added only for dbInterBase in dialect 3; dialects 1 and 2 and dbAbstract return the
// name as given, even when it is mixed case or the keyword ORDER. Inside quotes each double quote
// is doubled: A"B becomes "A""B", and a lone quote becomes four quote characters. The non-ASCII
// name is wrapped in quotes without any other change.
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
    // The server version stays Firebird 3, so only the database type and the dialect vary across
    // rows.
    for (const auto& c : cases)
        EXPECT_EQ(QuoteIdentByDialect(c.ident, c.db, st_Firebird_30, c.dialect), c.expected) << c.ident;
}

// Words the Firebird 3 rule quotes, and keywords of the table it leaves unquoted.
void SplitFirebird3Words(std::vector<std::string>& quoted, std::vector<std::string>& unquoted) {
    // Sets sort and remove duplicates, so a word found both in the table and in the reserved list
    // becomes only one column; a repeated column name would make the whole CREATE TABLE fail.
    std::set<std::string> q, u;
    // Each table word goes to q or u by the rule's own verdict for Firebird 3, so the server
    // checks below test exactly what the rule decides.
    for (const auto& k : IBKeywords())
        (IBIdentNeedsQuotes(k.Word, st_Firebird_30) ? q : u).insert(std::string(k.Word));
    // Further reserved words are all expected to need quotes; a word is still added to the quoted
    // list when that check fails, so the server run tests it anyway.
    for (auto& w : IBFurtherReservedWords(st_Firebird_30)) {
        EXPECT_TRUE(IBIdentNeedsQuotes(w, st_Firebird_30)) << w;
        q.insert(w);
    }
    // assign replaces whatever the output vectors held before.
    quoted.assign(q.begin(), q.end());
    unquoted.assign(u.begin(), u.end());
}

// Creates one table with a SMALLINT column per name, each written as the rule writes it; on
// failure names the words the server rejected one by one.
void ExpectColumnsAccepted(const velmora::test::ScratchDatabase& db, const std::string& table,
                           const std::vector<std::string>& words) {
    // Writes one column definition, with the name quoted as the rule quotes it for dialect 3 on
    // Firebird 3.
    auto column = [](const std::string& w) {
        return QuoteIdentByDialect(w, dbInterBase, st_Firebird_30, 3) + " SMALLINT";
    };
    std::string sql = "CREATE TABLE " + table + " (";
    // A comma goes only between definitions: i is 0 for the first, so the words A, B and C give "A
    // SMALLINT, B SMALLINT, C SMALLINT".
    for (std::size_t i = 0; i < words.size(); ++i) sql += (i ? ", " : "") + column(words[i]);
    sql += ")";
    // The usual path costs one statement; the per-word tables below run only when that statement
    // fails.
    try {
        db.Execute(sql);
    } catch (const std::exception&) {
        // Each word gets its own table, suffixed by its position: RULE_QUOTED_1, RULE_QUOTED_2 and
        // so on. The names never clash, and each rejected word is reported with the server's
        // message.
        int n = 0;
        for (const auto& w : words) {
            try {
                db.Execute("CREATE TABLE " + table + "_" + std::to_string(++n) + " (" + column(w) + ")");
            } catch (const std::exception& e) {
                ADD_FAILURE() << "server rejects column " << column(w) << ": " << e.what();
            }
        }
        // Reported even when every single-column table succeeds, so the test fails whenever the
        // combined table was refused.
        ADD_FAILURE() << "table " << table << " not created";
    }
}

// Needs a running server; ScratchDatabase supplies the database these statements run in.
TEST(IBKeywordsServerTest, Firebird3AcceptsNamesAsTheRuleWritesThem) {
    velmora::test::ScratchDatabase db;
    std::vector<std::string> quoted, unquoted;
    SplitFirebird3Words(quoted, unquoted);
    // Lower bounds keep the test from passing with nearly empty lists, for example if the table or
    // the split came back short.
    ASSERT_GT(quoted.size(), 150u);
    ASSERT_GT(unquoted.size(), 40u);

    // Quoted and unquoted words go to separate tables, so each list is accepted or reported on its
    // own.
    ExpectColumnsAccepted(db, "RULE_QUOTED", quoted);
    ExpectColumnsAccepted(db, "RULE_UNQUOTED", unquoted);

    // Table names that need quoting: an embedded double quote and a Cyrillic name.
    for (const std::string name : {"A\"B", "\xD0\x9A\xD0\x9B\xD0\x98\xD0\x95\xD0\x9D\xD0\xA2", "Mixed Case"}) {
        // The name is quoted once, and that same text is used to create the table and then to
        // insert into it, so the server must resolve the quoted name to the table it just made.
        const auto q = QuoteIdentByDialect(name, dbInterBase, st_Firebird_30, 3);
        EXPECT_NO_THROW(db.Execute("CREATE TABLE " + q + " (ID INTEGER)")) << q;
        EXPECT_NO_THROW(db.Execute("INSERT INTO " + q + " (ID) VALUES (1)")) << q;
    }
}

// Reserved words of the SQL standard (SQL-92 to SQL:2016), which a server may reserve too.
const char* const SqlStandardReservedWords[] = {
    "ABS", "ABSOLUTE", "ACOS", "ACTION", "ADD", "ALL", "ALLOCATE", "ALTER", "AND", "ANY", "ARE", "ARRAY",
    "ARRAY_AGG", "ARRAY_MAX_CARDINALITY", "AS", "ASC", "ASENSITIVE", "ASIN", "ASSERTION", "ASYMMETRIC", "AT",
    "ATAN", "ATOMIC", "AUTHORIZATION", "AVG", "BEGIN", "BEGIN_FRAME", "BEGIN_PARTITION", "BETWEEN", "BIGINT",
    "BINARY", "BIT", "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CALL", "CALLED", "CARDINALITY", "CASCADE",
    "CASCADED", "CASE", "CAST", "CATALOG", "CEIL", "CEILING", "CHAR", "CHAR_LENGTH", "CHARACTER",
    "CHARACTER_LENGTH", "CHECK", "CLASSIFIER", "CLOB", "CLOSE", "COALESCE", "COLLATE", "COLLATION", "COLLECT",
    "COLUMN", "COMMIT", "CONDITION", "CONNECT", "CONNECTION", "CONSTRAINT", "CONSTRAINTS", "CONTAINS", "CONTINUE",
    "CONVERT", "COPY", "CORR", "CORRESPONDING", "COS", "COSH", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE",
    "CROSS", "CUBE", "CUME_DIST", "CURRENT", "CURRENT_CATALOG", "CURRENT_DATE", "CURRENT_DEFAULT_TRANSFORM_GROUP",
    "CURRENT_PATH", "CURRENT_ROLE", "CURRENT_ROW", "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "CURRENT_TRANSFORM_GROUP_FOR_TYPE", "CURRENT_USER", "CURSOR", "CYCLE", "DATE", "DAY", "DEALLOCATE", "DEC",
    "DECFLOAT", "DECIMAL", "DECLARE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DEFINE", "DELETE", "DENSE_RANK",
    "DEREF", "DESC", "DESCRIBE", "DESCRIPTOR", "DETERMINISTIC", "DIAGNOSTICS", "DISCONNECT", "DISTINCT", "DOMAIN",
    "DOUBLE", "DROP", "DYNAMIC", "EACH", "ELEMENT", "ELSE", "EMPTY", "END", "END_FRAME", "END_PARTITION", "EQUALS",
    "ESCAPE", "EVERY", "EXCEPT", "EXCEPTION", "EXEC", "EXECUTE", "EXISTS", "EXP", "EXTERNAL", "EXTRACT", "FALSE",
    "FETCH", "FILTER", "FIRST", "FIRST_VALUE", "FLOAT", "FLOOR", "FOR", "FOREIGN", "FOUND", "FRAME_ROW", "FREE",
    "FROM", "FULL", "FUNCTION", "FUSION", "GET", "GLOBAL", "GO", "GOTO", "GRANT", "GROUP", "GROUPING", "GROUPS",
    "HAVING", "HOLD", "HOUR", "IDENTITY", "IMMEDIATE", "IN", "INDICATOR", "INITIAL", "INITIALLY", "INNER", "INOUT",
    "INPUT", "INSENSITIVE", "INSERT", "INT", "INTEGER", "INTERSECT", "INTERSECTION", "INTERVAL", "INTO", "IS",
    "ISOLATION", "JOIN", "JSON_ARRAY", "JSON_ARRAYAGG", "JSON_EXISTS", "JSON_OBJECT", "JSON_OBJECTAGG",
    "JSON_QUERY", "JSON_TABLE", "JSON_TABLE_PRIMITIVE", "JSON_VALUE", "KEY", "LAG", "LANGUAGE", "LARGE", "LAST",
    "LAST_VALUE", "LATERAL", "LEAD", "LEADING", "LEFT", "LEVEL", "LIKE", "LIKE_REGEX", "LISTAGG", "LN", "LOCAL",
    "LOCALTIME", "LOCALTIMESTAMP", "LOG", "LOG10", "LOWER", "MATCH", "MATCH_NUMBER", "MATCH_RECOGNIZE", "MATCHES",
    "MAX", "MEASURES", "MEMBER", "MERGE", "METHOD", "MIN", "MINUTE", "MOD", "MODIFIES", "MODULE", "MONTH",
    "MULTISET", "NAMES", "NATIONAL", "NATURAL", "NCHAR", "NCLOB", "NEW", "NEXT", "NO", "NONE", "NORMALIZE", "NOT",
    "NTH_VALUE", "NTILE", "NULL", "NULLIF", "NUMERIC", "OCCURRENCES_REGEX", "OCTET_LENGTH", "OF", "OFFSET", "OLD",
    "OMIT", "ON", "ONE", "ONLY", "OPEN", "OPTION", "OR", "ORDER", "OUT", "OUTER", "OUTPUT", "OVER", "OVERLAPS",
    "OVERLAY", "PAD", "PARAMETER", "PARTIAL", "PARTITION", "PATTERN", "PER", "PERCENT", "PERCENT_RANK",
    "PERCENTILE_CONT", "PERCENTILE_DISC", "PERIOD", "PERMUTE", "PORTION", "POSITION", "POSITION_REGEX", "POWER",
    "PRECEDES", "PRECISION", "PREPARE", "PRESERVE", "PRIMARY", "PRIOR", "PRIVILEGES", "PROCEDURE", "PTF",
    "PUBLIC", "RANGE", "RANK", "READ", "READS", "REAL", "RECURSIVE", "REF", "REFERENCES", "REFERENCING",
    "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE", "REGR_SXX", "REGR_SXY",
    "REGR_SYY", "RELATIVE", "RELEASE", "RESTRICT", "RESULT", "RETURN", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK",
    "ROLLUP", "ROW", "ROW_NUMBER", "ROWS", "RUNNING", "SAVEPOINT", "SCHEMA", "SCOPE", "SCROLL", "SEARCH", "SECOND",
    "SECTION", "SEEK", "SELECT", "SENSITIVE", "SESSION", "SESSION_USER", "SET", "SHOW", "SIMILAR", "SIN", "SINH",
    "SIZE", "SKIP", "SMALLINT", "SOME", "SPACE", "SPECIFIC", "SPECIFICTYPE", "SQL", "SQLCODE", "SQLERROR",
    "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQRT", "START", "STATIC", "STDDEV_POP", "STDDEV_SAMP",
    "SUBMULTISET", "SUBSET", "SUBSTRING", "SUBSTRING_REGEX", "SUCCEEDS", "SUM", "SYMMETRIC", "SYSTEM",
    "SYSTEM_TIME", "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TAN", "TANH", "TEMPORARY", "THEN", "TIME", "TIMESTAMP",
    "TIMEZONE_HOUR", "TIMEZONE_MINUTE", "TO", "TRAILING", "TRANSACTION", "TRANSLATE", "TRANSLATE_REGEX",
    "TRANSLATION", "TREAT", "TRIGGER", "TRIM", "TRIM_ARRAY", "TRUE", "TRUNCATE", "UESCAPE", "UNION", "UNIQUE",
    "UNKNOWN", "UNNEST", "UPDATE", "UPPER", "USAGE", "USER", "USING", "VALUE", "VALUE_OF", "VALUES", "VAR_POP",
    "VAR_SAMP", "VARBINARY", "VARCHAR", "VARYING", "VERSIONING", "VIEW", "WHEN", "WHENEVER", "WHERE",
    "WIDTH_BUCKET", "WINDOW", "WITH", "WITHIN", "WITHOUT", "WORK", "WRITE", "YEAR", "ZONE"};

// Words of Firebird's own dialect beyond the keyword table: context variables, PSQL statements,
// built-in functions and the non-reserved words of the releases up to Firebird 4.
const char* const FirebirdDialectWords[] = {
    "BREAK", "CURRENT_CONNECTION", "CURRENT_TRANSACTION", "DELETING", "GDSCODE", "INSERTING", "LEAVE", "LIST",
    "RDB$DB_KEY", "RDB$RECORD_VERSION", "ROW_COUNT", "UPDATING", "BLOCK", "BODY", "DATA", "DDL", "ENGINE",
    "GRANTED", "IIF", "LOCK", "MAPPING", "MATCHED", "NULLS", "PACKAGE", "PLUGIN", "RETURNING", "SEQUENCE",
    "SERVERWIDE", "SOURCE", "TRUSTED", "WEEK", "WEEKDAY", "YEARDAY", "MILLISECOND", "DATEADD", "DATEDIFF",
    "HASH", "UUID_TO_CHAR", "GEN_UUID", "DECODE", "ENCRYPT", "DECRYPT", "LINGER", "INT128", "PUBLICATION",
    "RESETTING", "UNBOUNDED", "TIES", "EXCLUDE", "FOLLOWING", "PRECEDING", "OTHERS", "IDLE", "TIMEZONE_NAME", "BIND", "COMPARE_DECFLOAT", "CTR_BIG_ENDIAN", "CTR_LENGTH", "LEGACY",
    "NATIVE", "QUANTIZE", "TOTALORDER", "TRAPS", "UNICODE_CHAR", "UNICODE_VAL", "CRYPT_HASH", "DEBUG"};

// Candidate names from every list at hand, each once.
std::set<std::string> CandidateWords() {
    // A set, so that a word found in several lists is probed only once.
    std::set<std::string> words;
    for (const auto& k : IBKeywords()) words.insert(std::string(k.Word));
    // Each ordinal from 0 up to st_InterBase_2020 inclusive is cast to a version, and that
    // version's further reserved words are added.
    for (int v = 0; v < int(st_InterBase_2020) + 1; ++v)
        for (auto& w : IBFurtherReservedWords(TIBSQLServerVersionType(v))) words.insert(w);
    // Lists the rule does not consult are added as well, so the server can expose words the rule
    // misses.
    words.insert(std::begin(SqlStandardReservedWords), std::end(SqlStandardReservedWords));
    words.insert(std::begin(FirebirdDialectWords), std::end(FirebirdDialectWords));
    return words;
}

// Whatever the server refuses as an unquoted column name must be one the rule quotes.
TEST(IBKeywordsServerTest, EveryWordFirebird3RejectsUnquotedIsQuotedByTheRule) {
    velmora::test::ScratchDatabase db;
    // A separate statement on the same database, used only to prepare the probe text.
    velmora::test::AttachedStatement st(db.ConnectionString());
    const std::set<std::string> candidates = CandidateWords();
    // Guards against the merged lists coming back nearly empty.
    ASSERT_GT(candidates.size(), 500u);
    // A name the server does not take is refused when the statement is parsed (prepared). Only
    // a word it takes quoted counts (a name longer than 31 characters is refused either way).
    auto accepted = [&st](const std::string& aColumn) {
        // Only Prepare runs and nothing is executed, so the same table name RULE_PROBE serves
        // every word.
        st.SQL.SQL().SetText("CREATE TABLE RULE_PROBE (" + aColumn + " SMALLINT)");
        try {
            st.SQL.Prepare();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    std::vector<std::string> rejected;
    for (const std::string& w : candidates)
        if (!accepted(w) && accepted(IBDoubleQuoted(w))) rejected.push_back(w);
    // Far fewer rejections means the probe itself is broken, for instance if Prepare accepted
    // everything.
    EXPECT_GT(rejected.size(), 150u) << "the probe itself must work";
    // Checked in one direction only: the rule may quote words that the server would also take
    // bare.
    for (const std::string& w : rejected)
        EXPECT_TRUE(IBIdentNeedsQuotes(w, st_Firebird_30)) << "Firebird 3 rejects " << w << " unquoted";
}

// Each listed word must fail bare and succeed as the rule writes it, and both tables are really
// created, not only prepared.
TEST(IBKeywordsServerTest, Firebird3RejectsTheAddedWordsUnquoted) {
    velmora::test::ScratchDatabase db;
    int n = 0;
    for (const char* w :
         {"CONNECT", "DISCONNECT", "INSENSITIVE", "RECURSIVE", "SENSITIVE", "START", "LOCALTIME", "LOCALTIMESTAMP"}) {
        // ++n runs in the first statement, so T1 pairs with Q1 and T2 with Q2, and no table name
        // repeats across words.
        EXPECT_ANY_THROW(db.Execute("CREATE TABLE T" + std::to_string(++n) + " (" + w + " SMALLINT)")) << w;
        EXPECT_NO_THROW(db.Execute("CREATE TABLE Q" + std::to_string(n) + " (" +
                                   QuoteIdentByDialect(w, dbInterBase, st_Firebird_30, 3) + " SMALLINT)"))
            << w;
    }
}

}  // namespace
