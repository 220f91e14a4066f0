// The object body parser: reads procedure, function, package and trigger bodies, view queries,
// computed-column, expression-index and check expressions, domain checks and defaults as the
// server's PSQL and DSQL, and links each object to what its text uses (tables, views, columns,
// procedures, PSQL and external functions, packages, generators, exceptions, indices). No
// syntax tree is built: links and error messages are the only products.
//
// Use over a collection:
//   TIbExParser parser;            // or TIbExParser parser(extractor)
//   parser.SetObjs(&objs);         // the collection whose objects are linked (as parser.Objs)
//   bool ok = parser.ParseObjBody(obj);   // links land in obj.UseOf(); ok: parsed without error
//   parser.LastBodyErrors();       // the error texts of that call
// As a script parser (ParseScript, ParseFile, INPUT files) every body met in a CREATE or ALTER
// statement is parsed while the script is read.
#pragma once

#include "qorIbParser.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class TCtrData;

class TIbExParser : public TIbParser {
public:
    explicit TIbExParser(TCustomExtract* aExtractor = nullptr);
    ~TIbExParser() override;
    std::string ClassName() const override { return "TIbExParser"; }

    void SetObjs(TObjs* aObjs) { Objs = aObjs; }

    // Parses the stored text of aObj and links what it uses. True when it parsed without error.
    virtual bool ParseObjBody(TDbObj* aObj);
    bool ParseObjBody(TDbObj& aObj) { return ParseObjBody(&aObj); }
    // The error texts recorded by the last ParseObjBody, joined by CR LF.
    const std::string& LastBodyErrors() const { return fLastBodyErrors; }
    // Parses, from the current symbol on, the text of aObj as the grammar of its kind.
    virtual void ParseObjTxt(TDbObj* aObj);

    void ReadBody(TDbObj* aObj, int aStartPos) override;
    void Link_Depend() override;
    std::string ReadDefaultValue(TDbObj* aObj) override;
    // Prefixed with the parsed object ("Procedure P: ...").
    void ErrMsg(const std::string& aMsg) override;
    // Resolves a column reference against the query scopes; a bare name found in none of them
    // and not a local variable is linked to a generator of that name.
    virtual void LinkColumnRef(const std::string& aQualifier, const std::string& aColumn);

    TDbObj* ParsedObj() const { return fParsedObj; }
    std::vector<std::string> LocalVariables;

protected:
    void ScanSymbol() override;
    std::unique_ptr<TIbParser> NewChildParser() override;

private:
    // One table reference of a query: its name, alias and the object it names (none for a
    // derived table, a common table expression or an unknown name).
    struct TScopeTable {
        std::string Name, Alias;
        TDbObj* Obj = nullptr;
    };
    struct TScope {
        std::vector<TScopeTable> Tables;
        bool SecondPass = false;
    };

    // ---- links (qorIbExParser.cpp) ----
    // The object of the given kinds named aName (names beginning "RDB$" are never looked up).
    TDbObj* FindByName(const std::string& aName, std::initializer_list<TDbObject> aKinds) const;
    void LinkByName(const std::string& aName, std::initializer_list<TDbObject> aKinds);
    void Link(TDbObj* aUsed, const std::string& aColumn = {});
    // A routine call: name(...) or pkg.name(...) (aPackage empty without one).
    void LinkRoutine(const std::string& aPackage, const std::string& aName, bool aProcedure);
    bool IsLocal(const std::string& aName) const;
    TScope& PushScope();
    void PopScope();
    bool AnyFirstPass() const;
    bool BodyHasError() const;
    void ParseStoredText(TDbObj* aObj, const std::string& aText);
    // The parenthesised expression of a column, index or check constraint over aTable.
    void ParseTableExpression(TDbObj* aTable, const std::string& aTableName);
    bool Word(const char* aWord) const { return IsIdent(aWord); }
    void NeedWord(const char* aWord);
    void NeedSy(int aSy);
    // Guards the recursion against nesting no body has.
    bool Deeper();

    // ---- statements (qorIbExParser_Statements.cpp) ----
    void ParseRoutineText(bool aTrigger);
    void ParsePackageText(TPkgData* aPkg, bool aBody);
    void ParseDeclarations();
    void ParseBlock();
    void ParseStatement();
    void ParseStatementInner();
    void ParseAssignmentOrCall();
    void ParseAssignment(const std::string& aName);
    // NEW.column / OLD.column: the column of a trigger's table or view, or of a check
    // constraint's table; an error in any other body.
    void LinkContextColumn(const std::string& aColumn);
    // A declared type naming a domain or TYPE OF COLUMN table.column.
    void LinkTypeOf(const TFldData& aFld);
    // The domains and TYPE OF COLUMN columns of a routine's parameters.
    void LinkParams(const TPrcData& aPrc);
    // Parameters are names of the body like its variables.
    void AddParamNames(const TPrcData& aPrc);
    // [AS] alias after a table reference; empty when none.
    std::string TakeAlias();
    // "(" column list ")" of aTarget, each column linked.
    void ParseColumnNames(TDbObj* aTarget);
    // WHERE [CURRENT OF], PLAN, ORDER BY, ROWS, RETURNING of UPDATE and DELETE.
    void ParseSearchedTail();
    void ParseExecute();
    void ParseExecuteStatement();
    void ParseFor();
    void ParseWhen();
    void ParseInsert(bool aOrUpdate);
    void ParseUpdate();
    void ParseDelete();
    void ParseMerge();
    bool MergeConditions();
    void ParseSetStatement();
    bool ParseSessionSet();
    void ParseReturning();
    // UPDATE's and MERGE's SET list, each column linked to aTarget.
    void ParseSetList(TDbObj* aTarget);
    void ParseFetch();
    bool AtStatementEnd() const;

    // ---- queries (qorIbExParser_Queries.cpp) ----
    void ParseSelect();
    void ParseSelectBody();
    void ParseExprList(bool aOrderBy = false);
    void ParseFromList();
    void ParseTableRef();
    void ParseTablePrimary();
    void ParsePlan();
    void ParsePlanExpr();
    void ParseRowsClause();
    void ParseIntoList();
    void ParseOver();
    void ParseWindowSpec();
    // The clauses after FROM; true when UNION (or the like) was read and a query follows.
    bool ParseTail();
    bool IsCte(const std::string& aName) const;
    // The target of INSERT, UPDATE, DELETE, MERGE (table, else view): its name read into aName,
    // linked.
    TDbObj* TakeTarget(std::string& aName);
    // "(" names ")" that link nothing (the columns of a common or derived table).
    void SkipNameList();

    // ---- expressions (qorIbExParser_Expressions.cpp) ----
    void ParseCondition();
    void ParsePredicate();
    void ParseOperand();
    void ParseSum();
    void ParseTerm();
    void ParseFactor();
    void ParseNamedFactor();
    void ParseNameRef(const std::string& aName);
    bool ParseBuiltin(const std::string& aWord);
    bool BuiltinOnServer(const std::string& aWord);
    void ParseCallArgs();
    void ParseList();
    void ParseSubscript();
    void ParseCase();
    // Whether the next character after blanks is "(" (a call rather than a name).
    bool ParenFollows() const;

    TDbObj* fParsedObj = nullptr;
    std::vector<std::unique_ptr<TScope>> fScopes;
    std::vector<std::string> fCteNames;     // common table expressions of the current body
    std::vector<std::string> fSubRoutines;  // sub-routines declared in the current body
    int fBodyErrBase = 0;  // errors recorded before the current body
    int fNest = 0;         // recursion depth
    int fBodyDepth = 0;    // bodies being read (a sub-routine is read inside its routine)
    bool fTooDeep = false;
    int fBodyErrors = 0;   // errors of the current body
    std::string fLastBodyErrors;
};

}  // namespace qor
