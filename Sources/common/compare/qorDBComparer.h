// The comparer: drives two extractors that fill a master structure (the reference database) and
// a target structure (the database to update), pairs each master object with its twin in the
// target, and runs the comparison steps (qorCompareSteps.h) in a fixed order, each appending DDL
// statements to one statement list: the update script.
#pragma once

#include "qorComponent.h"
#include "qorEvents.h"
#include "qorIBOptions.h"
#include "qorMsgManager.h"
#include "qorSQLExec.h"
#include "qorTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class TCustomDBStructure;
class TCustomExtract;
class TObjs;

// One line of the warnings script: the warning and the statement that performs the risky change.
struct TWrnLine {
    std::string Text;
    // Not owned: it belongs to the comparer's statement list. The line lets go of it (nullptr)
    // when the statement is freed (the list cleared, the statement deleted or replaced, the list
    // destroyed) and when the comparer is given another list; the text stays.
    TStatement* Statement = nullptr;
};

class TDBComparer;

// One entry of the fixed sequence of comparison steps. A step runs when CompareObjects holds one
// of its Guard kinds (an empty guard: always; the step decides inside whether it has work), one
// of AlsoRequired when given, and the target is of one of TargetTypes when given.
struct TCompareStep {
    const char* Name;
    TCmpObjSetType Guard;
    void (*Run)(TDBComparer& aComparer);
    TCmpObjSetType AlsoRequired = {};
    TDatabaseSetType TargetTypes = {};
    bool ReportErrors = false;  // an error raised inside is reported and the comparison goes on

    bool Applies(TCmpObjSetType aCompareObjects, TDatabaseType aTargetType) const;
};

// The dialect-neutral comparer: components, options and events; the phases do nothing here.
// It observes its statement list so that no warning line outlives the statement it names.
class TCustomDBComparer : public TComponent, private TStatementObserver {
public:
    TCustomDBComparer();
    ~TCustomDBComparer() override;

    std::string ClassName() const override { return "TCustomDBComparer"; }

    // ---- components (referred to, not owned; forgotten when destroyed) ----
    TCustomDBStructure* DBStructureMaster() const { return fDBMaster; }
    void SetDBStructureMaster(TCustomDBStructure* aValue);
    TCustomDBStructure* DBStructureTarget() const { return fDBTarget; }
    void SetDBStructureTarget(TCustomDBStructure* aValue);
    TCustomExtract* ExtractorMaster() const { return fExtractorMaster; }
    void SetExtractorMaster(TCustomExtract* aValue);
    TCustomExtract* ExtractorTarget() const { return fExtractorTarget; }
    void SetExtractorTarget(TCustomExtract* aValue);
    // The assigned statement list, else the internal one (nullptr before the first comparison).
    TCustomSQLExec* SQLExec() const;
    // The collections let go of the list they wrote to when another one takes its place.
    void SetSQLExec(TCustomSQLExec* aValue);

    // The collections of the two structures; nullptr when the structure (or its collection) is
    // missing. While the steps run both are present.
    qor::TObjs* MObjs() const;
    qor::TObjs* TObjs() const;

    // ---- settings ----
    TCmpObjSetType CompareObjects = AllCmpObjTypes;  // the kinds to compare
    // Name patterns (NAME% or %NAME) of the objects compared: when any include pattern is given
    // only objects whose name matches one, and never one whose name matches an exclude pattern.
    // Both sides are read whole; what lies outside is context that the script never changes. A
    // pattern that matches no object of either side is an error and nothing is compared.
    std::vector<std::string> IncludeObjsNames;
    std::vector<std::string> ExcludeObjsNames;
    TqorEncode Encode = encDefault;                   // stored for the host
    bool ShowFullLog() const { return fShowFullLog; }
    // Stored and handed to the extractors of both structures.
    void SetShowFullLog(bool aValue);
    // The single source of compare options: copied into both collections at extraction and at
    // comparison.
    TIBCompareOptions& IBCompareOptions() { return fIBCompareOptions; }
    const TIBCompareOptions& IBCompareOptions() const { return fIBCompareOptions; }
    void SetIBCompareOptions(const TIBCompareOptions& aValue) { fIBCompareOptions.Assign(aValue); }
    // Connection options of the database the script is for.
    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }

    // ---- warnings of the last comparison ----
    const std::vector<TWrnLine>& WrnScript() const { return fWrnScript; }
    // Appends a warning line whose object is the statement that performs the risky change.
    void AddWarning(const std::string& aText, TStatement* aStatement);
    // A difference the script cannot mend without losing the target's data (the start value of
    // an existing sequence) or cannot write at all (the body of a routine whose source the master
    // does not store): named in the log, as a warning, and as a "Warning:" comment of the script,
    // so that the check does not report a match. The one writer of such comments.
    void AddUnmendedDifference(const std::string& aText);

    // ---- events ----
    TLogNextLineEvent OnLogNextLine;
    TProgressUpdateEvent OnProgressUpdate;  // handed on to an internally created statement list
    TErrorMessageEvent OnErrorMessage;

    // The identifier quoted for the target's dialect, version and SQL dialect.
    std::string QuoteIdent(const std::string& aIdent) const;
    virtual void DoLogNextLine(const std::string& aLogLine);
    // OnErrorMessage, else a message box.
    virtual void DoErrorMessage(const std::string& aText);

    // ---- phases ----
    virtual bool ExtractDatabases() { return false; }
    virtual void CompareDatabases() {}
    // CompareDatabases only when ExtractDatabases succeeds.
    virtual void ExtractAndCompareDatabases();

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;
    // Both structures set: roles master/target and each collection linked to the other.
    void LinkStructures();
    // "<class>(<name>): property <aProp> not assigned." through DoErrorMessage; gives the text.
    std::string ReportMissing(const std::string& aProp);
    // The statement list the steps write to, creating the internal one when none is assigned.
    TCustomSQLExec* EnsureSQLExec();

    int fProgressMaxValue = 0;
    int fProgressValue = 0;
    std::vector<TWrnLine> fWrnScript;

private:
    void SetStructure(TCustomDBStructure*& aField, TCustomDBStructure* aValue, TCompareRoleType aRole);
    // A structure the comparer no longer holds: unlinked at both ends, and it lets go of the
    // comparer's statement lists, whose removal the comparer alone hears.
    void ReleaseStructure(TCustomDBStructure& aStructure);
    void SetExtractor(TCustomExtract*& aField, TCustomExtract* aValue);
    void ForgetSQLExec(const TCustomSQLExec* aSQLExec);
    void StatementsFreeing(const TCustomSQLExec& aList, const TStatement* aStatement) override;
    // Ends the mutual removal notification with a component no longer referred to.
    void Unreference(TComponent* aOld);

    std::unique_ptr<TCustomSQLExec> fInternalSQLExec;
    TCustomSQLExec* fSQLExec = nullptr;
    TCustomDBStructure* fDBMaster = nullptr;
    TCustomDBStructure* fDBTarget = nullptr;
    bool fShowFullLog = true;
    TConnectionOptions fConnectionOptions;
    TIBCompareOptions fIBCompareOptions;
    TCustomExtract* fExtractorMaster = nullptr;
    TCustomExtract* fExtractorTarget = nullptr;
};

// The working comparer: extraction of target and master, pairing, and the comparison steps.
class TDBComparer : public TCustomDBComparer {
public:
    TDBComparer();
    ~TDBComparer() override;

    std::string ClassName() const override { return "TDBComparer"; }

    bool ExtractDatabases() override;
    void CompareDatabases() override;
    void ExtractAndCompareDatabases() override;
    // The script header: database information, SET NAMES, SQL dialect, CONNECT, SET AUTODDL ON.
    virtual void AddScriptHeader();
    // The change of the database's default character set, when compared and different.
    void CompareDatabaseCharset();

    // Pairs master and target objects (RefObj both ways), columns within paired tables and views.
    void PairObjects();
    // A paired pair and every target object are created; an unpaired master object is not.
    void InitCreatedFlags();
    // Marks the objects outside IncludeObjsNames, ExcludeObjsNames and CompareObjects as taking
    // no part; false (each reported) when a pattern matches no object.
    bool MarkSelection();

    // The comparison steps in the order they run.
    static const std::vector<TCompareStep>& CompareSteps();
    // The names of the steps that run for these kinds and this target type, in order.
    static std::vector<std::string> StepsFor(TCmpObjSetType aCompareObjects, TDatabaseType aTargetType);

    // The target's server options: version, SQL dialect, character set, compare options.
    // Valid while a target structure is set.
    TIBServerOptions& TargetOptions() const;

    TMsgManager& MsgManager() { return fMsgMngr; }
    const TMsgManager& MsgManager() const { return fMsgMngr; }

    // Master and target read at the same time (qorSideBySide.h), each extractor through its own
    // attachment, when both are read by two extractors that can run beside each other and no
    // handler listens between the two runs (OnAfterExtractTarget, OnBeforeExtractMaster);
    // otherwise the master is read after the target. Either way the structures, the events and
    // their order are the same.
    bool ReadSideBySide = true;

    // Phase switches, re-armed by ExtractDatabases; event handlers may turn a phase off.
    bool AllowExtractMaster = true;
    bool AllowExtractTarget = true;
    bool AllowCompare = true;

    TNotifyEvent OnBeforeExtractMaster;
    TNotifyEvent OnBeforeExtractTarget;
    TNotifyEvent OnAfterExtractMaster;
    TNotifyEvent OnAfterExtractTarget;
    TNotifyEvent OnBeforeCompare;
    TNotifyEvent OnAfterCompare;
    TNotifyEvent OnBeforeExtract;
    TNotifyEvent OnAfterExtract;

protected:
    // The steps this comparer runs: CompareSteps(), unless a descendant substitutes its own.
    virtual const std::vector<TCompareStep>& Steps() const;

private:
    bool CheckProps(bool aHasExtractor, const char* aExtractorProp, bool aHasStructure, const char* aStructureProp);
    bool CheckTargetProps();
    bool CheckMasterProps();
    // Hands options, kinds and the structure to the extractor before it runs.
    void PrepareExtractor(TCustomExtract& aExtractor, TCustomDBStructure& aStructure);
    void RunExtractor(TCustomExtract& aExtractor);
    // Whether the master is read beside the target (ReadSideBySide); the target is prepared.
    bool CanReadSideBySide();
    // Reads the target and, beside it, the master; the master's result counts only when the
    // target's run reported no error.
    void ExtractBothSideBySide();
    void BeginExtract();
    void EndExtract();
    void BeginCompare();
    void RunSteps();
    void Raise(const TNotifyEvent& aEvent) {
        if (aEvent) aEvent(this);
    }

    TMsgManager fMsgMngr;
};

}  // namespace qor
