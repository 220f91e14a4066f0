// The object body parser's queries: common table expressions, the select list read twice (the
// second time with every table reference of the query known), FROM with joins and derived
// tables, PLAN with its indices, the clauses after FROM, window specifications.
#include "qorIbExParser.h"

#include "qorComp_Ctr.h"
#include "qorComp_Idx.h"
#include "qorObjs.h"

#include <algorithm>

namespace qor {

// Reads "(a, b)" column names of a CTE or derived table. The names are taken and dropped, and
// nothing is linked.
void TIbExParser::SkipNameList() {
    NeedSy(syLParen);
    while (IsName()) {
        TakeName();
        if (Sy != syComma) break;
        NextSymbol();
    }
    NeedSy(syRParen);
}

bool TIbExParser::IsCte(const std::string& aName) const {
    // Exact match against fCteNames. ParseSelect only appends to that list, so a CTE name stays
    // known after its own query has been read.
    return std::find(fCteNames.begin(), fCteNames.end(), aName) != fCteNames.end();
}

void TIbExParser::ParseSelect() {
    if (!Deeper()) return;
    ++fNest;
    if (Word("WITH")) {
        NextSymbol();
        Accept("RECURSIVE");
        for (;;) {
            // Each name is recorded before its query is read, so a recursive reference inside that
            // query is found by IsCte and is not looked up as a table.
            fCteNames.push_back(TakeName());
            if (Sy == syLParen) SkipNameList();
            NeedWord("AS");
            NeedSy(syLParen);
            ParseSelect();
            NeedSy(syRParen);
            if (Sy != syComma) break;
            NextSymbol();
        }
    }
    if (Word("SELECT")) {
        NextSymbol();
        ParseSelectBody();
    } else if (Sy == syLParen) {  // a parenthesised query of a UNION
        NextSymbol();
        ParseSelect();
        NeedSy(syRParen);
        // ParseTail returns true only after a set operator, so the next query of the UNION is
        // read.
        if (ParseTail()) ParseSelect();
    } else {
        ExpectIdent("SELECT");
    }
    --fNest;
}

void TIbExParser::ParseSelectBody() {
    // Reads FIRST and then SKIP, in that order only. Each may take "(expr)", a ":param" or a
    // literal, e.g. "FIRST 10 SKIP :n".
    const auto firstSkip = [this] {
        for (const char* w : {"FIRST", "SKIP"}) {
            if (!Word(w)) continue;
            NextSymbol();
            if (Sy == syLParen) {
                NextSymbol();
                ParseCondition();
                NeedSy(syRParen);
            } else {
                if (Sy == syColon) NextSymbol();
                NextSymbol();  // an integer or a parameter
            }
        }
    };
    // DISTINCT or ALL may stand before or after FIRST/SKIP, so both positions are tried.
    if (Word("DISTINCT") || Word("ALL")) NextSymbol();
    // FIRST/SKIP is read only for servers above st_InterBase_6x.
    if (ServerVersion() > st_InterBase_6x) firstSkip();
    if (Word("DISTINCT") || Word("ALL")) NextSymbol();

    PushScope();
    // level counts the scopes including the one just pushed, so this body's scope is fScopes[level
    // - 1].
    const std::size_t level = fScopes.size();
    // start records the position of the select list, so the second pass can return to it.
    TParseContext start(this);
    ParseExprList();
    if (Word("FROM")) {
        NextSymbol();
        ParseFromList();
    }
    // The second pass: the select list and FROM once more, now resolved against every table of
    // the query. An error met earlier in this body leaves the columns unlinked (the reading may
    // be out of step); a query inside one still in its first pass is read again with it.
    const bool outerFirstPass =
        std::any_of(fScopes.begin(), fScopes.begin() + static_cast<std::ptrdiff_t>(level - 1),
                    [](const auto& s) { return !s->SecondPass; });
    // The size check makes sure every nested scope has been popped before re-reading.
    if (!BodyHasError() && !outerFirstPass && fScopes.size() == level) {
        // Once SecondPass is set, ParseTablePrimary stops adding tables, so the second reading of
        // FROM does not enter them twice.
        fScopes.back()->SecondPass = true;
        start.GotoContext();
        ParseExprList();
        if (Word("FROM")) {
            NextSymbol();
            ParseFromList();
        }
    }
    const bool more = ParseTail();
    // Drops this body's scope and anything left above it. For example, with level 2 the size
    // becomes 1.
    if (fScopes.size() >= level) fScopes.resize(level - 1);
    if (more) ParseSelect();  // the next query of a UNION, in a scope of its own
}

// Reads the clauses after FROM in a fixed order. It returns true only when a set operator follows,
// and the caller then reads the next query.
bool TIbExParser::ParseTail() {
    if (Word("WHERE")) {
        NextSymbol();
        ParseCondition();
    }
    if (Word("GROUP")) {
        NextSymbol();
        NeedWord("BY");
        ParseExprList(true);
    }
    if (Word("HAVING")) {
        NextSymbol();
        ParseCondition();
    }
    if (Word("WINDOW")) {
        NextSymbol();
        for (;;) {
            TakeName();
            NeedWord("AS");
            ParseWindowSpec();
            if (Sy != syComma) break;
            NextSymbol();
        }
    }
    if (Word("PLAN")) ParsePlan();
    if (Word("UNION") || Word("EXCEPT") || Word("INTERSECT")) {
        NextSymbol();
        if (Word("ALL") || Word("DISTINCT")) NextSymbol();
        return true;  // the rest (ORDER BY, ROWS) is read with the last query
    }
    if (Word("ORDER")) {
        NextSymbol();
        NeedWord("BY");
        ParseExprList(true);
    }
    ParseRowsClause();
    if (Word("FOR")) {
        // FOR not followed by UPDATE is not part of this query, so the position is put back on
        // FOR.
        TParseContext start(this);
        NextSymbol();
        if (Word("UPDATE")) {
            NextSymbol();
            if (Word("OF")) {
                NextSymbol();
                ParseExprList();
            }
        } else {
            start.GotoContext();  // FOR of a FOR SELECT's DO? no: a statement that follows
        }
    }
    // Accepts WITH LOCK [SKIP LOCKED] or WITH CHECK OPTION. Any other word after WITH is reported
    // and skipped.
    if (Word("WITH")) {
        NextSymbol();
        if (Word("LOCK")) {
            NextSymbol();
            Accept("SKIP");
            Accept("LOCKED");
        } else if (Word("CHECK")) {
            NextSymbol();
            NeedWord("OPTION");
        } else {
            ErrMsg("Must be: WITH LOCK / WITH CHECK OPTION");
            NextSymbol();
        }
    }
    return false;
}

// Reads ROWS m [TO n], OFFSET n ROW(S) and FETCH FIRST|NEXT [n] ROW(S) ONLY. Each part is optional
// and they are taken in this order.
void TIbExParser::ParseRowsClause() {
    if (Word("ROWS")) {
        NextSymbol();
        ParseSum();
        if (Accept("TO")) ParseSum();
    }
    if (Word("OFFSET")) {
        NextSymbol();
        ParseSum();
        if (Word("ROW") || Word("ROWS")) NextSymbol();
    }
    if (Word("FETCH")) {
        NextSymbol();
        if (Word("FIRST") || Word("NEXT")) NextSymbol();
        // The count may be omitted, as in "FETCH FIRST ROW ONLY".
        if (!Word("ROW") && !Word("ROWS")) ParseSum();
        if (Word("ROW") || Word("ROWS")) NextSymbol();
        NeedWord("ONLY");
    }
}

namespace {
// Words after an item of a list that are no alias.
bool EndsItem(const TIbParser& p) {
    static const char* const words[] = {"FROM",  "INTO",   "WHERE",  "GROUP", "HAVING", "ORDER", "UNION",
                                        "PLAN",  "ROWS",   "FOR",    "WITH",  "NULLS",  "ASC",   "ASCENDING",
                                        "DESC",  "DESCENDING", "COLLATE", "OFFSET", "FETCH", "DO", "THEN",
                                        "ELSE",  "END",    "MATCHING", "RETURNING", "EXCEPT", "INTERSECT",
                                        "WINDOW", "ON",    "USING",  "RANGE", "PARTITION", "JOIN", "AS"};
    // A quoted identifier never ends an item, so it is always taken as an alias.
    if (p.QuotedIdent) return false;
    for (const char* w : words)
        if (p.IsIdent(w)) return true;
    return false;
}
}  // namespace

// aOrderBy turns off alias reading, which is how GROUP BY, ORDER BY and PARTITION BY lists use it.
void TIbExParser::ParseExprList(bool aOrderBy) {
    for (;;) {
        const int before = SyBegPos;
        ParseCondition();
        if (!aOrderBy) {
            if (Word("AS") && !QuotedIdent) {
                NextSymbol();
                TakeName();
            } else if (Sy == syIdent && !EndsItem(*this)) {
                NextSymbol();
            }
        }
        if (Word("COLLATE")) {
            NextSymbol();
            TakeName();
        }
        if (Word("ASC") || Word("ASCENDING") || Word("DESC") || Word("DESCENDING")) NextSymbol();
        if (Word("NULLS")) {
            NextSymbol();
            if (Word("FIRST") || Word("LAST"))
                NextSymbol();
            else
                ErrMsg("Must be: NULLS FIRST / NULLS LAST (order by clause).");
        }
        // Stops when an item consumed nothing, so a stray comma cannot loop forever.
        if (Sy != syComma || SyBegPos == before) break;
        NextSymbol();
    }
}

void TIbExParser::ParseFromList() {
    for (;;) {
        ParseTableRef();
        if (Sy != syComma) break;
        NextSymbol();
    }
}

void TIbExParser::ParseTableRef() {
    if (!Deeper()) return;
    ++fNest;
    ParseTablePrimary();
    for (;;) {
        if (!(Word("NATURAL") || Word("INNER") || Word("LEFT") || Word("RIGHT") || Word("FULL") || Word("CROSS") ||
              Word("JOIN")))
            break;
        Accept("NATURAL");
        if (Word("INNER") || Word("LEFT") || Word("RIGHT") || Word("FULL") || Word("CROSS")) NextSymbol();
        Accept("OUTER");
        NeedWord("JOIN");
        ParseTablePrimary();
        // ON and USING are both optional, since NATURAL and CROSS joins have neither.
        if (Word("ON")) {
            NextSymbol();
            ParseCondition();
        } else if (Word("USING")) {
            NextSymbol();
            NeedSy(syLParen);
            ParseList();
            NeedSy(syRParen);
        }
    }
    --fNest;
}

void TIbExParser::ParseTablePrimary() {
    TScope* scope = fScopes.empty() ? nullptr : fScopes.back().get();
    // Tables are entered into the current scope only during its first pass. The second reading of
    // the same FROM list adds nothing.
    const auto enter = [&](const std::string& aName, const std::string& aAlias, TDbObj* aObj) {
        if (scope && !scope->SecondPass) scope->Tables.push_back({aName, aAlias, aObj});
    };
    // LATERAL is accepted and otherwise ignored.
    Accept("LATERAL");
    if (Sy == syLParen) {
        NextSymbol();
        if (Word("SELECT") || Word("WITH")) {
            ParseSelect();
            NeedSy(syRParen);
            const std::string alias = TakeAlias();
            if (Sy == syLParen) SkipNameList();
            enter({}, alias, nullptr);  // a derived table: its columns belong to no object
        } else {
            // A parenthesised join, such as "(A JOIN B ON ...)", is read as a nested table
            // reference with no alias.
            ParseTableRef();
            NeedSy(syRParen);
        }
        return;
    }
    if (!IsName()) return ExpectIdent("table");
    std::string name = TakeName();
    TDbObj* obj = nullptr;
    if (Sy == syDot) {  // a selectable procedure of a package
        NextSymbol();
        const std::string routine = TakeName();
        LinkRoutine(name, routine, true);
        // A package procedure is entered into the scope under the name "PKG.PROC".
        name += "." + routine;
    } else if (!IsCte(name)) {
        // CTE names are not looked up, so obj stays null for them.
        obj = FindByName(name, {dboTable, dboView, dboProcedure});
        Link(obj);
    }
    // Arguments of a selectable procedure follow the name inside parentheses.
    if (Sy == syLParen) {
        NextSymbol();
        if (Sy != syRParen) ParseList();
        NeedSy(syRParen);
    }
    enter(name, TakeAlias(), obj);
}

void TIbExParser::ParsePlan() {
    NextSymbol();
    ParsePlanExpr();
}

void TIbExParser::ParsePlanExpr() {
    if (!Deeper()) return;
    ++fNest;
    if (Word("JOIN") || Word("MERGE") || Word("HASH")) {
        NextSymbol();
    } else if (Word("SORT")) {
        NextSymbol();
        Accept("MERGE");
    }
    // Looks up an index first. When none is found and the name does not start with RDB$, it looks
    // for a constraint of that name and links that instead.
    const auto linkIndex = [this](const std::string& aName) {
        TDbObj* idx = FindByName(aName, {dboIndex});
        if (!idx && Objs && aName.rfind("RDB$", 0) != 0) idx = Objs->GetConstraint(aName);
        Link(idx);
    };
    NeedSy(syLParen);
    while (Sy != syRParen && Sy != syEOF && Sy != syTerm) {
        const int before = SyBegPos;
        if (Sy == syLParen || Word("JOIN") || Word("SORT") || Word("MERGE") || Word("HASH")) {
            ParsePlanExpr();
        } else if (IsName()) {
            TakeName();
            while (IsName() && !Word("NATURAL") && !Word("INDEX") && !Word("ORDER")) TakeName();
            if (Word("NATURAL")) {
                NextSymbol();
            } else if (Word("ORDER") || Word("INDEX")) {
                if (Word("ORDER")) {
                    NextSymbol();
                    linkIndex(TakeName());
                }
                if (Word("INDEX")) {
                    NextSymbol();
                    NeedSy(syLParen);
                    while (IsName()) {
                        linkIndex(TakeName());
                        if (Sy != syComma) break;
                        NextSymbol();
                    }
                    NeedSy(syRParen);
                }
            }
        } else {
            ErrMsg("Invalid symbol in PLAN-expression: " + SymbolName(Sy));
            NextSymbol();
        }
        // After an item, a comma moves to the next one. No progress forces one symbol forward.
        // Anything else except ")" ends the list.
        if (Sy == syComma) NextSymbol();
        else if (SyBegPos == before) NextSymbol();
        else if (Sy != syRParen) break;
    }
    NeedSy(syRParen);
    --fNest;
}

// Reads targets such as ":a, b, NEW.x, arr[1]". Only NEW./OLD. columns are linked; other names are
// variables.
void TIbExParser::ParseIntoList() {
    for (;;) {
        if (Sy == syColon) NextSymbol();
        const std::string name = TakeName();
        if (Sy == syDot) {
            NextSymbol();
            const std::string column = TakeName();
            if (name == "NEW" || name == "OLD") LinkContextColumn(column);
        } else if (Sy == syLBracket) {
            ParseSubscript();
        }
        if (Sy != syComma) break;
        NextSymbol();
    }
    if (Word("AS")) {
        NextSymbol();
        NeedWord("CURSOR");
        // The cursor name is recorded among the local variables.
        LocalVariables.push_back(TakeName());
    }
}

void TIbExParser::ParseOver() {
    NextSymbol();  // OVER
    // OVER w names a window defined in a WINDOW clause; only "(" opens an inline specification.
    if (Sy != syLParen) {
        TakeName();  // a named window
        return;
    }
    ParseWindowSpec();
}

void TIbExParser::ParseWindowSpec() {
    NeedSy(syLParen);
    // A leading identifier that is not a clause word is the base window the specification builds
    // on.
    if (Sy == syIdent && !Word("PARTITION") && !Word("ORDER") && !Word("ROWS") && !Word("RANGE")) TakeName();
    if (Word("PARTITION")) {
        NextSymbol();
        NeedWord("BY");
        ParseExprList(true);
    }
    if (Word("ORDER")) {
        NextSymbol();
        NeedWord("BY");
        ParseExprList(true);
    }
    if (Word("ROWS") || Word("RANGE")) {
        NextSymbol();
        // bound reads UNBOUNDED or an expression followed by PRECEDING or FOLLOWING, or else
        // CURRENT ROW.
        const auto bound = [this] {
            if (Word("UNBOUNDED")) {
                NextSymbol();
            } else if (Word("CURRENT")) {
                NextSymbol();
                NeedWord("ROW");
                return;
            } else {
                ParseSum();
            }
            if (Word("PRECEDING") || Word("FOLLOWING"))
                NextSymbol();
            else
                ExpectIdent("PRECEDING");
        };
        // BETWEEN takes two bounds joined by AND; otherwise a single bound is read.
        if (Accept("BETWEEN")) {
            bound();
            NeedWord("AND");
        }
        bound();
        // EXCLUDE takes NO OTHERS, CURRENT ROW, or one more word.
        if (Accept("EXCLUDE")) {
            if (Accept("NO")) NeedWord("OTHERS");
            else if (Accept("CURRENT")) NeedWord("ROW");
            else NextSymbol();  // GROUP or TIES
        }
    }
    NeedSy(syRParen);
}

}  // namespace qor
