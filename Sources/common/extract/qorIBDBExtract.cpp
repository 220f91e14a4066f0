/*
 * Reads the structure of an attached Firebird or InterBase database into the host's object
 * structure. ExtractDatabase clears the structure, reattaches the connection, copies its settings
 * across, probes the catalogue for optional columns and then runs a fixed table of phases. Each
 * phase reads one kind of object unless that kind is not selected. Every phase shares one working
 * query, fQ, which exists only during a run. The phases file what they read through FileObj,
 * AddObjAs and LinkDepend. A stop request or an exception from any phase ends the run, and the
 * connection is always detached afterwards.
 */
#include "qorIBDBExtract.h"

#include "qorComp_Fld.h"
#include "qorConnection.h"
#include "qorConnectionIBX.h"
#include "qorIbExParser.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorUtils.h"

#include <exception>
#include <iterator>

namespace qor {

namespace {

// One step per phase: the progress reaches its maximum with the last phase and never passes it.
constexpr int kProgressMax = TIBDBExtract::PhaseCount;

// One catalogue probe: a row comes back exactly when the column (or, without a column, the
// relation) exists.
struct TProbe {
    // The Typ value this probe's select returns, matched when the rows are read; 1 is taken by the
    // character-set row, so no probe uses it.
    int No;
    const char* Relation;
    // Null probes for the relation in rdb$relations instead of a column in rdb$relation_fields.
    const char* Column;
    // The extractor's flag member that is set true when the probe's row comes back.
    bool TIBDBExtract::* Flag;
};

}  // namespace

// One phase of ExtractKinds: caption, guarding kind (none: always), operations.
struct TIBDBExtract::TPhase {
    const char* Caption;
    // True runs the phase whatever kinds are selected, and Guard is then not consulted.
    bool Always;
    TCmpObjType Guard;
    void (TIBDBExtract::*Run)();
    // Runs after Run only when no stop was requested in between; null for most phases.
    void (TIBDBExtract::*Then)();
};

TIBDBExtract::TIBDBExtract() {
    fDatabaseType = dbInterBase;
    // The progress range is one step per phase, set before any run so that a host reading it early
    // sees the right maximum.
    ProgressMaxValue = kProgressMax;
    ProgressValue = 0;
}

TIBDBExtract::~TIBDBExtract() {
    // The query is dropped before the connection is released, since the connection created it.
    fQ.reset();
    SetQORConnection(nullptr);
}

void TIBDBExtract::SetQORConnection(TQORCustomConnection* Value) {
    // Reassigning the same connection would drop and re-add the notification for nothing.
    if (fConnection == Value) return;
    if (fConnection) {
        // Notifications are removed in both directions from the old connection; only the new one
        // is asked to notify this extractor.
        fConnection->RemoveFreeNotification(this);
        RemoveFreeNotification(fConnection);
    }
    fConnection = Value;
    if (fConnection) fConnection->FreeNotification(this);
}

void TIBDBExtract::SetDBStructure(TCustomDBStructure* Value) { TCustomExtract::SetDBStructure(Value); }

// Two extractors may run side by side only when the base allows it and they cannot touch the same
// database. For example, two extractors on one connection, or either one without a connection, are
// refused; two IBX connections are allowed only with different Database objects; an extractor of
// another class is always allowed.
bool TIBDBExtract::CanRunBeside(const TCustomExtract& aOther) const {
    if (!TCustomExtract::CanRunBeside(aOther)) return false;
    const auto* other = dynamic_cast<const TIBDBExtract*>(&aOther);
    if (!other) return true;
    if (!fConnection || !other->fConnection || fConnection == other->fConnection) return false;
    const auto* mine = dynamic_cast<const TQORConnectionIBX*>(fConnection);
    const auto* theirs = dynamic_cast<const TQORConnectionIBX*>(other->fConnection);
    return !mine || !theirs || mine->Database() != theirs->Database();
}

void TIBDBExtract::RelayEvents(TEventRelay* aRelay) {
    TCustomExtract::RelayEvents(aRelay);
    // fRelayedConnection keeps a second relay from saving the already relayed handlers as the
    // originals.
    if (aRelay && fConnection && !fRelayedConnection) {
        fRelayedConnection = fConnection;
        fConnectionErrorMessage = fConnection->OnErrorMessage;
        fConnectionLogNextLine = fConnection->OnLogNextLine;
        fConnection->OnErrorMessage = aRelay->Relayed(fConnectionErrorMessage);
        fConnection->OnLogNextLine = aRelay->Relayed(fConnectionLogNextLine);
    } else if (!aRelay && fRelayedConnection) {
        // Only the connection the handlers were taken from gets them back.
        if (fConnection && fRelayedConnection == fConnection) {
            fConnection->OnErrorMessage = std::move(fConnectionErrorMessage);
            fConnection->OnLogNextLine = std::move(fConnectionLogNextLine);
        }
        fRelayedConnection = nullptr;
        fConnectionErrorMessage = nullptr;
        fConnectionLogNextLine = nullptr;
    }
}

void TIBDBExtract::Notification(TComponent* aComponent, TOperation Operation) {
    TCustomExtract::Notification(aComponent, Operation);
    if (Operation == opRemove && aComponent == fConnection) {
        fQ.reset();  // bound to the connection that goes away
        fConnection = nullptr;
    }
    // Forgetting the connection here keeps a later RelayEvents(nullptr) from writing into a freed
    // object.
    if (Operation == opRemove && aComponent == fRelayedConnection) fRelayedConnection = nullptr;
}

bool TIBDBExtract::ExtractDatabase() {
    TCustomExtract::ExtractDatabase();
    ProgressMaxValue = kProgressMax;
    ProgressValue = 0;
    DoProgressUpdate(0, kProgressMax);
    DoProgressUpdateEx(false, "Starting", 0, kProgressMax);

    if (!fConnection) {
        DoErrorMessage("TIBDBExtract.ExtractDatabase(): Connection property not assigned.");
        return false;
    }
    if (fConnection->ConnectionType() == cnAbstract) {
        DoErrorMessage("TIBDBExtract.ExtractDatabase(): ConnectionType in Connection not specified.");
        return false;
    }
    // Both the structure and its object container of the expected class are required, because
    // Objs() throws otherwise.
    if (!DBStructure() || !dynamic_cast<qor::TObjs*>(DBStructure()->Objs())) {
        DoErrorMessage("TIBDBExtract.ExtractDatabase(): DBStructure not assigned.");
        return false;
    }

    // The name prefix is a setting of the structure, not read from the database: it survives
    // the clearing so that it can filter what is read.
    const std::string prefix = DBStructure()->db_prefix();
    DBStructure()->Clear();
    DBStructure()->SetDb_prefix(prefix);
    qor::TObjs& objs = Objs();
    objs.ExtractFrom = efDatabase;
    DBStructure()->SetDatabaseType(dbInterBase);
    objs.ConnectionOptions.Assign(fConnection->ConnectionOptions());
    // The working query lives from here until the cleanup below; Q() throws outside this span.
    fQ = fConnection->CreateQuery();
    // Caches from an earlier run are dropped so that nothing of another database leaks into this
    // one.
    fIndexColumns.reset();
    fArrayBounds.reset();

    TRunEnd end = TRunEnd::Failed;
    try {
        ProcessMessages();
        // Detaching first makes the attach below apply the server options just assigned.
        fConnection->SetConnected(false);
        fConnection->IBServerOptions().Assign(objs.IBServerOptions);
        fConnection->SetConnected(true);  // refreshes information, character set and dialect
        if (!fConnection->Connected()) {
            // The connection has reported why; reading on would only add "Database not connected".
            fMsgMngr.AddMsg("The database could not be attached.", mt_Err);
        } else {
            // Only after a successful attach are the version, settings and contents read.
            LogDefinedSQLVersion();
            CopyConnectionInfo();
            ProcessMessages();
            end = ExtractKinds();
            if (end == TRunEnd::Completed) {
                ProgressValue = kProgressMax;
                DoProgressUpdate(kProgressMax, kProgressMax);
            }
        }
    } catch (const std::exception& e) {
        DoErrorMessage(e.what());
        end = TRunEnd::Failed;
    }

    // The cleanup runs on every path, success, failure or exception, and also detaches a
    // connection that was attached before the run.
    fQ.reset();
    fIndexColumns.reset();
    fArrayBounds.reset();
    if (fConnection) fConnection->SetConnected(false);
    if (end == TRunEnd::Stopped) {
        // A stopped run read part of the database: comparing it would drop what it did not read.
        const std::string text = "Extraction stopped before all objects were read.";
        DoLogNextLine(text);
        fMsgMngr.AddMsg(text, mt_Err);
    }
    // A phase that reported an error and went on read the database only in part.
    return end == TRunEnd::Completed && !fMsgMngr.IsErr();
}

// Takes the attached connection's options, database options, character set and dialect as the
// structure's own. The catalogue character set read later only fills in when this one is empty.
void TIBDBExtract::CopyConnectionInfo() {
    qor::TObjs& objs = Objs();
    objs.ConnectionOptions.Assign(fConnection->ConnectionOptions());
    const TIBEngineOptions& o = fConnection->IBServerOptions();
    objs.IBServerOptions.IBDatabaseOptions.Assign(o.IBDatabaseOptions);
    objs.IBServerOptions.SetDBCharSet(o.DBCharSet());
    objs.IBServerOptions.SQLDialect = o.SQLDialect;
    objs.IBServerOptions.AdoptAttachedVersion();
}

TIBDBExtract::TRunEnd TIBDBExtract::ExtractKinds() {
    // The catalogue flags are set before any phase runs.
    ReadCatalogCapabilities();
    ProcessMessages();

    // Phases run in table order. Collations is followed by the database properties, and Procedures
    // by the packages.
    static const TPhase phases[PhaseCount] = {
        {"Collations", true, coDomain, &TIBDBExtract::ExtractCollations, &TIBDBExtract::ExtractDatabaseProperties},
        {"Functions", false, coFunction, &TIBDBExtract::ExtractFunctions, nullptr},
        {"Domains", false, coDomain, &TIBDBExtract::ExtractDomains, nullptr},
        {"Tables", false, coTable, &TIBDBExtract::ExtractTables, nullptr},
        {"Views", false, coView, &TIBDBExtract::ExtractViews, nullptr},
        {"Generators", false, coGenerator, &TIBDBExtract::ExtractGenerators, nullptr},
        {"Procedures", false, coProcedure, &TIBDBExtract::ExtractProcedures, &TIBDBExtract::ExtractPackages},
        {"Triggers", false, coTrigger, &TIBDBExtract::ExtractTriggers, nullptr},
        {"Indexes", false, coIndex, &TIBDBExtract::ExtractIndices, nullptr},
        {"Exceptions", false, coException, &TIBDBExtract::ExtractExceptions, nullptr},
        {"Unique's", false, coUnique, &TIBDBExtract::ExtractUniques, nullptr},
        {"Primary keys", false, coPrimaryKey, &TIBDBExtract::ExtractPrimaryKeys, nullptr},
        {"Foreign keys", false, coForeignKey, &TIBDBExtract::ExtractForeignKeys, nullptr},
        {"Checks", false, coCheck, &TIBDBExtract::ExtractChecks, nullptr},
        {"Roles", false, coRole, &TIBDBExtract::ExtractRoles, nullptr},
        {"Grants", false, coGrant, &TIBDBExtract::ExtractGrants, nullptr},
        {"Parsing bodies", true, coDomain, &TIBDBExtract::ParseBodies, nullptr},
    };

    const TCmpObjSetType kinds = GetExtractObjects();
    for (const TPhase& phase : phases) {
        // The stop request is tested between phases, so a phase already running finishes or ends
        // by itself.
        if (Stopped()) return TRunEnd::Stopped;
        DoProgressUpdateEx(false, phase.Caption, ProgressValue, ProgressMaxValue);
        // A skipped phase still counts a progress step. If only tables are selected, Collations,
        // Tables and Parsing bodies run, yet the progress still reaches the maximum.
        if ((phase.Always || kinds.Contains(phase.Guard)) && !RunPhase(phase)) return TRunEnd::Failed;
        ++ProgressValue;
        DoProgressUpdate(ProgressValue, ProgressMaxValue);
    }
    // A phase that saw the stop request ended early: what it did not read is missing.
    if (Stopped()) return TRunEnd::Stopped;
    DoProgressUpdateEx(false, "Finished", ProgressValue, ProgressMaxValue);
    return TRunEnd::Completed;
}

// An exception from Run or Then is reported once and fails the phase, which ExtractKinds turns
// into a failed run.
bool TIBDBExtract::RunPhase(const TPhase& aPhase) {
    try {
        (this->*aPhase.Run)();
        if (aPhase.Then && !Stopped()) (this->*aPhase.Then)();
        return true;
    } catch (const std::exception& e) {
        DoErrorMessage(e.what());
        return false;
    }
}

void TIBDBExtract::ReadCatalogCapabilities() {
    // Probe numbers need not be in order or contiguous; rows are matched to probes by number only.
    static const TProbe probes[] = {
        {2, "RDB$FIELDS", "RDB$FIELD_PRECISION", &TIBDBExtract::fRdbFldPrecision},
        {6, "RDB$RELATIONS", "RDB$RELATION_TYPE", &TIBDBExtract::fRdbRelationType},
        {7, "RDB$GENERATORS", "RDB$DESCRIPTION", &TIBDBExtract::fRdbGnrDescription},
        {8, "RDB$ROLES", "RDB$DESCRIPTION", &TIBDBExtract::fRdbRolDescription},
        {9, "RDB$ROLES", "RDB$SYSTEM_FLAG", &TIBDBExtract::fRdbRolSysFlag},
        {10, "RDB$ROLES", nullptr, &TIBDBExtract::fRdbRoles},
        {11, "RDB$REF_CONSTRAINTS", "RDB$UPDATE_RULE", &TIBDBExtract::fRdbUpdateRule},
        {12, "RDB$REF_CONSTRAINTS", "RDB$DELETE_RULE", &TIBDBExtract::fRdbDeleteRule},
        {14, "RDB$PROCEDURE_PARAMETERS", "RDB$PARAMETER_MECHANISM", &TIBDBExtract::fRdbProcParamParameterMechanism},
        {15, "RDB$PROCEDURE_PARAMETERS", "RDB$DEFAULT_SOURCE", &TIBDBExtract::fRdbProcParamDefaultSource},
        {16, "RDB$PROCEDURE_PARAMETERS", "RDB$COLLATION_ID", &TIBDBExtract::fRdbProcParamCollationID},
        {13, "RDB$FUNCTION_ARGUMENTS", "RDB$FIELD_PRECISION", &TIBDBExtract::fRdbUdfPrecision},
        {17, "RDB$RELATION_FIELDS", "RDB$GENERATOR_NAME", &TIBDBExtract::fRdbRelFldGeneratorName},
        {18, "RDB$RELATION_FIELDS", "RDB$IDENTITY_TYPE", &TIBDBExtract::fRdbRelFldIdentityType},
        {19, "RDB$PROCEDURE_PARAMETERS", "RDB$RELATION_NAME", &TIBDBExtract::fRdbParamTableColumn},
        {20, "RDB$GENERATORS", "RDB$GENERATOR_INCREMENT", &TIBDBExtract::fRdbGeneratorIncrement},
        {21, "RDB$PROCEDURE_PARAMETERS", "RDB$NULL_FLAG", &TIBDBExtract::fRdbProcParamNullFlag},
        {22, "RDB$FUNCTIONS", "RDB$FUNCTION_SOURCE", &TIBDBExtract::fRdbFunctionSource},
        {23, "RDB$FUNCTION_ARGUMENTS", "RDB$ARGUMENT_NAME", &TIBDBExtract::fRdbFuncArgName},
        {24, "RDB$FUNCTION_ARGUMENTS", "RDB$DESCRIPTION", &TIBDBExtract::fRdbFuncArgDesc},
        {25, "RDB$PACKAGES", nullptr, &TIBDBExtract::fRdbPackages},
        {26, "RDB$PROCEDURES", "RDB$PACKAGE_NAME", &TIBDBExtract::fRdbProcPackageName},
        {27, "RDB$COLLATIONS", "RDB$BASE_COLLATION_NAME", &TIBDBExtract::fRdbBaseCollationName},
        {28, "RDB$FUNCTIONS", "RDB$OWNER_NAME", &TIBDBExtract::fRdbFuncOwnerName},
        {29, "RDB$DATABASE", "RDB$LINGER", &TIBDBExtract::fRdbLinger},
        {30, "RDB$AUTH_MAPPING", nullptr, &TIBDBExtract::fRdbAuthMapping},
        {31, "RDB$RELATIONS", "RDB$SQL_SECURITY", &TIBDBExtract::fRdbSqlSecurity},
    };
    // Every flag is reset first, so a column found in an earlier database does not count for this
    // one.
    for (const TProbe& p : probes) this->*p.Flag = false;

    TQORQuery& q = Q();
    q.Close();
    q.SQL().Clear();
    // All probes go out as one union query, to save a round trip per probe. Its first row carries
    // the database's character set and default collation.
    q.SQL().Add(
        " select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1,"
        " cast(c.rdb$default_collate_name as varchar(64)) Val2"
        "  from rdb$database d left join rdb$character_sets c"
        " ON (d.rdb$character_set_name = c.rdb$character_set_name)");
    for (const TProbe& p : probes) {
        const std::string no = std::to_string(p.No);
        const std::string rel = p.Relation;
        q.SQL().Add("union");
        // The names are literals from the table above and are inserted into the query text as they
        // stand.
        if (p.Column)
            q.SQL().Add("select cast(" + no +
                        " as integer), cast(rdb$relation_name as varchar(64)), cast(rdb$field_name as varchar(64))"
                        "  from rdb$relation_fields where (rdb$relation_name = '" +
                        rel + "') and (rdb$field_name = '" + p.Column + "')");
        else
            q.SQL().Add("select cast(" + no +
                        " as integer), cast(rdb$relation_name as varchar(64)), cast(' ' as varchar(64))"
                        "  from rdb$relations where (rdb$relation_name = '" +
                        rel + "')");
    }
    q.Open();
    TIBServerOptions& options = Objs().IBServerOptions;
    for (; !q.Eof(); q.Next()) {
        const int typ = q.FieldByName("TYP").AsInteger();
        if (typ == 1) {
            // The character set is trimmed of padding and is taken only when the connection gave
            // none.
            if (options.DBCharSet().empty()) options.SetDBCharSet(qorTrim(q.FieldByName("VAL1").AsString()));
            continue;
        }
        // A row whose Typ matches no probe sets nothing.
        for (const TProbe& p : probes)
            if (p.No == typ) this->*p.Flag = true;
    }
    q.Close();
    q.SQL().Clear();
}

TQORQuery& TIBDBExtract::Q() {
    if (!fQ) throw EQORError("TIBDBExtract: no working query outside ExtractDatabase.");
    return *fQ;
}

// A query separate from the working one; the caller owns it, and it needs a connection but not a
// running extraction.
std::unique_ptr<TQORQuery> TIBDBExtract::NewQuery() {
    if (!fConnection) throw EQORError("TIBDBExtract: Connection property not assigned.");
    return fConnection->CreateQuery();
}

// Throws rather than returning null, so phases can use the result directly.
qor::TObjs& TIBDBExtract::Objs() const {
    auto* objs = DBStructure() ? dynamic_cast<qor::TObjs*>(DBStructure()->Objs()) : nullptr;
    if (!objs) throw EQORError("TIBDBExtract: DBStructure not assigned.");
    return *objs;
}

TDbObj* TIBDBExtract::FileObj(std::unique_ptr<TDbObj> aObj) {
    if (!aObj) return nullptr;
    // A null object is passed through as null; otherwise the result is whatever AddObj returns for
    // it.
    return Objs().AddObj(aObj, true);
}

TDbObj* TIBDBExtract::AddObjAs(std::unique_ptr<TDbObj> aObj, const std::string& aName, TDbObject aKind) {
    // An object whose name AcceptObjName rejects is destroyed here and nullptr is returned, so
    // callers must check before linking it.
    if (!aObj || !AcceptObjName(aName, aKind)) return nullptr;
    return FileObj(std::move(aObj));
}

bool TIBDBExtract::IsFiled(TDbObj* aObj) const {
    if (!aObj) return false;
    // Field data counts as filed through its owner, recursively. A field that owns itself, or has
    // no owner, does not.
    if (auto* fld = dynamic_cast<TFldData*>(aObj)) return fld->OwnObj && fld->OwnObj != aObj && IsFiled(fld->OwnObj);
    qor::TObjs& objs = Objs();
    TObjList* list = objs.ListOf(aObj);
    // Finding another object under the same key is not enough: a duplicate that was never filed
    // returns false.
    return list && list->Find(aObj->ObjKeyDef()) == aObj;
}

bool TIBDBExtract::LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, const std::string& FldName) {
    // Links only between filed objects, so a dependency never points at an object dropped by the
    // name filter.
    if (!IsFiled(d1Obj) || !IsFiled(d2Obj)) return false;
    Objs().LinkDepend(d1Obj, d2Obj, FldName, -1, -1);
    return true;
}

void TIBDBExtract::LogObject(const std::string& aLine) {
    // Per-object lines appear only with ShowFullLog; phase progress is reported either way.
    if (ShowFullLog) DoLogNextLine(aLine);
}

// Either the global stop request or this extractor's own cancellation stops the run.
bool TIBDBExtract::Stopped() const { return qorStopRequested() || Cancelled(); }

}  // namespace qor
