// The Firebird extractor: attaches through a connection component, copies the server and
// database information into the structure's options, probes which catalogue columns the server
// has, and runs one extraction phase per kind of object in a fixed order.
//
// Writing a phase (the phases of the relations live in qorIBExtract_Relations.cpp, those of
// the code and security objects in qorIBExtract_Code.cpp, the closing link of bodies in
// qorIBExtract_Bodies.cpp; qorIBExtract_Rows.h reads catalogue rows for all of them):
//  - Log the phase's opening line, run its catalogue queries on Q() or on queries of its own
//    from NewQuery(), build one model object per row and file it with AddObj (name and kind
//    tested) or FileObj (the collection's own test, which ends with AcceptDbObj). Both give the
//    filed object, or nullptr when it was refused and destroyed.
//  - Link dependencies only between filed objects, after filing, through LinkDepend here: an
//    object that was refused must leave no link behind in an object that stays.
//  - Let a query error propagate. The phase runner catches it (EIBError, EQORError, any
//    std::exception), reports its message as an error (OnErrorMessage and the message manager,
//    mt_Err) and ends the run; ExtractDatabase then gives false and the comparison does not run
//    on a half-read database. A phase that catches an error itself to go on with the next
//    object must report it through DoErrorMessage as well: a failed read that only becomes a
//    log line makes the objects it did not read look absent, and the update script would drop
//    them.
//  - Call ProcessMessages() after every object and end the phase early when Stopped().
//  - Choose query variants by the capability flags (fRdb...), never by the configured server
//    version, except where a phase is defined to.
#pragma once

#include "qorExtract.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qor {

class TQORCustomConnection;
class TQORQuery;
class TObjs;
class TFldData;
class TCtrData;
enum TConstraintType : int;
class TGntData;
class TUdfData;
class TPrcData;
class TIbExParser;

class TIBDBExtract : public TCustomExtract {
public:
    TIBDBExtract();
    ~TIBDBExtract() override;

    std::string ClassName() const override { return "TIBDBExtract"; }

    // The connection the database is read through; not owned, forgotten when destroyed.
    TQORCustomConnection* QORConnection() const { return fConnection; }
    void SetQORConnection(TQORCustomConnection* Value);
    void SetDBStructure(TCustomDBStructure* Value) override;

    // Clears the structure (its name prefix is kept) and reads the database into it. False when
    // a component is missing, an error was reported, or the run was stopped; the connection is
    // detached at the end in every case.
    bool ExtractDatabase() override;
    // Another extractor that reads through another connection and another attachment.
    bool CanRunBeside(const TCustomExtract& aOther) const override;
    // The connection's log and error events are relayed with the extractor's.
    void RelayEvents(TEventRelay* aRelay) override;

    // The number of phases ExtractKinds runs.
    static constexpr int PhaseCount = 17;

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

    // ---- the frame ----
    enum class TRunEnd { Completed, Stopped, Failed };
    // Capabilities, then the seventeen phases in order with progress and the stop request.
    virtual TRunEnd ExtractKinds();
    // Every capability flag from one probe query; the database character set when the
    // connection reported none.
    virtual void ReadCatalogCapabilities();
    // Connection options, database information, character set and dialect into the collection.
    void CopyConnectionInfo();

    // ---- what a phase works with ----
    // The run's working query (valid while ExtractDatabase runs).
    TQORQuery& Q();
    // A query of the phase's own, bound to the connection.
    std::unique_ptr<TQORQuery> NewQuery();
    // The structure's collection (valid while ExtractDatabase runs).
    qor::TObjs& Objs() const;
    // Files aObj by the collection's own test alone; the filed object or nullptr (destroyed).
    TDbObj* FileObj(std::unique_ptr<TDbObj> aObj);
    // Whether aObj is filed in the collection (a column or parameter: whether its owner is).
    bool IsFiled(TDbObj* aObj) const;
    // Records that d1Obj uses d2Obj (at column FldName when given); nothing unless both are
    // filed. True when the link was made or was there.
    bool LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, const std::string& FldName = {});
    // The per-object log line, when ShowFullLog is on.
    void LogObject(const std::string& aLine);
    // The user's interrupt, or this run cancelled by its host.
    bool Stopped() const;
    // Files aObj when AcceptObjName (aName, aKind) holds and the collection takes it; the filed
    // object, or nullptr (destroyed).
    TDbObj* AddObjAs(std::unique_ptr<TDbObj> aObj, const std::string& aName, TDbObject aKind);

    // ---- the phases, in the order ExtractKinds runs them ----
    // code and security objects (qorIBExtract_Code.cpp)
    virtual void ExtractCollations();
    // the database's own properties (qorIBExtract_Database.cpp)
    void ExtractDatabaseProperties();
    // The shadows and secondary files (RDB$FILES) into Objs().Files.
    void ExtractDatabaseFiles();
    virtual void ExtractFunctions();
    // relations (qorIBExtract_Relations.cpp)
    virtual void ExtractDomains();
    virtual void ExtractTables();
    virtual void ExtractViews();
    // code and security objects
    virtual void ExtractGenerators();
    virtual void ExtractProcedures();
    virtual void ExtractPackages();
    virtual void ExtractTriggers();
    // relations
    virtual void ExtractIndices();
    // code and security objects
    virtual void ExtractExceptions();
    // relations
    virtual void ExtractUniques();
    virtual void ExtractPrimaryKeys();
    virtual void ExtractForeignKeys();
    virtual void ExtractChecks();

    // ---- shared catalogue helpers of the relations (also used by the code phases) ----
    // aText without its comments: "/* ... */" always, "-- ..." up to the line end when
    // aLineComments; quoted texts (apostrophes or double quotes) are copied whole.
    static std::string StripComments(const std::string& aText, bool aLineComments);
    // A stored default source as the bare expression: comments removed, a leading word DEFAULT
    // (followed by any white space) or "=" removed, line breaks made CR LF, trimmed.
    static std::string CleanDefaultSource(const std::string& aText);
    // A stored CHECK source as the bracketed condition: a leading CONSTRAINT and CHECK removed.
    static std::string CleanCheckSource(const std::string& aText);
    // Precision, scale and the NUMERIC / DECIMAL type of aFld from the catalogue's type codes.
    // aScale and aPrecision are empty when null (aPrecision also when the column was not read).
    void DecodeNumeric(int IbType, int IbSubType, bool HasPrecision, TFldData& aFld,
                       std::optional<int> aScale, std::optional<int> aPrecision);
    // The array bounds of a column whose field source is aFieldSource.
    void ReadArrayBounds(const std::string& aFieldSource, TFldData& aFld);
    // The columns of index aIndex in position order (none for an index the catalogue does not
    // have).
    const std::vector<std::string>& IndexColumns(const std::string& aIndex);
    // The text of the foreign key query, with the rule columns the catalogue has.
    std::string ForeignKeysSQL() const;
    // A catalogue constraint name: an INTEG_ name (server generated) goes to SysName and leaves
    // the constraint unnamed.
    static void SetConstraintName(TCtrData& aCtr, const std::string& aName);
    // The backing index of a key: recorded unless it is generated or the default for the name.
    static void SetUsingIndex(TCtrData& aCtr, const std::string& aIndexName, int aIndexType);
    // The names of the NOT NULL constraints by table and column.
    using TNotNullNames = std::map<std::pair<std::string, std::string>, std::string, std::less<>>;
    TNotNullNames ReadNotNullNames(TQORQuery& aQuery);
    // Files a constraint by its name and kind, or by its table's name when unnamed.
    TCtrData* AddConstraint(std::unique_ptr<TCtrData> aCtr);
    // The unique or primary key phase (aType ctUnique or ctPKey): each key with its columns,
    // linked to its table and columns.
    void ExtractKeys(TConstraintType aType);
    // code and security objects
    virtual void ExtractRoles();
    virtual void ExtractGrants();
    virtual void ParseBodies();

    // ---- inner operations of the code phases ----
    // A function read from the working query's current row, its arguments still to come.
    struct TFunctionRead {
        std::string Name;
        std::unique_ptr<TDbObj> Obj;  // TUdfData (external) or TPrcData (PSQL)
        int ReturnArgument = 0;
        bool Deterministic = false;
    };
    TFunctionRead ReadExternalFunction();
    TFunctionRead ReadPSQLFunction();
    // One argument row of the arguments query, added to its function.
    void ReadExternalFunctionArgument(TQORQuery& aQuery, TUdfData& aUdf, const TFunctionRead& aRead);
    void ReadPSQLFunctionArgument(TQORQuery& aQuery, TPrcData& aPrc, const TFunctionRead& aRead);
    // The query of the arguments of every function outside packages, by function and position.
    std::string FunctionArgumentsSQL() const;
    void ReadFunctionArgument(TQORQuery& aQuery, TFldData& aFld);
    // Runs one grant query and folds the adjacent rows of one grantee, object and option into
    // one grant.
    void ReadGrantRows(const std::string& aSQL);
    // Files a grant with a grantee, or merges it into an equal one; destroys it otherwise.
    void FlushGrant(std::unique_ptr<TGntData> aGrant);
    static TGrantPrivilegeSet PrivilegeFromChar(char aChar);
    static TDbObject DbObjectFromIBType(int aType);

    // ---- what bodies use ----
    // Links aObj to the objects its body (source, computed expression or check) uses, read by
    // the body parser. False when it did not: aError then says why the body could not be read,
    // or is empty when there is no parser for it; the catalogue's dependency records then link
    // the object instead.
    virtual bool ParseObjBody(TDbObj& aObj, std::string& aError);
    // One dependency record of the catalogue: the object's kind number, name, column and package.
    struct TCatalogueUse {
        int Type = 0;
        std::string Name;
        std::string Field;
        std::string Package;
    };
    // The catalogue's dependency records by dependent ("kind number:name").
    using TCatalogueUses = std::map<std::string, std::vector<TCatalogueUse>>;
    TCatalogueUses ReadCatalogueUses();
    // Links aObj to what the records of aKey name; objects that were not read are passed over.
    void LinkCatalogueUses(TDbObj& aObj, const TCatalogueUses& aUses, const std::string& aKey);
    // The object of this collection that a record names, or nullptr.
    TDbObj* UsedObject(const TCatalogueUse& aUse) const;

    // ---- capability flags: what the attached server's catalogue provides ----
    bool fRdbFldPrecision = false;                 // RDB$FIELDS.RDB$FIELD_PRECISION
    bool fRdbRelationType = false;                 // RDB$RELATIONS.RDB$RELATION_TYPE
    bool fRdbGnrDescription = false;               // RDB$GENERATORS.RDB$DESCRIPTION
    bool fRdbRolDescription = false;               // RDB$ROLES.RDB$DESCRIPTION
    bool fRdbRolSysFlag = false;                   // RDB$ROLES.RDB$SYSTEM_FLAG
    bool fRdbRoles = false;                        // relation RDB$ROLES
    bool fRdbUpdateRule = false;                   // RDB$REF_CONSTRAINTS.RDB$UPDATE_RULE
    bool fRdbDeleteRule = false;                   // RDB$REF_CONSTRAINTS.RDB$DELETE_RULE
    bool fRdbUdfPrecision = false;                 // RDB$FUNCTION_ARGUMENTS.RDB$FIELD_PRECISION
    bool fRdbProcParamParameterMechanism = false;  // RDB$PROCEDURE_PARAMETERS.RDB$PARAMETER_MECHANISM
    bool fRdbProcParamDefaultSource = false;       // RDB$PROCEDURE_PARAMETERS.RDB$DEFAULT_SOURCE
    bool fRdbProcParamCollationID = false;         // RDB$PROCEDURE_PARAMETERS.RDB$COLLATION_ID
    bool fRdbRelFldGeneratorName = false;          // RDB$RELATION_FIELDS.RDB$GENERATOR_NAME
    bool fRdbRelFldIdentityType = false;           // RDB$RELATION_FIELDS.RDB$IDENTITY_TYPE
    bool fRdbParamTableColumn = false;             // RDB$PROCEDURE_PARAMETERS.RDB$RELATION_NAME
    bool fRdbGeneratorIncrement = false;           // RDB$GENERATORS.RDB$GENERATOR_INCREMENT
    bool fRdbProcParamNullFlag = false;            // RDB$PROCEDURE_PARAMETERS.RDB$NULL_FLAG
    bool fRdbFunctionSource = false;               // RDB$FUNCTIONS.RDB$FUNCTION_SOURCE
    bool fRdbFuncArgName = false;                  // RDB$FUNCTION_ARGUMENTS.RDB$ARGUMENT_NAME
    bool fRdbFuncArgDesc = false;                  // RDB$FUNCTION_ARGUMENTS.RDB$DESCRIPTION
    bool fRdbPackages = false;                     // relation RDB$PACKAGES
    bool fRdbProcPackageName = false;              // RDB$PROCEDURES.RDB$PACKAGE_NAME
    bool fRdbBaseCollationName = false;            // RDB$COLLATIONS.RDB$BASE_COLLATION_NAME
    bool fRdbFuncOwnerName = false;                // RDB$FUNCTIONS.RDB$OWNER_NAME
    bool fRdbLinger = false;                       // RDB$DATABASE.RDB$LINGER
    bool fRdbAuthMapping = false;                  // relation RDB$AUTH_MAPPING
    // RDB$RELATIONS.RDB$SQL_SECURITY: Firebird 4 added the column to tables, routines, packages,
    // triggers and the database at once, with RDB$PUBLICATIONS and roles' system privileges.
    bool fRdbSqlSecurity = false;

    TQORCustomConnection* fConnection = nullptr;
    // The connection's handlers put aside while relayed, and the connection they belong to.
    TQORCustomConnection* fRelayedConnection = nullptr;
    TErrorMessageEvent fConnectionErrorMessage;
    TLogNextLineEvent fConnectionLogNextLine;
    std::unique_ptr<TQORQuery> fQ;
    // What several phases look up per object, each read in one query the first time a run needs
    // it (a query per object costs a round trip to the server for each): the columns of every
    // index by index name, and the bounds of every array by field source. Emptied at the start
    // and the end of a run.
    std::optional<std::map<std::string, std::vector<std::string>, std::less<>>> fIndexColumns;
    std::optional<std::map<std::string, std::vector<std::pair<int, int>>, std::less<>>> fArrayBounds;
    // Reads the bodies of the closing phase: one parser for all of them.
    std::unique_ptr<TIbExParser> fBodyParser;

private:
    struct TPhase;
    // Runs one phase; a raised error is reported and gives false.
    bool RunPhase(const TPhase& aPhase);
};

}  // namespace qor
