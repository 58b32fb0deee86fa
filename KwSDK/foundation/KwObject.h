// The root of every library class: reference count, dotted type path, a
// caller's lock and the error and clone hooks.
#ifndef KWSDK_FOUNDATION_KWOBJECT_H
#define KWSDK_FOUNDATION_KWOBJECT_H

#include <windows.h>

#include <stdint.h>

namespace KwSDK {

// Every library class derives from KwObject as a virtual base, so a class
// with several library ancestors holds one count and one path.
class KwObject {
public:
    KwObject();
    // A copy is a new object: its own count of 0, its own locks and a path
    // that its constructors build again. Only the contents of derived
    // classes are copied.
    KwObject(const KwObject& other);
    KwObject& operator=(const KwObject& other);
    virtual ~KwObject();

    // Returns the new count.
    virtual int AddRef();
    // Returns the new count; 0 when the object was deleted, or was never
    // counted (stack and member objects: they are never deleted by it).
    virtual int Release();
    // Error hooks for the classes that report failures; here no error.
    virtual int GetErrorCode();
    virtual const char* GetErrorText(int code);
    // Owned by the object: valid while it lives. Null when the first
    // allocation failed.
    virtual const char* GetTypePath() const;
    // 1 when the caller holds the lock, 0 when timeoutMs passed first.
    // -1 waits without limit; 0 tries once; otherwise retried every 100 ms.
    // The lock is re-entrant: lock and unlock the same number of times.
    virtual int Lock(int timeoutMs);
    virtual void Unlock();
    // A new object with one reference for the caller, or null when the class
    // cannot be cloned or out of memory.
    virtual KwObject* Clone();

protected:
    // For constructors: appends "." and segment to the type path.
    void AppendTypeName(const char* segment);

private:
    int32_t refCount;
    char* typePath;
    int32_t refLockReady;
    int32_t userLockReady;
    CRITICAL_SECTION refLock;
    CRITICAL_SECTION userLock;
};

} // namespace KwSDK

#endif
