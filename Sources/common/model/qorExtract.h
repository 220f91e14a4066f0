// The extractor base: reads the metadata of one database into one structure. It holds the
// structure to fill, the kinds to read, the include and exclude name patterns, the progress,
// log and error events, and the message manager that collects the errors of one run. Its
// acceptance rules decide whether an object joins the structure; the structure's collection
// consults them for every object added while the two are bound.
#pragma once

#include "qorDBStructure.h"
#include "qorEventRelay.h"
#include "qorEvents.h"
#include "qorMsgManager.h"
#include "qorTypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class TDbObj;

class TCustomExtract : public TStructureExtractor {
public:
    TCustomExtract();
    ~TCustomExtract() override;

    std::string ClassName() const override { return "TCustomExtract"; }

    // ---- properties ----
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    TCmpObjSetType ExtractObjects = AllCmpObjTypes;  // the kinds to read
    virtual TCmpObjSetType GetExtractObjects() const { return ExtractObjects; }
    bool ShowFullLog = true;  // one log line per extracted object
    int ProgressMaxValue = 0;
    int ProgressValue = 0;

    TCustomDBStructure* DBStructure() const { return fStructure; }
    // Binds the structure: it names this extractor and asks it about every object it files.
    virtual void SetDBStructure(TCustomDBStructure* Value);
    TMsgManager& MsgManager() { return fMsgMngr; }
    const TMsgManager& MsgManager() const { return fMsgMngr; }

    const std::vector<std::string>& IncludeObjsNames() const { return fInclObjsNames; }
    const std::vector<std::string>& ExcludeObjsNames() const { return fExclObjsNames; }
    // The lines are taken after trimming the text as a whole (blank lines and blanks before the
    // first and after the last entry go); inner lines are kept as they are.
    void SetIncludeObjsNames(const std::vector<std::string>& aValue);
    void SetExcludeObjsNames(const std::vector<std::string>& aValue);

    // ---- events (OnLogNextLine comes from TStructureExtractor) ----
    TProgressUpdateEvent OnProgressUpdate;
    TProgressUpdateExEvent OnProgressUpdateEx;  // Detailed false for a phase, true within one
    TErrorMessageEvent OnErrorMessage;
    TLogNextLineEvent OnDebugMessage;
    TAcceptObjEvent OnAcceptObj;    // the host's verdict on an object known by name and kind
    TAccept_ObjEvent OnAccept_Obj;  // the host's verdict on an object already built
    // The host's turn for pending user-interface events between phases and objects.
    std::function<void()> OnProcessMessages;

    virtual void DoProgressUpdate(int Value, int MaxValue);
    virtual void DoProgressUpdateEx(bool Detailed, const std::string& aText, int Value, int MaxValue);
    virtual void DoDebugMessage(const std::string& aText);
    virtual void DoLogNextLine(const std::string& aText);
    // "Server Version (user defined): ..." of the structure's collection, when there is one.
    virtual void LogDefinedSQLVersion();
    // OnErrorMessage, else a message box; in both cases an error in the message manager.
    void DoErrorMessage(const std::string& ErrMsg) override;
    void ProcessMessages() {
        if (OnProcessMessages) OnProcessMessages();
    }

    // Reads the database into the structure; true when the run completed without an error.
    // The base clears the message manager and gives false.
    virtual bool ExtractDatabase();

    // ---- reading beside another extractor ----
    // Whether this extractor may read while aOther reads, each on a thread of its own and each
    // into a structure of its own: another extractor (the Firebird extractor: one that reads
    // through another connection and attachment).
    virtual bool CanRunBeside(const TCustomExtract& aOther) const;
    // With a relay, the run's progress, log, debug and error events are queued on it for the
    // host's thread and the host's turn (OnProcessMessages) is left out; nullptr puts the
    // handlers back. The acceptance handlers stay as they are: they answer on the reading thread.
    virtual void RelayEvents(TEventRelay* aRelay);
    // Asks a run on another thread to end early (the run then reads only in part, and says so);
    // false again before the next run. Safe to call from any thread.
    void SetCancelled(bool aValue) { fCancelled = aValue; }
    bool Cancelled() const { return fCancelled; }

    // ---- acceptance ----
    // Hands aObj to the structure's collection when its name and kind are accepted, else frees
    // it. The filed object, or nullptr when it was refused (and so destroyed): link only what
    // comes back.
    TDbObj* AddObj(std::unique_ptr<TDbObj> aObj);
    // Case-sensitive; a pattern has one "*" or "%", either as its last character (the name
    // begins with the rest) or as its first (the name ends with the rest). Any other pattern
    // matches nothing.
    static bool MatchObjName(const std::string& aName, const std::string& aPattern);
    bool IsIncluded(const std::string& aName) const;
    bool IsExcluded(const std::string& aName) const;
    // Include and exclude patterns, the structure's name prefix for the kinds that carry it,
    // then OnAcceptObj.
    bool AcceptObjName(const std::string& aName, TDbObject aObjType) override;
    // OnAccept_Obj when assigned, else AcceptObjName with the name and kind the class stands for.
    bool AcceptDbObj(TDbObj* aObj);
    // The handler installed in the bound structure's collection.
    void DoAccept_Obj(TObject* Sender, TDbObj* aObj, bool& Accept);

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

    TDatabaseType fDatabaseType = dbAbstract;
    TMsgManager fMsgMngr;

private:
    void Unbind();

    struct TRelayedHandlers;
    std::unique_ptr<TRelayedHandlers> fRelayed;  // the handlers put aside while relayed

    TCustomDBStructure* fStructure = nullptr;
    std::atomic<bool> fCancelled{false};
    std::vector<std::string> fInclObjsNames;
    std::vector<std::string> fExclObjsNames;
};

}  // namespace qor
