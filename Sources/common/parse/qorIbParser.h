// The Firebird script parser: splits an isql-style script into statements, reported through the
// statement event with their kind, object and operation, and fills a collection with every
// object the script creates or alters, as the extraction from a live database would.
//
// Object bodies (procedure, trigger and view sources, COMPUTED BY and CHECK expressions) go
// through ReadBody. This parser keeps them as text: a parenthesised expression up to its closing
// parenthesis, any other body up to the statement terminator. The object body parser derives
// from this class and replaces ReadBody to learn what each body uses.
#pragma once

#include "qorParserCore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor {

class TDmnData;
class TTblData;
class TCtrData;
class TPrcData;
class TPkgData;
class TTrgData;
class TStatement;
class TFldList;
class TGntData;

class TIbParser : public TCustomSQLParser {
public:
    explicit TIbParser(TCustomExtract* aExtractor = nullptr);
    ~TIbParser() override;
    std::string ClassName() const override { return "TIbParser"; }

    // Starts with AUTODDL on and SQL dialect 1; what the script sets (dialect, character set,
    // page size) stays in the collection's server options.
    void ParseScript(const std::vector<std::string>& aScript, TObjs* aObjs) override;
    void ParseFile(const std::string& aFileName, TObjs* aObjs) override;
    // The statement loop; the dependency links are made at its end.
    void ParseText() override;
    // A keyword counts only where the server version recognises it.
    int FindResWord() override;
    void Link_Depend() override;
    // In SQL dialect 3 a name that needs quotes is double-quoted.
    std::string QuoteIdent(const std::string& aIdent) const override;

    // Reads the body of aObj (aStartPos: where it begins, or -1 for the current symbol) and leaves
    // the terminator (or, for a parenthesised expression, its closing parenthesis) current.
    virtual void ReadBody(TDbObj* aObj, int aStartPos);
    // The default value's source text; the symbol after it is current afterwards.
    virtual std::string ReadDefaultValue(TDbObj* aObj);

    // The server options of the collection (the parser's own without one).
    TIBServerOptions* IBServerOptions();
    // A SET NAMES read so far, in this file or one before it.
    bool CharacterSetNamed() override { return !IBServerOptions()->DBCharSet().empty(); }
    TIBSQLServerVersionType ServerVersion();
    int SQLDialect();

    // ---- operations shared with the object body parser ----
    void ParseDataType(TFldData* aFld, TDmnData* aDmn);
    // [package "."] name into fPkgIdent, fObjIdent.
    void ParseQualifiedName();
    // PROCEDURE or FUNCTION is current. aNoReport: a sub-routine or package member, read into a
    // new object that is neither reported nor filed (returned to the caller).
    std::unique_ptr<TPrcData> ParseProcedureStatement(bool aNoReport, TPkgData* aPackage);
    void ParseExecuteBlock();

    // Symbol codes of the introducer ("_UTF8") and of ":=".
    int IntroducerSymbol() const { return fIntroducerSy; }
    int AssignSymbol() const { return fAssignSy; }

    bool AutoDDL = true;
    // A statement read to its terminator that no statement event reported (GRANT, COMMENT ON,
    // ALTER INDEX, EXECUTE PROCEDURE, COMMIT, ...), with its source text without the terminator,
    // so that a loader can keep it. SET TERM and INPUT steer the reading itself and are not
    // passed on; the statements of an INPUT file are reported by the parser that reads it.
    std::function<void(TObject* Sender, const std::string& aText)> OnStatementNotReported;
    std::string fPkgIdent, fObjIdent, fFldIdent;
    TStatement* fStatement = nullptr;  // returned by the last statement event; not owned

protected:
    void ScanSymbol() override;
    void InitResWords() override;

    // ---- helpers of the handlers ----
    // A name: an identifier (quoted ones keep their case) or a keyword used as one.
    bool IsName() const;
    // The current name, then the next symbol; an error when the symbol is no name.
    std::string TakeName();
    // The integer (a sign before it taken along) or the string literal, then the next symbol; an
    // error when it is something else.
    std::int64_t TakeInteger();
    std::string TakeString();
    // The keyword or word aWord is current: it is consumed and true is returned.
    bool Accept(std::string_view aWord);
    void SkipToTerm() { SkipToSymbols({syTerm}); }
    // Firebird 4's "SQL SECURITY DEFINER" or "... INVOKER" when it is current: "DEFINER" or
    // "INVOKER", consumed; else empty.
    std::string ParseSqlSecurity();
    // The source from aStart through the current symbol, as the catalogue keeps a clause's
    // source ("CHECK (VALUE > 0)" as typed).
    std::string SourceThrough(int aStart) const;
    // Reports the statement through the statement event, keeping what the handler returns.
    void Report(TStatType aTyp, const std::string& aName, TDbOperation aOperation, TDbObject aKind,
                const std::string& aOwner = {});
    bool IsVersion(std::initializer_list<TIBSQLServerVersionType> aVersions);
    bool IsDataTypeStart();
    // The parser that reads INPUT files (the object body parser makes one of its own kind).
    virtual std::unique_ptr<TIbParser> NewChildParser();

private:
    void ParseStatement();
    void ParseCreate(bool aAlter);
    void ParseAlter();
    void ParseAlterDatabase();
    bool ParsePublicationClause();
    void ParseAlterCharacterSet();
    void ParseMapping();
    void ParseDrop();
    void ParseConnect(bool aCreate);
    void ParseInput();
    void ParseSet();
    // GRANT, or with aRevoke REVOKE (what it takes away goes from the collection's grants).
    void ParseGrant(bool aRevoke = false);
    void ParseComment();
    void ParseDescribe();
    void ParseSkippedDml(TStatType aTyp, TDbOperation aOperation);
    void ParseGenerator();
    void ParseException(bool aAlter);
    void ParseRole();
    void ParseCollation();
    void ParseExternalFunction();
    void ParseTrigger(bool aAlter);
    void ParseDDLEvents(TTrgData& aTrg);
    void ParseView();
    void ParsePackage(bool aAlter);
    void ParseRoutine(bool aAlter);
    // ---- relations (qorIbParser_Relations.cpp) ----
    void ParseCreateTable(bool aGlobalTemporary);
    void ParseAlterTable();
    // aOwnName names the owner when the collection does not hold it (ALTER TABLE of a table
    // created elsewhere): a column constraint takes its table from it.
    std::unique_ptr<TFldData> ParseColumnDef(TDbObj* aOwner, TDbObject aKind, const std::string& aOwnName = {});
    // The data type the current word names in this server version, upper-cased; empty when it
    // names none (then it is a domain's name).
    std::string DataTypeWord();
    void ParseColumnAttributes(TFldData* aFld, TDmnData* aDmn);
    void ParseParamLists(TPrcData* aPrc);
    // A constraint at the current symbol (CONSTRAINT name, PRIMARY, UNIQUE, FOREIGN, CHECK) of
    // aTableName; aColumn for a column constraint. aReport: the statement is reported (ALTER
    // TABLE); inside CREATE TABLE it is not.
    void ParseConstraint(const std::string& aTableName, TFldData* aColumn, bool aReport);
    void ParseColumnList(TFldList& aList);
    void ParseUsingIndex(TCtrData* aCtr);
    void ParseCreateIndex();
    void ParseAlterIndex();
    void ParseDomain();
    // ALTER DOMAIN: what it changes (check, default, NOT NULL) is applied to the collection's
    // domain, as isql -x writes a domain's check that way.
    void ParseAlterDomain();
    // ALTER TABLE ... ALTER [COLUMN] c: a new type or COMPUTED BY expression is applied to the
    // collection's column, as isql -x writes computed columns that way.
    void ParseAlterColumn(const std::string& aTableName);
    void ParseArrayBounds(TFldData* aFld);
    // ---- what DROP and ALTER do to the collection (qorIbParser_Changes.cpp), as the server
    // does it: a script read as a database is its state after its last statement ----
    // The object goes; a table takes its constraints, indices and triggers along.
    void ForgetObject(TDbObject aKind, const std::string& aName);
    void ForgetColumn(const std::string& aTable, const std::string& aColumn);
    void ForgetConstraint(const std::string& aTable, const std::string& aName);
    // The column moves to aPosition (counted from 1; 0 keeps its place) and takes aNewName
    // (empty keeps its name); the table's columns are numbered again.
    void MoveColumn(const std::string& aTable, const std::string& aColumn, int aPosition, const std::string& aNewName);
    // ALTER DOMAIN ... TO: the domain and the columns built on it take the new name.
    void RenameDomain(const std::string& aName, const std::string& aNewName);
    // REVOKE: aRevoked's privileges (with aColumns, those of single columns) of its object, or of
    // every object with aAllObjects, go from its grantee; with aOptionOnly only the grant option
    // of those privileges goes.
    void ForgetPrivileges(const TGntData& aRevoked,
                          const std::vector<std::pair<TGrantPrivilege, std::vector<std::string>>>& aColumns,
                          bool aOptionOnly, bool aAllObjects);
    // The rest of one clause of ALTER TABLE: up to its comma or the terminator.
    void SkipClause();
    // Files a constraint after the duplicate checks; the statement is reported when aReport.
    // aLogAs: the log line's lead in place of the one of the constraint's kind (CREATE TABLE
    // logs its elements its own way).
    void FileConstraint(std::unique_ptr<TCtrData> aCtr, bool aReport, const char* aLogAs = nullptr);
    void LinkDomains();
    void ClassifyGrants();
    void RemoveConstraintIndices();

    std::unique_ptr<TIbParser> fCldParser;  // INPUT files
    TIbParser* fOwnParser = nullptr;        // the parent, in a child parser
    TIBServerOptions fOwnOptions;           // used without a collection
    int fIntroducerSy = 0;
    int fAssignSy = 0;
    int fDepth = 0;  // nesting of INPUT files
    // What the current statement reports: the statement event follows once the whole statement is
    // read, so that a statement of several clauses is one statement with all of its text.
    struct TPendingReport {
        TStatType Typ;
        std::string Name;
        TDbOperation Operation;
        TDbObject Kind;
        std::string Owner;
        std::optional<std::string> Description;
    };
    std::optional<TPendingReport> fReport;
};

}  // namespace qor
