// An ordered map from strings with a built-in iteration cursor.
#ifndef KWSDK_FOUNDATION_KWMAP_H
#define KWSDK_FOUNDATION_KWMAP_H

#include <map>
#include <new>

#include "foundation/KwObject.h"
#include "foundation/KwString.h"

namespace KwSDK {

// Keys sort by KwString::operator<: unsigned bytes, so upper case before
// lower case and double-byte lead bytes after all ASCII. Keys and string
// values are copies; pointer values are kept as they are, never freed.
//
// A key without data is copied as "" when stored, but looked up as itself,
// which sorts before "": Put stores it, Get and Remove never find it.
//
// Removing while iterating is safe: Remove puts the cursor on the entry
// that followed the removed one, and the next MoveNext stays there.
template <typename K, typename V>
class TKwMap : public virtual KwObject {
public:
    TKwMap() : KwObject(), entries(), cursor(entries.end()), justRemoved(0)
    {
        AppendTypeName("TKwMap");
    }

    TKwMap(const TKwMap& other) : KwObject(other), entries(), cursor(entries.end()), justRemoved(0)
    {
        AppendTypeName("TKwMap");
        *this = other;
    }

    virtual ~TKwMap() {}

    // Walks the source with its own cursor, which ends at the end.
    TKwMap& operator=(const TKwMap& source)
    {
        if (&source == this)
            return *this;
        RemoveAll();
        source.justRemoved = 0;
        source.cursor = source.entries.begin();
        int n = static_cast<int>(source.entries.size());
        for (int i = 0; i < n; ++i) {
            Put(source.cursor->first, source.cursor->second);
            ++source.cursor;
        }
        return *this;
    }

    // A present key keeps its old value: 0. The cursor does not move.
    virtual int Put(const K& key, const V& value)
    {
        try {
            return entries.insert(std::make_pair(key, value)).second ? 1 : 0;
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }

    // value is untouched when key is absent.
    virtual int Get(const K& key, V& value)
    {
        typename Entries::iterator it = entries.find(key);
        if (it == entries.end())
            return 0;
        value = it->second;
        return 1;
    }

    virtual int ContainsKey(const K& key) { return entries.find(key) != entries.end(); }

    virtual int ContainsValue(const V& value)
    {
        for (typename Entries::iterator it = entries.begin(); it != entries.end(); ++it) {
            if (!(it->second != value))
                return 1;
        }
        return 0;
    }

    // An absent key also marks a removal, so the next MoveNext stays put.
    virtual V Remove(const K& key)
    {
        justRemoved = 1;
        typename Entries::iterator it = entries.find(key);
        if (it == entries.end())
            return V();
        typename Entries::iterator follower = it;
        ++follower;
        V value = it->second;
        entries.erase(it);
        cursor = follower;
        return value;
    }

    virtual int GetCount() { return static_cast<int>(entries.size()); }

    virtual int MoveFirst()
    {
        justRemoved = 0;
        if (entries.empty())
            return 0;
        cursor = entries.begin();
        return 1;
    }

    virtual int MoveNext()
    {
        if (cursor == entries.end()) {
            justRemoved = 0;
            return 0;
        }
        if (justRemoved) {
            justRemoved = 0;
            return 1;
        }
        ++cursor;
        return cursor != entries.end();
    }

    // At the end: an empty string, or null for pointer values.
    virtual V GetCurrentValue() { return cursor == entries.end() ? V() : cursor->second; }
    virtual KwString GetCurrentKey() { return cursor == entries.end() ? KwString() : KwString(cursor->first); }

    virtual void RemoveAll()
    {
        entries.clear();
        cursor = entries.end();
    }

    virtual int IsEmpty() { return entries.empty(); }

    KwObject* Clone() override
    {
        TKwMap* copy = new (std::nothrow) TKwMap();
        if (!copy)
            return nullptr;
        copy->AddRef();
        *copy = *this;
        return copy;
    }

private:
    typedef std::map<K, V> Entries;

    Entries entries;
    mutable typename Entries::const_iterator cursor;
    mutable int justRemoved;
};

} // namespace KwSDK

#endif
