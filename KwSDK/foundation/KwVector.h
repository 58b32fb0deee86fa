// A growable array of pointers the vector does not own: listeners,
// children, items, pins and frames are counted by their users, not here.
#ifndef KWSDK_FOUNDATION_KWVECTOR_H
#define KWSDK_FOUNDATION_KWVECTOR_H

#include <new>
#include <string.h>

#include "foundation/KwObject.h"

namespace KwSDK {

// Capacity starts at 10 slots and grows by 10; it never shrinks. Users read
// `count` and `items` directly.
template <typename T>
class TKwVector : public virtual KwObject {
public:
    TKwVector() : KwObject(), items(nullptr), capacity(0), count(0)
    {
        AppendTypeName("TKwVector");
        items = new (std::nothrow) T[GROWTH];
        if (items)
            capacity = GROWTH;
    }

    TKwVector(const TKwVector& other) : KwObject(other), items(nullptr), capacity(0), count(0)
    {
        AppendTypeName("TKwVector");
        items = new (std::nothrow) T[GROWTH];
        if (items)
            capacity = GROWTH;
        *this = other;
    }

    virtual ~TKwVector() { delete[] items; }

    TKwVector& operator=(const TKwVector& source)
    {
        if (&source == this)
            return *this;
        count = 0;
        for (int i = 0; i < source.count; ++i)
            Add(source.items[i]);
        return *this;
    }

    // Not stored when the slots cannot grow.
    void Add(T item)
    {
        if (count == capacity && !Grow())
            return;
        items[count++] = item;
    }

    T GetAt(int index) const
    {
        if (index < 0 || index >= count)
            return nullptr;
        return items[index];
    }

    // Removes the first slot holding item.
    int Remove(T item)
    {
        for (int i = 0; i < count; ++i) {
            if (items[i] == item) {
                RemoveAt(i);
                return 1;
            }
        }
        return 0;
    }

    // 0 <= index <= count; index == count appends.
    int InsertAt(int index, T item)
    {
        if (index < 0 || index > count)
            return 0;
        if (count == capacity && !Grow())
            return 0;
        memmove(items + index + 1, items + index, static_cast<size_t>(count - index) * sizeof(T));
        items[index] = item;
        ++count;
        return 1;
    }

    T RemoveAt(int index)
    {
        if (index < 0 || index >= count)
            return nullptr;
        T item = items[index];
        memmove(items + index, items + index + 1, static_cast<size_t>(count - index - 1) * sizeof(T));
        --count;
        return item;
    }

    KwObject* Clone() override
    {
        TKwVector* copy = new (std::nothrow) TKwVector();
        if (!copy)
            return nullptr;
        copy->AddRef();
        *copy = *this;
        return copy;
    }

    T* items;
    int capacity;
    int count;

private:
    static const int GROWTH = 10;

    bool Grow()
    {
        T* larger = new (std::nothrow) T[capacity + GROWTH];
        if (!larger)
            return false;
        if (count > 0)
            memcpy(larger, items, static_cast<size_t>(count) * sizeof(T));
        delete[] items;
        items = larger;
        capacity += GROWTH;
        return true;
    }
};

} // namespace KwSDK

#endif
