/*
 * Implements TMsgManager. Each Add call funnels into Append, which stores a heap-held TMsgData and
 * increments one of three per-type counters, so the counts and Is queries answer without scanning
 * the list. Clear resets the list and counters together, and CopyFrom keeps the counters in step
 * as it copies. The vector holds unique_ptrs, so each message keeps its address as the vector
 * grows, and returned pointers stay valid until Clear or destruction.
 */
#include "qorMsgManager.h"

#include <algorithm>

namespace qor {

void TMsgData::Assign(const TMsgData& Source) {
    Msg = Source.Msg;
    MsgType = Source.MsgType;
    FileName = Source.FileName;
    PosX = Source.PosX;
    PosY = Source.PosY;
    Obj = Source.Obj;
}

void TMsgManager::Clear() {
    fMessages.clear();
    for (int& count : fCounts) count = 0;
}

namespace {

std::size_t CountSlot(TMsgType aMsgType) {
    // Errors go to slot 2, warnings to 1, and every other value, mt_Inf included, to 0; fCounts
    // has exactly three slots.
    return aMsgType == mt_Err ? 2 : aMsgType == mt_Wrn ? 1 : 0;
}

}  // namespace

TMsgData* TMsgManager::Append(const std::string& aMsg, TMsgType aMsgType, const std::string& aFileName,
                               TObject* aObj, int aPosX, int aPosY) {
    auto m = std::make_unique<TMsgData>();
    m->Msg = aMsg;
    m->MsgType = aMsgType;
    m->FileName = aFileName;
    m->Obj = aObj;
    m->PosX = aPosX;
    m->PosY = aPosY;
    fMessages.push_back(std::move(m));
    ++fCounts[CountSlot(aMsgType)];
    // The manager keeps ownership; callers may fill further fields through the returned pointer.
    return fMessages.back().get();
}

TMsgData* TMsgManager::AddMsg(const std::string& aMsg, TMsgType aMsgType, TObject* aObj) {
    return Append(aMsg, aMsgType, {}, aObj, 0, 0);
}

TMsgData* TMsgManager::AddScriptMsg(const std::string& aMsg, const std::string& aFileName, int aPosX, int aPosY,
                                    TMsgType aMsgType) {
    return Append(aMsg, aMsgType, aFileName, nullptr, aPosX, aPosY);
}

TMsgData* TMsgManager::AddObjMsg(const std::string& aMsg, TObject* aObj, int aPosX, int aPosY, TMsgType aMsgType) {
    return Append(aMsg, aMsgType, {}, aObj, aPosX, aPosY);
}

void TMsgManager::CopyFrom(const TMsgManager* aMsgMngr) {
    if (!aMsgMngr) return;
    // Fixed count: copying a manager into itself must not walk into the copies it appends.
    const std::size_t count = aMsgMngr->fMessages.size();
    fMessages.reserve(fMessages.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        auto m = std::make_unique<TMsgData>();
        m->Assign(*aMsgMngr->fMessages[i]);
        ++fCounts[CountSlot(m->MsgType)];
        fMessages.push_back(std::move(m));
    }
}

int TMsgManager::Count(TMsgType aMsgType) const { return fCounts[CountSlot(aMsgType)]; }

std::string TMsgManager::ErrSummary() const {
    std::string result;
    bool first = true;
    for (const auto& m : fMessages) {
        if (m->MsgType != mt_Err) continue;
        // The separator goes only between entries, so a single error gives its text with no
        // trailing CR LF.
        if (!first) result += "\r\n";
        result += m->Msg;
        first = false;
    }
    return result;
}

}  // namespace qor
