/*
 * Keeps database objects, owned through unique_ptr, in a std::map keyed by name. Keys are ordered
 * either byte by byte or with ASCII letters folded to upper case. A vector of map iterators,
 * rebuilt lazily by Reindex, gives position-based access through Objects, Keys and IndexOf. Every
 * change marks that vector stale and bumps the generation counter. Changing the case rule or the
 * keys refiles every object through Refile.
 */
#include "qorObjList.h"

#include "qorDbObj.h"

#include <algorithm>
#include <stdexcept>

namespace qor {

namespace {
// Only a-z are folded; any other byte compares as its raw unsigned value.
unsigned char UpperAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }
}  // namespace

// Folded bytes are compared up to the shorter length, then the shorter key sorts first. For
// example, "abc" equals "ABC" when the compare is insensitive, and "AB" sorts before "abc".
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

void TObjList::Changed() {
    fIndexValid = false;
    ++fGeneration;
}

// Keys that become equal under the new rule collide: only the first in sorted order is filed, and
// the objects of the later ones are destroyed instead of filed.
void TObjList::Refile(std::vector<std::pair<std::string, std::unique_ptr<TDbObj>>> aOld) {
    // Sorted under the current rule first, each object keeping its place among equal keys.
    std::stable_sort(aOld.begin(), aOld.end(),
                     [this](const auto& a, const auto& b) { return fMap.key_comp()(a.first, b.first); });
    fMap.clear();
    // The end hint makes each insert cheap because the input is already in map order.
    for (auto& [key, obj] : aOld) fMap.emplace_hint(fMap.end(), std::move(key), std::move(obj));
    Changed();
}

void TObjList::SetCaseSensitive(bool aValue) {
    if (aValue == CaseSensitive()) return;
    std::vector<std::pair<std::string, std::unique_ptr<TDbObj>>> old;
    old.reserve(fMap.size());
    // Keys are copied because map keys are const, and the objects are moved out, so the old map
    // holds only nulls when it is replaced.
    for (auto& entry : fMap) old.emplace_back(entry.first, std::move(entry.second));
    fMap = Map(KeyLess{aValue});
    Refile(std::move(old));
}

TDbObj* TObjList::Add(const std::string& aKey, std::unique_ptr<TDbObj>& aObj) {
    if (!aObj) return nullptr;
    const auto pos = fMap.lower_bound(aKey);
    // lower_bound gives the first key not less than aKey; if aKey is not less than it either, the
    // two are equal, and the add is refused with aObj still owning the object.
    if (pos != fMap.end() && !fMap.key_comp()(aKey, pos->first)) return nullptr;
    const auto it = fMap.emplace_hint(pos, aKey, std::move(aObj));
    Changed();
    return it->second.get();
}

TDbObj* TObjList::Find(std::string_view aKey) const {
    const auto it = fMap.lower_bound(aKey);
    if (it == fMap.end() || fMap.key_comp()(aKey, it->first)) return nullptr;
    return it->second.get();
}

int TObjList::IndexOf(std::string_view aKey) const {
    const auto it = fMap.lower_bound(aKey);
    if (it == fMap.end() || fMap.key_comp()(aKey, it->first)) return -1;
    // Index positions follow map order, so a binary search with the same comparator finds the
    // entry.
    Reindex();
    const auto pos = std::lower_bound(fIndex.begin(), fIndex.end(), it->first,
                                      [this](Map::const_iterator e, const std::string& k) {
                                          return fMap.key_comp()(e->first, k);
                                      });
    return static_cast<int>(pos - fIndex.begin());
}

// The search is by pointer, not by key, in linear time; the caller takes ownership, and nullptr
// means the object was not listed.
std::unique_ptr<TDbObj> TObjList::Extract(const TDbObj* aObj) {
    for (auto it = fMap.begin(); it != fMap.end(); ++it) {
        if (it->second.get() == aObj) {
            std::unique_ptr<TDbObj> result = std::move(it->second);
            fMap.erase(it);
            Changed();
            return result;
        }
    }
    return nullptr;
}

void TObjList::Clear() {
    fMap.clear();
    fIndex.clear();
    // An empty index matches the empty map, so no rebuild is needed.
    fIndexValid = true;
    ++fGeneration;
}

void TObjList::Rekey(const std::function<std::string(TDbObj*)>& aKeyOf) {
    // Every key is computed while the list is still whole.
    std::vector<std::string> keys;
    keys.reserve(fMap.size());
    for (const auto& entry : fMap) keys.push_back(aKeyOf(entry.second.get()));
    std::vector<std::pair<std::string, std::unique_ptr<TDbObj>>> objects;
    objects.reserve(fMap.size());
    auto key = keys.begin();
    // Pairs each computed key with its object in the current map order.
    for (auto& entry : fMap) objects.emplace_back(std::move(*key++), std::move(entry.second));
    Refile(std::move(objects));
}

// The iterators themselves stay valid across map changes, but positions shift, so the whole vector
// is rebuilt after any change.
void TObjList::Reindex() const {
    if (fIndexValid) return;
    fIndex.clear();
    fIndex.reserve(fMap.size());
    for (auto it = fMap.begin(); it != fMap.end(); ++it) fIndex.push_back(it);
    fIndexValid = true;
}

TDbObj* TObjList::Objects(int aIndex) const {
    Reindex();
    // An index outside the range throws instead of returning nullptr.
    if (aIndex < 0 || aIndex >= Count()) throw std::out_of_range("TObjList::Objects: index out of range");
    return fIndex[static_cast<std::size_t>(aIndex)]->second.get();
}

const std::string& TObjList::Keys(int aIndex) const {
    Reindex();
    if (aIndex < 0 || aIndex >= Count()) throw std::out_of_range("TObjList::Keys: index out of range");
    return fIndex[static_cast<std::size_t>(aIndex)]->first;
}

}  // namespace qor
