// What keeps an event's dispatch sound while its listeners change the
// component: a reference held on the component, and a walk over its
// listener list as the event found it.
#ifndef KWSDK_GUI_DISPATCHGUARDS_H
#define KWSDK_GUI_DISPATCHGUARDS_H

#include <new>

#include "foundation/KwObject.h"
#include "foundation/KwVector.h"

namespace KwSDK {

// Holds a reference on an object for one dispatch, so that a listener may
// remove and release it meanwhile: it goes when the dispatch is over. An
// object that nobody counts (one being destroyed, or one never referenced)
// keeps the reference taken here, since giving it back would delete it.
class DispatchHold {
public:
    explicit DispatchHold(KwObject* object)
        : held(object && object->AddRef() > 1 ? object : nullptr) {}
    ~DispatchHold()
    {
        if (held)
            held->Release();
    }

private:
    DispatchHold(const DispatchHold&) = delete;
    DispatchHold& operator=(const DispatchHold&) = delete;
    KwObject* held;
};

// The entries of a listener list as they stood when an event began. Next
// passes over an entry that an earlier listener removed meanwhile (it may be
// gone), and a removal never makes the walk skip the entries after it.
// Entries added during the event first hear the next one.
class ListenerWalk {
public:
    explicit ListenerWalk(const TKwVector<void*>& list)
        : live(list), entries(fixed), count(list.count), at(0)
    {
        if (count > FIXED) {
            entries = new (std::nothrow) void*[count];
            if (!entries) {
                // Without the copy the walk follows the live list by index.
                entries = fixed;
                count = -1;
                return;
            }
        }
        for (int i = 0; i < count; ++i)
            entries[i] = list.items[i];
    }

    ~ListenerWalk()
    {
        if (entries != fixed)
            delete[] entries;
    }

    // The next entry still in the list; null at the end.
    void* Next()
    {
        if (count < 0)
            return at < live.count ? live.items[at++] : nullptr;
        while (at < count) {
            void* entry = entries[at++];
            if (entry && Registered(entry))
                return entry;
        }
        return nullptr;
    }

private:
    ListenerWalk(const ListenerWalk&) = delete;
    ListenerWalk& operator=(const ListenerWalk&) = delete;

    bool Registered(void* entry) const
    {
        for (int i = 0; i < live.count; ++i) {
            if (live.items[i] == entry)
                return true;
        }
        return false;
    }

    enum { FIXED = 16 };
    const TKwVector<void*>& live;
    void* fixed[FIXED];
    void** entries;
    int count;
    int at;
};

} // namespace KwSDK

#endif
