// The object body parser's PSQL: routine, trigger and package texts, declarations, blocks and
// every statement, with the data-changing statements that link their targets and columns.
#include "qorIbExParser.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorObjs.h"
#include "qorUtils.h"

namespace qor {

// ---- texts ----

void TIbExParser::ParseRoutineText(bool aTrigger) {
    (void)aTrigger;
    if (Word("AS")) NextSymbol();
    if (Word("EXTERNAL")) {  // an external routine: nothing of ours to read
        while (Sy != syEOF && Sy != syTerm && Sy != sySemicolon) NextSymbol();
        return;
    }
    // Declarations must come before the block, since ParseDeclarations stops at the first word
    // that is not DECLARE.
    ParseDeclarations();
    ParseBlock();
}

void TIbExParser::ParsePackageText(TPkgData* aPkg, bool aBody) {
    // The caller's ParseBody is saved, replaced by aBody while the members are read, and put back
    // before END.
    const bool parseBody = aPkg->ParseBody;
    aPkg->ParseBody = aBody;
    if (Word("AS")) NextSymbol();
    NeedWord("BEGIN");
    while (Word("FUNCTION") || Word("PROCEDURE")) {
        const int before = SyBegPos;
        if (auto member = ParseProcedureStatement(true, aPkg)) LinkParams(*member);
        if (Sy == sySemicolon) NextSymbol();
        // A member whose reading consumed nothing is skipped one symbol, so the loop always moves
        // on.
        if (SyBegPos == before) NextSymbol();
    }
    aPkg->ParseBody = parseBody;
    NeedWord("END");
}

void TIbExParser::ParseDeclarations() {
    while (Word("DECLARE")) {
        const int before = SyBegPos;
        NextSymbol();
        // Sub-routines are read only above st_Firebird_25. On older servers, DECLARE FUNCTION goes
        // on as a variable whose name is the word FUNCTION.
        if ((Word("FUNCTION") || Word("PROCEDURE")) && ServerVersion() > st_Firebird_25) {
            // A sub-routine: its body is read (through ReadBody) for what the routine uses.
            if (auto routine = ParseProcedureStatement(true, nullptr)) {
                LinkParams(*routine);
                // The sub-routine's name is kept in fSubRoutines.
                fSubRoutines.push_back(routine->ObjName());
            }
            if (Sy == sySemicolon) NextSymbol();
            if (SyBegPos == before) NextSymbol();
            continue;
        }
        Accept("VARIABLE");
        const std::string name = TakeName();
        // The name is recorded as a local variable before its type or cursor is read.
        LocalVariables.push_back(name);
        // Accepts [NO] SCROLL before CURSOR; either way the cursor's query must be in parentheses
        // after FOR.
        if (Word("NO")) {
            NextSymbol();
            NeedWord("SCROLL");
        } else if (Word("SCROLL")) {
            NextSymbol();
        }
        if (Word("CURSOR")) {
            NextSymbol();
            NeedWord("FOR");
            NeedSy(syLParen);
            ParseSelect();
            NeedSy(syRParen);
        } else {
            // The type goes into a throwaway field named after the variable, so that LinkTypeOf
            // links any domain or TYPE OF column it names.
            TFldData var(Objs, nullptr);
            var.SetObjName(name);
            ParseDataType(&var, nullptr);
            LinkTypeOf(var);
        }
        if (Sy == sySemicolon) NextSymbol();
        // Forces progress when a declaration consumed nothing beyond DECLARE.
        if (SyBegPos == before) NextSymbol();
    }
}

// ---- blocks and statements ----

void TIbExParser::ParseBlock() {
    NeedWord("BEGIN");
    while (Sy != syEOF && Sy != syTerm && !Word("END")) {
        const int before = SyBegPos;
        ParseStatement();
        // A statement that consumed nothing is skipped one symbol, so the block always reaches END
        // or the end of the text.
        if (SyBegPos == before) NextSymbol();
    }
    NeedWord("END");
}

bool TIbExParser::AtStatementEnd() const {
    // END counts as a statement end, so the last statement of a block needs no semicolon.
    return Sy == sySemicolon || Sy == syTerm || Sy == syEOF || Word("END");
}

void TIbExParser::ParseStatement() {
    if (!Deeper()) return;
    ++fNest;
    ParseStatementInner();
    --fNest;
    // The semicolon is consumed here, after fNest is lowered. A nested statement such as the one
    // after IF ... THEN therefore takes its own semicolon.
    if (Sy == sySemicolon) NextSymbol();
}

void TIbExParser::ParseStatementInner() {
    // A quoted first word is never a keyword, so the statement must be an assignment or a call.
    if (QuotedIdent) return ParseAssignmentOrCall();
    if (Word("BEGIN")) return ParseBlock();
    if (Word("EXCEPTION")) {
        NextSymbol();
        if (AtStatementEnd()) return;  // re-raised in a WHEN handler
        LinkByName(TakeName(), {dboException});
        // Two forms are accepted: EXCEPTION name USING (args), or EXCEPTION name followed by a
        // message expression.
        if (Word("USING")) {
            NextSymbol();
            NeedSy(syLParen);
            ParseList();
            NeedSy(syRParen);
        } else if (!AtStatementEnd()) {
            ParseCondition();
        }
        return;
    }
    if (Word("IF")) {
        NextSymbol();
        NeedSy(syLParen);
        ParseCondition();
        NeedSy(syRParen);
        NeedWord("THEN");
        ParseStatement();
        if (Word("ELSE")) {
            NextSymbol();
            ParseStatement();
        }
        return;
    }
    if (Word("EXECUTE")) return ParseExecute();
    if (Word("FOR")) return ParseFor();
    if (Word("POST_EVENT")) {
        NextSymbol();
        return ParseCondition();
    }
    if (Word("SELECT") || Word("WITH")) {
        ParseSelect();
        // A singleton SELECT may place its results INTO variables.
        if (Word("INTO")) {
            NextSymbol();
            ParseIntoList();
        }
        return;
    }
    if (Word("INSERT")) {
        NextSymbol();
        // INSERT is consumed here, so ParseInsert starts at INTO. UPDATE OR INSERT reaches
        // ParseInsert from ParseUpdate instead.
        return ParseInsert(false);
    }
    if (Word("UPDATE")) return ParseUpdate();
    if (Word("DELETE")) return ParseDelete();
    if (Word("MERGE")) return ParseMerge();
    if (Word("WHEN")) return ParseWhen();
    if (Word("WHILE")) {
        NextSymbol();
        NeedSy(syLParen);
        ParseCondition();
        NeedSy(syRParen);
        NeedWord("DO");
        return ParseStatement();
    }
    if (Word("ALTER")) {
        NextSymbol();
        if (Word("SEQUENCE") || Word("GENERATOR")) {
            NextSymbol();
            LinkByName(TakeName(), {dboGenerator});
            // RESTART WITH n reads the value. A lone RESTART consumes only RESTART, because the &&
            // stops at the failed Accept.
            if (Accept("RESTART") && Accept("WITH")) ParseSum();
            if (Accept("INCREMENT")) {
                Accept("BY");
                ParseSum();
            }
            return;
        }
        // ALTER SESSION RESET is read only on st_Firebird_40.
        if (Word("SESSION") && ServerVersion() == st_Firebird_40) {
            NextSymbol();
            return NeedWord("RESET");
        }
        ErrMsg("Unknown ALTER-statement");
        return NextSymbol();
    }
    if (Word("SET")) return ParseSetStatement();
    if (Word("EXIT") || Word("SUSPEND")) return NextSymbol();
    if (Word("BREAK") || Word("LEAVE") || Word("CONTINUE")) {
        NextSymbol();
        if (IsName() && !Word("END")) NextSymbol();  // the label
        return;
    }
    if (Word("IN")) {
        NextSymbol();
        // The errors report a wrong word, but the word is consumed anyway, so DO is still looked
        // for in its place.
        if (!Word("AUTONOMOUS")) ErrMsg("AUTONOMOUS expected, but " + qorUpperCase(Ident) + " found.");
        NextSymbol();
        if (!Word("TRANSACTION")) ErrMsg("TRANSACTION expected, but " + qorUpperCase(Ident) + " found.");
        NextSymbol();
        NeedWord("DO");
        return ParseStatement();
    }
    if (Word("RETURN")) {
        NextSymbol();
        // RETURN may stand with or without a value.
        if (!AtStatementEnd()) ParseCondition();
        return;
    }
    if (Word("OPEN") || Word("CLOSE")) {
        NextSymbol();
        TakeName();
        return;
    }
    if (Word("FETCH")) return ParseFetch();
    ParseAssignmentOrCall();
}

void TIbExParser::ParseAssignmentOrCall() {
    if (Sy == syColon) NextSymbol();
    if (!IsName()) {
        ErrMsg("Invalid statement (" + SymbolName(Sy) + ")");
        return NextSymbol();
    }
    const std::string name = TakeName();
    if (Sy == syColon) return NextSymbol();  // a label; the labelled statement follows
    // A name followed by "(" is linked as a routine with no package, and its arguments are read as
    // for a function.
    if (Sy == syLParen) {
        LinkRoutine("", name, false);
        return ParseCallArgs();
    }
    ParseAssignment(name);
}

void TIbExParser::ParseAssignment(const std::string& aName) {
    if (Sy == syDot) {
        NextSymbol();
        // NEW.* stands for the whole record from Firebird 4 on.
        const bool star = Sy == syStar && (aName == "NEW" || aName == "OLD") && ServerVersion() == st_Firebird_40;
        const std::string column = star ? std::string("*") : TakeName();
        if (star) NextSymbol();
        // NEW.col and OLD.col link to the context table. Other qualified targets link as columns
        // of the named scope table.
        if (aName == "NEW" || aName == "OLD")
            LinkContextColumn(column);
        else
            LinkColumnRef(aName, column);
    } else if (!fScopes.empty()) {
        // A bare name is linked as a column only while a scope is open; otherwise it is left
        // unlinked.
        LinkColumnRef({}, aName);
    }
    // Both "=" and AssignSymbol() introduce the assigned value.
    if (Sy == syEqual || Sy == AssignSymbol()) {
        NextSymbol();
        return ParseCondition();
    }
    if (Sy == syColon) return NextSymbol();
    ErrMsg("Invalid statement (? assignment)");
    while (!AtStatementEnd()) NextSymbol();  // the rest of the statement says nothing more
}

void TIbExParser::LinkContextColumn(const std::string& aColumn) {
    if (auto* trg = dynamic_cast<TTrgData*>(fParsedObj)) {
        // The trigger's owner object is used when set; otherwise it is looked up by name among
        // tables and views. "*" and RDB$DB_KEY link the whole object rather than a column.
        TDbObj* owner = trg->OwnObj() ? trg->OwnObj() : FindByName(trg->OwnName(), {dboTable, dboView});
        if (aColumn == "*" || aColumn == "RDB$DB_KEY")
            Link(owner);
        else
            Link(owner, aColumn);
        return;
    }
    if (auto* ctr = dynamic_cast<TCtrData*>(fParsedObj); ctr && ctr->ctType() == ctCheck) {
        // In a check constraint, the context record is the constraint's table, found by TblName.
        TDbObj* table = FindByName(ctr->TblName(), {dboTable});
        if (aColumn == "*" || aColumn == "RDB$DB_KEY")
            Link(table);
        else
            Link(table, aColumn);
        return;
    }
    ErrMsg("NEW./OLD. context variable is not into trigger body.");
}

void TIbExParser::LinkParams(const TPrcData& aPrc) {
    // Both the input and the output parameters are linked; items without an Obj are skipped.
    for (const TFldList* list : {&aPrc.Params, &aPrc.Returns})
        for (const auto& item : *list)
            if (item.Obj) LinkTypeOf(*item.Obj);
}

void TIbExParser::LinkTypeOf(const TFldData& aFld) {
    if (!Objs) return;
    // A TYPE OF COLUMN reference links the column of the table or view it names. Otherwise a
    // domain is linked, unless its name starts with RDB$. For example, D_NAME is linked, while a
    // name beginning RDB$ is not.
    if (!aFld.TypeOfTbl.empty()) {
        if (TDbObj* rel = FindByName(aFld.TypeOfTbl, {dboTable, dboView})) Link(rel, aFld.TypeOfFld);
    } else if (!aFld.DomainName.empty() && aFld.DomainName.rfind("RDB$", 0) != 0) {
        Link(Objs->GetDomain(aFld.DomainName));
    }
}

// ---- EXECUTE, FOR, WHEN, FETCH, SET ----

void TIbExParser::ParseExecute() {
    NextSymbol();
    if (Word("PROCEDURE")) {
        NextSymbol();
        // ParseQualifiedName leaves the package and object parts in fPkgIdent and fObjIdent, which
        // the next line uses.
        ParseQualifiedName();
        LinkRoutine(fPkgIdent, fObjIdent, true);
        // Input arguments may be in parentheses or a bare list. The bare list is read only when
        // something other than the statement end or RETURNING_VALUES follows.
        if (Sy == syLParen) {
            NextSymbol();
            if (Sy != syRParen) ParseList();
            NeedSy(syRParen);
        } else if (!AtStatementEnd() && !Word("RETURNING_VALUES")) {
            ParseList();
        }
        if (Word("RETURNING_VALUES")) {
            NextSymbol();
            // Output targets after RETURNING_VALUES may also be in parentheses or bare.
            if (Sy == syLParen) {
                NextSymbol();
                ParseIntoList();
                NeedSy(syRParen);
            } else {
                ParseIntoList();
            }
        }
        return;
    }
    if (Word("STATEMENT")) {
        NextSymbol();
        ParseExecuteStatement();
        if (Word("INTO")) {
            NextSymbol();
            ParseIntoList();
        }
        return;
    }
    ErrMsg("Must be: PROCEDURE / STATEMENT.");
}

void TIbExParser::ParseExecuteStatement() {
    // The SQL text is an expression. A following "(" stops the expression and opens the parameter
    // list.
    ParseCondition();
    if (Sy == syLParen) {
        NextSymbol();
        while (Sy != syRParen && Sy != syEOF && Sy != syTerm) {
            const int before = SyBegPos;
            if (IsName()) {
                // name := value, or a value that begins with a name
                TParseContext start(this);
                // start records the position before the name. When no ":=" follows, GotoContext
                // goes back so the name is read as the start of a positional value.
                TakeName();
                if (Sy == AssignSymbol())
                    NextSymbol();
                else
                    start.GotoContext();
            }
            ParseCondition();
            if (Sy == syComma) NextSymbol();
            else if (SyBegPos == before) NextSymbol();
            else if (Sy != syRParen) break;
        }
        NeedSy(syRParen);
    }
    // The options may come in any order and may repeat; the loop ends at the first word that is
    // none of them.
    for (;;) {
        if (Word("WITH")) {
            NextSymbol();
            if (Word("AUTONOMOUS") || Word("COMMON")) {
                NextSymbol();
                NeedWord("TRANSACTION");
            } else {
                NeedWord("CALLER");
                NeedWord("PRIVILEGES");
            }
        } else if (Word("AS")) {
            NextSymbol();
            NeedWord("USER");
            ParseCondition();
        } else if (Word("PASSWORD") || Word("ROLE")) {
            NextSymbol();
            ParseCondition();
        } else if (Word("ON")) {
            NextSymbol();
            NeedWord("EXTERNAL");
            if (Accept("DATA")) NeedWord("SOURCE");
            ParseCondition();
        } else {
            break;
        }
    }
}

void TIbExParser::ParseFor() {
    NextSymbol();
    if (Word("SELECT") || Word("WITH")) {
        ParseSelect();
    } else if (Word("EXECUTE")) {
        NextSymbol();
        NeedWord("STATEMENT");
        ParseExecuteStatement();
    } else {
        ErrMsg("Must be: SELECT / EXECUTE / WITH");
        NextSymbol();
    }
    if (Word("INTO")) {
        NextSymbol();
        ParseIntoList();
    }
    if (Word("AS")) {  // AS CURSOR name, when INTO is absent
        NextSymbol();
        NeedWord("CURSOR");
        LocalVariables.push_back(TakeName());
    }
    // DO is followed by exactly one statement, which may be a block.
    NeedWord("DO");
    ParseStatement();
}

void TIbExParser::ParseWhen() {
    NextSymbol();
    if (Word("ANY")) {
        NextSymbol();
    } else {
        for (;;) {
            if (Word("SQLCODE")) {
                NextSymbol();
                ParseSum();
            } else if (Word("GDSCODE")) {
                NextSymbol();
                // GDSCODE takes either a symbolic name or a numeric expression.
                if (IsName())
                    TakeName();
                else
                    ParseSum();
            } else if (Word("SQLSTATE")) {
                NextSymbol();
                ParseSum();
            } else if (Word("EXCEPTION")) {
                NextSymbol();
                LinkByName(TakeName(), {dboException});
            } else {
                return;
            }
            if (Sy != syComma) break;
            NextSymbol();
        }
    }
    NeedWord("DO");
    ParseStatement();
}

void TIbExParser::ParseFetch() {
    NextSymbol();
    if (Word("NEXT") || Word("PRIOR") || Word("FIRST") || Word("LAST")) {
        TParseContext start(this);
        NextSymbol();
        if (!Word("FROM")) start.GotoContext();  // a cursor with that name
    } else if (Word("ABSOLUTE") || Word("RELATIVE")) {
        // ABSOLUTE and RELATIVE take a position expression before the cursor name.
        NextSymbol();
        ParseSum();
    }
    // FROM is optional and the cursor name follows it; the name is taken but not linked.
    Accept("FROM");
    TakeName();
    if (Word("INTO")) {
        NextSymbol();
        ParseIntoList();
    }
}

void TIbExParser::ParseSetStatement() {
    NextSymbol();
    if (Word("GENERATOR")) {
        NextSymbol();
        LinkByName(TakeName(), {dboGenerator});
        NeedWord("TO");
        return ParseCondition();
    }
    if (Word("STATISTICS")) {
        NextSymbol();
        NeedWord("INDEX");
        LinkByName(TakeName(), {dboIndex});
        return;
    }
    // Session settings are tried only on st_Firebird_40. Elsewhere, and for unknown words, an
    // error is reported and one symbol is skipped.
    if (ServerVersion() == st_Firebird_40 && ParseSessionSet()) return;
    ErrMsg("Unknown SET-statement");
    NextSymbol();
}

// The session settings a Firebird 4 body may change; false when the word after SET is none of them.
bool TIbExParser::ParseSessionSet() {
    if (Word("DECFLOAT") || Word("INT128")) {
        NextSymbol();
        if (Word("BIND")) {
            NextSymbol();
            // The BIND type is parsed into a throwaway field and not linked. An optional integer
            // after a comma follows it.
            TFldData type(Objs, nullptr);
            if (Word("NATIVE"))
                NextSymbol();
            else
                ParseDataType(&type, nullptr);
            if (Sy == syComma) {
                NextSymbol();
                NeedSy(syInteger);
            }
        } else if (Word("ROUND")) {
            NextSymbol();
            NextSymbol();  // the rounding mode
        } else if (Word("TRAPS")) {
            NextSymbol();
            NeedWord("TO");
            while (IsName()) {
                NextSymbol();
                if (Sy != syComma) break;
                NextSymbol();
            }
        } else {
            ErrMsg("Unknown SET-statement for DECFLOAT");
            NextSymbol();
        }
        return true;
    }
    if (Word("SESSION") || Word("STATEMENT")) {
        NextSymbol();
        Accept("IDLE");
        NeedWord("TIMEOUT");
        Accept("TO");
        ParseCondition();
        // The unit after the timeout value is optional.
        if (Word("HOUR") || Word("MINUTE") || Word("SECOND") || Word("MILLISECOND")) NextSymbol();
        return true;
    }
    if (Word("LOCAL_TIMEOUT") || Word("ROLE")) {
        NextSymbol();
        ParseCondition();
        return true;
    }
    if (Word("TRUSTED")) {
        NextSymbol();
        NeedWord("ROLE");
        return true;
    }
    if (Word("TIME")) {
        NextSymbol();
        NeedWord("ZONE");
        if (Word("BIND")) {
            NextSymbol();
            NextSymbol();  // NATIVE or LEGACY
        } else if (Word("LOCAL")) {
            NextSymbol();
        } else {
            ParseCondition();
        }
        return true;
    }
    return false;
}

// ---- data-changing statements ----

namespace {
// Words that end a table reference where an alias could stand.
bool EndsTableRef(const TIbExParser& p) {
    static const char* const words[] = {"WHERE",  "SET",   "VALUES", "SELECT",   "DEFAULT",   "USING", "ON",
                                        "PLAN",   "ORDER", "ROWS",   "RETURNING", "MATCHING", "WITH",  "JOIN",
                                        "INNER",  "LEFT",  "RIGHT",  "FULL",      "NATURAL",  "CROSS", "GROUP",
                                        "HAVING", "UNION", "FOR",    "INTO",      "OFFSET",   "FETCH", "DO",
                                        "WINDOW", "OVERRIDING", "AS", "LATERAL", "END"};
    // A quoted identifier never ends a table reference, so it can always be an alias.
    if (p.QuotedIdent) return false;
    for (const char* w : words)
        if (p.IsIdent(w)) return true;
    return false;
}
}  // namespace

// Returns the alias or an empty string. "FROM T X WHERE" gives X; "FROM T WHERE" gives "" because
// WHERE is one of the ending words.
std::string TIbExParser::TakeAlias() {
    if (Word("AS") && !QuotedIdent) {
        TParseContext start(this);
        NextSymbol();
        if (Word("CURSOR")) {  // FOR SELECT ... AS CURSOR name
            start.GotoContext();
            return {};
        }
        return TakeName();
    }
    if (Sy == syIdent && !EndsTableRef(*this)) return TakeName();
    return {};
}

void TIbExParser::ParseColumnNames(TDbObj* aTarget) {
    NeedSy(syLParen);
    while (IsName()) {
        // A qualified name such as "t.col" keeps only the column part, which is linked to aTarget.
        std::string column = TakeName();
        if (Sy == syDot) {
            NextSymbol();
            column = TakeName();
        }
        Link(aTarget, column);
        if (Sy != syComma) break;
        NextSymbol();
    }
    NeedSy(syRParen);
}

void TIbExParser::ParseInsert(bool aOrUpdate) {
    (void)aOrUpdate;
    NeedWord("INTO");
    std::string name;
    // TakeTarget returns the target object and fills name.
    TDbObj* target = TakeTarget(name);
    TScope& scope = PushScope();
    // SecondPass is set at once because the statement is read only once. An inner SELECT re-reads
    // its own list only when no scope below it is still in its first pass, so a first-pass scope
    // here would stop that.
    scope.SecondPass = true;
    const std::string alias = TakeAlias();
    scope.Tables.push_back({name, alias, target});
    if (Sy == syLParen) ParseColumnNames(target);
    // Accepts OVERRIDING SYSTEM VALUE or OVERRIDING USER VALUE; the middle word is consumed
    // unchecked.
    if (Word("OVERRIDING")) {
        NextSymbol();
        NextSymbol();  // SYSTEM or USER
        NeedWord("VALUE");
    }
    if (Word("VALUES")) {
        NextSymbol();
        NeedSy(syLParen);
        ParseList();
        NeedSy(syRParen);
    } else if (Word("SELECT") || Word("WITH")) {
        ParseSelect();
    } else if (Word("DEFAULT")) {
        NextSymbol();
        NeedWord("VALUES");
    } else {
        ErrMsg("Must be: VALUES / SELECT / DEFAULT VALUES");
    }
    // MATCHING (columns) links each column to the target, as the column list does.
    if (Word("MATCHING")) {
        NextSymbol();
        ParseColumnNames(target);
    }
    ParseReturning();
    // PopScope closes the scope pushed above, and every path through this method reaches it.
    PopScope();
}

void TIbExParser::ParseUpdate() {
    NextSymbol();
    // UPDATE OR INSERT is handed to ParseInsert once INSERT has been consumed.
    if (Word("OR")) {
        NextSymbol();
        NeedWord("INSERT");
        return ParseInsert(true);
    }
    std::string name;
    TDbObj* target = TakeTarget(name);
    TScope& scope = PushScope();
    scope.SecondPass = true;
    // The alias is read after the target and entered with it, so "T.col" in SET and WHERE resolves
    // to the target.
    scope.Tables.push_back({name, TakeAlias(), target});
    NeedWord("SET");
    ParseSetList(target);
    ParseSearchedTail();
    PopScope();
}

void TIbExParser::ParseDelete() {
    NextSymbol();
    NeedWord("FROM");
    std::string name;
    TDbObj* target = TakeTarget(name);
    TScope& scope = PushScope();
    scope.SecondPass = true;
    // The target is entered into the scope at once because no FROM list follows.
    scope.Tables.push_back({name, TakeAlias(), target});
    ParseSearchedTail();
    PopScope();
}

void TIbExParser::ParseSearchedTail() {
    if (Word("WHERE")) {
        NextSymbol();
        // WHERE CURRENT OF takes a cursor name, which is not linked, instead of a condition.
        if (Word("CURRENT")) {
            NextSymbol();
            NeedWord("OF");
            TakeName();
        } else {
            ParseCondition();
        }
    }
    if (Word("PLAN")) ParsePlan();
    if (Word("ORDER")) {
        NextSymbol();
        NeedWord("BY");
        ParseExprList(true);
    }
    ParseRowsClause();
    ParseReturning();
}

void TIbExParser::ParseSetList(TDbObj* aTarget) {
    for (;;) {
        std::string column = TakeName();
        if (Sy == syDot) {
            NextSymbol();
            column = TakeName();
        }
        Link(aTarget, column);
        // Each assignment must be "column = value", and the column is linked to the target before
        // the value is read.
        NeedSy(syEqual);
        ParseCondition();
        if (Sy != syComma) break;
        NextSymbol();
    }
}

void TIbExParser::ParseReturning() {
    if (!Word("RETURNING")) return;
    NextSymbol();
    // The RETURNING list may carry aliases, as a select list does, before the optional INTO.
    ParseExprList();
    if (Word("INTO")) {
        NextSymbol();
        ParseIntoList();
    }
}

// WHEN [NOT] MATCHED AND condition came with Firebird 3.
bool TIbExParser::MergeConditions() {
    // True only for exactly st_Firebird_30 and st_Firebird_40.
    return ServerVersion() == st_Firebird_30 || ServerVersion() == st_Firebird_40;
}

void TIbExParser::ParseMerge() {
    NextSymbol();
    NeedWord("INTO");
    std::string name;
    TDbObj* target = TakeTarget(name);
    const std::string alias = TakeAlias();
    NeedWord("USING");
    TScopeTable source;
    // A derived source has no object and no name; only its alias is entered.
    if (Sy == syLParen) {
        NextSymbol();
        ParseSelect();
        NeedSy(syRParen);
    } else {
        // The source is used as much as the target: it must exist before the body does.
        source.Name = TakeName();
        // A CTE source is not looked up, so its Obj stays null.
        source.Obj = IsCte(source.Name) ? nullptr : FindByName(source.Name, {dboTable, dboView, dboProcedure});
        Link(source.Obj);
        if (Sy == syLParen) {
            NextSymbol();
            if (Sy != syRParen) ParseList();
            NeedSy(syRParen);
        }
    }
    // The alias is read after either form of the source.
    source.Alias = TakeAlias();
    // The scope is opened only after USING, so ON, the WHEN branches and RETURNING all see both
    // the target and the source.
    TScope& scope = PushScope();
    scope.SecondPass = true;
    scope.Tables.push_back({name, alias, target});
    scope.Tables.push_back(source);
    NeedWord("ON");
    ParseCondition();
    while (Word("WHEN")) {
        NextSymbol();
        if (Word("NOT")) {
            NextSymbol();
            NeedWord("MATCHED");
            // Accepts BY TARGET or BY SOURCE; the word after BY is consumed unchecked.
            if (Accept("BY")) NextSymbol();  // BY TARGET / BY SOURCE
            if (MergeConditions() && Accept("AND")) ParseCondition();
            NeedWord("THEN");
            if (Word("INSERT")) {
                NextSymbol();
                if (Sy == syLParen) ParseColumnNames(target);
                NeedWord("VALUES");
                NeedSy(syLParen);
                ParseList();
                NeedSy(syRParen);
            } else if (Word("UPDATE") || Word("DELETE")) {  // WHEN NOT MATCHED BY SOURCE
                if (Accept("UPDATE")) {
                    NeedWord("SET");
                    ParseSetList(target);
                } else {
                    NextSymbol();
                }
            } else {
                ErrMsg("Must be: INSERT");
            }
        } else {
            NeedWord("MATCHED");
            if (MergeConditions() && Accept("AND")) ParseCondition();
            NeedWord("THEN");
            if (Word("UPDATE")) {
                NextSymbol();
                NeedWord("SET");
                ParseSetList(target);
            } else if (Word("DELETE") && ServerVersion() > st_Firebird_25) {
                NextSymbol();
            } else {
                ErrMsg("Must be: UPDATE");
            }
        }
    }
    ParseReturning();
    PopScope();
}

}  // namespace qor
