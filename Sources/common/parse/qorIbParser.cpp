/*
 * Parses InterBase and Firebird isql scripts statement by statement and records what they define,
 * alter, drop, grant and describe in the shared object model. TIbParser sits on the generic SQL
 * parser and adds version- and dialect-specific tokens in ScanSymbol. ParseText runs the statement
 * loop and ParseStatement dispatches on the first word. Each handler reads its clauses, updates
 * Objs where one is attached, and may call Report once; ParseText turns that pending report into
 * an added statement. INPUT files are read by a child parser that shares Objs, the callbacks and
 * the dialect, and its messages are copied back to this parser.
 */
#include "qorIbParser.h"

#include "qorComp_Clt.h"
#include "qorComp_Exc.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorComp_Dmn.h"
#include "qorComp_Idx.h"
#include "qorDatabaseStatement.h"
#include "qorExtract.h"
#include "qorKeywords.h"
#include "qorObjs.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <filesystem>

namespace qor {

namespace {
constexpr int MaxInputDepth = 16;  // INPUT files nested deeper are refused (a file may include itself)

// Only ASCII digits and the letters A to F in either case count; every other code point, non-ASCII
// included, gives false.
bool IsHexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Expects a character that IsHexDigit accepted. For letters, OR-ing 0x20 folds upper case into
// lower case: 'C' (0x43) becomes 'c' (0x63), which gives 12. The result is always in the range 0
// to 15.
int HexValue(char32_t c) { return c <= '9' ? int(c - '0') : int((c | 0x20) - 'a' + 10); }
}  // namespace

// The qualified call runs this class's keyword setup, so the InterBase words are added after the
// base parser's words.
TIbParser::TIbParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
    DatabaseType = dbInterBase;
    TIbParser::InitResWords();
}

TIbParser::~TIbParser() = default;

// The base words are added first, then every InterBase/Firebird keyword. The introducer and :=
// symbols get the two codes just past the last keyword. FindResWord uses fIntroducerSy as its
// upper bound, so these two entries are never returned for a scanned word.
void TIbParser::InitResWords() {
    TCustomParser::InitResWords();
    for (const TIBKeyword& k : IBKeywords()) fResWordList.AddResWord(k.Word, k.Symbol);
    fIntroducerSy = IBLastKeywordSymbol() + 1;
    fAssignSy = fIntroducerSy + 1;
    fResWordList.AddResWord("_<charset>", fIntroducerSy);
    fResWordList.AddResWord(":=", fAssignSy);
}

// With an object model attached, dialect, charset and version settings live in Objs and are shared
// with any child parser. Without one, they go into this parser's own copy, so SET SQL DIALECT
// still takes effect.
TIBServerOptions* TIbParser::IBServerOptions() { return Objs ? &Objs->IBServerOptions : &fOwnOptions; }
TIBSQLServerVersionType TIbParser::ServerVersion() { return IBServerOptions()->SQLServerVersion; }
int TIbParser::SQLDialect() { return IBServerOptions()->SQLDialect; }

// True when the current server version equals any listed entry; an empty list gives false.
bool TIbParser::IsVersion(std::initializer_list<TIBSQLServerVersionType> aVersions) {
    const TIBSQLServerVersionType v = ServerVersion();
    for (auto x : aVersions)
        if (x == v) return true;
    return false;
}

// Codes outside the range from IBFirstKeywordSymbol up to fIntroducerSy give syIdent. A keyword in
// that range is kept only when the current version's mask has its bit. Words reserved only by
// newer servers therefore stay usable as plain names for older ones.
int TIbParser::FindResWord() {
    const int code = fResWordList.GetSymbolByWord(Ident);
    if (code < IBFirstKeywordSymbol || code >= fIntroducerSy) return syIdent;
    return IBParserKeywordMask(ServerVersion()).test(static_cast<std::size_t>(code)) ? code : syIdent;
}

// Only dialect 3 has delimited identifiers, so in dialect 1 a name is always returned bare. In
// dialect 3 it is wrapped in double quotes only when IBIdentNeedsQuotes says the version needs it.
std::string TIbParser::QuoteIdent(const std::string& aIdent) const {
    const TIBServerOptions& o = Objs ? Objs->IBServerOptions : fOwnOptions;
    if (o.SQLDialect == 3 && IBIdentNeedsQuotes(aIdent, o.SQLServerVersion)) return "\"" + aIdent + "\"";
    return aIdent;
}

// The checks run in this order. The introducer comes first, before the base scanner could read
// "_UTF8" as an ordinary identifier. The version-specific literals follow, and everything else
// goes to the base scanner. The dialect 3 conversion of double-quoted strings runs last.
void TIbParser::ScanSymbol() {
    // Cleared for every symbol, so a quote character or quoted flag from the previous token cannot
    // leak into this one.
    SyBegPos = CurPos();
    StrQuoteCh = 0;
    QuotedIdent = false;
    // "_UTF8" before a string: the character set introducer
    if (ch == '_' && IsIdentChar(PeekChar())) {
        const int begin = CurPos();
        NextChar();
        while (!AtEnd() && IsIdentChar(ch)) NextChar();
        Ident = GetText(begin, CurPos() - begin);
        Sy = fIntroducerSy;
        return;
    }
    if (IsVersion({st_Firebird_25, st_Firebird_30, st_Firebird_40})) {
        // A hex digit must follow "0x". A lone "0x" falls through to the base scanner.
        if (ch == '0' && (PeekChar() == 'x' || PeekChar() == 'X') && IsHexDigit(PeekChar2())) {
            NextChar();
            NextChar();
            const int begin = CurPos();
            while (!AtEnd() && IsHexDigit(ch)) NextChar();
            // StrVal holds only the digits, without the 0x prefix.
            StrVal = GetText(begin, CurPos() - begin);
            // Up to 16 digits fill the 64 bits (0xFFFFFFFFFFFFFFFF is -1, as the server reads it)
            std::uint64_t value = 0;
            // Leading zeros do not count toward the 16-digit limit. "00FF" has first = 2 and 2
            // significant digits, so it gives 255. "FFFFFFFFFFFFFFFF" sets all 64 bits and casts
            // to -1. A value with 17 significant digits gives IntVal 0. An all-zero run has no
            // non-zero digit and gives 0.
            const std::size_t first = StrVal.find_first_not_of('0');
            const bool fits = first == std::string::npos || StrVal.size() - first <= 16;
            if (fits)
                for (char c : StrVal) value = (value << 4) | static_cast<std::uint64_t>(HexValue(static_cast<char32_t>(c)));
            IntVal = fits ? static_cast<std::int64_t>(value) : 0;
            Sy = syInteger;
            return;
        }
        // A binary string x'...'. Each pair of hex digits becomes one byte. With an odd count, the
        // last digit is the high nibble of a final byte, so 'ABC' gives the bytes 0xAB and 0xC0.
        // Any non-hex character counts as 0.
        if ((ch == 'x' || ch == 'X') && PeekChar() == '\'') {
            NextChar();
            const std::string digits = ScanString();
            std::string bytes;
            for (std::size_t i = 0; i < digits.size(); i += 2) {
                // The cast through unsigned char keeps bytes of 0x80 and above from turning into
                // negative code points.
                const char32_t hi = static_cast<unsigned char>(digits[i]);
                const char32_t lo = i + 1 < digits.size() ? static_cast<unsigned char>(digits[i + 1]) : U'0';
                const int h = IsHexDigit(hi) ? HexValue(hi) : 0, l = IsHexDigit(lo) ? HexValue(lo) : 0;
                bytes += static_cast<char>((h << 4) | l);
            }
            StrVal = bytes;
            // Marking the result as single-quoted keeps the dialect 3 conversion below from ever
            // treating it as an identifier.
            StrQuoteCh = '\'';
            Sy = syString;
            return;
        }
        if (ch == ':' && PeekChar() == '=') {
            NextChar();
            NextChar();
            Sy = fAssignSy;
            return;
        }
    }
    // q'{it's}': the text up to the closing mark and a quote; (, [, { and < close with their pair
    if (IsVersion({st_Firebird_30, st_Firebird_40}) && (ch == 'q' || ch == 'Q') && PeekChar() == '\'' &&
        PeekChar2() != 0) {
        // Step over q and the opening quote. ch is now the opening mark, and any mark without a
        // bracket pair closes itself, so q'!abc!' gives abc.
        NextChar();
        NextChar();
        const char32_t open = ch;
        const char32_t close = open == '(' ? ')' : open == '[' ? ']' : open == '{' ? '}' : open == '<' ? '>' : open;
        NextChar();
        const int begin = CurPos();
        while (!AtEnd() && !(ch == close && PeekChar() == '\'')) NextChar();
        StrVal = GetText(begin, CurPos() - begin);
        // With a closing mark found, both the mark and the quote are stepped over. Without one,
        // the error is reported and StrVal keeps the rest of the text.
        if (!AtEnd()) {
            NextChar();
            NextChar();
        } else {
            ErrMsg("Missing: end of string");
        }
        StrQuoteCh = '\'';
        Sy = syString;
        return;
    }
    TCustomSQLParser::ScanSymbol();
    // In dialect 3, a non-empty double-quoted string is a delimited identifier whose case is kept
    // as written. An empty "" stays a string.
    if (Sy == syString && StrQuoteCh == '"' && !StrVal.empty() && SQLDialect() == 3) {
        Sy = syIdent;
        Ident = StrVal;
        QuotedIdent = true;
    }
}

// ---- helpers ----

bool TIbParser::IsName() const { return Sy == syIdent || (Sy >= FixedSymbolCount && Sy < fIntroducerSy); }

// Plain identifiers are taken as scanned, and keywords used as names are upper-cased. A
// double-quoted string is accepted as a name, which only reaches here in dialect 1 or when it is
// empty. Anything else is reported, and an empty name comes back without the symbol being
// consumed.
std::string TIbParser::TakeName() {
    std::string name;
    if (Sy == syIdent) {
        name = Ident;
    } else if (IsName()) {
        name = qorUpperCase(Ident);
    } else if (Sy == syString && StrQuoteCh == '"') {
        name = StrVal;  // a quoted name in dialect 1
    } else {
        Expect(syIdent);
        return name;
    }
    NextSymbol();
    return name;
}

// "-5" gives 5 from the token and then -5. A missing integer is reported and gives 0, and the
// offending symbol is still consumed.
std::int64_t TIbParser::TakeInteger() {
    // A sign in front, as in START WITH -1.
    const bool negative = Sy == syMinus;
    if (Sy == syMinus || Sy == syPlus) NextSymbol();
    Expect(syInteger);
    const std::int64_t value = Sy == syInteger ? IntVal : 0;
    NextSymbol();
    return negative ? -value : value;
}

// On a missing string, the error is reported, the result is empty and one symbol is still
// consumed.
std::string TIbParser::TakeString() {
    Expect(syString);
    std::string value = Sy == syString ? StrVal : std::string();
    NextSymbol();
    return value;
}

// An optional word: it is consumed only when it matches, and the caller learns whether it did.
bool TIbParser::Accept(std::string_view aWord) {
    if (!IsIdent(aWord)) return false;
    NextSymbol();
    return true;
}

// ParseText clears fReport before each statement, so only the first Report of a statement counts
// and later calls are ignored. The description slot stays empty here; ParseDescribe fills it
// afterwards.
void TIbParser::Report(TStatType aTyp, const std::string& aName, TDbOperation aOperation, TDbObject aKind,
                       const std::string& aOwner) {
    if (!fReport) fReport = TPendingReport{aTyp, aName, aOperation, aKind, aOwner, std::nullopt};
}

std::string TIbParser::SourceThrough(int aStart) const {
    // The raw text from aStart up to the current position, trimmed and normalised.
    return qorNormalizeText(qorTrim(GetText(aStart, CurPos() - aStart)));
}

// ---- input ----

void TIbParser::ParseScript(const std::vector<std::string>& aScript, TObjs* aObjs) {
    // A top-level script always starts with AutoDDL on and in dialect 1 until SET SQL DIALECT
    // changes it. With Objs attached, this resets the shared options.
    Objs = aObjs;
    AutoDDL = true;
    IBServerOptions()->SQLDialect = 1;
    TCustomSQLParser::ParseScript(aScript, aObjs);
}

void TIbParser::ParseFile(const std::string& aFileName, TObjs* aObjs) {
    Objs = aObjs;
    // A child parser reading an INPUT file skips the reset, so it keeps the dialect that the
    // including script left in Objs.
    if (!fOwnParser) {
        AutoDDL = true;
        IBServerOptions()->SQLDialect = 1;
    }
    TCustomSQLParser::ParseFile(aFileName, aObjs);
    // Only the top-level parser copies the options gathered from CONNECT and CREATE DATABASE into
    // Objs, so a CONNECT inside an INPUT file does not reach them.
    if (Objs && !fOwnParser) Objs->ConnectionOptions.Assign(fConnectionOptions);
}

void TIbParser::ParseText() {
    NextSymbol();
    while (Sy != syEOF && !qorStopRequested()) {
        // The statement's first symbol marks its start, for TextFrom and for the statement added
        // from the report.
        StBegPos = SyBegPos;
        fStatement = nullptr;
        fReport.reset();
        // The first word is taken before parsing, for the unreported-statement callback below.
        // before detects a statement that consumed nothing.
        const std::string firstWord = IsName() ? qorUpperCase(Ident) : std::string();
        const int before = SyBegPos;
        ParseStatement();
        if (fReport) {
            // AddStatement may return null, so the description is applied only when a statement
            // was added; only DESCRIBE sets one.
            fStatement = AddStatement(fReport->Typ, fReport->Name, fReport->Owner, fReport->Operation, fReport->Kind);
            if (fStatement && fReport->Description) fStatement->Description = *fReport->Description;
        } else if (OnStatementNotReported && (Sy == syTerm || Sy == syEOF) && !firstWord.empty() &&
                   firstWord != "SET" && firstWord != "INPUT") {
            // A statement that ended cleanly without a report, such as COMMIT, GRANT or COMMENT
            // ON, is handed over with its text. SET and INPUT statements are never handed over.
            OnStatementNotReported(this, TextFrom(StBegPos));
        }
        // The terminator is consumed here and not by the handlers. If a handler left the position
        // unchanged, one symbol is skipped so the loop cannot spin forever on the same symbol.
        if (Sy == syTerm)
            NextSymbol();
        else if (SyBegPos == before && Sy != syEOF)
            NextSymbol();  // nothing was read: the statement loop moves on all the same
    }
    // Dependencies are linked once, by the top-level parser after the whole script and all its
    // INPUT files, so references across files resolve.
    if (!fOwnParser) Link_Depend();
}

// These first words are tested before the plain-identifier check, so they start a statement
// whether or not the version's mask makes them keywords. Any other word scanned as syIdent is an
// unknown statement. The remaining statements begin with words that still match IsIdent while
// scanned as keywords.
void TIbParser::ParseStatement() {
    // An empty statement; ParseText consumes its terminator.
    if (Sy == syTerm) return;  // an empty statement
    if (IsIdent("CONNECT")) {
        NextSymbol();
        Accept("DATABASE");
        return ParseConnect(false);
    }
    if (IsIdent("RECONNECT")) {
        NextSymbol();
        Expect(syTerm);
        return Report(stReconnect, "", odbUnknown, dboUnknown);
    }
    if (IsIdent("DESCRIBE")) return ParseDescribe();
    if (IsIdent("COMMENT")) return ParseComment();
    // REINSERT is skipped without a report.
    if (IsIdent("REINSERT")) return SkipToTerm();
    if (IsIdent("INPUT")) return ParseInput();
    if (Sy == syIdent) {
        ErrMsg("Unknown statement: " + SymbolName(Sy));
        return NextSymbol();
    }
    if (IsIdent("ALTER")) return ParseAlter();
    if (IsIdent("COMMIT")) {
        NextSymbol();
        Accept("WORK");
        return Expect(syTerm);
    }
    if (IsIdent("CREATE") || IsIdent("RECREATE")) {
        NextSymbol();
        return ParseCreate(false);
    }
    if (IsIdent("DECLARE")) {
        NextSymbol();
        // ExpectIdent reports a mismatch but reading goes on, so DECLARE followed by the wrong
        // words still reaches ParseExternalFunction.
        ExpectIdent("EXTERNAL");
        NextSymbol();
        ExpectIdent("FUNCTION");
        return ParseExternalFunction();
    }
    if (IsIdent("DELETE")) return ParseSkippedDml(stDelete, odbDelete);
    if (IsIdent("INSERT")) return ParseSkippedDml(stInsert, odbInsert);
    if (IsIdent("UPDATE")) return ParseSkippedDml(stUpdate, odbUpdate);
    if (IsIdent("DROP")) return ParseDrop();
    if (IsIdent("EXECUTE")) {
        NextSymbol();
        if (IsIdent("BLOCK")) return ParseExecuteBlock();
        if (!IsIdent("STATEMENT") && !IsIdent("PROCEDURE")) ErrMsg("Must be: BLOCK / PROCEDURE / STATEMENT");
        return SkipToTerm();
    }
    if (IsIdent("GRANT")) return ParseGrant();
    if (IsIdent("REVOKE")) return ParseGrant(true);
    // Queries are skipped and reported without a name.
    if (IsIdent("SELECT") || IsIdent("WITH")) {
        SkipToTerm();
        return Report(stSelect, "", odbUnknown, dboUnknown);
    }
    if (IsIdent("SET")) return ParseSet();
    ErrMsg("Missing/unknown: DDL-statement: " + SymbolName(Sy));
    NextSymbol();
}

// Reads DELETE FROM t, INSERT INTO t or UPDATE t, reports only the table name, and skips the rest.
void TIbParser::ParseSkippedDml(TStatType aTyp, TDbOperation aOperation) {
    NextSymbol();
    if (aTyp == stDelete) ExpectIdent("FROM"), NextSymbol();
    if (aTyp == stInsert) ExpectIdent("INTO"), NextSymbol();
    const std::string table = TakeName();
    SkipToTerm();
    Report(aTyp, table, aOperation, dboTable);
}

// Called with CREATE or RECREATE already consumed. fb3 limits CREATE FUNCTION as a PSQL routine to
// Firebird 3 and 4; in older versions it reaches the final error. CREATE OR ALTER FUNCTION is
// accepted in every version.
void TIbParser::ParseCreate(bool aAlter) {
    const bool fb3 = IsVersion({st_Firebird_30, st_Firebird_40});
    if (IsIdent("TABLE")) {
        NextSymbol();
        return ParseCreateTable(false);
    }
    if (IsIdent("MAPPING")) return ParseMapping();
    if (IsIdent("GLOBAL")) {
        NextSymbol();
        // A global mapping is the server's, kept in its security database.
        if (IsIdent("MAPPING")) return SkipToTerm();
        if (!IsIdent("TEMPORARY")) ErrMsg("TEMPORARY expected, but " + qorUpperCase(Ident) + " found.");
        NextSymbol();
        ExpectIdent("TABLE");
        NextSymbol();
        return ParseCreateTable(true);
    }
    // UNIQUE and the sort-order words come before INDEX, so ParseCreateIndex starts at whichever
    // word is current.
    if (IsIdent("INDEX") || IsIdent("UNIQUE") || IsIdent("ASC") || IsIdent("ASCENDING") || IsIdent("DESC") ||
        IsIdent("DESCENDING"))
        return ParseCreateIndex();
    if (IsIdent("PROCEDURE") || (fb3 && IsIdent("FUNCTION"))) return ParseRoutine(aAlter);
    if (IsIdent("TRIGGER")) return ParseTrigger(aAlter);
    if (IsIdent("VIEW")) return ParseView();
    if (IsIdent("PACKAGE")) return ParsePackage(aAlter);
    if (IsIdent("ROLE")) return ParseRole();
    if (IsIdent("OR")) {
        NextSymbol();
        ExpectIdent("ALTER");
        NextSymbol();
        if (IsIdent("PROCEDURE") || IsIdent("FUNCTION")) return ParseRoutine(true);
        if (IsIdent("TRIGGER")) return ParseTrigger(true);
        if (IsIdent("VIEW")) return ParseView();
        if (fb3 && IsIdent("PACKAGE")) return ParsePackage(true);
        if (IsIdent("EXCEPTION")) return ParseException(true);
        if (IsIdent("GENERATOR") || IsIdent("SEQUENCE")) return ParseGenerator();
        if (IsIdent("MAPPING")) return ParseMapping();
        return ErrMsg("Unknown ALTER-statement");
    }
    if (IsIdent("GENERATOR") || IsIdent("SEQUENCE")) return ParseGenerator();
    if (IsIdent("DOMAIN")) return ParseDomain();
    if (IsIdent("DATABASE") || IsIdent("SCHEMA")) {
        NextSymbol();
        return ParseConnect(true);
    }
    if (IsIdent("EXCEPTION")) return ParseException(false);
    // This relies on the version enumeration being ordered, so every version after Firebird 2.0
    // accepts CREATE COLLATION.
    if (IsIdent("COLLATION") && ServerVersion() > st_Firebird_20) return ParseCollation();
    ErrMsg("Unknown CREATE-statement");
}

void TIbParser::ParseAlter() {
    NextSymbol();
    if (IsIdent("TABLE")) return ParseAlterTable();
    if (IsIdent("PROCEDURE") || IsIdent("FUNCTION")) return ParseRoutine(true);
    if (IsIdent("PACKAGE")) return ParsePackage(true);
    if (IsIdent("INDEX")) return ParseAlterIndex();
    if (IsIdent("TRIGGER")) return ParseTrigger(true);
    if (IsIdent("DOMAIN")) return ParseAlterDomain();
    if (IsIdent("SEQUENCE") || IsIdent("GENERATOR")) {
        NextSymbol();
        const std::string name = TakeName();
        // RESTART WITH sets the start value too; the increment changes on its own.
        TGnrData* gnr = Objs ? Objs->GetGenerator(name) : nullptr;
        while (Sy != syTerm && Sy != syEOF) {
            if (IsIdent("RESTART")) {
                NextSymbol();
                // RESTART without WITH stores nothing, and the loop reads the next symbol as a new
                // clause.
                if (!IsIdent("WITH")) continue;
                NextSymbol();
                const std::int64_t start = TakeInteger();
                // A default value is stored as an empty string: RESTART WITH 0 gives "" and
                // RESTART WITH 100 gives "100". The same holds for an increment of 1 below.
                if (gnr) gnr->StartWith = start == 0 ? std::string() : std::to_string(start);
            } else if (IsIdent("INCREMENT")) {
                NextSymbol();
                Accept("BY");
                const std::int64_t increment = TakeInteger();
                if (gnr) gnr->IncrementBy = increment == 1 ? std::string() : std::to_string(increment);
            } else {
                // Any other clause ends the loop by skipping to the terminator.
                SkipToTerm();
            }
        }
        return Report(stStatement, name, odbAlter, dboGenerator);
    }
    if (IsIdent("EXCEPTION")) return ParseException(true);
    if (IsIdent("VIEW")) return ParseView();
    if (IsIdent("DATABASE")) return ParseAlterDatabase();
    if (IsIdent("CHARACTER")) return ParseAlterCharacterSet();
    // ALTER SESSION is accepted only for Firebird 4 and is skipped without a report.
    if (IsVersion({st_Firebird_40}) && IsIdent("SESSION")) return SkipToTerm();
    ErrMsg("Unknown ALTER statement.");
}

// CREATE [OR ALTER] MAPPING name USING ... FROM ... TO ...: kept by name with the database.
void TIbParser::ParseMapping() {
    NextSymbol();
    TMapping mapping;
    mapping.Name = TakeName();
    ExpectIdent("USING");
    NextSymbol();
    // PLUGIN name stores P with the plugin name. ANY PLUGIN stores P, or S with SERVERWIDE.
    // MAPPING stores M. The remaining form is the quoted '*', which stores *.
    if (Accept("PLUGIN")) {
        mapping.Using = "P";
        mapping.Plugin = TakeName();
    } else if (Accept("ANY")) {
        ExpectIdent("PLUGIN");
        NextSymbol();
        mapping.Using = Accept("SERVERWIDE") ? "S" : "P";
    } else if (Accept("MAPPING")) {
        mapping.Using = "M";
    } else {
        TakeString();  // '*'
        mapping.Using = "*";
    }
    // The database after IN may be a quoted path or a name.
    if (Accept("IN")) mapping.Database = Sy == syString && StrQuoteCh == '\'' ? TakeString() : TakeName();
    ExpectIdent("FROM");
    NextSymbol();
    const bool any = Accept("ANY");
    mapping.FromType = TakeName();
    // FROM ANY type maps every name of that type and is stored as "*"; otherwise a name follows
    // the type.
    mapping.From = any ? std::string("*") : TakeName();
    ExpectIdent("TO");
    NextSymbol();
    mapping.ToRole = IsIdent("ROLE");
    if (!mapping.ToRole) ExpectIdent("USER");
    NextSymbol();
    // The target name is optional, as in TO USER with nothing after it.
    if (Sy != syTerm) mapping.To = TakeName();
    Expect(syTerm);
    DoLogLine("Mapping: " + mapping.Name);
    Report(stStatement, mapping.Name, odbCreate, dboDatabase);
    // Mappings are keyed by name, so a later CREATE OR ALTER MAPPING replaces an earlier one. DROP
    // MAPPING erases the entry again.
    if (Objs) Objs->Mappings[mapping.Name] = mapping;
}

// Gives an empty string when there is no SQL SECURITY clause or its value is invalid. Otherwise it
// gives DEFINER or INVOKER in upper case, with the clause consumed.
std::string TIbParser::ParseSqlSecurity() {
    if (!IsIdent("SQL")) return {};
    NextSymbol();
    ExpectIdent("SECURITY");
    NextSymbol();
    if (!IsIdent("DEFINER") && !IsIdent("INVOKER")) {
        ErrMsg("Must be: DEFINER / INVOKER");
        return {};
    }
    std::string security = qorUpperCase(Ident);
    NextSymbol();
    return security;
}

// The publication clauses of ALTER DATABASE (Firebird 4): ENABLE / DISABLE PUBLICATION,
// INCLUDE / EXCLUDE ALL or TABLE names TO / FROM PUBLICATION. True when one was read.
bool TIbParser::ParsePublicationClause() {
    if (IsIdent("ENABLE") || IsIdent("DISABLE")) {
        const bool enable = IsIdent("ENABLE");
        NextSymbol();
        ExpectIdent("PUBLICATION");
        NextSymbol();
        // ENABLE or DISABLE PUBLICATION sets only the database flag.
        if (Objs) Objs->PublicationActive = enable;
        return true;
    }
    if (!IsIdent("INCLUDE") && !IsIdent("EXCLUDE")) return false;
    const bool include = IsIdent("INCLUDE");
    NextSymbol();
    if (Accept("ALL")) {
        if (Objs) {
            // INCLUDE or EXCLUDE ALL sets the flag on the model and the Published mark on every
            // table already read.
            Objs->PublicationAutoEnable = include;
            for (TTblData* table : Objs->Tbl.As<TTblData>()) table->Published = include;
        }
    } else {
        ExpectIdent("TABLE");
        NextSymbol();
        for (;;) {
            const std::string name = TakeName();
            // Table names not found in the model are read and ignored.
            if (TTblData* table = Objs ? Objs->GetTable(name) : nullptr) table->Published = include;
            if (Sy != syComma) break;
            NextSymbol();
        }
    }
    // The TO or FROM word is stepped over without being checked.
    NextSymbol();  // TO / FROM
    ExpectIdent("PUBLICATION");
    NextSymbol();
    return true;
}

// The database's linger, default SQL SECURITY and publication are kept; its other settings are
// read to the end of the statement, so that a loader keeps it as written.
void TIbParser::ParseAlterDatabase() {
    NextSymbol();
    while (Sy != syTerm && Sy != syEOF) {
        // A publication clause consumes its own words, so the loop restarts at the next clause.
        if (ParsePublicationClause()) continue;
        if (IsIdent("SET") || IsIdent("DROP")) {
            const bool drop = IsIdent("DROP");
            NextSymbol();
            // Only SET DEFAULT SQL SECURITY is kept. With DROP, or any other word after SET, the
            // word is left for the loop, which steps over it one symbol at a time.
            if (!drop && Accept("DEFAULT")) {
                if (const std::string security = ParseSqlSecurity(); !security.empty() && Objs)
                    Objs->SqlSecurityDefiner = security == "DEFINER";
                continue;
            }
            if (!IsIdent("LINGER")) continue;
            NextSymbol();
            if (drop) {
                // DROP LINGER sets the linger back to 0.
                if (Objs) Objs->Linger = 0;
                continue;
            }
            ExpectIdent("TO");
            NextSymbol();
            const std::int64_t seconds = TakeInteger();
            // The 64-bit value is narrowed to int.
            if (Objs) Objs->Linger = static_cast<int>(seconds);
        } else {
            NextSymbol();
        }
    }
}

// ALTER CHARACTER SET name SET DEFAULT COLLATION collation.
void TIbParser::ParseAlterCharacterSet() {
    NextSymbol();
    ExpectIdent("SET");
    NextSymbol();
    const std::string charSet = qorUpperCase(TakeName());
    ExpectIdent("SET");
    NextSymbol();
    ExpectIdent("DEFAULT");
    NextSymbol();
    ExpectIdent("COLLATION");
    NextSymbol();
    const std::string collation = TakeName();
    Expect(syTerm);
    if (!Objs) return;
    // Naming the character set itself as its default collation removes the entry. For example, SET
    // DEFAULT COLLATION UTF8 on UTF8 erases it. Any other collation replaces the stored one.
    if (collation == charSet)
        Objs->CharSetCollations.erase(charSet);
    else
        Objs->CharSetCollations[charSet] = collation;
}

void TIbParser::ParseDrop() {
    NextSymbol();
    TDbObject kind = dboUnknown;
    if (IsIdent("DOMAIN")) kind = dboDomain;
    else if (IsIdent("EXTERNAL")) {
        NextSymbol();
        ExpectIdent("FUNCTION");
        kind = dboFunction;
    } else if (IsIdent("EXCEPTION")) kind = dboException;
    else if (IsIdent("INDEX")) kind = dboIndex;
    else if (IsIdent("PROCEDURE") || IsIdent("FUNCTION")) kind = dboProcedure;
    else if (IsIdent("ROLE")) kind = dboRole;
    else if (IsIdent("TABLE")) kind = dboTable;
    else if (IsIdent("TRIGGER")) kind = dboTrigger;
    else if (IsIdent("VIEW")) kind = dboView;
    else if (IsIdent("GENERATOR") || IsIdent("SEQUENCE")) kind = dboGenerator;
    else if (IsIdent("PACKAGE")) kind = dboPackage;
    else if (IsIdent("COLLATION")) kind = dboCollation;
    else if (IsIdent("MAPPING")) {
        NextSymbol();
        const std::string name = TakeName();
        Expect(syTerm);
        if (Objs) Objs->Mappings.erase(name);
        return Report(stStatement, name, odbDrop, dboDatabase);
    }
    // An unknown kind is still reported as a drop with no name, so the statement is not handed
    // over as unreported.
    if (kind == dboUnknown) {
        ErrMsg("Unknown DROP statement");
        SkipToTerm();
        return Report(stStatement, "", odbDrop, dboUnknown);
    }
    NextSymbol();
    // DROP PACKAGE BODY reads the same name but leaves the package in the model.
    const bool body = kind == dboPackage && Accept("BODY");
    const std::string name = TakeName();
    Expect(syTerm);
    Report(stStatement, name, odbDrop, kind);
    // A package without its body keeps its header.
    if (!body) ForgetObject(kind, name);
}

// ---- CONNECT, CREATE DATABASE, INPUT, SET ----

void TIbParser::ParseConnect(bool aCreate) {
    // The database path must come first as a string. Without it, the error is reported and the
    // statement is skipped with no report.
    if (Sy != syString) {
        Expect(syString);
        return SkipToTerm();
    }
    // The parser's symbols for the grammar that every reader of these statements shares.
    class TParserTokens final : public TDatabaseStatementTokens {
    public:
        explicit TParserTokens(TIbParser& aParser) : p(aParser) {}
        bool AtEnd() override { return p.Sy == syTerm || p.Sy == syEOF; }
        bool TakeWord(std::string_view aWord) override { return p.Accept(aWord); }
        bool TakeString(std::string& aValue) override {
            if (p.Sy != syString) return false;
            aValue = p.StrVal;
            p.NextSymbol();
            return true;
        }
        bool TakeName(std::string& aValue) override {
            // Accepts a name or a double-quoted string, which reaches here only in dialect 1 or
            // when it is empty.
            if (!p.IsName() && !(p.Sy == syString && p.StrQuoteCh == '"')) return false;
            aValue = p.TakeName();
            return true;
        }
        bool TakeInteger(int& aValue) override {
            if (p.Sy != syInteger) return false;
            // The 64-bit token value is narrowed to int.
            aValue = static_cast<int>(p.IntVal);
            p.NextSymbol();
            return true;
        }
        void SkipEqualSign() override {
            // An optional '=' between a clause word and its value.
            if (p.Sy == syEqual) p.NextSymbol();
        }

    private:
        TIbParser& p;
    };
    TParserTokens tokens(*this);
    TDatabaseStatement read;
    read.Create = aCreate;
    const bool complete = qorReadDatabaseClauses(tokens, read);
    // What was read before a clause that does not fit is kept, as the clauses are read in order.
    fConnectionOptions.DatabaseName = read.DatabaseName;
    DoLogLine("Database connect: " + read.DatabaseName);
    // A page size of 0 and an empty character set leave the current options as they were.
    if (read.PageSize) IBServerOptions()->IBDatabaseOptions.PageSize = read.PageSize;
    if (!read.CharSet.empty()) IBServerOptions()->SetDBCharSet(read.CharSet);
    if (read.UserName) fConnectionOptions.UserName = *read.UserName;
    if (read.Password) fConnectionOptions.Password = *read.Password;
    if (read.RoleName) fConnectionOptions.RoleName = *read.RoleName;
    // An unfitting clause is reported after the clauses before it have been applied, and the rest
    // of the statement is skipped without a report.
    if (!complete) {
        ErrMsg(std::string(qorUnknownDatabaseClause));
        return SkipToTerm();
    }
    Report(aCreate ? stCreateDb : stConnect, read.DatabaseName, odbSet, dboUnknown);
}

void TIbParser::ParseInput() {
    NextSymbol();
    std::string file;
    // The file may be given as a quoted string or as a bare identifier.
    if (Sy == syString || Sy == syIdent) {
        file = Sy == syString ? StrVal : Ident;
        NextSymbol();
    } else {
        Expect(syString);
    }
    // Without a file name or an object model, nothing is read.
    if (file.empty() || !Objs) return;
    std::filesystem::path path(file);
    // A bare file name is looked for next to the current script. A name with any directory part is
    // used as given.
    if (!path.has_parent_path() && !ScriptFileName().empty())
        path = std::filesystem::path(ScriptFileName()).parent_path() / path;
    if (fDepth >= MaxInputDepth) return ErrMsg("INPUT nested too deep: " + path.string());
    // One child parser is made on the first INPUT and reused for every later one, one level deeper
    // than this parser.
    if (!fCldParser) {
        fCldParser = NewChildParser();
        fCldParser->fOwnParser = this;
        fCldParser->fDepth = fDepth + 1;
    }
    TIbParser& child = *fCldParser;
    // The callbacks are passed down, so errors, log lines and statements from the included file
    // reach the same handlers; progress updates stay off for the child.
    child.OnErrorMessage = OnErrorMessage;
    child.OnLogNextLine = OnLogNextLine;
    child.OnDebugMessage = OnDebugMessage;
    child.OnAddStatement = OnAddStatement;
    child.OnStatementNotReported = OnStatementNotReported;
    child.UpdateProgress = false;
    child.ParseBuffer = ParseBuffer;
    // The child starts with this script's current terminator. A SET TERM inside the included file
    // does not come back to this parser.
    child.SetTerm(TermStr());
    child.ParseFile(path.string(), Objs);
    // The child's messages are copied here and then cleared, so the next INPUT through the same
    // child does not repeat them.
    fMsgMngr.CopyFrom(&child.MsgManager());
    child.MsgManager().Clear();
}

// Each child parser shares this parser's extractor.
std::unique_ptr<TIbParser> TIbParser::NewChildParser() { return std::make_unique<TIbParser>(Extractor()); }

void TIbParser::ParseSet() {
    NextSymbol();
    if (IsIdent("AUTODDL")) {
        NextSymbol();
        if (IsIdent("ON") || IsIdent("OFF")) {
            // ON or OFF is stored. Any other word is reported, and the statement still ends with a
            // report.
            AutoDDL = IsIdent("ON");
            NextSymbol();
        } else {
            ErrMsg("Missing: ON/OFF in \"SET AUTODDL...\"");
        }
        Expect(syTerm);
        return Report(stSet, "", odbSet, dboUnknown);
    }
    if (IsIdent("SQL")) {
        NextSymbol();
        ExpectIdent("DIALECT");
        NextSymbol();
        if (Sy == syEqual) NextSymbol();
        Expect(syInteger);
        const std::string dialect = StrVal;
        // Only dialects 1 to 3 are applied; any other integer is still reported but does not
        // change the dialect.
        if (Sy == syInteger && IntVal >= 1 && IntVal <= 3) IBServerOptions()->SQLDialect = static_cast<int>(IntVal);
        NextSymbol();
        Expect(syTerm);
        return Report(stSqlDialect, dialect, odbSet, dboUnknown);
    }
    if (IsIdent("BLOBFILE")) {
        NextSymbol();
        const std::string file = TakeString();
        Expect(syTerm);
        return Report(stSetBlobFile, file, odbSet, dboUnknown);
    }
    if (IsIdent("TERM")) {
        // the new terminator is the run of characters up to a blank or the current terminator
        while (!AtEnd() && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) NextChar();
        const int begin = CurPos();
        const char32_t first = static_cast<unsigned char>(TermStr().empty() ? '\0' : TermStr()[0]);
        while (!AtEnd() && ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' && ch != first) NextChar();
        const std::string term = GetText(begin, CurPos() - begin);
        // The next symbol is scanned before SetTerm, so the old terminator still ends this
        // statement. At the end of input, no terminator is required.
        NextSymbol();
        if (Sy != syEOF) Expect(syTerm);
        if (term.empty())
            ErrMsg("Missing: new terminator (SET TERM)");
        else
            SetTerm(term);
        return;
    }
    if (IsIdent("NAMES")) {
        NextSymbol();
        const std::string charset = qorUpperCase(TakeName());
        // SET NAMES changes the database character set in the shared options.
        IBServerOptions()->SetDBCharSet(charset);
        Expect(syTerm);
        return Report(stSetNames, charset, odbSet, dboUnknown);
    }
    if (IsIdent("GENERATOR")) {
        NextSymbol();
        const std::string name = TakeName();
        DoLogLine("Generator: " + name);
        ExpectIdent("TO");
        NextSymbol();
        Expect(syInteger);
        // The value is stored only for a generator already in the model; the statement is reported
        // either way.
        if (Sy == syInteger && Objs)
            if (TGnrData* gnr = Objs->GetGenerator(name)) gnr->Value = IntVal;
        NextSymbol();
        Expect(syTerm);
        return Report(stStatement, name, odbAlter, dboGenerator);
    }
    if (IsIdent("STATISTICS")) {
        NextSymbol();
        ExpectIdent("INDEX");
        NextSymbol();
        const std::string name = TakeName();
        Expect(syTerm);
        return Report(stStatement, name, odbSet, dboIndex);
    }
    // Other SET options are skipped and reported without a name.
    SkipToTerm();
    Report(stSet, "", odbSet, dboUnknown);
}

// ---- GRANT, COMMENT ON, DESCRIBE ----

void TIbParser::ParseGrant(bool aRevoke) {
    NextSymbol();
    // Skips the rest of the statement. Only REVOKE is reported, so a GRANT statement is always
    // left to the unreported-statement callback.
    const auto done = [this, aRevoke] {
        if (Sy != syTerm) SkipToTerm();
        if (aRevoke) Report(stStatement, "", odbDrop, dboGrant);
    };
    // REVOKE GRANT OPTION FOR ... (ADMIN OPTION FOR a membership) takes the option only.
    bool optionOnly = false;
    // REVOKE GRANT OPTION FOR, or ADMIN OPTION FOR, withdraws only the option and not the
    // privileges.
    if (aRevoke && (IsIdent("GRANT") || IsIdent("ADMIN"))) {
        NextSymbol();
        ExpectIdent("OPTION");
        NextSymbol();
        ExpectIdent("FOR");
        NextSymbol();
        optionOnly = true;
    }
    // A privilege on metadata (GRANT CREATE TABLE TO ...) belongs to no object read here; the
    // statement is read to its end so that a loader keeps it as written.
    if (IsIdent("CREATE") || IsIdent("ALTER") || IsIdent("DROP")) return done();
    auto gnt = std::make_unique<TGntData>(Objs);
    bool allObjects = false;  // REVOKE ALL ON ALL FROM ...
    bool privileges = false;
    // A privilege given on columns is a grant of its own, as the catalogue holds it: the columns
    // belong to that privilege only.
    std::vector<std::pair<TGrantPrivilege, std::vector<std::string>>> columnGrants;
    for (;;) {
        // Reads an optional column list after REFERENCES or UPDATE. With columns given, the
        // privilege leaves the table-wide set and becomes a grant of its own. GRANT SELECT, UPDATE
        // (A, B) ON T TO U gives SELECT on T, plus UPDATE on columns A and B.
        const auto columns = [&](TGrantPrivilege aPrivilege) {
            if (Sy != syLParen) return;
            NextSymbol();
            std::vector<std::string> names;
            while (IsName()) {
                names.push_back(TakeName());
                if (Sy != syComma) break;
                NextSymbol();
            }
            Expect(syRParen);
            NextSymbol();
            if (names.empty()) return;
            gnt->Privilege.Exclude(aPrivilege);
            columnGrants.emplace_back(aPrivilege, std::move(names));
        };
        if (IsIdent("ALL")) {
            // ALL sets these five privileges only, not EXECUTE or USAGE.
            gnt->Privilege = {gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences};
            NextSymbol();
            Accept("PRIVILEGES");
        } else if (IsIdent("DELETE")) gnt->Privilege.Include(gntDelete), NextSymbol();
        else if (IsIdent("EXECUTE")) gnt->Privilege.Include(gntExecute), NextSymbol();
        else if (IsIdent("USAGE")) gnt->Privilege.Include(gntUsageOn), NextSymbol();
        else if (IsIdent("INSERT")) gnt->Privilege.Include(gntInsert), NextSymbol();
        else if (IsIdent("SELECT")) gnt->Privilege.Include(gntSelect), NextSymbol();
        else if (IsIdent("REFERENCES")) gnt->Privilege.Include(gntReferences), NextSymbol(), columns(gntReferences);
        else if (IsIdent("UPDATE")) gnt->Privilege.Include(gntUpdate), NextSymbol(), columns(gntUpdate);
        else break;
        privileges = true;
        if (Sy != syComma) break;
        NextSymbol();
    }
    if (privileges) {
        ExpectIdent("ON");
        NextSymbol();
        // The object kind after ON is optional; without it, it is inferred below.
        if (IsIdent("TABLE")) gnt->GntObjType = dboTable, NextSymbol();
        else if (IsIdent("VIEW")) gnt->GntObjType = dboView, NextSymbol();
        else if (IsIdent("PROCEDURE")) gnt->GntObjType = dboProcedure, NextSymbol();
        else if (IsIdent("FUNCTION")) gnt->GntObjType = dboFunction, NextSymbol();
        else if (IsIdent("TRIGGER")) gnt->GntObjType = dboTrigger, NextSymbol();
        else if (IsIdent("PACKAGE")) gnt->GntObjType = dboPackage, NextSymbol();
        else if (IsIdent("EXCEPTION")) gnt->GntObjType = dboException, NextSymbol();
        else if (IsIdent("SEQUENCE") || IsIdent("GENERATOR")) gnt->GntObjType = dboGenerator, NextSymbol();
        if (aRevoke && IsIdent("ALL")) {
            allObjects = true;
            NextSymbol();
        } else {
            gnt->GntObjName = TakeName();
        }
        // With no kind word, the name is looked up as a table and then as a view. An RDB$ name
        // granted with SELECT is taken as a system table. Anything else stays unknown.
        if (gnt->GntObjType == dboUnknown && Objs) {
            if (Objs->GetTable(gnt->GntObjName))
                gnt->GntObjType = dboTable;
            else if (Objs->GetView(gnt->GntObjName))
                gnt->GntObjType = dboView;
            else if (gnt->GntObjName.rfind("RDB$", 0) == 0 && gnt->Privilege.Contains(gntSelect))
                gnt->GntObjType = dboTable;
        }
    } else {
        // With no privilege words, the statement grants a role: GRANT role TO user.
        gnt->GntObjName = TakeName();  // GRANT role TO ...
        gnt->GntObjType = dboRole;
    }
    ExpectIdent(aRevoke ? "FROM" : "TO");
    NextSymbol();
    bool kindGiven = true;
    if (IsIdent("VIEW")) gnt->GntUserType = dboView;
    else if (IsIdent("PROCEDURE")) gnt->GntUserType = dboProcedure;
    else if (IsIdent("FUNCTION")) gnt->GntUserType = dboFunction;
    else if (IsIdent("TRIGGER")) gnt->GntUserType = dboTrigger;
    else if (IsIdent("PACKAGE")) gnt->GntUserType = dboPackage;
    else if (IsIdent("USER")) gnt->GntUserType = dboUser, gnt->CmpGrantType = coUserGrant;
    else if (IsIdent("ROLE")) gnt->GntUserType = dboRole, gnt->CmpGrantType = coRoleGrant;
    else kindGiven = false;
    if (kindGiven) {
        // A grantee kind other than USER or ROLE turns a still-plain grant into an object grant.
        if (gnt->CmpGrantType == coGrant) gnt->CmpGrantType = coObjGrant;
        NextSymbol();
    }
    gnt->User = TakeName();
    // Without a kind word, a grantee known as a role is a role; anything else is a user.
    if (!kindGiven) gnt->GntUserType = Objs && Objs->GetRole(gnt->User) ? dboRole : dboUser;
    if (aRevoke) {
        done();
        // A REVOKE is reported, and the privileges are then taken out of the model instead of
        // filed.
        return ForgetPrivileges(*gnt, columnGrants, optionOnly, allObjects);
    }
    if (IsIdent("WITH")) {
        NextSymbol();
        if (IsIdent("GRANT") || IsIdent("ADMIN")) {
            // WITH GRANT OPTION and WITH ADMIN OPTION both set Option to 1.
            gnt->Option = 1;
            NextSymbol();
            ExpectIdent("OPTION");
            NextSymbol();
        } else {
            ErrMsg("Must be: with GRANT/ADMIN option");
        }
    }
    // GRANTED BY [USER] name and AS [USER] name both set the grantor.
    if (IsIdent("GRANTED") || IsIdent("AS")) {
        if (IsIdent("GRANTED")) {
            NextSymbol();
            ExpectIdent("BY");
        }
        NextSymbol();
        Accept("USER");
        gnt->Grantor = TakeName();
    }
    if (Sy != syTerm) SkipToTerm();
    if (!Objs) return;
    // With IgnoreIBEObjects set, grants on IBE$ objects are not stored.
    if (IBServerOptions()->IBCompareOptions.IgnoreIBEObjects && gnt->GntObjName.rfind("IBE$", 0) == 0) return;
    const auto file = [this](std::unique_ptr<TGntData> aGrant) {
        aGrant->SetObjName(aGrant->GntObjName);
        if (LogWanted()) DoLogLine("Grant: " + aGrant->Def());
        Objs->AddGrant(aGrant);  // a grant merged into an equal one stays here and is freed
    };
    for (auto& [privilege, names] : columnGrants) {
        // Each column grant copies the main grant with its single privilege, its columns and the
        // grant option.
        std::unique_ptr<TGntData> columnGrant = gnt->WithPrivileges({privilege});
        columnGrant->Flds = std::move(names);
        columnGrant->Option = gnt->Option;
        file(std::move(columnGrant));
    }
    // The table-wide grant is filed when privileges remain, or when there were no column grants,
    // as for a role grant. GRANT UPDATE (A) ON T leaves an empty set, so only the column grant is
    // filed.
    if (!gnt->Privilege.Empty() || columnGrants.empty()) file(std::move(gnt));
}

void TIbParser::ParseComment() {
    NextSymbol();
    ExpectIdent("ON");
    NextSymbol();
    TDbObj* obj = nullptr;
    TPkgData* packaged = nullptr;
    TPkgData::TCommentKey packagedKey;
    bool database = false;
    const auto take = [this] { return TakeName(); };
    if (IsIdent("DATABASE")) {
        database = true;
        NextSymbol();
    } else if (IsIdent("COLUMN")) {
        NextSymbol();
        const std::string table = take();
        Expect(syDot);
        NextSymbol();
        const std::string column = take();
        // A column is looked up in the table first and then in the view of that name.
        if (Objs) obj = Objs->GetTableField(table, column) ? static_cast<TDbObj*>(Objs->GetTableField(table, column))
                                                           : Objs->GetViewField(table, column);
    } else if (IsIdent("PARAMETER")) {
        NextSymbol();
        const std::string routine = take();
        Expect(syDot);
        NextSymbol();
        const std::string param = take();
        if (Objs) obj = Objs->GetProcParam(routine, param);
    } else if (IsIdent("EXTERNAL")) {
        NextSymbol();
        ExpectIdent("FUNCTION");
        NextSymbol();
        const std::string name = take();
        if (Objs) obj = Objs->GetFunction(name);
    } else {
        // For CHARACTER SET, the kind read is SET, and obj stays null, so only the syntax is
        // checked.
        if (IsIdent("CHARACTER")) NextSymbol();  // CHARACTER SET: nothing of it is kept
        const std::string kind = qorUpperCase(Ident);
        static const char* kinds[] = {"ROLE",  "SEQUENCE",  "GENERATOR", "DOMAIN",  "EXCEPTION", "INDEX",
                                      "PROCEDURE", "FUNCTION", "TABLE",  "TRIGGER", "VIEW",      "PACKAGE",
                                      "COLLATION", "SET"};
        bool known = false;
        for (const char* k : kinds) known = known || (IsName() && kind == k);
        if (!known) {
            ErrMsg("Unknown Comment-statement");
            return SkipToTerm();
        }
        NextSymbol();
        // A routine's parameter, and the routines of a package with theirs: names joined by dots.
        const bool parameter = (kind == "PROCEDURE" || kind == "FUNCTION") && Accept("PARAMETER");
        std::vector<std::string> names{take()};
        while (Sy == syDot) {
            NextSymbol();
            names.push_back(take());
        }
        const std::string name = names.front();
        // Any kind with exactly two dotted names, or three after PARAMETER, is taken as a member
        // of the package named first. Its comment is keyed by kind, routine and parameter.
        if (names.size() == (parameter ? 3u : 2u)) {
            packaged = Objs ? Objs->GetPackage(name) : nullptr;
            packagedKey = {kind, names[1], parameter ? names[2] : std::string()};
        } else if (parameter && names.size() == 2) {
            if (Objs) obj = Objs->GetProcParam(name, names[1]);
        } else if (names.size() > 1) {
            ErrMsg("Unknown Comment-statement");
            return SkipToTerm();
        } else if (Objs) {
            if (kind == "ROLE") obj = Objs->GetRole(name);
            else if (kind == "SEQUENCE" || kind == "GENERATOR") obj = Objs->GetGenerator(name);
            else if (kind == "DOMAIN") obj = Objs->GetDomain(name);
            else if (kind == "EXCEPTION") obj = Objs->GetException(name);
            else if (kind == "INDEX") obj = Objs->GetIndex(name);
            else if (kind == "PROCEDURE" || kind == "FUNCTION") obj = Objs->GetProcedure(name);
            else if (kind == "TABLE") obj = Objs->GetTable(name);
            else if (kind == "TRIGGER") obj = Objs->GetTrigger(name);
            else if (kind == "VIEW") obj = Objs->GetView(name);
            else if (kind == "PACKAGE") obj = Objs->GetPackage(name);
            else if (kind == "COLLATION") obj = Objs->GetCollation(name);
        }
    }
    ExpectIdent("IS");
    NextSymbol();
    std::string text;
    // IS NULL gives empty text. That clears the object's description and removes a package
    // member's comment.
    if (Sy == syString) {
        text = StrVal;
    } else if (!IsIdent("NULL")) {
        ErrMsg("Invalid comment text");
        return SkipToTerm();
    }
    NextSymbol();
    Expect(syTerm);
    // The database and package comments are normalised, while an object's description is set as
    // written. No report is made, so COMMENT ON reaches the unreported-statement callback.
    if (database && Objs) Objs->DBDescription = qorNormalizeText(text);
    if (obj) obj->SetDescription(text);
    if (packaged && text.empty()) packaged->RoutineComments.erase(packagedKey);
    if (packaged && !text.empty()) packaged->RoutineComments[packagedKey] = qorNormalizeText(text);
}

// Reads DESCRIBE FIELD f TABLE t 'text', DESCRIBE FIELD f VIEW v 'text', DESCRIBE PARAMETER p
// PROCEDURE proc 'text', or DESCRIBE kind name 'text'.
void TIbParser::ParseDescribe() {
    NextSymbol();
    TDbObj* obj = nullptr;
    std::string name, owner;
    TDbObject kind = dboUnknown;
    const std::string word = IsName() ? qorUpperCase(Ident) : std::string();
    // The kind word is consumed whatever it is, so an unknown one is reported below after its name
    // is read.
    NextSymbol();
    if (word == "FIELD" || word == "PARAMETER") {
        name = TakeName();
        const bool field = word == "FIELD";
        kind = field ? dboField : dboParam;
        // For fields and parameters, the owner kind decides the lookup; an owner kind that does
        // not fit leaves obj null, but the statement is still reported.
        const std::string ownerKind = IsName() ? qorUpperCase(Ident) : std::string();
        NextSymbol();
        owner = TakeName();
        if (Objs) {
            if (field && ownerKind == "TABLE") obj = Objs->GetTableField(owner, name);
            if (field && ownerKind == "VIEW") obj = Objs->GetViewField(owner, name);
            if (!field && ownerKind == "PROCEDURE") obj = Objs->GetProcParam(owner, name);
        }
    } else {
        name = TakeName();
        if (word == "DOMAIN") kind = dboDomain, obj = Objs ? Objs->GetDomain(name) : nullptr;
        else if (word == "EXCEPTION") kind = dboException, obj = Objs ? Objs->GetException(name) : nullptr;
        else if (word == "FUNCTION") kind = dboFunction, obj = Objs ? Objs->GetFunction(name) : nullptr;
        else if (word == "GENERATOR" || word == "SEQUENCE") kind = dboGenerator, obj = Objs ? Objs->GetGenerator(name) : nullptr;
        else if (word == "INDEX") kind = dboIndex, obj = Objs ? Objs->GetIndex(name) : nullptr;
        else if (word == "PROCEDURE") kind = dboProcedure, obj = Objs ? Objs->GetProcedure(name) : nullptr;
        else if (word == "ROLE") kind = dboRole, obj = Objs ? Objs->GetRole(name) : nullptr;
        else if (word == "TABLE") kind = dboTable, obj = Objs ? Objs->GetTable(name) : nullptr;
        else if (word == "TRIGGER") kind = dboTrigger, obj = Objs ? Objs->GetTrigger(name) : nullptr;
        else if (word == "VIEW") kind = dboView, obj = Objs ? Objs->GetView(name) : nullptr;
    }
    // A missing description string is an error as much as an unknown kind.
    if (kind == dboUnknown || Sy != syString) {
        ErrMsg("Unknown DESCRIBE statement.");
        return SkipToTerm();
    }
    const std::string text = StrVal;
    NextSymbol();
    Expect(syTerm);
    if (obj) obj->SetDescription(text);
    Report(stDescription, name, odbDescription, kind, owner);
    // The report was just made for this statement, so the text rides along, and ParseText copies
    // it onto the added statement.
    if (fReport) fReport->Description = text;
}

}  // namespace qor
