/*
 * Decides which objects an extractor files into its bound database structure, and forwards the
 * run's events to the host. SetDBStructure registers the extractor with the structure and installs
 * a handler in the structure's collection. Each object the collection files then goes through
 * DoAccept_Obj and AcceptDbObj to AcceptObjName, which checks the include and exclude patterns,
 * the name prefix and the host's OnAcceptObj. Unbind, the destructor and the removal notification
 * undo the binding. RelayEvents can swap the event handlers for relayed ones while a run reads on
 * another thread.
 */
#include "qorExtract.h"

#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Gnr.h"
#include "qorComp_Idx.h"
#include "qorComp_OtherKinds.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorUtils.h"

#include <sstream>

namespace qor {

namespace {

// The lines of the list's text trimmed as a whole.
std::vector<std::string> TrimmedLines(const std::vector<std::string>& aLines) {
    // The lines are joined with '\n' so that qorTrim cuts only the two ends of the whole text;
    // blank lines inside stay as empty entries.
    std::string text;
    for (std::size_t i = 0; i < aLines.size(); ++i) {
        if (i) text += '\n';
        text += aLines[i];
    }
    text = qorTrim(text);
    std::vector<std::string> result;
    // An all-blank list yields no patterns, and IsIncluded reads that as including every name.
    if (text.empty()) return result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Drops the CR of a CRLF line end, so that patterns are compared without it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
    }
    return result;
}

bool AnyMatch(const std::vector<std::string>& aPatterns, const std::string& aName) {
    for (const std::string& pattern : aPatterns)
        if (TCustomExtract::MatchObjName(aName, pattern)) return true;
    return false;
}

}  // namespace

struct TCustomExtract::TRelayedHandlers {
    TProgressUpdateEvent ProgressUpdate;
    TProgressUpdateExEvent ProgressUpdateEx;
    TLogNextLineEvent LogNextLine;
    TLogNextLineEvent DebugMessage;
    TErrorMessageEvent ErrorMessage;
    std::function<void()> ProcessMessages;
};

TCustomExtract::TCustomExtract() = default;

TCustomExtract::~TCustomExtract() { SetDBStructure(nullptr); }

bool TCustomExtract::CanRunBeside(const TCustomExtract& aOther) const {
    return &aOther != this;
}

void TCustomExtract::RelayEvents(TEventRelay* aRelay) {
    // Handlers are saved only once: a second call with a relay while relayed changes nothing, and
    // nullptr with nothing saved does nothing either.
    if (aRelay && !fRelayed) {
        fRelayed.reset(new TRelayedHandlers{OnProgressUpdate, OnProgressUpdateEx, OnLogNextLine, OnDebugMessage,
                                            OnErrorMessage, OnProcessMessages});
        OnProgressUpdate = aRelay->Relayed(fRelayed->ProgressUpdate);
        OnProgressUpdateEx = aRelay->Relayed(fRelayed->ProgressUpdateEx);
        OnLogNextLine = aRelay->Relayed(fRelayed->LogNextLine);
        OnDebugMessage = aRelay->Relayed(fRelayed->DebugMessage);
        OnErrorMessage = aRelay->Relayed(fRelayed->ErrorMessage);
        // The host's turn is dropped while relayed and returns from the saved copy on restore.
        OnProcessMessages = nullptr;
    } else if (!aRelay && fRelayed) {
        OnProgressUpdate = std::move(fRelayed->ProgressUpdate);
        OnProgressUpdateEx = std::move(fRelayed->ProgressUpdateEx);
        OnLogNextLine = std::move(fRelayed->LogNextLine);
        OnDebugMessage = std::move(fRelayed->DebugMessage);
        OnErrorMessage = std::move(fRelayed->ErrorMessage);
        OnProcessMessages = std::move(fRelayed->ProcessMessages);
        fRelayed.reset();
    }
}

// This acts only while the structure still names this extractor, so it never clears a handler that
// another extractor has installed since.
void TCustomExtract::Unbind() {
    // The collection's handler points at this extractor: it must not outlive the binding.
    if (fStructure && fStructure->Extractor() == this) {
        fStructure->SetExtractor(nullptr);
        if (TCustomObjs* objs = fStructure->Objs()) objs->OnAccept_Obj = nullptr;
    }
}

void TCustomExtract::SetDBStructure(TCustomDBStructure* Value) {
    // Rebinding the same structure skips Unbind but still renews the notifications, the extractor
    // link and the collection's handler.
    if (fStructure && fStructure != Value) Unbind();
    if (fStructure) {
        fStructure->RemoveFreeNotification(this);
        RemoveFreeNotification(fStructure);
    }
    fStructure = Value;
    if (!fStructure) return;
    fStructure->FreeNotification(this);
    fStructure->SetExtractor(this);
    // The lambda captures this, which is why Unbind clears it before the binding ends.
    if (TCustomObjs* objs = fStructure->Objs())
        objs->OnAccept_Obj = [this](TObject* Sender, TDbObj* aObj, bool& Accept) { DoAccept_Obj(Sender, aObj, Accept); };
}

void TCustomExtract::Notification(TComponent* aComponent, TOperation Operation) {
    TStructureExtractor::Notification(aComponent, Operation);
    // The structure is being destroyed, so only the pointer is dropped; Unbind is not called on
    // it.
    if (Operation == opRemove && aComponent == fStructure) fStructure = nullptr;
}

void TCustomExtract::SetIncludeObjsNames(const std::vector<std::string>& aValue) {
    fInclObjsNames = TrimmedLines(aValue);
}

void TCustomExtract::SetExcludeObjsNames(const std::vector<std::string>& aValue) {
    fExclObjsNames = TrimmedLines(aValue);
}

void TCustomExtract::DoProgressUpdate(int Value, int MaxValue) {
    if (OnProgressUpdate) OnProgressUpdate(this, Value, MaxValue);
}

void TCustomExtract::DoProgressUpdateEx(bool Detailed, const std::string& aText, int Value, int MaxValue) {
    if (OnProgressUpdateEx) OnProgressUpdateEx(this, Detailed, aText, Value, MaxValue);
}

void TCustomExtract::DoDebugMessage(const std::string& aText) {
    if (OnDebugMessage) OnDebugMessage(this, aText);
}

void TCustomExtract::DoLogNextLine(const std::string& aText) {
    if (OnLogNextLine) OnLogNextLine(this, aText);
}

void TCustomExtract::LogDefinedSQLVersion() {
    if (!fStructure || !fStructure->Objs()) return;
    const std::string text = fStructure->Objs()->DefinedSQLVersion();
    if (!text.empty()) DoLogNextLine(text);
}

void TCustomExtract::DoErrorMessage(const std::string& ErrMsg) {
    if (OnErrorMessage)
        OnErrorMessage(this, ErrMsg);
    else
        ShowMessage(ErrMsg);
    // The error is recorded whether or not a handler showed it.
    fMsgMngr.AddMsg(ErrMsg, mt_Err);
}

bool TCustomExtract::ExtractDatabase() {
    fMsgMngr.Clear();
    return false;
}

TDbObj* TCustomExtract::AddObj(std::unique_ptr<TDbObj> aObj) {
    // A refused object is freed when aObj leaves scope, so callers may use only the returned
    // pointer.
    if (!aObj || !fStructure || !fStructure->Objs()) return nullptr;
    if (!AcceptObjName(aObj->ObjName(), aObj->ObjType())) return nullptr;
    // What is not filed (a key filed already) is destroyed with aObj on return.
    return fStructure->Objs()->AddObj(aObj, true);
}

// For example, "EMP*" and "EMP%" match "EMPLOYEE" and "%_LOG" matches "SALES_LOG", while "A*B",
// "*A*", "*" and "EMP" match nothing.
bool TCustomExtract::MatchObjName(const std::string& aName, const std::string& aPattern) {
    if (aPattern.empty()) return false;
    std::string pattern = aPattern;
    for (char& c : pattern)
        if (c == '*') c = '%';
    const std::size_t first = pattern.find('%');
    // With no wildcard or with more than one, nothing matches, so a plain name in either list
    // never matches even itself.
    if (first == std::string::npos || pattern.find('%', first + 1) != std::string::npos) return false;
    if (pattern.size() == 1) return false;  // a wildcard alone
    if (first == pattern.size() - 1) return aName.starts_with(std::string_view(pattern).substr(0, first));
    if (first == 0) return aName.ends_with(std::string_view(pattern).substr(1));
    return false;
}

bool TCustomExtract::IsIncluded(const std::string& aName) const {
    return fInclObjsNames.empty() || AnyMatch(fInclObjsNames, aName);
}

bool TCustomExtract::IsExcluded(const std::string& aName) const {
    // Exclusion needs a match, so an empty exclude list keeps every name.
    return !fExclObjsNames.empty() && AnyMatch(fExclObjsNames, aName);
}

bool TCustomExtract::AcceptObjName(const std::string& aName, TDbObject aObjType) {
    bool accept = !IsExcluded(aName) && IsIncluded(aName);
    // The prefix test runs only on names already accepted and can only refuse them. With prefix
    // "HR_", table "HR_EMP" passes and table "EMP" is refused, while a trigger's name is not
    // tested against the prefix.
    if (accept && fStructure && !fStructure->db_prefix().empty()) {
        switch (aObjType) {
            case dboTable:
            case dboProcedure:
            case dboFunction:
            case dboException:
            case dboDomain:
            case dboView:
            case dboGenerator:
            case dboEvent:
                accept = aName.starts_with(fStructure->db_prefix());
                break;
            default:
                break;  // triggers, indices and the other kinds carry no prefix
        }
    }
    // The host sees the verdict reached so far, may flip it either way, and its answer is
    // returned.
    if (OnAcceptObj) OnAcceptObj(this, aName, aObjType, accept);
    return accept;
}

bool TCustomExtract::AcceptDbObj(TDbObj* aObj) {
    if (!aObj) return false;
    // A handler assigned on the extractor replaces every rule below, the patterns and the prefix
    // included.
    if (OnAccept_Obj) {
        bool accept = true;
        OnAccept_Obj(this, aObj, accept);
        return accept;
    }
    const std::string& name = aObj->ObjName();
    // Indices and constraints go with their table.
    if (auto* idx = dynamic_cast<TIdxData*>(aObj)) return AcceptObjName(idx->TblName, dboTable);
    // Both are judged by their table's name as a table, so they are refused along with an excluded
    // table or one without the prefix.
    if (auto* ctr = dynamic_cast<TCtrData*>(aObj)) return AcceptObjName(ctr->TblName(), dboTable);
    struct KindOf {
        bool (*Is)(TDbObj*);
        TDbObject Kind;
    };
    // The entries are tested in order and the first matching cast picks the kind.
    static const KindOf kinds[] = {
        {[](TDbObj* o) { return dynamic_cast<TDmnData*>(o) != nullptr; }, dboDomain},
        {[](TDbObj* o) { return dynamic_cast<TUdfData*>(o) != nullptr; }, dboFunction},
        {[](TDbObj* o) { return dynamic_cast<TGnrData*>(o) != nullptr; }, dboGenerator},
        {[](TDbObj* o) { return dynamic_cast<TTblData*>(o) != nullptr; }, dboTable},
        {[](TDbObj* o) { return dynamic_cast<TViwData*>(o) != nullptr; }, dboView},
        {[](TDbObj* o) { return dynamic_cast<TTrgData*>(o) != nullptr; }, dboTrigger},
        {[](TDbObj* o) { return dynamic_cast<TPrcData*>(o) != nullptr; }, dboProcedure},
        {[](TDbObj* o) { return dynamic_cast<TExcData*>(o) != nullptr; }, dboException},
        {[](TDbObj* o) { return dynamic_cast<TDefData*>(o) != nullptr; }, dboDefault},
        {[](TDbObj* o) { return dynamic_cast<TPkgData*>(o) != nullptr; }, dboPackage},
        {[](TDbObj* o) { return dynamic_cast<TRolData*>(o) != nullptr; }, dboRole},
        {[](TDbObj* o) { return dynamic_cast<TEvtData*>(o) != nullptr; }, dboEvent},
        {[](TDbObj* o) { return dynamic_cast<TCltData*>(o) != nullptr; }, dboCollation},
    };
    for (const KindOf& k : kinds)
        if (k.Is(aObj)) return AcceptObjName(name, k.Kind);
    // Unlisted classes are accepted without the name rules or OnAcceptObj.
    return true;
}

void TCustomExtract::DoAccept_Obj(TObject*, TDbObj* aObj, bool& Accept) { Accept = AcceptDbObj(aObj); }

}  // namespace qor
