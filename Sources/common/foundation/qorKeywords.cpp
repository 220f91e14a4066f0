/*
 * Builds the per-version keyword tables of the InterBase and Firebird SQL dialect once, on first
 * use, from constant word lists, and answers lookups against them. The TKeywordTables constructor
 * numbers the 193 table words into symbol codes. It then derives three things for each server
 * version: a parser mask of the keywords that version reads as keywords, an identifier mask used
 * when deciding on quotes, and a set of further reserved words outside the table. Tables() holds
 * the single instance as a function-local static, so every exported function reads the same data
 * and no call order is required. IBIdentNeedsQuotes combines the identifier mask with the reserved
 * set, and QuoteIdentByDialect applies that test only to InterBase-type databases in dialect 3.
 */
#include "qorKeywords.h"

#include "qorUtils.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>
#include <unordered_map>

namespace qor {

namespace {

// One slot per TIBSQLServerVersionType value, 14 while st_InterBase_2020 is 13; every per-version
// array below is indexed directly by the enumeration ordinal.
constexpr int VersionCount = st_InterBase_2020 + 1;

// The keyword table. A word followed by its synonym's index shares that word's symbol.
struct TKeywordSource {
    std::string_view Word;
    // Empty for a word with its own code. Otherwise it names a word that must appear earlier in
    // KeywordSource, because the constructor looks it up with SymbolOf.at while numbering and
    // throws std::out_of_range on a forward reference.
    std::string_view SynonymOf;
};

// Codes are handed out in entry order, skipping synonyms, so inserting a word in the middle
// renumbers every later word. The 193 entries with 5 synonyms give 188 codes, 30 through 217.
constexpr TKeywordSource KeywordSource[] = {
    {"ACTION", ""}, {"ACTIVE", ""}, {"ADD", ""}, {"ADMIN", ""}, {"AFTER", ""}, {"ALL", ""}, {"ALTER", ""},
    {"AND", ""}, {"ANY", ""}, {"AS", ""}, {"ASC", ""}, {"ASCENDING", "ASC"}, {"AT", ""}, {"AUTO", ""},
    {"AVG", ""}, {"BEFORE", ""}, {"BEGIN", ""}, {"BETWEEN", ""}, {"BIGINT", ""}, {"BINARY", ""},
    {"BLOB", ""}, {"BOOLEAN", ""}, {"BY", ""}, {"CACHE", ""}, {"CASCADE", ""}, {"CASE", ""}, {"CAST", ""},
    {"CHAR", ""}, {"CHARACTER", "CHAR"}, {"CHECK", ""}, {"CHECK_POINT_LENGTH", ""}, {"CLOSE", ""},
    {"COLLATE", ""}, {"COLUMN", ""}, {"COMMIT", ""}, {"COMPUTED", ""}, {"CONDITIONAL", ""},
    {"CONSTRAINT", ""}, {"CONTAINING", ""}, {"COUNT", ""}, {"CREATE", ""}, {"CROSS", ""}, {"CSTRING", ""},
    {"CURRENT", ""}, {"CURRENT_DATE", ""}, {"CURRENT_TIME", ""}, {"CURRENT_TIMESTAMP", ""}, {"CURSOR", ""},
    {"DATABASE", ""}, {"DATE", ""}, {"DEC", ""}, {"DECIMAL", "DEC"}, {"DECLARE", ""}, {"DEFAULT", ""},
    {"DELETE", ""}, {"DESC", ""}, {"DESCENDING", "DESC"}, {"DESCRIBE", ""}, {"DESCRIPTOR", ""},
    {"DISTINCT", ""}, {"DO", ""}, {"DOMAIN", ""}, {"DOUBLE", ""}, {"DROP", ""}, {"ELSE", ""}, {"END", ""},
    {"ENTRY_POINT", ""}, {"ESCAPE", ""}, {"EXCEPTION", ""}, {"EXECUTE", ""}, {"EXISTS", ""}, {"EXIT", ""},
    {"EXTERNAL", ""}, {"EXTRACT", ""}, {"FETCH", ""}, {"FILE", ""}, {"FILTER", ""}, {"FLOAT", ""},
    {"FOR", ""}, {"FOREIGN", ""}, {"FREE_IT", ""}, {"FROM", ""}, {"FULL", ""}, {"FUNCTION", ""},
    {"GDSCODE", ""}, {"GENERATOR", ""}, {"GEN_ID", ""}, {"GLOBAL", ""}, {"GRANT", ""}, {"GROUP", ""},
    {"HAVING", ""}, {"IF", ""}, {"IN", ""}, {"INACTIVE", ""}, {"INDEX", ""}, {"INNER", ""}, {"INSERT", ""},
    {"INT", ""}, {"INTEGER", "INT"}, {"INTO", ""}, {"IS", ""}, {"JOIN", ""}, {"KEY", ""}, {"LEFT", ""},
    {"LIKE", ""}, {"MAX", ""}, {"MERGE", ""}, {"MIN", ""}, {"MODULE_NAME", ""}, {"NAMES", ""},
    {"NATIONAL", ""}, {"NATURAL", ""}, {"NCHAR", ""}, {"NO", ""}, {"NOT", ""}, {"NULL", ""}, {"NUMERIC", ""},
    {"OF", ""}, {"ON", ""}, {"OPEN", ""}, {"OPTION", ""}, {"OR", ""}, {"ORDER", ""}, {"OUTER", ""},
    {"PAGE_SIZE", ""}, {"PARAMETER", ""}, {"PASSWORD", ""}, {"PERCENT", ""}, {"PLAN", ""}, {"POSITION", ""},
    {"POST_EVENT", ""}, {"PRECISION", ""}, {"PRESERVE", ""}, {"PRIMARY", ""}, {"PRIVILEGES", ""},
    {"PROCEDURE", ""}, {"RDB$DB_KEY", ""}, {"REAL", ""}, {"RECREATE", ""}, {"REFERENCES", ""},
    {"RELEASE", ""}, {"RETURNING_VALUES", ""}, {"RETURNS", ""}, {"REVOKE", ""}, {"RIGHT", ""}, {"ROLE", ""},
    {"ROWS", ""}, {"SAVEPOINT", ""}, {"SEGMENT", ""}, {"SELECT", ""}, {"SET", ""}, {"SIMILAR", ""},
    {"SINGULAR", ""}, {"SIZE", ""}, {"SMALLINT", ""}, {"SOME", ""}, {"SORT", ""}, {"SQLCODE", ""},
    {"STARTING", ""}, {"STARTS", ""}, {"STATISTICS", ""}, {"SUB_TYPE", ""}, {"SUM", ""}, {"SUSPEND", ""},
    {"TABLE", ""}, {"TEMPORARY", ""}, {"THEN", ""}, {"TIES", ""}, {"TIME", ""}, {"TIMESTAMP", ""}, {"TO", ""},
    {"TRIGGER", ""}, {"TYPE", ""}, {"UNION", ""}, {"UNIQUE", ""}, {"UPDATE", ""}, {"UPPER", ""}, {"USER", ""},
    {"USING", ""}, {"VALUE", ""}, {"VALUES", ""}, {"VARBINARY", ""}, {"VARCHAR", ""}, {"VARIABLE", ""},
    {"VARYING", ""}, {"VIEW", ""}, {"WHEN", ""}, {"WHERE", ""}, {"WHILE", ""}, {"WITH", ""}, {"WORK", ""},
    {"YEAR", ""}, {"YEARDAY", ""},
};
// Pins the count stated for IBKeywords; adding or removing a word fails the build until this is
// updated.
static_assert(std::size(KeywordSource) == 193);

using TWords = std::initializer_list<std::string_view>;

// Keywords that a version reads as ordinary identifiers.
const TWords NotRecognisedIB4 = {
    "ACTION", "ADMIN", "BIGINT", "BINARY", "BOOLEAN", "CASCADE", "CASE", "CLOSE", "COLUMN", "CROSS",
    "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "DESCRIBE", "DESCRIPTOR", "EXTRACT", "FETCH",
    "FREE_IT", "GLOBAL", "OPEN", "PERCENT", "PRESERVE", "RECREATE", "RELEASE", "ROLE", "ROWS", "SAVEPOINT",
    "TEMPORARY", "TIES", "TIME", "TIMESTAMP", "TYPE", "USING", "VARBINARY", "YEAR", "YEARDAY"};
// Every word in these lists must be a KeywordSource word, or SymbolOf.at throws while the tables
// are built. Clearing a synonym also clears its partner, since both share one bit.
const TWords NotRecognisedIB5 = {
    "BIGINT", "BINARY", "BOOLEAN", "CASE", "CLOSE", "COLUMN", "CROSS", "CURRENT_DATE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "DESCRIBE", "DESCRIPTOR", "EXTRACT", "FETCH", "GLOBAL", "OPEN", "PERCENT", "PRESERVE",
    "RECREATE", "RELEASE", "ROWS", "SAVEPOINT", "TEMPORARY", "TIES", "TIME", "TIMESTAMP", "TYPE", "USING",
    "VARBINARY", "YEAR", "YEARDAY"};
const TWords NotRecognisedIB6 = {
    "BIGINT", "BINARY", "BOOLEAN", "CASE", "CLOSE", "CROSS", "DESCRIBE", "DESCRIPTOR", "FETCH", "GLOBAL",
    "OPEN", "PERCENT", "PRESERVE", "RECREATE", "RELEASE", "SAVEPOINT", "TEMPORARY", "TIES", "USING",
    "VARBINARY"};
const TWords NotRecognisedFB1 = {
    "BIGINT", "BINARY", "BOOLEAN", "CASE", "CLOSE", "CROSS", "DESCRIBE", "DESCRIPTOR", "FETCH", "GLOBAL",
    "OPEN", "PERCENT", "PRESERVE", "RELEASE", "ROWS", "SAVEPOINT", "TEMPORARY", "TIES", "USING", "VARBINARY"};
const TWords NotRecognisedYaffil = {
    "BIGINT", "BOOLEAN", "CLOSE", "COLUMN", "CROSS", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "DESCRIBE", "DESCRIPTOR", "EXTRACT", "FETCH", "GLOBAL", "OPEN", "PERCENT", "PRESERVE", "RECREATE",
    "RELEASE", "ROWS", "SAVEPOINT", "TEMPORARY", "TIES", "TYPE", "USING"};
const TWords NotRecognisedFB15 = {
    "BINARY", "BOOLEAN", "CLOSE", "CROSS", "DESCRIBE", "DESCRIPTOR", "FETCH", "GLOBAL", "OPEN", "PERCENT",
    "PRESERVE", "ROWS", "TEMPORARY", "TIES", "USING", "VARBINARY"};
// InterBase 7.x and 7.5; InterBase 2020 uses it for the identifier test too.
const TWords NotRecognisedIB7 = {
    "BIGINT", "BINARY", "CLOSE", "CROSS", "DESCRIBE", "DESCRIPTOR", "FETCH", "OPEN", "RECREATE", "USING",
    "VARBINARY"};
const TWords NotRecognisedFB20 = {
    "ACTION", "BINARY", "BOOLEAN", "CACHE", "CASCADE", "CHECK_POINT_LENGTH", "DESCRIBE", "DESCRIPTOR",
    "FREE_IT", "GLOBAL", "PERCENT", "ROLE", "TEMPORARY", "TIES", "VARBINARY"};
// Firebird 3; Firebird 4 recognises BINARY, KEY, PRIVILEGES and VARBINARY besides.
const TWords NotRecognisedFB30 = {
    "ACTION", "ACTIVE", "AFTER", "ASC", "ASCENDING", "AUTO", "BEFORE", "BINARY", "BOOLEAN", "CASCADE",
    "COMPUTED", "CONDITIONAL", "CONTAINING", "CSTRING", "DATABASE", "DESC", "DESCENDING", "DESCRIBE",
    "DESCRIPTOR", "DO", "DOMAIN", "ENTRY_POINT", "EXCEPTION", "EXIT", "FILE", "FREE_IT", "GENERATOR",
    "GEN_ID", "IF", "INACTIVE", "KEY", "MODULE_NAME", "NAMES", "OPTION", "PAGE_SIZE", "PASSWORD", "PERCENT",
    "PRESERVE", "PRIVILEGES", "RELEASE", "ROLE", "SEGMENT", "SINGULAR", "SIZE", "SORT", "STARTING", "STARTS",
    "STATISTICS", "SUB_TYPE", "SUSPEND", "TEMPORARY", "TIES", "TYPE", "USING", "VARBINARY", "WORK",
    "YEARDAY"};
// Set back on a copy of the Firebird 3 mask, so a word here only changes anything if
// NotRecognisedFB30 cleared it.
const TWords RecognisedAgainFB40 = {"BINARY", "KEY", "PRIVILEGES", "VARBINARY"};

// Further reserved words, outside the keyword table.
const TWords ReservedIB4 = {
    "BASE_NAME", "DEBUG", "INPUT_TYPE", "ISOLATION", "LENGTH", "LEVEL", "LOG_BUFFER_SIZE", "LOGFILE", "LONG",
    "MANUAL", "MAXIMUM_SEGMENT", "MESSAGE", "NUM_LOG_BUFFERS", "ONLY", "OUTPUT_TYPE", "OVERFLOW", "PAGE",
    "PAGES", "PROTECTED", "RAW_PARTITIONS", "READ", "RECORD_VERSION", "RESERV", "RESERVING", "RETAIN",
    "ROLLBACK", "SCHEMA", "SHADOW", "SHARED", "SNAPSHOT", "STABILITY", "STARTS", "TRANSACTION", "WAIT",
    "WRITE"};
// Matched by exact string against upper-case input, so entries stay upper-case. A word named in
// several lists merged for one version is stored once by the set.
const TWords ReservedIB5Plus = {"RESTRICT"};
const TWords ReservedIB6Plus = {"DAY", "HOUR", "MINUTE", "MONTH", "SECOND", "WEEKDAY", "YEAR", "YEARDAY"};
const TWords ReservedFB1Plus = {"BREAK",  "CURRENT_ROLE", "CURRENT_USER", "DESCRIPTOR",
                                "FIRST",  "RECREATE",     "SKIP",         "SUBSTRING"};
const TWords ReservedFB15Plus = {"BIGINT",       "CASE",     "CURRENT_CONNECTION", "CURRENT_ROLE",
                                 "CURRENT_TRANSACTION", "CURRENT_USER", "RECREATE", "RELEASE",
                                 "ROW_COUNT",    "SAVEPOINT"};
const TWords ReservedIB7Plus = {"COALESCE", "FALSE", "NULLIF", "TRUE", "UNKNOWN"};
const TWords ReservedFB20 = {
    "BIGINT", "BIT_LENGTH", "BOTH", "CASE", "CHAR_LENGTH", "CHARACTER_LENGTH", "CLOSE", "CROSS",
    "CURRENT_CONNECTION", "CURRENT_ROLE", "CURRENT_TRANSACTION", "CURRENT_USER", "DAY", "DEBUG", "FETCH",
    "HOUR", "INPUT_TYPE", "ISOLATION", "LEADING", "LENGTH", "LEVEL", "LONG", "LOWER", "MANUAL", "MESSAGE",
    "MINUTE", "MONTH", "OCTET_LENGTH", "ONLY", "OPEN", "OUTPUT_TYPE", "OVERFLOW", "PAGE", "PAGES",
    "PROTECTED", "READ", "RECORD_VERSION", "RECREATE", "RELEASE", "RESERV", "RESERVING", "RETAIN",
    "ROLLBACK", "SCHEMA", "SECOND", "SHADOW", "SHARED", "SNAPSHOT", "STABILITY", "STARTS", "TRANSACTION",
    "WAIT", "WRITE", "YEAR", "ROW_COUNT", "ROWS", "SAVEPOINT", "TRAILING", "TRIM", "USING"};
const TWords ReservedFB25Plus = {"OVER"};
// Besides the documented additions, Firebird 3 rejects CONNECT, DISCONNECT, INSENSITIVE, RECURSIVE,
// SENSITIVE and START, and since 3.0.4 LOCALTIME and LOCALTIMESTAMP, as unquoted names, so they
// are quoted too.
const TWords ReservedFB30Plus = {
    "BOOLEAN", "REGR_AVGX", "SCROLL", "CORR", "REGR_AVGY", "SQLSTATE", "COVAR_POP", "REGR_COUNT",
    "STDDEV_POP", "COVAR_SAMP", "REGR_INTERCEPT", "STDDEV_SAMP", "DELETING", "REGR_R2", "TRUE",
    "DETERMINISTIC", "REGR_SLOPE", "UNKNOWN", "FALSE", "REGR_SXX", "UPDATING", "INSERTING", "REGR_SXY",
    "VAR_POP", "OFFSET", "REGR_SYY", "VAR_SAMP", "OVER", "RETURN", "RDB$RECORD_VERSION", "ROW",
    "CONNECT", "DISCONNECT", "INSENSITIVE", "RECURSIVE", "SENSITIVE", "START", "LOCALTIME", "LOCALTIMESTAMP"};
// Firebird 4 reserves, besides, the words of its new types and window clauses.
const TWords ReservedFB40Plus = {"BINARY",    "VARBINARY", "TIMEZONE_HOUR", "TIMEZONE_MINUTE", "WITHOUT",
                                 "DECFLOAT",  "INT128",    "LATERAL",       "LOCAL",           "PUBLICATION",
                                 "RESETTING", "UNBOUNDED", "WINDOW"};
const TWords ReservedIB2020Plus = {"NAME", "SUBSCRIBE", "DESCRIPTION", "SYSTEM"};

// All derived lookup data, filled once by the constructor and only read afterwards.
struct TKeywordTables {
    std::vector<TIBKeyword> Keywords;
    // Keys view the string literals of KeywordSource, which have static storage, so the views stay
    // valid. Synonyms map to their partner's code.
    std::unordered_map<std::string_view, int> SymbolOf;
    // Highest code handed out; 217 for the current table.
    int LastSymbol = 0;
    // Bit n is set when that version treats the keyword with code n as a keyword while reading a
    // script.
    std::array<TIBSymbolMask, VersionCount> ParserMask;
    // Equal to ParserMask except for InterBase 2020, where the InterBase 7 mask decides quoting.
    std::array<TIBSymbolMask, VersionCount> IdentMask;
    // std::less<> makes the set transparent, so contains takes a string_view without building a
    // std::string.
    std::array<std::set<std::string, std::less<>>, VersionCount> Reserved;

    TKeywordTables() {
        int next = IBFirstKeywordSymbol;
        for (const auto& k : KeywordSource) {
            // Worked example: ACTION gets 30, ACTIVE 31, and so on to ASC at 40. ASCENDING then
            // reuses 40 instead of advancing next, so ASCENDING and ASC are one symbol.
            const int sy = k.SynonymOf.empty() ? next++ : SymbolOf.at(k.SynonymOf);
            Keywords.push_back({k.Word, sy});
            // emplace keeps the first mapping for a repeated word, so a duplicate Word entry would
            // not change the map, though it still consumes a code.
            SymbolOf.emplace(k.Word, sy);
        }
        // next sits one past the last code: 30 + 188 = 218, so LastSymbol is 217. That is inside
        // TIBSymbolMask's 256 bits; bitset::set throws std::out_of_range at 256 or more.
        LastSymbol = next - 1;

        // Union of every keyword bit; each version's mask starts from it and clears what that
        // version does not recognise.
        TIBSymbolMask all;
        for (const auto& k : Keywords) all.set(std::size_t(k.Symbol));
        // Clears the bit of each listed word. Clearing ASC also clears ASCENDING, because they
        // share a code.
        auto allBut = [&](std::initializer_list<TWords> lists) {
            TIBSymbolMask m = all;
            for (const auto& words : lists)
                for (auto w : words) m.reset(std::size_t(SymbolOf.at(w)));
            return m;
        };
        ParserMask[st_InterBase_4x] = allBut({NotRecognisedIB4});
        ParserMask[st_InterBase_5x] = allBut({NotRecognisedIB5});
        ParserMask[st_InterBase_6x] = allBut({NotRecognisedIB6});
        ParserMask[st_FireBird_1x] = allBut({NotRecognisedFB1});
        ParserMask[st_Yaffil_1x] = allBut({NotRecognisedYaffil});
        ParserMask[st_FireBird_15] = allBut({NotRecognisedFB15});
        ParserMask[st_InterBase_7x] = ParserMask[st_InterBase_75] = allBut({NotRecognisedIB7});
        ParserMask[st_Firebird_20] = ParserMask[st_Firebird_21] = ParserMask[st_Firebird_25] =
            allBut({NotRecognisedFB20});
        ParserMask[st_Firebird_30] = allBut({NotRecognisedFB30});
        // Firebird 4 starts from Firebird 3's mask and only adds words back. A word cleared for
        // Firebird 3 therefore stays cleared for Firebird 4 unless it is listed in
        // RecognisedAgainFB40.
        ParserMask[st_Firebird_40] = ParserMask[st_Firebird_30];
        for (auto w : RecognisedAgainFB40) ParserMask[st_Firebird_40].set(std::size_t(SymbolOf.at(w)));
        // InterBase 2020's parser recognises every keyword.
        ParserMask[st_InterBase_2020] = all;
        // Copied after every parser mask is final, so IdentMask equals ParserMask for each version
        // except the one overwritten next.
        IdentMask = ParserMask;
        // For InterBase 2020, IBKeywordSymbol therefore returns IBIdentSymbol for OPEN, FETCH and
        // the other NotRecognisedIB7 words, although that version's parser reads them as keywords.
        IdentMask[st_InterBase_2020] = ParserMask[st_InterBase_7x];

        // Merges the named groups into one sorted set. Groups are not inherited automatically, so
        // each version lists every group it reserves; a version with no entry keeps an empty set.
        auto words = [](std::initializer_list<TWords> lists) {
            std::set<std::string, std::less<>> s;
            for (const auto& l : lists) s.insert(l.begin(), l.end());
            return s;
        };
        Reserved[st_InterBase_4x] = words({ReservedIB4});
        Reserved[st_InterBase_5x] = words({ReservedIB4, ReservedIB5Plus});
        Reserved[st_InterBase_6x] = words({ReservedIB4, ReservedIB5Plus, ReservedIB6Plus});
        Reserved[st_FireBird_1x] = words({ReservedIB4, ReservedIB5Plus, ReservedIB6Plus, ReservedFB1Plus});
        // st_Yaffil_1x reserves nothing further.
        Reserved[st_FireBird_15] = words({ReservedIB4, ReservedIB5Plus, ReservedIB6Plus, ReservedFB15Plus});
        Reserved[st_InterBase_7x] = Reserved[st_InterBase_75] =
            words({ReservedIB4, ReservedIB5Plus, ReservedIB6Plus, ReservedIB7Plus});
        Reserved[st_Firebird_20] = Reserved[st_Firebird_21] = words({ReservedFB20});
        Reserved[st_Firebird_25] = words({ReservedFB20, ReservedFB25Plus});
        Reserved[st_Firebird_30] = words({ReservedFB20, ReservedFB30Plus});
        Reserved[st_Firebird_40] = words({ReservedFB20, ReservedFB30Plus, ReservedFB40Plus});
        Reserved[st_InterBase_2020] =
            words({ReservedIB4, ReservedIB5Plus, ReservedIB6Plus, ReservedIB7Plus, ReservedIB2020Plus});
    }
};

// Built on the first call from any exported function and shared by all later calls. If the
// constructor throws, the exception reaches that caller, and initialisation is attempted again on
// the next call.
const TKeywordTables& Tables() {
    static const TKeywordTables tables;
    return tables;
}

// Guards every array index below; any value outside 0..13 is treated as no known version.
bool ValidVersion(TIBSQLServerVersionType aVersion) { return aVersion >= 0 && aVersion < VersionCount; }

// ASCII-only range tests, independent of locale, so lower-case and non-ASCII letters make a name
// need quotes.
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsPlainNameChar(char c) { return IsUpper(c) || (c >= '0' && c <= '9') || c == '$' || c == '_'; }

}  // namespace

// The span views the vector inside the static tables, which live until program exit, so it stays
// valid.
std::span<const TIBKeyword> IBKeywords() { return Tables().Keywords; }

int IBLastKeywordSymbol() { return Tables().LastSymbol; }

const TIBSymbolMask& IBParserKeywordMask(TIBSQLServerVersionType aVersion) {
    // Returned for an unknown version: a mask with no bits set, so no symbol counts as a keyword.
    static const TIBSymbolMask none;
    return ValidVersion(aVersion) ? Tables().ParserMask[aVersion] : none;
}

int IBKeywordSymbol(std::string_view aWord, TIBSQLServerVersionType aVersion) {
    const auto& t = Tables();
    // Case-insensitive, because the word is upper-cased before lookup, so order finds ORDER. An
    // unknown word and an unknown version both give IBIdentSymbol.
    const auto it = t.SymbolOf.find(qorUpperCase(aWord));
    if (it == t.SymbolOf.end() || !ValidVersion(aVersion)) return IBIdentSymbol;
    // Tests the identifier mask, not the parser mask. Synonyms share a bit, so INTEGER and INT
    // always answer alike.
    return t.IdentMask[aVersion].test(std::size_t(it->second)) ? it->second : IBIdentSymbol;
}

bool IBIsFurtherReservedWord(std::string_view aWord, TIBSQLServerVersionType aVersion) {
    // Exact, case-sensitive lookup in the upper-case set; an unknown version gives false.
    return ValidVersion(aVersion) && Tables().Reserved[aVersion].contains(aWord);
}

std::vector<std::string> IBFurtherReservedWords(TIBSQLServerVersionType aVersion) {
    // Empty for an unknown version, and also for Yaffil 1.x, whose set is never filled.
    if (!ValidVersion(aVersion)) return {};
    const auto& words = Tables().Reserved[aVersion];
    // Copied in the set's sorted order.
    return {words.begin(), words.end()};
}

// Checks run from cheapest to dearest: the shape of the name, then the keyword table, then the
// further reserved words. For Firebird 3, MyTable needs quotes (lower-case y), _X needs them
// (first character not A-Z), ORDER needs them (a keyword), and CUSTOMER_1 does not.
bool IBIdentNeedsQuotes(std::string_view aIdent, TIBSQLServerVersionType aVersion) {
    if (aIdent.empty()) return false;
    if (!IsUpper(aIdent.front())) return true;
    if (!std::all_of(aIdent.begin() + 1, aIdent.end(), IsPlainNameChar)) return true;
    // Only reached for plain upper-case names, so the upper-casing inside IBKeywordSymbol changes
    // nothing, and the exact-match reserved test sees the same spelling.
    if (IBKeywordSymbol(aIdent, aVersion) != IBIdentSymbol) return true;
    return IBIsFurtherReservedWord(aIdent, aVersion);
}

std::string CatalogueName(const std::string& aName) {
    // Names not wrapped in quotes come back unchanged, including a single quote character (size
    // 1). The name made of just a pair of quotes yields an empty string.
    if (aName.size() < 2 || aName.front() != '"' || aName.back() != '"') return aName;
    std::string name;
    // Walks the characters between the outer quotes. Example: the 6 characters "a""b" give a; then
    // at i=2 a quote followed by a quote adds one quote and skips i=3; then b, giving a"b.
    for (std::size_t i = 1; i + 1 < aName.size(); ++i) {
        name += aName[i];
        // A lone inner quote not followed by another is kept as one character. The loop bound
        // keeps aName[i + 1] inside the string.
        if (aName[i] == '"' && aName[i + 1] == '"') ++i;
    }
    return name;
}

// Inverse of CatalogueName: a"b becomes "a""b", which CatalogueName turns back into a"b.
std::string IBDoubleQuoted(std::string_view aIdent) {
    std::string s;
    // Exact size when the name holds no quote; each embedded quote adds one character beyond the
    // reservation.
    s.reserve(aIdent.size() + 2);
    s += '"';
    for (char c : aIdent) {
        if (c == '"') s += '"';
        s += c;
    }
    s += '"';
    return s;
}

std::string QuoteIdentByDialect(std::string_view aIdent, TDatabaseType aDatabaseType,
                                TIBSQLServerVersionType aVersion, int aSQLDialect) {
    // All three conditions must hold. Any other database type, or dialect 1 or 2, returns the name
    // unchanged even when it is a keyword.
    if (aDatabaseType == dbInterBase && aSQLDialect == 3 && IBIdentNeedsQuotes(aIdent, aVersion))
        return IBDoubleQuoted(aIdent);
    return std::string(aIdent);
}

}  // namespace qor
