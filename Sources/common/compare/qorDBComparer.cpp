/*
 * Builds the change script that turns a target database into its master. Extraction reads the
 * target, then the master, either one after the other or side by side, and ends by pairing each
 * master object with its target twin and setting created flags. The comparison re-pairs the
 * objects, applies the name selection, points both collections at one statement list, and runs a
 * fixed table of steps whose order follows the dependencies between object kinds. The comparer
 * also tracks the structures, extractors and statement lists it is given, dropping each one as
 * soon as it is freed. Warnings keep pointers to statements only while their list lives.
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
#include "qorSelection.h"
#include "qorSideBySide.h"
#include "qorSQLExec.h"
#include "qorStatement.h"
#include "qorUtils.h"

#include <exception>

namespace qor {

namespace {

// Null when no structure is given or its collection is not a qor::TObjs.
qor::TObjs* CollectionOf(TCustomDBStructure* aStructure) {
    return aStructure ? dynamic_cast<qor::TObjs*>(aStructure->Objs()) : nullptr;
}

// Every column of the tables and views of a collection, with the object that owns it.
template <typename F>
void ForEachColumnList(TObjList& aList, F&& aAction) {
    // Objects that are neither tables nor views are passed over; the action receives only the
    // column list, not its owner.
    for (TDbObj* obj : aList) {
        if (auto* tbl = dynamic_cast<TTblData*>(obj)) aAction(tbl->Flds);
        else if (auto* viw = dynamic_cast<TViwData*>(obj)) aAction(viw->Flds);
    }
}

// Null for every kind other than a table or view, so callers pair columns only between two
// column-bearing objects.
TFldList* ColumnsOf(TDbObj* aObj) {
    if (auto* tbl = dynamic_cast<TTblData*>(aObj)) return &tbl->Flds;
    if (auto* viw = dynamic_cast<TViwData*>(aObj)) return &viw->Flds;
    return nullptr;
}

// Links both ways, so either side reaches the other through RefObj.
void Pair(TDbObj* a, TDbObj* b) {
    a->SetRefObj(b);
    b->SetRefObj(a);
}

// Columns pair by name within a pair of tables or views: the list files them under their names,
// so a key with the structure's name prefix cut off would find nothing there.
void LinkRefColumns(const TFldList& aList, const TFldList& aOther) {
    // Entries without an object are skipped, and a column with no same-named twin stays unpaired.
    for (const auto& item : aList) {
        if (!item.Obj) continue;
        if (TFldData* twin = aOther.Find(item.Name)) Pair(item.Obj.get(), twin);
    }
}

// The twin is looked up by the object's key definition; an object without one keeps no twin.
void LinkRefList(TObjList& aList, TObjList& aOther) {
    for (TDbObj* obj : aList) {
        TDbObj* twin = aOther.Find(obj->ObjKeyDef());
        if (!twin) continue;
        Pair(obj, twin);
        TFldList* columns = ColumnsOf(obj);
        TFldList* twinColumns = ColumnsOf(twin);
        if (columns && twinColumns) LinkRefColumns(*columns, *twinColumns);
    }
}

void LinkRefObjs(TCustomObjs& a, TCustomObjs& b) {
    // Twenty-two lists; a kind left out of this table would never be paired, so the steps would
    // treat it as existing on one side only.
    TObjList TCustomObjs::* const lists[] = {
        &TCustomObjs::Sch, &TCustomObjs::Dmn, &TCustomObjs::Tbl, &TCustomObjs::Prc, &TCustomObjs::Trg,
        &TCustomObjs::Gnr, &TCustomObjs::Exc, &TCustomObjs::Udf, &TCustomObjs::Viw, &TCustomObjs::Idx,
        &TCustomObjs::Rol, &TCustomObjs::Gnt, &TCustomObjs::Ctr, &TCustomObjs::Pkg, &TCustomObjs::Def,
        &TCustomObjs::Rul, &TCustomObjs::Pbl, &TCustomObjs::Opr, &TCustomObjs::Opc, &TCustomObjs::Cnv,
        &TCustomObjs::Evt, &TCustomObjs::Clt,
    };
    // Each list is matched only against the list of the same kind on the other side.
    for (TObjList TCustomObjs::* list : lists) LinkRefList(a.*list, b.*list);
}

// Pairing starts afresh: a link left from an earlier pairing would pass for a twin.
void ForgetTwins(TCustomObjs& aObjs) {
    // Clears the twins of the objects and of the table and view columns in every list, before any
    // pairing is made.
    for (TObjList* list : aObjs.AllLists()) {
        for (TDbObj* obj : *list) obj->SetRefObj(nullptr);
        ForEachColumnList(*list, [](const TFldList& aColumns) {
            for (const auto& item : aColumns)
                if (item.Obj) item.Obj->SetRefObj(nullptr);
        });
    }
}

// Paired views whose bodies both end in WITH CHECK OPTION, spelt differently: the target takes
// the master's spelling so that the two bodies compare equal there.
void AlignCheckOptionTails(TCustomObjs& aMaster) {
    // Example: a master body ending in "with check option" and a target body ending in "WITH CHECK
    // OPTION" leave the target with its own text up to the tail plus "with check option".
    static const std::string tail = "WITH CHECK OPTION";
    for (TDbObj* obj : aMaster.Viw) {
        TDbObj* twin = obj->RefObj();
        if (!twin) continue;
        const std::string& m = obj->Body();
        const std::string& t = twin->Body();
        // A body shorter than the tail cannot end in it, and substr would then start out of range.
        if (m.size() < tail.size() || t.size() < tail.size()) continue;
        const std::string mTail = m.substr(m.size() - tail.size());
        const std::string tTail = t.substr(t.size() - tail.size());
        if (qorUpperCase(mTail) == tail && qorUpperCase(tTail) == tail && mTail != tTail)
            twin->SetBody(t.substr(0, t.size() - tail.size()) + mTail);
    }
}

// A computed column whose type a script leaves to the server (COMPUTED BY without a type) has
// the type the server gave its twin: the two differ by nothing the script states.
void TakeServerTypesOfComputedColumns(TCustomObjs& aObjs) {
    // Only table columns are handled, and only when both sides are computed, this side's type is
    // unknown and the twin's is known.
    for (TTblData* tbl : aObjs.Tbl.As<TTblData>())
        for (const auto& item : tbl->Flds) {
            TFldData* column = item.Obj.get();
            const auto* twin = column ? dynamic_cast<const TFldData*>(column->RefObj()) : nullptr;
            if (!twin || !column->Computed() || !twin->Computed() || column->FieldType != iftUnknown ||
                twin->FieldType == iftUnknown)
                continue;
            // The body is saved and put back after AssignDataType, so the column keeps its own
            // expression and takes only the twin's type.
            const std::string body = column->Body();
            column->AssignDataType(*twin);
            column->SetBody(body);
        }
}

// A view a script declares without a column list has the columns the server names after its
// select list: those of its twin when the two select the same.
void TakeServerColumnsOfViews(TCustomObjs& aObjs) {
    // Applies only when this view has no columns, its twin has some, and the two bodies are
    // exactly equal.
    for (TViwData* view : aObjs.Viw.As<TViwData>()) {
        auto* twin = dynamic_cast<TViwData*>(view->RefObj());
        if (!twin || !view->Flds.Empty() || twin->Flds.Empty() || view->Body() != twin->Body()) continue;
        for (const auto& item : twin->Flds) {
            if (!item.Obj) continue;
            // Each copy is owned by the view's list and carries the view's name as owner, not the
            // twin's name, and it is paired with the twin column it came from.
            auto column = std::make_unique<TFldData>(&aObjs, view);
            column->Assign(*item.Obj);
            column->OwnName = view->ObjName();
            Pair(view->Flds.Add(std::move(column)), item.Obj.get());
        }
    }
}

// With aByTwin, an object or table column counts as created only if it has a twin; without it,
// every one counts as created. View columns keep their flag.
void MarkCreated(TCustomObjs& aObjs, bool aByTwin) {
    for (TObjList* list : aObjs.AllLists()) {
        for (TDbObj* obj : *list) {
            obj->SetObjCreated(aByTwin ? obj->RefObj() != nullptr : true);
            if (auto* tbl = dynamic_cast<TTblData*>(obj))
                for (const auto& item : tbl->Flds)
                    if (item.Obj) item.Obj->SetObjCreated(aByTwin ? item.Obj->RefObj() != nullptr : true);
        }
    }
}

// Resets the master's text generation for the target when the steps end, raised errors included.
class TGenTargetDefScope {
public:
    // Not copyable: a copy would reset the flag a second time when it is destroyed.
    explicit TGenTargetDefScope(TCustomObjs& aMaster) : fMaster(aMaster) { fMaster.GenTargetDef = true; }
    ~TGenTargetDefScope() { fMaster.GenTargetDef = false; }
    TGenTargetDefScope(const TGenTargetDefScope&) = delete;
    TGenTargetDefScope& operator=(const TGenTargetDefScope&) = delete;

private:
    TCustomObjs& fMaster;
};

// Passed to CreateConstraints as its argument for the first and second constraint passes of the
// step table.
constexpr int kConstraintsFirstPass = 223;
constexpr int kConstraintsSecondPass = 32;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomDBComparer

TCustomDBComparer::TCustomDBComparer() = default;

// Covers both the assigned list and the internal one, so neither keeps calling back into, or is
// written to by collections through, a destroyed comparer.
TCustomDBComparer::~TCustomDBComparer() {
    // Nobody hears the removal of these lists once the comparer is gone.
    for (TCustomSQLExec* list : {fSQLExec, fInternalSQLExec.get()}) {
        if (!list) continue;
        list->RemoveStatementObserver(this);
        ForgetSQLExec(list);
    }
}

// Only collections writing to the given list are detached; a collection writing elsewhere keeps
// its list.
void TCustomDBComparer::ForgetSQLExec(const TCustomSQLExec* aSQLExec) {
    // The collections write to the statement list of the last comparison: not to one that is gone.
    for (TCustomDBStructure* s : {fDBMaster, fDBTarget})
        if (s && s->Objs() && s->Objs()->SQLExec() == aSQLExec) s->Objs()->SetSQLExec(nullptr);
}

// A null statement means the whole list is being freed, so every warning drops its pointer;
// otherwise only warnings on that statement do.
void TCustomDBComparer::StatementsFreeing(const TCustomSQLExec&, const TStatement* aStatement) {
    for (TWrnLine& line : fWrnScript)
        if (!aStatement || line.Statement == aStatement) line.Statement = nullptr;
}

// The partner's link is cleared only if it still points back here, so a partner already linked to
// a third collection keeps that link.
void TCustomDBComparer::ReleaseStructure(TCustomDBStructure& aStructure) {
    TCustomObjs* objs = aStructure.Objs();
    if (!objs) return;
    // The list is detached only when it is one of the comparer's own; a list assigned to the
    // collection from elsewhere stays.
    if (TCustomObjs* linked = objs->LinkedObjs(); linked && linked->LinkedObjs() == objs) linked->SetLinkedObjs(nullptr);
    objs->SetLinkedObjs(nullptr);
    if (objs->SQLExec() && (objs->SQLExec() == fSQLExec || objs->SQLExec() == fInternalSQLExec.get()))
        objs->SetSQLExec(nullptr);
}

// The old structure is released only when it is really replaced; assigning the same one again
// still refreshes the role, logging and links.
void TCustomDBComparer::SetStructure(TCustomDBStructure*& aField, TCustomDBStructure* aValue,
                                     TCompareRoleType aRole) {
    if (aField && aField != aValue) ReleaseStructure(*aField);
    TComponent* old = aField;
    // The field changes before Unreference, so the replaced structure is no longer found among the
    // comparer's properties unless another property still holds it.
    aField = aValue;
    Unreference(old);
    if (aValue) {
        aValue->FreeNotification(this);
        if (auto* extractor = dynamic_cast<TCustomExtract*>(aValue->Extractor())) extractor->ShowFullLog = fShowFullLog;
        // The role is set even when the other side is missing, so each collection knows its side
        // before the two are linked.
        if (aValue->Objs()) aValue->Objs()->SetCompareRole(aRole);
    }
    LinkStructures();
}

void TCustomDBComparer::Unreference(TComponent* aOld) {
    // Removal notice stays while any of the five properties still refers to the component, for
    // example when one structure is both master and target.
    if (!aOld) return;
    // Still referred to through another property: its removal must still be heard.
    for (const TComponent* c : std::initializer_list<const TComponent*>{fDBMaster, fDBTarget, fSQLExec,
                                                                        fExtractorMaster, fExtractorTarget})
        if (c == aOld) return;
    aOld->RemoveFreeNotification(this);
    RemoveFreeNotification(aOld);
}

void TCustomDBComparer::SetDBStructureMaster(TCustomDBStructure* aValue) {
    SetStructure(fDBMaster, aValue, crMasterRole);
}

void TCustomDBComparer::SetDBStructureTarget(TCustomDBStructure* aValue) {
    SetStructure(fDBTarget, aValue, crTargetRole);
}

void TCustomDBComparer::LinkStructures() {
    // Both structures and both collections must be present; until then nothing is linked.
    if (!fDBMaster || !fDBTarget || !fDBMaster->Objs() || !fDBTarget->Objs()) return;
    TCustomObjs* m = fDBMaster->Objs();
    TCustomObjs* t = fDBTarget->Objs();
    m->SetCompareRole(crMasterRole);
    t->SetCompareRole(crTargetRole);
    m->SetLinkedObjs(t);
    t->SetLinkedObjs(m);
}

void TCustomDBComparer::SetExtractor(TCustomExtract*& aField, TCustomExtract* aValue) {
    // Assigning the current extractor again changes nothing.
    if (aField == aValue) return;
    TComponent* old = aField;
    aField = aValue;
    Unreference(old);
    if (aField) aField->FreeNotification(this);
}

void TCustomDBComparer::SetExtractorMaster(TCustomExtract* aValue) { SetExtractor(fExtractorMaster, aValue); }

void TCustomDBComparer::SetExtractorTarget(TCustomExtract* aValue) { SetExtractor(fExtractorTarget, aValue); }

// An assigned list takes precedence; the internal one serves only when none is assigned.
TCustomSQLExec* TCustomDBComparer::SQLExec() const { return fSQLExec ? fSQLExec : fInternalSQLExec.get(); }

void TCustomDBComparer::SetSQLExec(TCustomSQLExec* aValue) {
    if (fSQLExec == aValue) return;
    // Kept as the list in effect, not the field, so falling back from an assigned list to the
    // internal one also counts as a change.
    TCustomSQLExec* const before = SQLExec();
    if (fSQLExec) fSQLExec->RemoveStatementObserver(this);
    TComponent* old = fSQLExec;
    fSQLExec = aValue;
    Unreference(old);
    if (fSQLExec) {
        fSQLExec->FreeNotification(this);
        fSQLExec->AddStatementObserver(this);
    }
    // Example: the internal list was used and an assigned one arrives; collections writing to the
    // internal list are detached and every warning loses its statement.
    if (before && before != SQLExec()) {
        // The list written before is no longer heard of: nothing may keep pointing into it.
        ForgetSQLExec(before);
        for (TWrnLine& line : fWrnScript) line.Statement = nullptr;
    }
}

TCustomSQLExec* TCustomDBComparer::EnsureSQLExec() {
    if (fSQLExec) return fSQLExec;
    // Created once and observed once; later calls reuse it.
    if (!fInternalSQLExec) {
        fInternalSQLExec = std::make_unique<TSQLExec>();
        fInternalSQLExec->AddStatementObserver(this);
    }
    // The internal list reports through the comparer's handlers of this run.
    fInternalSQLExec->OnErrorMessage = OnErrorMessage;
    // Set on every call, so handlers changed between runs take effect for the next run.
    fInternalSQLExec->OnLogNextLine = OnLogNextLine;
    fInternalSQLExec->OnProgressUpdate = OnProgressUpdate;
    return fInternalSQLExec.get();
}

// Each freed component is forgotten, so no property points at a destroyed object.
void TCustomDBComparer::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    if (Operation != opRemove) return;
    if (aComponent == fDBMaster) fDBMaster = nullptr;
    if (aComponent == fDBTarget) fDBTarget = nullptr;
    if (aComponent == fSQLExec) {
        // Collections are detached before the field is cleared, while the freed list can still be
        // recognised.
        ForgetSQLExec(fSQLExec);
        fSQLExec = nullptr;
    }
    if (aComponent == fExtractorMaster) fExtractorMaster = nullptr;
    if (aComponent == fExtractorTarget) fExtractorTarget = nullptr;
}

qor::TObjs* TCustomDBComparer::MObjs() const { return CollectionOf(fDBMaster); }

qor::TObjs* TCustomDBComparer::TObjs() const { return CollectionOf(fDBTarget); }

// Also pushed to the extractors of the current structures, so a change takes effect without
// reassigning them.
void TCustomDBComparer::SetShowFullLog(bool aValue) {
    fShowFullLog = aValue;
    for (TCustomDBStructure* s : {fDBMaster, fDBTarget})
        if (s)
            if (auto* extractor = dynamic_cast<TCustomExtract*>(s->Extractor())) extractor->ShowFullLog = aValue;
}

void TCustomDBComparer::AddWarning(const std::string& aText, TStatement* aStatement) {
    fWrnScript.push_back({aText, aStatement});
}

void TCustomDBComparer::AddUnmendedDifference(const std::string& aText) {
    // A step that runs twice names its difference once.
    for (const TWrnLine& line : fWrnScript)
        if (line.Text == aText) return;
    // The text is passed through qorCommentSafe before it goes between the comment markers; the
    // comment statement is what the warning points at.
    TStatement* comment = EnsureSQLExec()->AddComment("/* Warning: " + qorCommentSafe(aText) + " */\r\n");
    AddWarning(aText, comment);
    DoLogNextLine("Warning: " + aText);
}

// Without a target collection the name comes back unquoted, since the dialect is unknown.
std::string TCustomDBComparer::QuoteIdent(const std::string& aIdent) const {
    const qor::TObjs* t = TObjs();
    if (!t) return aIdent;
    return QuoteIdentByDialect(aIdent, t->DatabaseType(), t->IBServerOptions.SQLServerVersion,
                               t->IBServerOptions.SQLDialect);
}

void TCustomDBComparer::DoLogNextLine(const std::string& aLogLine) {
    if (OnLogNextLine) OnLogNextLine(this, aLogLine);
}

// Without a handler the text goes to a message box.
void TCustomDBComparer::DoErrorMessage(const std::string& aText) {
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowMessage(aText);
}

// The text is returned so that the caller can also record it as an error.
std::string TCustomDBComparer::ReportMissing(const std::string& aProp) {
    std::string text = ClassName() + "(" + Name + "): property " + aProp + " not assigned.";
    DoErrorMessage(text);
    return text;
}

void TCustomDBComparer::ExtractAndCompareDatabases() {
    // Comparison runs only when extraction left no error.
    if (ExtractDatabases()) CompareDatabases();
}

// ---------------------------------------------------------------------------------------------
// TDBComparer

TDBComparer::TDBComparer() = default;

TDBComparer::~TDBComparer() = default;

void TDBComparer::ExtractAndCompareDatabases() { TCustomDBComparer::ExtractAndCompareDatabases(); }

TIBServerOptions& TDBComparer::TargetOptions() const {
    qor::TObjs* t = TObjs();
    // Throws, unlike MObjs and TObjs, since a reference cannot be null.
    if (!t) throw EQORError(ClassName() + "(" + Name + "): property DBStructureTarget not assigned.");
    return t->IBServerOptions;
}

bool TDBComparer::CheckProps(bool aHasExtractor, const char* aExtractorProp, bool aHasStructure,
                             const char* aStructureProp) {
    // A missing component is an extraction error: the comparison is off until the next run.
    for (const auto& [present, prop] : {std::pair{aHasExtractor, aExtractorProp}, std::pair{aHasStructure, aStructureProp}})
        if (!present) fMsgMngr.AddMsg(ReportMissing(prop), mt_Err);
    if (aHasExtractor && aHasStructure) return true;
    AllowCompare = false;
    return false;
}

bool TDBComparer::CheckTargetProps() {
    return CheckProps(ExtractorTarget(), "ExtractorTarget", TObjs(), "DBStructureTarget");
}

bool TDBComparer::CheckMasterProps() {
    return CheckProps(ExtractorMaster(), "ExtractorMaster", MObjs(), "DBStructureMaster");
}

// The structure must have a collection, since it is dereferenced unchecked.
void TDBComparer::PrepareExtractor(TCustomExtract& aExtractor, TCustomDBStructure& aStructure) {
    aExtractor.SetDBStructure(&aStructure);
    aExtractor.ShowFullLog = ShowFullLog();
    TCustomObjs& objs = *aStructure.Objs();
    objs.IBServerOptions.IBCompareOptions.Assign(IBCompareOptions());
    // With ExtractOnlyComparedObjects only the kinds the chosen objects need are read; otherwise
    // all of them.
    aExtractor.ExtractObjects = IBCompareOptions().ExtractOnlyComparedObjects ? KindsToRead(CompareObjects) : AllCmpObjTypes;
    objs.CompareObjects = CompareObjects;
}

void TDBComparer::RunExtractor(TCustomExtract& aExtractor) {
    aExtractor.ExtractDatabase();
    // Messages are copied after the run, so this run's errors decide whether the next steps go on.
    fMsgMngr.CopyFrom(&aExtractor.MsgManager());
}

bool TDBComparer::CanReadSideBySide() {
    // Reading side by side needs no handler that must run between the two reads, a master distinct
    // from the target, and extractors that can run together; otherwise the reads run one after the
    // other.
    return ReadSideBySide && AllowExtractMaster && !OnAfterExtractTarget && !OnBeforeExtractMaster &&
           ExtractorMaster() && MObjs() && DBStructureMaster() != DBStructureTarget() &&
           ExtractorTarget()->CanRunBeside(*ExtractorMaster());
}

void TDBComparer::ExtractBothSideBySide() {
    // Each run touches its own structure only: no twin or link reaches into the other one
    // (pairing starts afresh after the extraction).
    ForgetTwins(*MObjs());
    ForgetTwins(*TObjs());
    MObjs()->SetLinkedObjs(nullptr);
    TObjs()->SetLinkedObjs(nullptr);
    PrepareExtractor(*ExtractorMaster(), *DBStructureMaster());
    bool masterCounts = false;
    try {
        // The callback runs once the target is read, and its result decides whether the master
        // read counts.
        ExtractSideBySide(*ExtractorTarget(), *ExtractorMaster(), [this, &masterCounts] {
            fMsgMngr.CopyFrom(&ExtractorTarget()->MsgManager());
            ConnectionOptions().Assign(TObjs()->ConnectionOptions);
            // As when the master is read after the target: not after a failed target.
            masterCounts = !fMsgMngr.IsErr();
            return masterCounts;
        });
    } catch (...) {
        // The structures are linked again even when a read throws, so an error does not leave them
        // unlinked.
        LinkStructures();
        throw;
    }
    LinkStructures();
    if (!masterCounts) return;
    fMsgMngr.CopyFrom(&ExtractorMaster()->MsgManager());
    Raise(OnAfterExtractMaster);
}

void TDBComparer::BeginExtract() {
    fWrnScript.clear();
    fMsgMngr.Clear();
    Raise(OnBeforeExtract);
}

// The Allow flags are reset before OnBeforeExtract is raised, so handlers of that and later events
// can clear them to skip a side or the comparison.
bool TDBComparer::ExtractDatabases() {
    fMsgMngr.Clear();
    AllowExtractTarget = true;
    AllowExtractMaster = true;
    AllowCompare = true;
    BeginExtract();

    bool masterRead = false;
    if (AllowExtractTarget) {
        Raise(OnBeforeExtractTarget);
        // A missing target component ends extraction at once: no pairing and no OnAfterExtract.
        if (!CheckTargetProps()) return false;
        PrepareExtractor(*ExtractorTarget(), *DBStructureTarget());
        if (CanReadSideBySide()) {
            ExtractBothSideBySide();
            masterRead = true;
        } else {
            RunExtractor(*ExtractorTarget());
            ConnectionOptions().Assign(TObjs()->ConnectionOptions);
            Raise(OnAfterExtractTarget);
        }
    }
    if (AllowExtractMaster && !masterRead) {
        Raise(OnBeforeExtractMaster);
        if (!CheckMasterProps()) return false;
        PrepareExtractor(*ExtractorMaster(), *DBStructureMaster());
    }
    // After a target error the master is not read at all.
    if (fMsgMngr.IsErr()) {
        AllowCompare = false;
    } else if (AllowExtractMaster && !masterRead) {
        RunExtractor(*ExtractorMaster());
        Raise(OnAfterExtractMaster);
    }
    if (fMsgMngr.IsErr()) AllowCompare = false;

    // Connection options come from the target when it was read, else from the master.
    if (AllowExtractTarget && TObjs())
        ConnectionOptions().Assign(TObjs()->ConnectionOptions);
    else if (AllowExtractMaster && MObjs())
        ConnectionOptions().Assign(MObjs()->ConnectionOptions);

    // Checked only when both reads succeeded, since a failed read leaves the type unknown.
    if (!fMsgMngr.IsErr() && MObjs() && TObjs() && MObjs()->DatabaseType() != TObjs()->DatabaseType()) {
        // Converting a master of another database type into the target's dialect is not done.
        const std::string text = ClassName() + "(" + Name + "): the master database type differs from the target's.";
        DoErrorMessage(text);
        fMsgMngr.AddMsg(text, mt_Err);
        AllowCompare = false;
    }
    EndExtract();
    return !fMsgMngr.IsErr();
}

void TDBComparer::EndExtract() {
    // Pairing comes first; the created flags of the master depend on its twins.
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
    // Old twins are cleared on both sides before linking, so an object whose twin disappeared is
    // not left paired.
    ForgetTwins(*m);
    ForgetTwins(*t);
    // Run from each side in turn; a pair found from either side is linked both ways.
    LinkRefObjs(*m, *t);
    LinkRefObjs(*t, *m);
    // These need the twins just linked and run on both sides, since either script may leave a type
    // or column list to the server.
    TakeServerTypesOfComputedColumns(*m);
    TakeServerTypesOfComputedColumns(*t);
    TakeServerColumnsOfViews(*m);
    TakeServerColumnsOfViews(*t);
    // Tails are aligned only when both sides are InterBase.
    if (m->DatabaseType() == dbInterBase && t->DatabaseType() == dbInterBase) AlignCheckOptionTails(*m);
}

void TDBComparer::InitCreatedFlags() {
    // Master objects count as created only where the target has their twin; every target object
    // counts as created.
    if (qor::TObjs* m = MObjs()) MarkCreated(*m, true);
    if (qor::TObjs* t = TObjs()) MarkCreated(*t, false);
}

void TDBComparer::BeginCompare() {
    fWrnScript.clear();
    fMsgMngr.Clear();
    // Both collections must be present; CompareDatabases checks this first.
    for (qor::TObjs* objs : {MObjs(), TObjs()}) {
        objs->CurrentSchema.clear();
        objs->CurrentSchemaPath.clear();
    }
    // Pairing and flags are redone from the current collections, so a comparison repeated without
    // a new extraction starts from the same state.
    PairObjects();
    MObjs()->SetSourceDefinition();
    TObjs()->SetSourceDefinition();
    InitCreatedFlags();
    Raise(OnBeforeCompare);
}

bool TDBComparer::MarkSelection() {
    // Returns the include or exclude patterns that matched nothing; each one becomes an error and
    // stops the comparison.
    const std::vector<std::string> unmatched =
        qor::MarkSelection(*MObjs(), *TObjs(), IncludeObjsNames, ExcludeObjsNames, CompareObjects);
    for (const std::string& pattern : unmatched) {
        const std::string text = "No object of either database matches the pattern \"" + pattern + "\".";
        DoErrorMessage(text);
        fMsgMngr.AddMsg(text, mt_Err);
    }
    return unmatched.empty();
}

void TDBComparer::CompareDatabases() {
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
    if (!MarkSelection()) return;

    TCustomSQLExec* exec = EnsureSQLExec();
    // The list is emptied, so each comparison produces a script of its own.
    exec->Clear();
    master.IBServerOptions.IBCompareOptions.Assign(IBCompareOptions());
    target.IBServerOptions.IBCompareOptions.Assign(IBCompareOptions());
    // After the compare options: the list renders with the ones the header was written for
    // (GenerateCOMMIT: COMMIT lines instead of SET AUTODDL ON).
    if (auto* sqlExec = dynamic_cast<TSQLExec*>(exec)) {
        sqlExec->IBServerOptions.Assign(target.IBServerOptions);
        sqlExec->ConnectionOptions.Assign(target.ConnectionOptions);
    }
    // Both collections write their statements into the same list, in step order.
    master.SetSQLExec(exec);
    target.SetSQLExec(exec);
    ConnectionOptions().Assign(target.ConnectionOptions);
    {
        // GenTargetDef stays set for the steps and OnAfterCompare, and is reset even when a step
        // throws.
        TGenTargetDefScope genTargetDef(master);
        DoLogNextLine("Comparing databases...");
        RunSteps();
        Raise(OnAfterCompare);
    }
}

namespace {

// Each set is the guard of the steps covering those kinds: a step runs if any of its kinds is
// compared.
const TCmpObjSetType kConstraintKinds{coPrimaryKey, coForeignKey, coUnique, coCheck};
// Stored functions are compared with the procedures' steps.
const TCmpObjSetType kRoutineKinds{coProcedure, coFunction};
const TCmpObjSetType kGrantKinds{coGrant, coRoleGrant, coUserGrant, coObjGrant};

}  // namespace

// Built once and shared; its order is the script's order. Each entry gives a name, the kinds that
// guard it, the action, kinds also required, the target types it is limited to, and whether its
// errors are caught. CreateViews, CreateConstraints and AlterProcedures appear twice, each time at
// a later dependency point.
const std::vector<TCompareStep>& TDBComparer::CompareSteps() {
    using S = TCompareStep;
    static const std::vector<TCompareStep> steps = {
        S{"MarkExistingTables", {}, MarkExistingTables},
        S{"AddScriptHeader", {}, [](TDBComparer& c) { c.AddScriptHeader(); }},
        S{"CompareDatabaseCharset", {}, [](TDBComparer& c) { c.CompareDatabaseCharset(); }},
        S{"CreateCollations", {}, CreateCollations},
        S{"AlterCollations", {}, AlterCollations},
        S{"AlterDatabaseProperties", {}, AlterDatabaseProperties},
        S{"CreateSchemas", {}, CreateSchemas},
        S{"AlterSchemaDescriptions", {}, AlterSchemaDescriptions},
        S{"DropConstraints", kConstraintKinds, DropConstraints},
        S{"CreateDomains", {coDomain}, CreateDomains},
        // Generators use nothing: they exist before the computed columns, checks and views that draw from them.
        S{"CreateGenerators", {coGenerator}, CreateGenerators},
        S{"DeclareFunctions", {coFunction}, DeclareFunctions},
        S{"EmptyTriggerBodies", {coTrigger}, EmptyTriggerBodies},
        S{"DropProcedures", kRoutineKinds, DropProcedures},
        S{"DropTriggers", {coTrigger}, DropTriggers},
        S{"DropIndices", {coIndex}, DropIndices},
        S{"DropViews", {coView}, DropViews},
        S{"AlterFunctions", {coFunction}, AlterFunctions},
        S{"DropExceptions", {coException}, DropExceptions},
        S{"DropFunctions", {coFunction}, DropFunctions},
        S{"AlterDomains", {coDomain}, AlterDomains},
        S{"CreateTables", {coTable}, CreateTables},
        S{"CreateTableFields", {coTable}, CreateTableFields},
        S{"AlterTables", {coTable}, AlterTables},
        S{"DropTableFieldsAndTables", {coTable}, DropTableFieldsAndTables},
        S{"CreateProcedures", kRoutineKinds, CreateProcedures},
        S{"DropDomains", {coDomain}, DropDomains},
        // Indices use only tables and routines: they have their final form before the views
        // whose PLAN names them are created.
        S{"CreateIndices", {coIndex}, CreateIndices},
        S{"AlterIndices", {coIndex}, AlterIndices},
        // A view that cannot be created yet is reported; the second pass below retries it.
        S{"CreateViews", {coView}, CreateViews, {}, {}, true},
        S{"AlterViews", {coView}, AlterViews},
        // Rules exist in other dialects only.
        S{"CreateExceptions", {coException}, CreateExceptions},
        S{"AlterExceptions", {coException}, AlterExceptions},
        S{"CreateConstraints", kConstraintKinds, [](TDBComparer& c) { CreateConstraints(c, kConstraintsFirstPass); }},
        S{"AlterProcedures", kRoutineKinds, AlterProcedures},
        // Constraints that wait for the procedures (checks that call them).
        S{"CreateConstraints", kConstraintKinds, [](TDBComparer& c) { CreateConstraints(c, kConstraintsSecondPass); },
          kRoutineKinds},
        S{"CreateTriggers", {coTrigger}, CreateTriggers},
        S{"CreateViews", {coView}, CreateViews},
        S{"AlterTriggers", {coTrigger}, AlterTriggers},
        S{"AlterGenerators", {coGenerator}, AlterGenerators},
        S{"DropGenerators", {coGenerator}, DropGenerators},
        S{"AlterProcedures", kRoutineKinds, AlterProcedures},
        S{"DropPackages", {coPackage}, DropPackages, {}, {dbInterBase, dbOracle}},
        S{"AlterPackages", {coPackage}, AlterPackages, {}, {dbInterBase, dbOracle}},
        S{"CreatePackages", {coPackage}, CreatePackages, {}, {dbInterBase, dbOracle}},
        S{"UpdateFieldPositions", {coTable}, UpdateFieldPositions},
        S{"DropPublications", {coTable}, DropPublications},
        S{"AlterPublications", {coTable}, AlterPublications},
        S{"CreatePublications", {coTable}, CreatePublications},
        S{"CreateRoles", {coRole}, CreateRoles},
        S{"AlterRoles", {coRole}, AlterRoles},
        S{"AlterMappings", {coRole}, AlterMappings},
        S{"CreateEvents", {}, CreateEvents},
        S{"AlterEvents", {}, AlterEvents},
        S{"DropEvents", {}, DropEvents},
        S{"DropSchemas", {}, DropSchemas},
        S{"DropCollations", {}, DropCollations},
        S{"RevokeGrants", kGrantKinds, RevokeGrants},
        S{"CreateGrants", kGrantKinds, CreateGrants},
        S{"DropRoles", {coRole}, DropRoles},
    };
    // Package steps run only for InterBase and Oracle targets, and steps with an empty guard run
    // for any choice of objects.
    return steps;
}

bool TCompareStep::Applies(TCmpObjSetType aCompareObjects, TDatabaseType aTargetType) const {
    // An empty kind set always passes. Example: comparing only views applies DropViews, but
    // neither CreateConstraints entry, since none of the constraint kinds is chosen.
    const auto anyOf = [aCompareObjects](TCmpObjSetType aKinds) {
        return aKinds.Empty() || !(aKinds * aCompareObjects).Empty();
    };
    return anyOf(Guard) && anyOf(AlsoRequired) && (TargetTypes.Empty() || TargetTypes.Contains(aTargetType));
}

// Names come in run order, repeats included, for a caller that wants the plan without running it.
std::vector<std::string> TDBComparer::StepsFor(TCmpObjSetType aCompareObjects, TDatabaseType aTargetType) {
    std::vector<std::string> names;
    for (const TCompareStep& step : CompareSteps())
        if (step.Applies(aCompareObjects, aTargetType)) names.emplace_back(step.Name);
    return names;
}

const std::vector<TCompareStep>& TDBComparer::Steps() const { return CompareSteps(); }

// The target type is read once per run, so every step is judged against the same target.
void TDBComparer::RunSteps() {
    const TDatabaseType targetType = TObjs()->DatabaseType();
    for (const TCompareStep& step : Steps()) {
        if (!step.Applies(CompareObjects, targetType)) continue;
        // Exceptions of other steps leave the comparison unhandled; only a step marked to report
        // its errors is caught here.
        if (!step.ReportErrors) {
            step.Run(*this);
            continue;
        }
        try {
            step.Run(*this);
        } catch (const std::exception& e) {
            // The comparison goes on, but the run has an error: its script is not complete.
            DoErrorMessage(e.what());
            fMsgMngr.AddMsg(e.what(), mt_Err);
        }
    }
}

// Only for InterBase targets: an information comment, SET NAMES, the dialect (only 2 or 3), the
// connect statement, then SET AUTODDL ON unless COMMIT lines are generated.
void TDBComparer::AddScriptHeader() {
    qor::TObjs* t = TObjs();
    TCustomSQLExec* exec = SQLExec();
    if (!t || !exec || t->DatabaseType() != dbInterBase) return;
    const TIBServerOptions& o = t->IBServerOptions;
    // Blank texts add nothing, so a target without these settings gets no empty lines.
    if (const std::string info = o.DBInfoDef(); !qorTrim(info).empty()) exec->AddComment(info + "\r\n");
    if (const std::string names = o.DBCharSetDef(); !qorTrim(names).empty())
        exec->Add(names, stSetNames, o.DBCharSet());
    if (o.SQLDialect == 2 || o.SQLDialect == 3)
        exec->Add(o.SQLDialectDef(), stSqlDialect, std::to_string(o.SQLDialect));
    exec->Add(o.ConnectDatabaseDef(t->ConnectionOptions), stConnect);
    if (!o.IBCompareOptions.GenerateCOMMIT) exec->Add("SET AUTODDL ON", stSet);
}

// Runs only for InterBase targets with DbCharsetCompare on, and does nothing when the master's
// character set already equals the target's.
void TDBComparer::CompareDatabaseCharset() {
    qor::TObjs* m = MObjs();
    qor::TObjs* t = TObjs();
    TCustomSQLExec* exec = SQLExec();
    if (!m || !t || !exec || t->DatabaseType() != dbInterBase) return;
    const TIBServerOptions& target = t->IBServerOptions;
    if (!target.IBCompareOptions.DbCharsetCompare) return;
    const std::string& charset = m->IBServerOptions.DBCharSet();
    if (charset == target.DBCharSet()) return;
    // The name stands unquoted in ALTER DATABASE and SET NAMES: only a plain name may go there.
    if (!charset.empty() && !IsPlainCharSetName(charset)) {
        const std::string text = "Invalid character set name \"" + charset + "\"";
        DoErrorMessage(text);
        fMsgMngr.AddMsg(text, mt_Err);
        return;
    }

    // From Firebird 3 on the system tables are read-only: the character set changes by ALTER
    // DATABASE there.
    const TIBSQLServerVersionSet alterDatabase{st_Firebird_30, st_Firebird_40, st_InterBase_2020};
    const TIBSQLServerVersionSet alterDatabaseToNone{st_Firebird_30, st_Firebird_40};
    const TIBSQLServerVersionType version = target.SQLServerVersion;
    std::string names;
    // An empty master character set means none: the target is set to NONE.
    if (!charset.empty()) {
        // Servers outside the set update the system table instead of using ALTER DATABASE.
        if (alterDatabase.Contains(version)) {
            exec->Add("ALTER DATABASE SET DEFAULT CHARACTER SET " + charset, stStatement);
            exec->AddComment("/* Database charset: " + charset + " */" + "\r\n");
        } else {
            exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = " + qorQuotedStr(charset, dbInterBase),
                      stStatement);
        }
        names = charset;
    } else {
        // InterBase 2020 is missing here, so resetting to none on it goes through the system table
        // update.
        if (alterDatabaseToNone.Contains(version)) {
            exec->Add("ALTER DATABASE SET DEFAULT CHARACTER SET NONE", stStatement);
            exec->AddComment("/* Database charset: <none> */\r\n");
        } else {
            exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null", stStatement);
        }
        names = "NONE";
    }
    // The session names are set to the new character set and a reconnect follows, so the
    // statements after it run under the new setting.
    exec->Add("SET NAMES " + names, stCharSet);
    exec->AddReConnect();
}

}  // namespace qor
