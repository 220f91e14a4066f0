/*
 * Keeps messages in one owning list in arrival order, each with a text, a type and, depending on
 * how it was added, a file position or an object. Each Add... method builds a TMsgData, fills only
 * the fields its kind needs and hands it to Append, whose returned pointer stays valid until
 * Clear. CopyFrom duplicates another manager's entries after the existing ones. Count and
 * ErrSummary read the list by type.
 */
#include "qorMsgManager.h"

#include <algorithm>

namespace qor {

// A field-by-field copy; Obj is copied as a pointer, so both entries refer to the same object.
void TMsgData::Assign(const TMsgData& Source) {
    Msg = Source.Msg;
    MsgType = Source.MsgType;
    FileName = Source.FileName;
    PosX = Source.PosX;
    PosY = Source.PosY;
    Obj = Source.Obj;
}

void TMsgManager::Clear() { fMessages.clear(); }

TMsgData* TMsgManager::Append(std::unique_ptr<TMsgData> aMsg) {
    fMessages.push_back(std::move(aMsg));
    return fMessages.back().get();
}

TMsgData* TMsgManager::AddMsg(const std::string& aMsg, TMsgType aMsgType, TObject* aObj) {
    auto m = std::make_unique<TMsgData>();
    m->Msg = aMsg;
    m->MsgType = aMsgType;
    m->Obj = aObj;
    return Append(std::move(m));
}

// Obj is not set here: a script message is located by file and position rather than by object.
TMsgData* TMsgManager::AddScriptMsg(const std::string& aMsg, const std::string& aFileName, int aPosX, int aPosY,
                                    TMsgType aMsgType) {
    auto m = std::make_unique<TMsgData>();
    m->Msg = aMsg;
    m->MsgType = aMsgType;
    m->FileName = aFileName;
    m->PosX = aPosX;
    m->PosY = aPosY;
    return Append(std::move(m));
}

TMsgData* TMsgManager::AddObjMsg(const std::string& aMsg, TObject* aObj, int aPosX, int aPosY, TMsgType aMsgType) {
    auto m = std::make_unique<TMsgData>();
    m->Msg = aMsg;
    m->MsgType = aMsgType;
    m->Obj = aObj;
    m->PosX = aPosX;
    m->PosY = aPosY;
    return Append(std::move(m));
}

void TMsgManager::CopyFrom(const TMsgManager* aMsgMngr) {
    if (!aMsgMngr) return;
    // Fixed count: copying a manager into itself must not walk into the copies it appends.
    const std::size_t count = aMsgMngr->fMessages.size();
    fMessages.reserve(fMessages.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        auto m = std::make_unique<TMsgData>();
        m->Assign(*aMsgMngr->fMessages[i]);
        Append(std::move(m));
    }
}

int TMsgManager::Count(TMsgType aMsgType) const {
    return static_cast<int>(std::count_if(fMessages.begin(), fMessages.end(),
                                          [aMsgType](const auto& m) { return m->MsgType == aMsgType; }));
}

// Joins the text of every mt_Err entry in list order, with CR LF between entries and none at the
// end. For example, errors "a" and "b" give "a\r\nb"; with no errors the result is empty.
std::string TMsgManager::ErrSummary() const {
    std::string result;
    bool first = true;
    for (const auto& m : fMessages) {
        if (m->MsgType != mt_Err) continue;
        if (!first) result += "\r\n";
        result += m->Msg;
        first = false;
    }
    return result;
}

}  // namespace qor
