// The object body parser's expressions: conditions and predicates, sums, terms and factors, the
// built-in functions with a syntax of their own, and the names that become links (columns
// through the scopes, generators, PSQL, package and external function calls).
#include "qorIbExParser.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Trg.h"
#include "qorObjs.h"
#include "qorUtils.h"

namespace qor {

namespace {
bool OneOf(const std::string& aWord, std::initializer_list<const char*> aWords) {
    for (const char* w : aWords)
        if (aWord == w) return true;
    return false;
}
}  // namespace

// Scans the raw text from CurPos() instead of asking for the next symbol, so no symbol is consumed
// and no position needs restoring. Blanks, tabs, CR and LF are skipped, and the answer depends
// only on whether the first other character is "(". For example, in "EXISTS (SELECT" it returns
// true, in "INSERTING AND" it returns false, and running off the end of the text returns false.
bool TIbExParser::ParenFollows() const {
    for (int p = CurPos(); p <= TextLength(); ++p) {
        const std::string c = GetText(p, 1);
        if (c == " " || c == "\t" || c == "\r" || c == "\n") continue;
        return c == "(";
    }
    return false;
}

// ---- conditions ----

void TIbExParser::ParseCondition() {
    // When Deeper() returns false nothing is read at all. Otherwise fNest is raised here and
    // lowered at the end, so the two always stay paired.
    if (!Deeper()) return;
    ++fNest;
    // No tree is built. Any number of leading NOTs, predicates and AND/OR are taken in one flat
    // loop, so AND and OR have no precedence here; only the names met along the way get linked.
    for (;;) {
        while (Word("NOT")) NextSymbol();
        ParsePredicate();
        if (!Word("AND") && !Word("OR")) break;
        NextSymbol();
    }
    --fNest;
}

// Loops after the first operand so that comparison chains and negated forms are read. NOT is
// consumed as its own step and the next pass sees the word after it. For example, "x NOT IN (1,
// 2)": x is the operand, NOT is skipped with continue, then IN reads the list.
void TIbExParser::ParsePredicate() {
    ParseOperand();
    for (;;) {
        if (Sy == syEqual || Sy == syLess || Sy == syGreater || Sy == syLessEqual || Sy == syGreaterEqual ||
            Sy == syNotEqual || Sy == syEqualEqual) {
            NextSymbol();
            ParseOperand();
            continue;
        }
        if (Word("NOT")) {
            NextSymbol();
            continue;
        }
        if (Word("IS")) {
            NextSymbol();
            // Covers IS NOT NULL and IS NOT DISTINCT FROM; without NOT, Accept leaves the symbol
            // in place.
            Accept("NOT");
            if (Word("NULL") || Word("TRUE") || Word("FALSE") || Word("UNKNOWN")) {
                NextSymbol();
            } else if (Word("DISTINCT")) {
                NextSymbol();
                NeedWord("FROM");
                // The right side is a sum, not an operand, so a NOT or EXISTS there is not taken
                // as part of this predicate.
                ParseSum();
            } else {
                // After the error the loop still continues, so a following operator or AND/OR can
                // still be read.
                ErrMsg("Must be: NULL/DISTINCT FROM.");
            }
            continue;
        }
        if (Word("IN")) {
            NextSymbol();
            NeedSy(syLParen);
            // IN takes either a subquery or a plain value list inside the parentheses.
            if (Word("SELECT") || Word("WITH"))
                ParseSelect();
            else
                ParseList();
            NeedSy(syRParen);
            continue;
        }
        if (Word("LIKE") || Word("CONTAINING") || Word("SIMILAR") || Word("STARTING") || Word("STARTS")) {
            // Both flags are captured before NextSymbol moves off the word. After that, Word()
            // would test the following symbol instead.
            const bool similar = Word("SIMILAR"), starting = Word("STARTING") || Word("STARTS");
            NextSymbol();
            if (similar) NeedWord("TO");
            // STARTING WITH and STARTS WITH are accepted, and WITH may also be left out.
            if (starting) Accept("WITH");
            ParseSum();
            if (Word("ESCAPE")) {
                NextSymbol();
                ParseSum();
            }
            continue;
        }
        if (Word("BETWEEN")) {
            NextSymbol();
            ParseSum();
            // This AND belongs to BETWEEN. Because the bounds are read as sums, ParseCondition
            // never sees this AND as a logical one.
            NeedWord("AND");
            ParseSum();
            continue;
        }
        // No operator follows, so the predicate is over and any AND/OR is left for ParseCondition.
        break;
    }
}

void TIbExParser::ParseOperand() {
    // A quoted identifier is always a name, even when it is spelt like NOT or EXISTS, so every
    // keyword test below is bypassed.
    if (QuotedIdent) return ParseSum();
    // Without a following "(" these are trigger context flags and are consumed as they are. With
    // "(" they fall through to ParseSum and are read as a call.
    if ((Word("INSERTING") || Word("UPDATING") || Word("DELETING")) && !ParenFollows()) return NextSymbol();
    if (Word("NOT")) {
        NextSymbol();
        // A NOT here recurses into a whole predicate, e.g. "NOT a = b" inside a list.
        return ParsePredicate();
    }
    // Quantifiers and EXISTS count only when "(" follows. A column named ANY, for instance, is
    // read as a name by ParseSum.
    if ((Word("ALL") || Word("ANY") || Word("SOME") || Word("EXISTS") || Word("SINGULAR")) && ParenFollows()) {
        NextSymbol();
        NeedSy(syLParen);
        if (Word("SELECT") || Word("WITH"))
            ParseSelect();
        else
            ParseList();
        NeedSy(syRParen);
        return;
    }
    ParseSum();
}

void TIbExParser::ParseSum() {
    if (!Deeper()) return;
    ++fNest;
    for (;;) {
        ParseTerm();
        // +, - and || share one level and are taken left to right, each between two terms.
        if (Sy != syPlus && Sy != syMinus && Sy != syConcat) break;
        NextSymbol();
    }
    --fNest;
}

void TIbExParser::ParseTerm() {
    for (;;) {
        ParseFactor();
        // * and / bind tighter than the operators of ParseSum because each term is read whole
        // before any of them.
        if (Sy != syStar && Sy != sySlash) break;
        NextSymbol();
    }
}

void TIbExParser::ParseList() {
    for (;;) {
        const int before = SyBegPos;
        ParseCondition();
        // The position check stops the loop when a condition consumed nothing. For example, on ",
        // ," with a bad item, the comma would otherwise be taken forever without progress.
        if (Sy != syComma || SyBegPos == before) break;
        NextSymbol();
    }
}

// Reads array subscripts such as "a[1:3, 2]". Each dimension is a sum, optionally followed by ":"
// and an upper bound, and dimensions are separated by commas.
void TIbExParser::ParseSubscript() {
    NeedSy(syLBracket);
    for (;;) {
        ParseSum();
        if (Sy == syColon) {
            NextSymbol();
            ParseSum();
        }
        if (Sy != syComma) break;
        NextSymbol();
    }
    NeedSy(syRBracket);
}

// ---- factors ----

void TIbExParser::ParseFactor() {
    // Same pairing of Deeper() and fNest as in ParseCondition.
    if (!Deeper()) return;
    ++fNest;
    if (Sy == syColon) NextSymbol();  // a variable's mark; the name is read like any other
    // A parenthesised factor is a subquery when SELECT or WITH opens it, and otherwise a list such
    // as a row value.
    if (Sy == syLParen) {
        NextSymbol();
        if (Word("SELECT") || Word("WITH"))
            ParseSelect();
        else
            ParseList();
        NeedSy(syRParen);
    } else if (Sy == syMinus || Sy == syPlus) {
        NextSymbol();
        ParseFactor();
    } else if (Sy == syStar) {
        // A bare "*", as in COUNT(*), is linked as column "*" with no qualifier before the symbol
        // is consumed.
        LinkColumnRef({}, "*");
        NextSymbol();
    } else if (Sy == syString || Sy == syInteger || Sy == syFloat) {
        NextSymbol();
    } else if (Sy == IntroducerSymbol()) {
        NextSymbol();
        NeedSy(syString);
    } else if (IsName()) {
        ParseNamedFactor();
    } else {
        ErrMsg("Invalid factor in expression (" + SymbolName(Sy) + ")");
        // The bad symbol is skipped unless it ends a statement, the text or a parenthesis. Those
        // are left in place so the callers can resume on them.
        if (Sy != syEOF && Sy != syTerm && Sy != sySemicolon && Sy != syRParen) NextSymbol();
    }
    // COLLATE may follow any factor, and the collation name is taken but not linked.
    if (Word("COLLATE")) {
        NextSymbol();
        TakeName();
    }
    --fNest;
}

void TIbExParser::ParseNamedFactor() {
    // A quoted name is never a keyword or built-in, so it goes straight to name resolution.
    if (QuotedIdent) return ParseNameRef(TakeName());
    const std::string word = qorUpperCase(Ident);
    // Computed once, before any symbol is consumed, because later branches need it for the same
    // word.
    const bool paren = ParenFollows();
    // A name is treated as built-in only when the server version allows it and ParseBuiltin
    // recognises its syntax. Otherwise the code falls through. For example, HASH(x) on
    // st_Firebird_30 fails BuiltinOnServer and ends in ParseNameRef, which links a routine named
    // HASH. A name such as ABS is in no list, so ParseBuiltin returns false and it is linked as a
    // routine the same way.
    if (paren && BuiltinOnServer(word) && ParseBuiltin(word)) return;
    if (word == "CASE") return ParseCase();
    if (word == "VALUE") {
        // VALUE is valid only in a domain's text. Elsewhere it is reported, but it is still
        // consumed.
        if (!dynamic_cast<TDmnData*>(fParsedObj)) ErrMsg("Invalid factor in expression (" + SymbolName(Sy) + ")");
        return NextSymbol();
    }
    // Without "(" these words are constants or context values and are consumed without linking.
    // With "(", e.g. CURRENT_TIMESTAMP(3), ParseBuiltin has already taken them.
    if (!paren && OneOf(word, {"NULL", "TRUE", "FALSE", "UNKNOWN", "CURRENT_DATE", "CURRENT_TIME",
                               "CURRENT_TIMESTAMP", "LOCALTIME", "LOCALTIMESTAMP", "CURRENT_USER", "CURRENT_ROLE",
                               "CURRENT_CONNECTION", "CURRENT_TRANSACTION", "USER", "ROW_COUNT", "SQLCODE",
                               "GDSCODE", "SQLSTATE", "RDB$DB_KEY", "INSERTING", "UPDATING", "DELETING",
                               "ROWS_AFFECTED", "TRANSACTION_ID", "CONNECTION_ID", "DEFAULT", "RESETTING"}))
        return NextSymbol();
    if (OneOf(word, {"DATE", "TIME", "TIMESTAMP"})) {
        // start records the position on the word, and GotoContext returns there when no string
        // follows. The word is then read as an ordinary name further down.
        TParseContext start(this);
        NextSymbol();
        if (Sy == syString) return NextSymbol();  // a typed literal
        start.GotoContext();
    }
    // A SELECT met as a factor has no parentheses of its own, so the body is read right after the
    // word.
    if (word == "SELECT") {
        NextSymbol();
        return ParseSelectBody();
    }
    if (word == "WITH") return ParseSelect();
    if (word == "NEXT") {
        // Only NEXT VALUE FOR gen links a generator. Any other NEXT is rewound and read as a name.
        TParseContext start(this);
        NextSymbol();
        if (Word("VALUE")) {
            NextSymbol();
            NeedWord("FOR");
            LinkByName(TakeName(), {dboGenerator});
            return;
        }
        start.GotoContext();
    }
    // NEW and OLD are context records only in triggers and in check constraints; elsewhere they
    // are plain names.
    if ((word == "NEW" || word == "OLD") &&
        (dynamic_cast<TTrgData*>(fParsedObj) ||
         (dynamic_cast<TCtrData*>(fParsedObj) && static_cast<TCtrData*>(fParsedObj)->ctType() == ctCheck))) {
        NextSymbol();
        // A bare NEW or OLD with no dot is resolved like any other name.
        if (Sy != syDot) return ParseNameRef(word);
        NextSymbol();
        std::string column;
        if (Sy == syStar) {
            column = "*";
            NextSymbol();
        } else {
            column = TakeName();
        }
        // The column is linked to the table that owns the trigger or constraint, not to a scope
        // table.
        LinkContextColumn(column);
        if (Sy == syLBracket) ParseSubscript();
        return;
    }
    ParseNameRef(TakeName());
}

// The name is already consumed, and the following symbol picks the case. "T.ID" gives
// LinkColumnRef("T", "ID"), "PKG.F(1)" gives LinkRoutine("PKG", "F", false), "F(1)" gives a
// routine with no package, and "ID" gives an unqualified column.
void TIbExParser::ParseNameRef(const std::string& aName) {
    if (Sy == syDot) {
        NextSymbol();
        if (Sy == syStar) {
            LinkColumnRef(aName, "*");
            return NextSymbol();
        }
        if (!IsName()) return ExpectIdent("column");
        const std::string column = TakeName();
        if (Sy == syLParen) {  // a function of a package
            LinkRoutine(aName, column, false);
            return ParseCallArgs();
        }
        // RDB$DB_KEY is a pseudo column, so no column link is made for it.
        if (column != "RDB$DB_KEY") LinkColumnRef(aName, column);
        if (Sy == syLBracket) ParseSubscript();
        return;
    }
    if (Sy == syLParen) {
        LinkRoutine({}, aName, false);
        return ParseCallArgs();
    }
    LinkColumnRef({}, aName);
    if (Sy == syLBracket) ParseSubscript();
}

void TIbExParser::ParseCallArgs() {
    NeedSy(syLParen);
    // DISTINCT or ALL is allowed before aggregate arguments, and "()" with no arguments is also
    // accepted.
    if (Word("DISTINCT") || Word("ALL")) NextSymbol();
    if (Sy != syRParen) ParseList();
    NeedSy(syRParen);
    if (Word("OVER") && ServerVersion() > st_Firebird_25) ParseOver();  // window functions came with 3.0
}

void TIbExParser::ParseCase() {
    NextSymbol();
    // The branches use ParseCondition, so both searched WHEN conditions and result values fit the
    // same reading.
    if (!Word("WHEN")) ParseCondition();  // the simple form's operand
    while (Word("WHEN")) {
        NextSymbol();
        ParseCondition();
        NeedWord("THEN");
        ParseCondition();
    }
    if (Word("ELSE")) {
        NextSymbol();
        ParseCondition();
    }
    NeedWord("END");
}

// Whether aWord is a built-in function on the server version; outside its servers it is the call
// of a routine of that name.
bool TIbExParser::BuiltinOnServer(const std::string& aWord) {
    // Version windows decide built-in status. For example, ROW_NUMBER on st_Firebird_25 gives
    // false because it needs a server above 2.5. FIRST_DAY counts only on st_Firebird_40.
    const TIBSQLServerVersionType v = ServerVersion();
    const bool fb20to40 = v >= st_Firebird_20 && v <= st_Firebird_40;
    const bool fb21to40 = v >= st_Firebird_21 && v <= st_Firebird_40;
    if (OneOf(aWord, {"LPAD", "RPAD", "MOD", "ROUND", "COT", "PI", "RAND", "LIST"})) return fb21to40;
    if (OneOf(aWord, {"RDB$GET_CONTEXT", "RDB$SET_CONTEXT"})) return fb20to40;
    if (OneOf(aWord, {"ROW_NUMBER", "RANK", "DENSE_RANK"})) return v > st_Firebird_25;
    if (OneOf(aWord, {"TRIM", "OVERLAY", "DATEDIFF", "DATEADD", "POSITION"})) return v == st_Yaffil_1x || fb20to40;
    if (OneOf(aWord, {"LEFT", "RIGHT"})) return v >= st_Yaffil_1x;
    if (OneOf(aWord, {"FIRST_DAY", "LAST_DAY", "HASH", "CRYPT_HASH", "ENCRYPT", "DECRYPT", "RSA_ENCRYPT",
                      "RSA_DECRYPT", "RSA_SIGN", "RSA_VERIFY"}))
        return v == st_Firebird_40;
    // Any word not listed, such as CAST or SUBSTRING, is built in on every server, provided
    // ParseBuiltin knows its syntax.
    return true;
}

// The built-in functions whose arguments are no plain list; the word is current and "(" follows.
bool TIbExParser::ParseBuiltin(const std::string& aWord) {
    // open consumes the function word and then requires "(", so every branch starts on the first
    // argument.
    const auto open = [this] {
        NextSymbol();
        NeedSy(syLParen);
    };
    const auto close = [this] { NeedSy(syRParen); };
    // Tests the current word against the date parts without consuming it. For DATEADD and DATEDIFF
    // (aExtract false), YEARDAY and TIMEZONE_* are refused. WEEK and MILLISECOND need
    // st_Firebird_21 or later, and TIMEZONE_* needs st_Firebird_40. For example, DATEDIFF(YEARDAY
    // ...) returns false.
    const auto isUnit = [this](bool aExtract) {
        static const char* const units[] = {"MILLISECOND", "SECOND", "MINUTE", "HOUR", "DAY", "WEEK", "MONTH",
                                            "YEAR", "WEEKDAY", "YEARDAY", "TIMEZONE_HOUR", "TIMEZONE_MINUTE"};
        for (const char* u : units)
            if (Word(u)) {
                const std::string w = u;
                if (!aExtract && (w == "YEARDAY" || w == "TIMEZONE_HOUR" || w == "TIMEZONE_MINUTE")) return false;
                if ((w == "WEEK" || w == "MILLISECOND") && ServerVersion() < st_Firebird_21) return false;
                if (w.rfind("TIMEZONE", 0) == 0 && ServerVersion() != st_Firebird_40) return false;
                return true;
            }
        return false;
    };
    if (aWord == "CAST") {
        open();
        ParseCondition();
        NeedWord("AS");
        // A throwaway field receives the parsed type only so that LinkTypeOf can link a domain or
        // TYPE OF column named in it.
        TFldData type(Objs, nullptr);
        ParseDataType(&type, nullptr);
        LinkTypeOf(type);
        close();
        return true;
    }
    if (aWord == "SUBSTRING") {
        open();
        ParseSum();
        // Two forms are accepted: SUBSTRING(s SIMILAR p ESCAPE e), or SUBSTRING(s [FROM a] [FOR
        // b]) with both parts optional.
        if (Word("SIMILAR")) {
            NextSymbol();
            ParseSum();
            NeedWord("ESCAPE");
            ParseSum();
        } else {
            if (Accept("FROM")) ParseSum();
            if (Accept("FOR")) ParseSum();
        }
        close();
        return true;
    }
    if (aWord == "TRIM") {
        open();
        if (Word("LEADING") || Word("TRAILING") || Word("BOTH")) NextSymbol();
        // In "TRIM(LEADING FROM s)" the character expression is absent, so it is read only when
        // FROM is not next. In "TRIM(s)" there is no FROM at all.
        if (!Word("FROM")) ParseSum();
        if (Accept("FROM")) ParseSum();
        close();
        return true;
    }
    if (aWord == "POSITION") {
        open();
        ParseSum();
        // Two forms are accepted: POSITION(a IN b), or the comma form with any number of further
        // arguments.
        if (Accept("IN")) {
            ParseSum();
        } else {
            while (Sy == syComma) {
                NextSymbol();
                ParseSum();
            }
        }
        close();
        return true;
    }
    if (aWord == "OVERLAY") {
        open();
        ParseSum();
        NeedWord("PLACING");
        ParseSum();
        NeedWord("FROM");
        ParseSum();
        if (Accept("FOR")) ParseSum();
        close();
        return true;
    }
    if (aWord == "EXTRACT") {
        open();
        if (isUnit(true))
            NextSymbol();
        else {
            ErrMsg("Invalid <part> in EXTRACT(part FROM value) function.");
            // The bad part is skipped unless it is FROM, so the NeedWord below can still match and
            // the argument is read.
            if (!Word("FROM")) NextSymbol();
        }
        NeedWord("FROM");
        ParseSum();
        close();
        return true;
    }
    if (aWord == "DATEDIFF") {
        open();
        if (!isUnit(false)) {
            ErrMsg("Invalid timestamp part in DATEDIFF function.");
            // the function is left there: its arguments up to the closing parenthesis
            for (int depth = 0; Sy != syEOF && Sy != syTerm && (depth > 0 || Sy != syRParen); NextSymbol())
                depth += Sy == syLParen ? 1 : Sy == syRParen ? -1 : 0;
        } else {
            NextSymbol();
            // Two forms are accepted: DATEDIFF(unit FROM a TO b) or DATEDIFF(unit, a, b).
            if (Accept("FROM")) {
                ParseSum();
                NeedWord("TO");
                ParseSum();
            } else {
                NeedSy(syComma);
                ParseSum();
                NeedSy(syComma);
                ParseSum();
            }
        }
        close();
        return true;
    }
    if (aWord == "DATEADD") {
        open();
        // Two forms are accepted: DATEADD(unit, n, d), or DATEADD(n unit TO d). In the second form
        // the amount comes first, and the unit is checked after it.
        if (isUnit(false)) {
            NextSymbol();
            NeedSy(syComma);
            ParseSum();
            NeedSy(syComma);
            ParseSum();
        } else {
            ParseSum();
            if (isUnit(false)) {
                NextSymbol();
                NeedWord("TO");
                ParseSum();
            }
        }
        close();
        return true;
    }
    if (aWord == "GEN_ID") {
        open();
        // The first argument is always a generator name. The increment after the comma is
        // optional.
        LinkByName(TakeName(), {dboGenerator});
        if (Sy == syComma) {
            NextSymbol();
            ParseCondition();
        }
        close();
        return true;
    }
    if (aWord == "NTH_VALUE") {
        open();
        ParseList();
        close();
        // FROM FIRST/LAST sits between ")" and OVER, so OVER is checked here instead of in
        // ParseCallArgs.
        if (Accept("FROM")) {
            if (Word("FIRST") || Word("LAST"))
                NextSymbol();
            else
                ExpectIdent("FIRST");
        }
        if (Word("OVER") && ServerVersion() > st_Firebird_25) ParseOver();
        return true;
    }
    if (aWord == "HASH" || aWord == "CRYPT_HASH") {
        open();
        ParseCondition();
        if (Accept("USING")) TakeName();  // the algorithm: a word, never a name of the collection
        close();
        return true;
    }
    if (aWord == "FIRST_DAY" || aWord == "LAST_DAY") {
        open();
        NeedWord("OF");
        NextSymbol();  // the unit
        NeedWord("FROM");
        ParseCondition();
        close();
        return true;
    }
    if (OneOf(aWord, {"ENCRYPT", "DECRYPT", "RSA_ENCRYPT", "RSA_DECRYPT", "RSA_SIGN", "RSA_VERIFY"})) {
        open();
        ParseCondition();
        // Each option word is followed by its value; the algorithm and mode after USING and MODE
        // and the counter's byte order are words.
        while (Sy != syRParen && Sy != syEOF && Sy != syTerm) {
            // Records the start of each option so that the else branch can force progress when
            // ExpectIdent consumed nothing.
            const int before = SyBegPos;
            if (Word("USING") || Word("MODE")) {
                NextSymbol();
                NextSymbol();
            } else if (Word("CTR_BIG_ENDIAN") || Word("CTR_LITTLE_ENDIAN")) {
                NextSymbol();
            } else if (Word("KEY") || Word("IV") || Word("CTR_LENGTH") || Word("COUNTER") || Word("LPARAM") ||
                       Word("HASH") || Word("SIGNATURE") || Word("SALT_LENGTH")) {
                NextSymbol();
                ParseCondition();
            } else {
                ExpectIdent("KEY");
                if (SyBegPos == before) NextSymbol();
            }
        }
        close();
        return true;
    }
    if (OneOf(aWord, {"CURRENT_TIME", "CURRENT_TIMESTAMP", "LOCALTIME", "LOCALTIMESTAMP", "COUNT", "SUM", "AVG", "MIN",
                      "MAX", "LIST", "COALESCE", "NULLIF", "IIF", "DECODE", "UPPER", "LOWER", "ROW_NUMBER", "RANK",
                      "DENSE_RANK", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE", "PERCENT_RANK", "CUME_DIST", "NTILE",
                      "RDB$GET_CONTEXT", "RDB$SET_CONTEXT", "CHAR_LENGTH", "CHARACTER_LENGTH", "OCTET_LENGTH",
                      "BIT_LENGTH", "LPAD", "RPAD", "MOD", "ROUND", "COT", "PI", "RAND", "LEFT", "RIGHT"})) {
        // Built in: never a routine of the collection.
        NextSymbol();
        // ParseCallArgs then requires the "(" that follows the word consumed just before.
        ParseCallArgs();
        return true;
    }
    // Returning false lets ParseNamedFactor go on with its other readings, which usually ends in a
    // routine link.
    return false;
}

}  // namespace qor
