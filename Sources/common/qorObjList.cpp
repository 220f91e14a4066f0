/*
 * Owns database objects in an ordered map from key to object, where keys compare either exactly or
 * with ASCII letters folded to upper case. Positional access (IndexOf, Objects, Keys) goes through
 * fIndex, a vector of map iterators that Reindex rebuilds lazily whenever fIndexValid has been
 * cleared, so every change to the map clears that flag. Keys are unique under the current
 * comparison. Add refuses a taken key. SetCaseSensitive and Rekey destroy an object whose key is
 * already taken.
 */
#include "qorObjList.h"

#include "qorDbObj.h"

#include <algorithm>
#include <stdexcept>

namespace qor {

namespace {
// Only ASCII a-z are folded; bytes from 0x80 up compare unchanged, so non-ASCII letters stay
// case-distinct.
unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }
}  // namespace

// In case-insensitive order the first differing folded byte decides. When one key is a prefix of
// the other, the shorter sorts first, so "ab" < "ABC", while "abc" and "ABC" are equivalent.
bool TObjList::KeyLess::operator()(std::string_view a, std::string_view b) const {
    if (fCaseSensitive) return a < b;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = UpperAscii(static_cast<unsigned char>(a[i]));
        const unsigned char cb = UpperAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

TObjList::TObjList(bool aCaseSensitive) : fMap(KeyLess{aCaseSensitive}) {}

TObjList::~TObjList() { Clear(); }

// Rebuilds the map under the new comparison, inserting entries in their old order. Of keys that
// become equivalent, such as "EMP" and "Emp" when turning case-insensitive, the one earlier in the
// old order is kept.
void TObjList::SetCaseSensitive(bool aValue) {
    if (aValue == CaseSensitive()) return;
    Map old = std::move(fMap);
    fMap = Map(KeyLess{aValue});
    for (auto& entry : old) fMap.try_emplace(entry.first, std::move(entry.second));
    fIndexValid = false;
    // What collided under the new rule is left in old and destroyed with it.
}

// Takes aObj only when the key is free; on success aObj is left empty and the stored pointer is
// returned. For a null object or a taken key the result is nullptr and aObj still owns its object.
TDbObj* TObjList::Add(const std::string& aKey, std::unique_ptr<TDbObj>& aObj) {
    if (!aObj) return nullptr;
    auto [it, inserted] = fMap.try_emplace(aKey, nullptr);
    if (!inserted) return nullptr;
    it->second = std::move(aObj);
    fIndexValid = false;
    return it->second.get();
}

TDbObj* TObjList::Find(std::string_view aKey) const {
    const auto it = fMap.find(aKey);
    return it == fMap.end() ? nullptr : it->second.get();
}

// Returns the position of aKey in key order, or -1. The lower_bound is valid because Reindex fills
// fIndex in map order, so it is sorted under key_comp.
int TObjList::IndexOf(std::string_view aKey) const {
    const auto it = fMap.find(aKey);
    if (it == fMap.end()) return -1;
    Reindex();
    const auto pos = std::lower_bound(fIndex.begin(), fIndex.end(), it->first,
                                      [this](Map::const_iterator e, const std::string& k) {
                                          return fMap.key_comp()(e->first, k);
                                      });
    return static_cast<int>(pos - fIndex.begin());
}

// A linear search by pointer identity that hands ownership back to the caller; nullptr when aObj
// is not held.
std::unique_ptr<TDbObj> TObjList::Extract(const TDbObj* aObj) {
    for (auto it = fMap.begin(); it != fMap.end(); ++it) {
        if (it->second.get() == aObj) {
            std::unique_ptr<TDbObj> result = std::move(it->second);
            fMap.erase(it);
            fIndexValid = false;
            return result;
        }
    }
    return nullptr;
}

// An empty index is already current, so the flag is set to true rather than cleared.
void TObjList::Clear() {
    fMap.clear();
    fIndex.clear();
    fIndexValid = true;
}

// Moves every object out, then re-adds each under the key aKeyOf computes for it, in the old key
// order. An object whose new key is already taken is destroyed when objects goes out of scope.
void TObjList::Rekey(const std::function<std::string(TDbObj*)>& aKeyOf) {
    std::vector<std::unique_ptr<TDbObj>> objects;
    objects.reserve(fMap.size());
    for (auto& entry : fMap) objects.push_back(std::move(entry.second));
    fMap.clear();
    fIndexValid = false;
    for (auto& obj : objects) {
        const std::string key = aKeyOf(obj.get());
        Add(key, obj);  // a colliding object stays in objects and is destroyed with it
    }
}

// Rebuilds only when stale. Insertions shift positions and erasures invalidate the stored
// iterators, which is why each change to the map clears fIndexValid.
void TObjList::Reindex() const {
    if (fIndexValid) return;
    fIndex.clear();
    fIndex.reserve(fMap.size());
    for (auto it = fMap.begin(); it != fMap.end(); ++it) fIndex.push_back(it);
    fIndexValid = true;
}

// An index outside 0..Count()-1 throws std::out_of_range instead of returning null.
TDbObj* TObjList::Objects(int aIndex) const {
    Reindex();
    if (aIndex < 0 || aIndex >= Count()) throw std::out_of_range("TObjList::Objects: index out of range");
    return fIndex[static_cast<std::size_t>(aIndex)]->second.get();
}

const std::string& TObjList::Keys(int aIndex) const {
    Reindex();
    if (aIndex < 0 || aIndex >= Count()) throw std::out_of_range("TObjList::Keys: index out of range");
    return fIndex[static_cast<std::size_t>(aIndex)]->first;
}

}  // namespace qor
