/*
 * Builds column records and the ordered list that holds them. A TFldData registers as dboField and
 * points to an owner it does not own. TFldList keeps name and record pairs in insertion order and
 * finds them by a linear, exact-name search.
 */
#include "qorComp_Fld.h"

#include "qorUtils.h"

namespace qor {

TFldData::TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs), OwnObj(aOwnObj) { SetObjType(dboField); }

// Example: a stored default "abc" (quoted at both ends) passes abc to qorQuotedStr for InterBase.
// A value shorter than two characters, or not quoted at both ends, is returned as stored.
std::string TFldData::DefValue() const {
    // A dialect-1 string default in double quotes becomes a dialect-3 literal.
    if (FDefValue.size() >= 2 && FDefValue.front() == '"' && FDefValue.back() == '"')
        return qorQuotedStr(std::string_view(FDefValue).substr(1, FDefValue.size() - 2), dbInterBase);
    return FDefValue;
}

// The first match wins, so a duplicated name is found at its first position.
int TFldList::IndexOf(std::string_view aName) const {
    for (std::size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].Name == aName) return static_cast<int>(i);
    return -1;
}

TFldData* TFldList::Find(std::string_view aName) const {
    const int i = IndexOf(aName);
    return i < 0 ? nullptr : Objects(i);
}

TFldData* TFldList::Add(std::unique_ptr<TFldData> aFld) {
    std::string name = aFld->ObjName();
    fItems.push_back({std::move(name), std::move(aFld)});
    return fItems.back().Obj.get();
}

// The record may be absent, so Find can return nullptr for a name the list holds.
void TFldList::AddName(std::string aName, std::unique_ptr<TFldData> aFld) {
    fItems.push_back({std::move(aName), std::move(aFld)});
}

}  // namespace qor
