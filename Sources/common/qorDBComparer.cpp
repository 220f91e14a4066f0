/*
 * Compares a master and a target database structure and builds a change script. The comparer holds
 * the two structures, their extractors and a statement list, and registers free notifications with
 * each so that a destroyed component has its pointer cleared here. ExtractDatabases runs the
 * target extractor, then the master, stops on errors or differing database types, and then pairs
 * objects by key and sets their created flags. CompareDatabases redoes the pairing, points both
 * collections at one statement list and runs the steps in a fixed order. During the steps the
 * master generates text for the target.
 */
#include "qorDBComparer.h"

#include "qorCompareSteps.h"
#include "qorComp_Tbl.h"
#include "qorComp_Viw.h"
#include "qorDBStructure.h"
#include "qorExtract.h"
#include "qorKeywords.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorSQLExec.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <exception>

namespace qor {

namespace {

// Returns null when there is no structure, or when its collection is not the qor::TObjs kind.
qor::TObjs* CollectionOf(TCustomDBStructure* aStructure) {
    return aStructure ? dynamic_cast<qor::TObjs*>(aStructure->Objs()) : nullptr;
}

// Every column of the tables and views of a collection, with the object that owns it.
template <typename F>
void ForEachColumnList(TObjList& aList, F&& aAction) {
    // Objects other than tables and views are skipped.
    for (TDbObj* obj : aList) {
        if (auto* tbl = dynamic_cast<TTblData*>(obj)) aAction(tbl->Flds);
        else if (auto* viw = dynamic_cast<TViwData*>(obj)) aAction(viw->Flds);
    }
}

// Returns null for objects without a column list, so columns are paired only between tables and
// views.
TFldList* ColumnsOf(TDbObj* aObj) {
    if (auto* tbl = dynamic_cast<TTblData*>(aObj)) return &tbl->Flds;
    if (auto* viw = dynamic_cast<TViwData*>(aObj)) return &viw->Flds;
    return nullptr;
}

// Both ends point at each other, so either side reaches its twin through RefObj.
void Pair(TDbObj* a, TDbObj* b) {
    a->SetRefObj(b);
    b->SetRefObj(a);
}

// Columns pair by name within a pair of tables or views.
void LinkRefColumns(const TFldList& aList, const TFldList& aOther) {
    // Column slots with no record are skipped. A column with no same-key match keeps the null link
    // set by ForgetTwins.
    for (const auto& item : aList) {
        if (!item.Obj) continue;
        if (TFldData* twin = aOther.Find(item.Obj->ObjKeyDef())) Pair(item.Obj.get(), twin);
    }
}

void LinkRefList(TObjList& aList, TObjList& aOther) {
    for (TDbObj* obj : aList) {
        // Objects are matched by ObjKeyDef. An unmatched object keeps the null RefObj left by
        // ForgetTwins.
        TDbObj* twin = aOther.Find(obj->ObjKeyDef());
        if (!twin) continue;
        Pair(obj, twin);
        TFldList* columns = ColumnsOf(obj);
        TFldList* twinColumns = ColumnsOf(twin);
        if (columns && twinColumns) LinkRefColumns(*columns, *twinColumns);
    }
}

void LinkRefObjs(TCustomObjs& a, TCustomObjs& b) {
    // Every list kind to be paired is named here; a kind left out of this table would never get
    // twins.
    TObjList TCustomObjs::* const lists[] = {
        &TCustomObjs::Sch, &TCustomObjs::Dmn, &TCustomObjs::Tbl, &TCustomObjs::Prc, &TCustomObjs::Trg,
        &TCustomObjs::Gnr, &TCustomObjs::Exc, &TCustomObjs::Udf, &TCustomObjs::Viw, &TCustomObjs::Idx,
        &TCustomObjs::Rol, &TCustomObjs::Gnt, &TCustomObjs::Ctr, &TCustomObjs::Pkg, &TCustomObjs::Def,
        &TCustomObjs::Rul, &TCustomObjs::Pbl, &TCustomObjs::Opr, &TCustomObjs::Opc, &TCustomObjs::Cnv,
        &TCustomObjs::Evt, &TCustomObjs::Clt,
    };
    // The member pointer lets one loop visit the same list in both collections.
    for (TObjList TCustomObjs::* list : lists) LinkRefList(a.*list, b.*list);
}

// Pairing starts afresh: a link left from an earlier pairing would pass for a twin.
void ForgetTwins(TCustomObjs& aObjs) {
    for (TObjList* list : aObjs.AllLists()) {
        for (TDbObj* obj : *list) obj->SetRefObj(nullptr);
        // Column records carry their own RefObj, and it is cleared too.
        ForEachColumnList(*list, [](const TFldList& aColumns) {
            for (const auto& item : aColumns)
                if (item.Obj) item.Obj->SetRefObj(nullptr);
        });
    }
}

// Paired views whose bodies both end in WITH CHECK OPTION, spelt differently: the target takes
// the master's spelling so that the two bodies compare equal there.
void AlignCheckOptionTails(TCustomObjs& aMaster) {
    // Example: if the master body ends "with check option" and the target body ends "WITH CHECK
    // OPTION", the target's last 17 characters are replaced by the master's.
    static const std::string tail = "WITH CHECK OPTION";
    for (TDbObj* obj : aMaster.Viw) {
        TDbObj* twin = obj->RefObj();
        if (!twin) continue;
        const std::string& m = obj->Body();
        const std::string& t = twin->Body();
        // Bodies shorter than the tail are skipped before substr, whose start offset would
        // otherwise underflow.
        if (m.size() < tail.size() || t.size() < tail.size()) continue;
        const std::string mTail = m.substr(m.size() - tail.size());
        const std::string tTail = t.substr(t.size() - tail.size());
        // Both tails must match case-insensitively, but only a spelling difference causes the
        // rewrite.
        if (qorUpperCase(mTail) == tail && qorUpperCase(tTail) == tail && mTail != tTail)
            twin->SetBody(t.substr(0, t.size() - tail.size()) + mTail);
    }
}

void MarkCreated(TCustomObjs& aObjs, bool aByTwin) {
    for (TObjList* list : aObjs.AllLists()) {
        for (TDbObj* obj : *list) {
            // A master object counts as created only when it has a target twin, so a master table
            // without a twin gets false and becomes a candidate for CREATE. Every target object
            // starts out as created.
            obj->SetObjCreated(aByTwin ? obj->RefObj() != nullptr : true);
            // Only table columns get the flag; view columns are left as they are.
            if (auto* tbl = dynamic_cast<TTblData*>(obj))
                for (const auto& item : tbl->Flds)
                    if (item.Obj) item.Obj->SetObjCreated(aByTwin ? item.Obj->RefObj() != nullptr : true);
        }
    }
}

// Resets the master's text generation for the target when the steps end, raised errors included.
class TGenTargetDefScope {
public:
    // The flag is on for exactly the scope's lifetime, so an exception thrown from the steps
    // cannot leave it set.
    explicit TGenTargetDefScope(TCustomObjs& aMaster) : fMaster(aMaster) { fMaster.GenTargetDef = true; }
    ~TGenTargetDefScope() { fMaster.GenTargetDef = false; }
    TGenTargetDefScope(const TGenTargetDefScope&) = delete;
    TGenTargetDefScope& operator=(const TGenTargetDefScope&) = delete;

private:
    TCustomObjs& fMaster;
};

// Passed to the two CreateConstraints calls in RunSteps.
constexpr int kConstraintsFirstPass = 223;
constexpr int kConstraintsSecondPass = 32;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomDBComparer

TCustomDBComparer::TCustomDBComparer() = default;

TCustomDBComparer::~TCustomDBComparer() {
    // The internal list is destroyed with the comparer, so collections still writing to it are
    // detached first.
    if (fInternalSQLExec) ForgetSQLExec(fInternalSQLExec.get());
}

void TCustomDBComparer::ForgetSQLExec(const TCustomSQLExec* aSQLExec) {
    // The collections write to the statement list of the last comparison: not to one that is gone.
    for (TCustomDBStructure* s : {fDBMaster, fDBTarget})
        if (s && s->Objs() && s->Objs()->SQLExec() == aSQLExec) s->Objs()->SetSQLExec(nullptr);
}

void TCustomDBComparer::SetStructure(TCustomDBStructure*& aField, TCustomDBStructure* aValue,
                                     TCompareRoleType aRole) {
    // Replacing a structure unlinks the old collection from its partner and ends its free
    // notification. Assigning the same structure again keeps both.
    if (aField && aField != aValue && aField->Objs()) aField->Objs()->SetLinkedObjs(nullptr);
    if (aField && aField != aValue) aField->RemoveFreeNotification(this);
    aField = aValue;
    if (aValue) {
        // Registration is two-way, so destroying the structure clears this field through
        // Notification.
        aValue->FreeNotification(this);
        if (auto* extractor = dynamic_cast<TCustomExtract*>(aValue->Extractor())) extractor->ShowFullLog = fShowFullLog;
        if (aValue->Objs()) aValue->Objs()->SetCompareRole(aRole);
    }
    // Relinks when both sides are present. With one side missing nothing is linked.
    LinkStructures();
}

void TCustomDBComparer::SetDBStructureMaster(TCustomDBStructure* aValue) {
    SetStructure(fDBMaster, aValue, crMasterRole);
}

void TCustomDBComparer::SetDBStructureTarget(TCustomDBStructure* aValue) {
    SetStructure(fDBTarget, aValue, crTargetRole);
}

void TCustomDBComparer::LinkStructures() {
    if (!fDBMaster || !fDBTarget || !fDBMaster->Objs() || !fDBTarget->Objs()) return;
    TCustomObjs* m = fDBMaster->Objs();
    TCustomObjs* t = fDBTarget->Objs();
    m->SetCompareRole(crMasterRole);
    t->SetCompareRole(crTargetRole);
    m->SetLinkedObjs(t);
    t->SetLinkedObjs(m);
}

void TCustomDBComparer::SetExtractor(TCustomExtract*& aField, TCustomExtract* aValue) {
    // Returns early so that reassigning the same extractor does not remove its registration.
    if (aField == aValue) return;
    if (aField) aField->RemoveFreeNotification(this);
    aField = aValue;
    if (aField) aField->FreeNotification(this);
}

void TCustomDBComparer::SetExtractorMaster(TCustomExtract* aValue) { SetExtractor(fExtractorMaster, aValue); }

void TCustomDBComparer::SetExtractorTarget(TCustomExtract* aValue) { SetExtractor(fExtractorTarget, aValue); }

// An assigned list takes precedence. Otherwise the internal one is used, which stays null until
// EnsureSQLExec creates it.
TCustomSQLExec* TCustomDBComparer::SQLExec() const { return fSQLExec ? fSQLExec : fInternalSQLExec.get(); }

void TCustomDBComparer::SetSQLExec(TCustomSQLExec* aValue) {
    if (fSQLExec == aValue) return;
    if (fSQLExec) fSQLExec->RemoveFreeNotification(this);
    fSQLExec = aValue;
    if (fSQLExec) fSQLExec->FreeNotification(this);
}

TCustomSQLExec* TCustomDBComparer::EnsureSQLExec() {
    if (fSQLExec) return fSQLExec;
    // Created once and reused across runs. The handlers are copied on every call, so changes to
    // them since the last run are picked up.
    if (!fInternalSQLExec) fInternalSQLExec = std::make_unique<TSQLExec>();
    // The internal list reports through the comparer's handlers of this run.
    fInternalSQLExec->OnErrorMessage = OnErrorMessage;
    fInternalSQLExec->OnLogNextLine = OnLogNextLine;
    fInternalSQLExec->OnProgressUpdate = OnProgressUpdate;
    return fInternalSQLExec.get();
}

void TCustomDBComparer::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    if (Operation != opRemove) return;
    // Each pointer is checked separately, because one component may fill more than one role.
    if (aComponent == fDBMaster) fDBMaster = nullptr;
    if (aComponent == fDBTarget) fDBTarget = nullptr;
    if (aComponent == fSQLExec) {
        // Collections pointing at the removed list are detached before the pointer is cleared.
        ForgetSQLExec(fSQLExec);
        fSQLExec = nullptr;
    }
    if (aComponent == fExtractorMaster) fExtractorMaster = nullptr;
    if (aComponent == fExtractorTarget) fExtractorTarget = nullptr;
}

qor::TObjs* TCustomDBComparer::MObjs() const { return CollectionOf(fDBMaster); }

qor::TObjs* TCustomDBComparer::TObjs() const { return CollectionOf(fDBTarget); }

void TCustomDBComparer::SetShowFullLog(bool aValue) {
    fShowFullLog = aValue;
    // Pushes the flag to the extractor of each assigned structure.
    for (TCustomDBStructure* s : {fDBMaster, fDBTarget})
        if (s)
            if (auto* extractor = dynamic_cast<TCustomExtract*>(s->Extractor())) extractor->ShowFullLog = aValue;
}

void TCustomDBComparer::AddWarning(const std::string& aText, TStatement* aStatement) {
    // Warnings accumulate until BeginExtract or BeginCompare clears them.
    fWrnScript.push_back({aText, aStatement});
}

std::string TCustomDBComparer::QuoteIdent(const std::string& aIdent) const {
    const qor::TObjs* t = TObjs();
    // Without a target collection the name is returned unquoted.
    if (!t) return aIdent;
    return QuoteIdentByDialect(aIdent, t->DatabaseType(), t->IBServerOptions.SQLServerVersion,
                               t->IBServerOptions.SQLDialect);
}

void TCustomDBComparer::DoLogNextLine(const std::string& aLogLine) {
    if (OnLogNextLine) OnLogNextLine(this, aLogLine);
}

void TCustomDBComparer::DoErrorMessage(const std::string& aText) {
    // Falls back to ShowMessage when no handler is set.
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowMessage(aText);
}

void TCustomDBComparer::ReportMissing(const std::string& aProp) {
    DoErrorMessage(ClassName() + "(" + Name + "): property " + aProp + " not assigned.");
}

void TCustomDBComparer::ExtractAndCompareDatabases() {
    // Comparison runs only when extraction reports no error.
    if (ExtractDatabases()) CompareDatabases();
}

// ---------------------------------------------------------------------------------------------
// TDBComparer

TDBComparer::TDBComparer() = default;

TDBComparer::~TDBComparer() = default;

TIBServerOptions& TDBComparer::TargetOptions() const {
    qor::TObjs* t = TObjs();
    // Throws instead of returning, because the result is a reference.
    if (!t) throw EQORError(ClassName() + "(" + Name + "): property DBStructureTarget not assigned.");
    return t->IBServerOptions;
}

bool TDBComparer::CheckTargetProps() {
    // Both properties are checked and reported before returning, so every missing one is named in
    // one pass.
    if (!ExtractorTarget()) ReportMissing("ExtractorTarget");
    if (!TObjs()) ReportMissing("DBStructureTarget");
    return ExtractorTarget() && TObjs();
}

bool TDBComparer::CheckMasterProps() {
    if (!ExtractorMaster()) ReportMissing("ExtractorMaster");
    if (!MObjs()) ReportMissing("DBStructureMaster");
    return ExtractorMaster() && MObjs();
}

void TDBComparer::PrepareExtractor(TCustomExtract& aExtractor, TCustomDBStructure& aStructure) {
    aExtractor.SetDBStructure(&aStructure);
    aExtractor.ShowFullLog = ShowFullLog();
    TCustomObjs& objs = *aStructure.Objs();
    objs.IBServerOptions.IBCompareOptions.Assign(IBCompareOptions());
    // With ExtractOnlyComparedObjects set, the extractor reads only the compared kinds; otherwise
    // it reads every kind.
    aExtractor.ExtractObjects = IBCompareOptions().ExtractOnlyComparedObjects ? CompareObjects : AllCmpObjTypes;
    objs.CompareObjects = CompareObjects;
}

void TDBComparer::RunExtractor(TCustomExtract& aExtractor) {
    aExtractor.ExtractDatabase();
    // The extractor's messages are copied in so that IsErr reflects extraction errors.
    fMsgMngr.CopyFrom(&aExtractor.MsgManager());
}

void TDBComparer::BeginExtract() {
    fWrnScript.clear();
    fMsgMngr.Clear();
    Raise(OnBeforeExtract);
}

bool TDBComparer::ExtractDatabases() {
    fMsgMngr.Clear();
    // The flags are reset before BeginExtract raises OnBeforeExtract, so a handler of that event
    // can switch a stage off.
    AllowExtractTarget = true;
    AllowExtractMaster = true;
    AllowCompare = true;
    BeginExtract();

    // The target is extracted first, and its connection options are copied as soon as it is done.
    if (AllowExtractTarget) {
        Raise(OnBeforeExtractTarget);
        if (!CheckTargetProps()) return false;
        PrepareExtractor(*ExtractorTarget(), *DBStructureTarget());
        RunExtractor(*ExtractorTarget());
        ConnectionOptions().Assign(TObjs()->ConnectionOptions);
        Raise(OnAfterExtractTarget);
    }
    if (AllowExtractMaster) {
        Raise(OnBeforeExtractMaster);
        if (!CheckMasterProps()) return false;
        PrepareExtractor(*ExtractorMaster(), *DBStructureMaster());
    }
    // When the target already failed, the master extractor is prepared but not run.
    if (fMsgMngr.IsErr()) {
        AllowCompare = false;
    } else if (AllowExtractMaster) {
        RunExtractor(*ExtractorMaster());
        Raise(OnAfterExtractMaster);
    }
    if (fMsgMngr.IsErr()) AllowCompare = false;

    // Connection options come from the target when it was extracted, otherwise from the master.
    if (AllowExtractTarget && TObjs())
        ConnectionOptions().Assign(TObjs()->ConnectionOptions);
    else if (AllowExtractMaster && MObjs())
        ConnectionOptions().Assign(MObjs()->ConnectionOptions);

    // A type mismatch blocks comparison and makes the method return false, even though each
    // extraction succeeded.
    if (!fMsgMngr.IsErr() && MObjs() && TObjs() && MObjs()->DatabaseType() != TObjs()->DatabaseType()) {
        // Converting a master of another database type into the target's dialect is not done.
        const std::string text = ClassName() + "(" + Name + "): the master database type differs from the target's.";
        DoErrorMessage(text);
        fMsgMngr.AddMsg(text, mt_Err);
        AllowCompare = false;
    }
    // EndExtract runs even when errors were found. Only the missing-property returns above skip
    // it.
    EndExtract();
    return !fMsgMngr.IsErr();
}

void TDBComparer::EndExtract() {
    // Pairing must come before InitCreatedFlags, because the master's created flags depend on
    // twins.
    PairObjects();
    if (MObjs()) MObjs()->SetSourceDefinition();
    if (TObjs()) TObjs()->SetSourceDefinition();
    InitCreatedFlags();
    Raise(OnAfterExtract);
}

void TDBComparer::PairObjects() {
    qor::TObjs* m = MObjs();
    qor::TObjs* t = TObjs();
    if (!m || !t) return;
    ForgetTwins(*m);
    ForgetTwins(*t);
    // Pairing runs from both sides because each side looks up its own keys. Pair sets both ends
    // either way.
    LinkRefObjs(*m, *t);
    LinkRefObjs(*t, *m);
    // Check-option spelling is aligned only when both databases are of the InterBase type.
    if (m->DatabaseType() == dbInterBase && t->DatabaseType() == dbInterBase) AlignCheckOptionTails(*m);
}

void TDBComparer::InitCreatedFlags() {
    if (qor::TObjs* m = MObjs()) MarkCreated(*m, true);
    if (qor::TObjs* t = TObjs()) MarkCreated(*t, false);
}

void TDBComparer::BeginCompare() {
    fWrnScript.clear();
    fMsgMngr.Clear();
    // Both collections must exist here; CompareDatabases checks them before calling.
    for (qor::TObjs* objs : {MObjs(), TObjs()}) {
        objs->CurrentSchema.clear();
        objs->CurrentSchemaPath.clear();
    }
    // Twins and created flags are rebuilt so each comparison starts fresh, even when it is run
    // again without extracting.
    PairObjects();
    MObjs()->SetSourceDefinition();
    TObjs()->SetSourceDefinition();
    InitCreatedFlags();
    Raise(OnBeforeCompare);
}

void TDBComparer::CompareDatabases() {
    // AllowCompare is cleared by extraction errors, by a differing database type, or by a handler.
    if (!AllowCompare) return;
    if (!TObjs()) {
        ReportMissing("DBStructureTarget");
        return;
    }
    if (!MObjs()) {
        ReportMissing("DBStructureMaster");
        return;
    }
    qor::TObjs& master = *MObjs();
    qor::TObjs& target = *TObjs();
    BeginCompare();

    TCustomSQLExec* exec = EnsureSQLExec();
    // The list is cleared so the script holds only this run's statements.
    exec->Clear();
    // A TSQLExec list takes the target's server and connection options; other kinds keep their
    // own.
    if (auto* sqlExec = dynamic_cast<TSQLExec*>(exec)) {
        sqlExec->IBServerOptions.Assign(target.IBServerOptions);
        sqlExec->ConnectionOptions.Assign(target.ConnectionOptions);
    }
    master.IBServerOptions.IBCompareOptions.Assign(IBCompareOptions());
    target.IBServerOptions.IBCompareOptions.Assign(IBCompareOptions());
    // Both collections write into the same list, so statements appear in step order.
    master.SetSQLExec(exec);
    target.SetSQLExec(exec);
    ConnectionOptions().Assign(target.ConnectionOptions);
    {
        // The master generates target text while the steps run and OnAfterCompare fires. The scope
        // resets this even if a step throws.
        TGenTargetDefScope genTargetDef(master);
        DoLogNextLine("Comparing databases...");
        RunSteps();
        Raise(OnAfterCompare);
    }
}

void TDBComparer::RunSteps() {
    const TCmpObjSetType co = CompareObjects;
    // any is true when at least one of the listed kinds is compared.
    auto any = [co](std::initializer_list<TCmpObjType> aKinds) {
        for (TCmpObjType k : aKinds)
            if (co.Contains(k)) return true;
        return false;
    };
    // Constraint steps run if any of the four constraint kinds is compared.
    const bool constraints = any({coPrimaryKey, coForeignKey, coUnique, coCheck});
    const TDatabaseType targetType = TObjs()->DatabaseType();
    TDBComparer& c = *this;

    MarkExistingTables(c);
    AddScriptHeader();
    CompareDatabaseCharset();
    // Collations come first, since columns and domains may name them.
    CreateCollations(c);
    AlterCollations(c);
    CreateSchemas(c);
    AlterSchemaDescriptions(c);
    // Constraints are dropped before domains, tables, views and procedures change, and are created
    // again after those steps.
    if (constraints) DropConstraints(c);
    if (co.Contains(coDomain)) CreateDomains(c);
    if (co.Contains(coFunction)) DeclareFunctions(c);
    // Trigger bodies are emptied before procedures, indices and views are dropped, so the triggers
    // no longer use them.
    if (co.Contains(coTrigger)) EmptyTriggerBodies(c);
    if (co.Contains(coProcedure)) DropProcedures(c);
    if (co.Contains(coTrigger)) DropTriggers(c);
    if (co.Contains(coIndex)) DropIndices(c);
    if (co.Contains(coView)) DropViews(c);
    if (co.Contains(coFunction)) AlterFunctions(c);
    if (co.Contains(coException)) DropExceptions(c);
    if (co.Contains(coFunction)) DropFunctions(c);
    if (co.Contains(coDomain)) AlterDomains(c);
    // New tables and columns are created before existing tables are altered. Superfluous columns
    // and tables are dropped last.
    if (co.Contains(coTable)) {
        CreateTables(c);
        CreateTableFields(c);
        AlterTables(c);
        DropTableFieldsAndTables(c);
    }
    if (co.Contains(coProcedure)) CreateProcedures(c);
    if (co.Contains(coDomain)) DropDomains(c);
    if (co.Contains(coView)) {
        // A view that cannot be created yet is reported; the second pass below retries it.
        try {
            CreateViews(c);
        } catch (const std::exception& e) {
            DoErrorMessage(e.what());
        }
        AlterViews(c);
    }
    // Rules exist in other dialects only.
    if (co.Contains(coIndex)) {
        CreateIndices(c);
        AlterIndices(c);
    }
    if (co.Contains(coGenerator)) CreateGenerators(c);
    if (co.Contains(coException)) {
        CreateExceptions(c);
        AlterExceptions(c);
    }
    // Constraints are created in two passes; the second follows the altering of procedures.
    if (constraints) CreateConstraints(c, kConstraintsFirstPass);
    if (co.Contains(coProcedure)) {
        AlterProcedures(c);
        if (constraints) CreateConstraints(c, kConstraintsSecondPass);
    }
    if (co.Contains(coTrigger)) CreateTriggers(c);
    if (co.Contains(coView)) CreateViews(c);
    if (co.Contains(coTrigger)) AlterTriggers(c);
    if (co.Contains(coGenerator)) {
        AlterGenerators(c);
        DropGenerators(c);
    }
    // AlterProcedures runs again here, after triggers and generators.
    if (co.Contains(coProcedure)) AlterProcedures(c);
    // Packages are handled only for InterBase or Oracle targets, whatever CompareObjects holds.
    if (targetType == dbInterBase || targetType == dbOracle) {
        DropPackages(c);
        AlterPackages(c);
        CreatePackages(c);
    }
    if (co.Contains(coTable)) {
        UpdateFieldPositions(c);
        DropPublications(c);
        AlterPublications(c);
        CreatePublications(c);
    }
    if (co.Contains(coRole)) {
        CreateRoles(c);
        AlterRoles(c);
    }
    // Events, schemas and collation drops run regardless of CompareObjects.
    CreateEvents(c);
    AlterEvents(c);
    DropEvents(c);
    DropSchemas(c);
    DropCollations(c);
    if (any({coGrant, coRoleGrant, coUserGrant})) {
        RevokeGrants(c);
        CreateGrants(c);
    }
    // Roles are dropped only after grants are revoked and recreated.
    if (co.Contains(coRole)) DropRoles(c);
}

void TDBComparer::AddScriptHeader() {
    qor::TObjs* t = TObjs();
    TCustomSQLExec* exec = SQLExec();
    // The header is written only for an InterBase-type target.
    if (!t || !exec || t->DatabaseType() != dbInterBase) return;
    const TIBServerOptions& o = t->IBServerOptions;
    // Blank info or character-set text is skipped.
    if (const std::string info = o.DBInfoDef(); !qorTrim(info).empty()) exec->AddComment(info + "\r\n");
    if (const std::string names = o.DBCharSetDef(); !qorTrim(names).empty())
        exec->Add(names, stSetNames, o.DBCharSet());
    // Only dialect 2 or 3 adds a dialect statement.
    if (o.SQLDialect == 2 || o.SQLDialect == 3)
        exec->Add(o.SQLDialectDef(), stSqlDialect, std::to_string(o.SQLDialect));
    exec->Add(o.ConnectDatabaseDef(t->ConnectionOptions), stConnect);
    // Without generated COMMITs, automatic DDL commit is switched on.
    if (!o.IBCompareOptions.GenerateCOMMIT) exec->Add("SET AUTODDL ON", stSet);
}

void TDBComparer::CompareDatabaseCharset() {
    qor::TObjs* m = MObjs();
    qor::TObjs* t = TObjs();
    TCustomSQLExec* exec = SQLExec();
    if (!m || !t || !exec || t->DatabaseType() != dbInterBase) return;
    const TIBServerOptions& target = t->IBServerOptions;
    // Nothing is written unless DbCharsetCompare is on and the two character sets differ.
    if (!target.IBCompareOptions.DbCharsetCompare) return;
    const std::string& charset = m->IBServerOptions.DBCharSet();
    if (charset == target.DBCharSet()) return;

    // From Firebird 3 on the system tables are read-only: the character set changes by ALTER
    // DATABASE there.
    const TIBSQLServerVersionSet alterDatabase{st_Firebird_30, st_Firebird_40, st_InterBase_2020};
    const TIBSQLServerVersionSet alterDatabaseToNone{st_Firebird_30, st_Firebird_40};
    const TIBSQLServerVersionType version = target.SQLServerVersion;
    std::string names;
    // Example: master WIN1252 against a target on Firebird 3 gives ALTER DATABASE SET DEFAULT
    // CHARACTER SET WIN1252 plus a comment. On a server outside alterDatabase, the system table
    // row is updated instead.
    if (!charset.empty()) {
        if (alterDatabase.Contains(version)) {
            exec->Add("ALTER DATABASE SET DEFAULT CHARACTER SET " + charset, stStatement);
            exec->AddComment("/* Database charset: " + charset + " */" + "\r\n");
        } else {
            exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = " + qorQuotedStr(charset, dbInterBase),
                      stStatement);
        }
        names = charset;
    } else {
        // Resetting to NONE with ALTER DATABASE is limited to Firebird 3 and 4, so InterBase 2020
        // falls through to the UPDATE.
        if (alterDatabaseToNone.Contains(version)) {
            exec->Add("ALTER DATABASE SET DEFAULT CHARACTER SET NONE", stStatement);
            exec->AddComment("/* Database charset: <none> */\r\n");
        } else {
            exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null", stStatement);
        }
        names = "NONE";
    }
    // The session character set follows the new one, and a reconnect follows so that later
    // statements use it.
    exec->Add("SET NAMES " + names, stCharSet);
    exec->AddReConnect();
}

}  // namespace qor
