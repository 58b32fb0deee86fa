// The library's doubly linked list with a built-in cursor. Callers never
// hold nodes: they move the cursor and read, replace, insert or remove at it.
#ifndef KWSDK_FOUNDATION_KWLIST_H
#define KWSDK_FOUNDATION_KWLIST_H

#include <new>

#include "foundation/KwObject.h"

namespace KwSDK {

// Elements are held by value: strings and records are copied, pointers are
// stored as they are, never counted or released by the list.
//
// The cursor is on a node whenever the list is not empty. Copying a list
// walks the source with its own cursor, which therefore ends on the source's
// tail; a list made by the copy constructor keeps the bare type path.
template <typename T>
class TKwList : public virtual KwObject {
public:
    TKwList() : KwObject(), count(0), head(nullptr), cursor(nullptr), tail(nullptr)
    {
        AppendTypeName("TKwList");
    }

    TKwList(const TKwList& other)
        : KwObject(other), count(0), head(nullptr), cursor(nullptr), tail(nullptr)
    {
        *this = other;
    }

    virtual ~TKwList() { RemoveAll(); }

    TKwList& operator=(const TKwList& source)
    {
        if (&source == this)
            return *this;
        RemoveAll();
        source.cursor = source.head;
        if (source.count <= 0)
            return *this;
        int copied = 0;
        for (;;) {
            AddTail(source.cursor->value);
            ++copied;
            if (copied >= source.count || !source.cursor->next)
                break;
            source.cursor = source.cursor->next;
        }
        return *this;
    }

    virtual int GetCount() { return count; }
    virtual int IsAtHead() { return cursor && cursor == head; }
    virtual int IsAtTail() { return cursor && cursor == tail; }

    virtual int MoveFirst()
    {
        cursor = head;
        return head != nullptr;
    }

    virtual int MoveLast()
    {
        cursor = tail;
        return tail != nullptr;
    }

    virtual int MovePrev()
    {
        if (!cursor || !cursor->prev)
            return 0;
        cursor = cursor->prev;
        return 1;
    }

    virtual int MoveNext()
    {
        if (!cursor || !cursor->next)
            return 0;
        cursor = cursor->next;
        return 1;
    }

    virtual void RemoveAll()
    {
        Node* node = head;
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        count = 0;
        head = cursor = tail = nullptr;
    }

    virtual int AddHead(T value)
    {
        Node* node = NewNode(value);
        if (!node)
            return 0;
        if (!head) {
            head = tail = cursor = node;
        } else {
            node->next = head;
            head->prev = node;
            head = node;
        }
        ++count;
        return 1;
    }

    virtual int AddTail(T value)
    {
        Node* node = NewNode(value);
        if (!node)
            return 0;
        if (!tail) {
            head = tail = cursor = node;
        } else {
            node->prev = tail;
            tail->next = node;
            tail = node;
        }
        ++count;
        return 1;
    }

    // after nonzero: right after the cursor, else right before it. The
    // cursor stays on its node.
    virtual int InsertAtCurrent(T value, int after)
    {
        if (!cursor)
            return 0;
        Node* node = NewNode(value);
        if (!node)
            return 0;
        if (after) {
            node->prev = cursor;
            node->next = cursor->next;
            if (cursor->next)
                cursor->next->prev = node;
            else
                tail = node;
            cursor->next = node;
        } else {
            node->next = cursor;
            node->prev = cursor->prev;
            if (cursor->prev)
                cursor->prev->next = node;
            else
                head = node;
            cursor->prev = node;
        }
        ++count;
        return 1;
    }

    virtual int SetCurrent(T value)
    {
        if (!cursor)
            return 0;
        cursor->value = value;
        return 1;
    }

    // The cursor lands on the following node, or on the new tail when the
    // tail was removed.
    virtual int RemoveCurrent()
    {
        if (!cursor)
            return 0;
        Node* gone = cursor;
        if (gone == head) {
            head = gone->next;
            if (head)
                head->prev = nullptr;
            else
                tail = nullptr;
            cursor = head;
        } else if (gone == tail) {
            tail = gone->prev;
            tail->next = nullptr;
            cursor = tail;
        } else {
            gone->prev->next = gone->next;
            gone->next->prev = gone->prev;
            cursor = gone->next;
        }
        delete gone;
        --count;
        return 1;
    }

    // Points into the cursor's node: valid until that node is removed.
    virtual T* GetCurrent() { return cursor ? &cursor->value : nullptr; }

    KwObject* Clone() override
    {
        TKwList* copy = new (std::nothrow) TKwList();
        if (!copy)
            return nullptr;
        copy->AddRef();
        *copy = *this;
        return copy;
    }

private:
    struct Node {
        explicit Node(const T& v) : value(v), prev(nullptr), next(nullptr) {}
        T value;
        Node* prev;
        Node* next;
    };

    static Node* NewNode(const T& value)
    {
        try {
            return new Node(value);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    int count;
    Node* head;
    mutable Node* cursor;
    Node* tail;
};

} // namespace KwSDK

#endif
