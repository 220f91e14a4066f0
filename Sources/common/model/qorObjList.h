// One per-kind list of a collection: objects sorted by key, looked up and added in O(log n).
// Add files each key once; re-sorting (a new case rule, re-keying) keeps every object, so equal
// keys may then stand side by side, in their former order. Owns its objects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TDbObj;

class TObjList {
public:
    // Byte order, or ASCII case-insensitive order; the map looks keys up without copying them.
    struct KeyLess {
        using is_transparent = void;
        bool fCaseSensitive = true;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Map = std::multimap<std::string, std::unique_ptr<TDbObj>, KeyLess>;

    explicit TObjList(bool aCaseSensitive = true);
    ~TObjList();
    TObjList(const TObjList&) = delete;
    TObjList& operator=(const TObjList&) = delete;

    // Case-sensitive lists tell ABC from abc; changing the rule re-sorts the list and keeps every
    // object (keys that then collide stay side by side in their former order).
    bool CaseSensitive() const { return fMap.key_comp().fCaseSensitive; }
    void SetCaseSensitive(bool aValue);

    int Count() const { return static_cast<int>(fMap.size()); }
    bool Empty() const { return fMap.empty(); }

    // Files aObj under aKey and returns it; when the key is there already the list keeps its
    // object and aObj stays with the caller (nullptr is returned, aObj is left untouched).
    TDbObj* Add(const std::string& aKey, std::unique_ptr<TDbObj>& aObj);
    // The first object filed under aKey.
    TDbObj* Find(std::string_view aKey) const;
    bool Contains(std::string_view aKey) const { return Find(aKey) != nullptr; }
    // Whether key a comes before key b under the list's case rule.
    bool KeyBefore(std::string_view a, std::string_view b) const { return fMap.key_comp()(a, b); }
    // Position (of the first object with that key) in key order, -1 when absent.
    int IndexOf(std::string_view aKey) const;
    // Takes aObj out of the list and hands it back; nullptr when it is not filed here.
    std::unique_ptr<TDbObj> Extract(const TDbObj* aObj);
    // Destroys every object.
    void Clear();
    // Files every object again under the key aKeyOf gives it now, keeping every object.
    void Rekey(const std::function<std::string(TDbObj*)>& aKeyOf);
    // Changes with every object added, taken out, destroyed or filed anew: a side index built
    // from the list is valid only while the list's generation is the one it was built at.
    std::uint64_t Generation() const { return fGeneration; }

    // Index access in key order (an index is built on first use after a change).
    TDbObj* Objects(int aIndex) const;
    const std::string& Keys(int aIndex) const;

    // Iteration in key order; each element is the TDbObj*. Stays valid while objects are added.
    class const_iterator {
    public:
        using Inner = Map::const_iterator;
        explicit const_iterator(Inner aIt) : fIt(aIt) {}
        TDbObj* operator*() const { return fIt->second.get(); }
        const_iterator& operator++() {
            ++fIt;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return fIt == o.fIt; }
        const std::string& Key() const { return fIt->first; }

    private:
        Inner fIt;
    };
    const_iterator begin() const { return const_iterator(fMap.begin()); }
    const_iterator end() const { return const_iterator(fMap.end()); }

    // Objects in key order, typed for a list that holds one class only.
    template <typename T>
    std::vector<T*> As() const {
        std::vector<T*> result;
        result.reserve(fMap.size());
        for (const auto& entry : fMap) result.push_back(static_cast<T*>(entry.second.get()));
        return result;
    }

private:
    void Reindex() const;
    void Changed();
    // Refiles every object of aOld in its order, so objects with equal keys keep their order.
    void Refile(std::vector<std::pair<std::string, std::unique_ptr<TDbObj>>> aOld);

    Map fMap;
    std::uint64_t fGeneration = 0;
    mutable std::vector<Map::const_iterator> fIndex;
    mutable bool fIndexValid = true;
};

}  // namespace qor
