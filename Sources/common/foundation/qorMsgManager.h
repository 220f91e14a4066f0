// Classified messages collected during one run, so that a caller can ask afterwards whether
// errors or warnings occurred, how many, and which.
#pragma once

#include "qorComponent.h"
#include "qorTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

// One collected message.
class TMsgData : public TObject {
public:
    std::string ClassName() const override { return "TMsgData"; }

    std::string Msg;
    TMsgType MsgType = mt_Inf;
    std::string FileName;  // script file the message refers to (script messages only)
    int PosX = 0;          // column in the script or object text
    int PosY = 0;          // line in the script or object text
    TObject* Obj = nullptr;  // object or statement the message refers to; not owned

    // Copies all six fields (the object reference is shared).
    void Assign(const TMsgData& Source);
};

// Owns its messages, in the order they were added; Clear and destruction free them
// (never the referenced objects).
class TMsgManager : public TObject {
public:
    TMsgManager() = default;
    TMsgManager(const TMsgManager&) = delete;
    TMsgManager& operator=(const TMsgManager&) = delete;

    std::string ClassName() const override { return "TMsgManager"; }

    void Clear();
    TMsgData* AddMsg(const std::string& aMsg, TMsgType aMsgType, TObject* aObj = nullptr);
    TMsgData* AddScriptMsg(const std::string& aMsg, const std::string& aFileName, int aPosX, int aPosY,
                           TMsgType aMsgType);
    TMsgData* AddObjMsg(const std::string& aMsg, TObject* aObj, int aPosX, int aPosY, TMsgType aMsgType);
    // Appends copies of every message of aMsgMngr, in order; nothing when it is absent.
    // Copying a manager into itself doubles its messages.
    void CopyFrom(const TMsgManager* aMsgMngr);

    const std::vector<std::unique_ptr<TMsgData>>& Messages() const { return fMessages; }
    TMsgData* Items(int aIndex) const { return fMessages.at(static_cast<std::size_t>(aIndex)).get(); }

    bool IsErr() const { return Count(mt_Err) > 0; }
    bool IsWrn() const { return Count(mt_Wrn) > 0; }
    bool IsInf() const { return Count(mt_Inf) > 0; }
    bool IsMsg() const { return !fMessages.empty(); }
    int ErrCount() const { return Count(mt_Err); }
    int WrnCount() const { return Count(mt_Wrn); }
    int InfCount() const { return Count(mt_Inf); }
    int MsgCount() const { return static_cast<int>(fMessages.size()); }

    // The texts of all error messages in list order, joined by CR LF; empty when there is none.
    std::string ErrSummary() const;

private:
    // Kept as messages are added: asked after every parse error, a count must not walk the list.
    int Count(TMsgType aMsgType) const;
    TMsgData* Append(const std::string& aMsg, TMsgType aMsgType, const std::string& aFileName, TObject* aObj,
                     int aPosX, int aPosY);

    std::vector<std::unique_ptr<TMsgData>> fMessages;
    int fCounts[3] = {0, 0, 0};  // by TMsgType
};

}  // namespace qor
