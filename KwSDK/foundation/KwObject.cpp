/*
 * Implements the reference count, the dotted type path and the lock that callers may hold. The
 * count and the caller's lock use separate critical sections, each created on first use, so a
 * thread holding the object through Lock does not stop others from counting references. A new
 * object starts at 0, and its creator has to call AddRef before Release can delete it. The path
 * starts as "KwObject" and grows by one segment per AppendTypeName call as derived constructors
 * run.
 */
#include "foundation/KwObject.h"

#include <stdlib.h>
#include <string.h>

namespace KwSDK {

namespace {

// The high bit asks the platform to pre-allocate the section's wait event,
// so entering it later cannot fail for lack of memory; 1024 spins.
const DWORD LOCK_SPIN_COUNT = 0x80000400;
const DWORD LOCK_POLL_MS = 100;

char* CopyText(const char* text)
{
    size_t n = strlen(text);
    char* copy = static_cast<char*>(malloc(n + 1));
    if (copy)
        memcpy(copy, text, n + 1);
    return copy;
}

} // namespace

KwObject::KwObject()
    : refCount(0), typePath(CopyText("KwObject")), refLockReady(0), userLockReady(0)
{
}

// Nothing is taken from the source. Derived constructors append their own segments, so a copied
// path would repeat them, as in "KwObject.TKwMap.TKwMap".
KwObject::KwObject(const KwObject&)
    : refCount(0), typePath(CopyText("KwObject")), refLockReady(0), userLockReady(0)
{
}

// The target keeps its count, since the references held on it are unchanged by new contents.
KwObject& KwObject::operator=(const KwObject&)
{
    return *this;
}

KwObject::~KwObject()
{
    free(typePath);
    if (refLockReady)
        DeleteCriticalSection(&refLock);
    if (userLockReady)
        DeleteCriticalSection(&userLock);
}

int KwObject::AddRef()
{
    if (!refLockReady) {
        refLockReady = 1;
        InitializeCriticalSectionAndSpinCount(&refLock, LOCK_SPIN_COUNT);
    }
    EnterCriticalSection(&refLock);
    int count = ++refCount;
    LeaveCriticalSection(&refLock);
    return count;
}

int KwObject::Release()
{
    if (!refLockReady)
        return 0;
    EnterCriticalSection(&refLock);
    if (refCount == 0) {
        LeaveCriticalSection(&refLock);
        return 0;
    }
    // The result is kept in a local because the member is gone after the delete, and the section
    // is left first because the destructor deletes it.
    int count = --refCount;
    LeaveCriticalSection(&refLock);
    if (count == 0)
        delete this;
    return count;
}

int KwObject::GetErrorCode()
{
    return 0;
}

const char* KwObject::GetErrorText(int)
{
    return nullptr;
}

const char* KwObject::GetTypePath() const
{
    return typePath;
}

int KwObject::Lock(int timeoutMs)
{
    if (!userLockReady) {
        userLockReady = 1;
        InitializeCriticalSectionAndSpinCount(&userLock, LOCK_SPIN_COUNT);
    }
    if (timeoutMs == -1) {
        EnterCriticalSection(&userLock);
        return 1;
    }
    DWORD start = GetTickCount();
    // This first try comes before any time check, which gives a timeout of 0 its single attempt. A
    // timeout of 250 tries at about 0, 100, 200 and 300 ms, then gives up.
    if (TryEnterCriticalSection(&userLock))
        return 1;
    for (;;) {
        DWORD now = GetTickCount();
        if (timeoutMs == 0)
            return 0;
        // The tick counter wraps after 49.7 days; across a wrap one tick
        // less is counted, which the 100 ms steps swallow.
        DWORD elapsed = now >= start ? now - start : now - start - 1;
        if (elapsed >= static_cast<DWORD>(timeoutMs))
            return 0;
        Sleep(LOCK_POLL_MS);
        if (TryEnterCriticalSection(&userLock))
            return 1;
    }
}

void KwObject::Unlock()
{
    if (!userLockReady)
        return;
    LeaveCriticalSection(&userLock);
}

KwObject* KwObject::Clone()
{
    return nullptr;
}

void KwObject::AppendTypeName(const char* segment)
{
    if (!segment)
        return;
    const char* old = typePath ? typePath : "";
    size_t oldLength = strlen(old);
    size_t segmentLength = strlen(segment);
    // The 2 extra bytes are the dot and the NUL: "KwObject" and "TKwMap" need 8 + 6 + 2 = 16. If
    // allocation fails, the path stays as it was.
    char* path = static_cast<char*>(malloc(oldLength + segmentLength + 2));
    if (!path)
        return;
    memcpy(path, old, oldLength);
    path[oldLength] = '.';
    memcpy(path + oldLength + 1, segment, segmentLength + 1);
    free(typePath);
    typePath = path;
}

} // namespace KwSDK
