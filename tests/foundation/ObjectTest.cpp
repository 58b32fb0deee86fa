// Reference counting, type paths, the caller's lock and clones of the
// object model.
#include <gtest/gtest.h>

#include <atomic>
#include <string.h>
#include <thread>

#include "foundation/KwList.h"
#include "foundation/KwMap.h"
#include "foundation/KwObject.h"
#include "foundation/KwString.h"
#include "foundation/KwTime.h"
#include "foundation/KwVector.h"

using namespace KwSDK;

namespace {

// Reports its own destruction, so a test sees exactly when Release deletes.
class Tracked : public virtual KwObject {
public:
    explicit Tracked(bool* destroyed) : destroyed(destroyed) { AppendTypeName("Tracked"); }
    ~Tracked() override { *destroyed = true; }

private:
    bool* destroyed;
};

} // namespace

// Catches: Release deleting an object nobody counted (stack and member
// objects would be freed twice).
TEST(ObjectRefCount, ReleaseOfUncountedObjectKeepsIt)
{
    bool destroyed = false;
    Tracked* object = new Tracked(&destroyed);
    EXPECT_EQ(0, object->Release());
    EXPECT_EQ(0, object->Release());
    EXPECT_FALSE(destroyed);
    EXPECT_STREQ("KwObject.Tracked", object->GetTypePath()); // still usable
    delete object;
    EXPECT_TRUE(destroyed);
}

// Catches: an off-by-one in the count, deleting one Release early or late.
TEST(ObjectRefCount, LastReleaseDeletes)
{
    bool destroyed = false;
    Tracked* object = new Tracked(&destroyed);
    EXPECT_EQ(1, object->AddRef());
    EXPECT_EQ(2, object->AddRef());
    EXPECT_EQ(1, object->Release());
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(0, object->Release());
    EXPECT_TRUE(destroyed);
}

// Catches: the count being copied with the object (a copy would be deleted
// by its source's last Release, or never).
TEST(ObjectRefCount, CopyStartsUncounted)
{
    KwString* original = new KwString("abc");
    original->AddRef();
    original->AddRef();
    KwString* copy = new KwString(*original);
    EXPECT_EQ(0, copy->Release());
    EXPECT_EQ(1, copy->AddRef());
    EXPECT_EQ(0, copy->Release()); // deletes the copy only
    EXPECT_STREQ("abc", original->data);
    EXPECT_EQ(1, original->Release());
    EXPECT_EQ(0, original->Release());
}

// Catches: counting that is not guarded, losing increments between threads.
TEST(ObjectRefCount, CountsFromManyThreads)
{
    bool destroyed = false;
    Tracked* object = new Tracked(&destroyed);
    object->AddRef(); // the lazy lock is created before the object is shared
    std::thread threads[4];
    for (std::thread& t : threads) {
        t = std::thread([object] {
            for (int i = 0; i < 20000; ++i) {
                object->AddRef();
                object->Release();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(0, object->Release());
    EXPECT_TRUE(destroyed);
}

// Catches: a constructor that forgets its segment, appends it twice, or a
// copy constructor that does not append like the default one.
TEST(ObjectTypePath, ClassesOfTheCore)
{
    KwObject object;
    KwString string;
    KwString stringCopy(string);
    TKwList<KwString> list;
    TKwList<KwString> listCopy(list);
    TKwList<int> intList;
    TKwVector<void*> vector;
    TKwVector<void*> vectorCopy(vector);
    TKwMap<KwString, KwString> map;
    TKwMap<KwString, int*> pointerMap;
    TKwMap<KwString, KwString> mapCopy(map);
    KwTime time;
    KwTime timeCopy(time);
    KwTime fileTime(0, 0);
    struct Row {
        const KwObject* object;
        const char* path;
    } rows[] = {
        {&object, "KwObject"},
        {&string, "KwObject.KwString"},
        {&stringCopy, "KwObject.KwString"},
        {&list, "KwObject.TKwList"},
        {&listCopy, "KwObject"}, // copies of lists keep the bare path
        {&intList, "KwObject.TKwList"},
        {&vector, "KwObject.TKwVector"},
        {&vectorCopy, "KwObject.TKwVector"},
        {&map, "KwObject.TKwMap"},
        {&pointerMap, "KwObject.TKwMap"},
        {&mapCopy, "KwObject.TKwMap"},
        {&time, "KwObject.KwTime"},
        {&timeCopy, "KwObject.KwTime"},
        {&fileTime, "KwObject.KwTime"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_STREQ(rows[i].path, rows[i].object->GetTypePath()) << "row " << i;
}

// Catches: assignment overwriting the target's path with the source's.
TEST(ObjectTypePath, AssignmentKeepsOwnPath)
{
    KwObject plain;
    KwString string("x");
    static_cast<KwObject&>(string) = plain;
    EXPECT_STREQ("KwObject.KwString", string.GetTypePath());
}

// The decoders' kind test is a substring search; only the cast decides.
TEST(ObjectTypePath, SegmentSearchIsPlainSubstring)
{
    KwString string;
    KwString path(string.GetTypePath());
    EXPECT_EQ(8, path.Find(".KwString"));
    EXPECT_EQ(-1, path.Find(".KwBuffer"));
    KwObject* object = &string;
    EXPECT_EQ(nullptr, dynamic_cast<KwTime*>(object));
    EXPECT_EQ(&string, dynamic_cast<KwString*>(object));
}

// Catches: hooks that report errors for classes without error support.
TEST(ObjectHooks, DefaultsReportNothing)
{
    KwObject object;
    KwString string;
    EXPECT_EQ(0, object.GetErrorCode());
    EXPECT_EQ(nullptr, object.GetErrorText(0));
    EXPECT_EQ(nullptr, string.GetErrorText(0xF0000001));
    EXPECT_EQ(nullptr, object.Clone());
    EXPECT_EQ(nullptr, string.Clone());
}

namespace {

// Holds an object's lock on another thread until told to let go.
class LockHolder {
public:
    explicit LockHolder(KwObject* object) : object(object), held(false), release(false)
    {
        thread = std::thread([this] {
            this->object->Lock(-1);
            held = true;
            while (!release)
                Sleep(5);
            this->object->Unlock();
            held = false;
        });
        while (!held)
            Sleep(1);
    }
    ~LockHolder()
    {
        release = true;
        thread.join();
    }
    void ReleaseAfter(DWORD ms)
    {
        std::thread([this, ms] {
            Sleep(ms);
            release = true;
        }).detach();
    }

    KwObject* object;
    std::atomic<bool> held;
    std::atomic<bool> release;
    std::thread thread;
};

// Tick counts have a 10-16 ms grain on Windows; a loaded machine adds
// scheduling delays. The bounds still tell one try from a 100 ms sleep, and
// a give-up past the time-out from endless polling.
const DWORD TICK_SLACK = 60;

} // namespace

// Catches: Lock(0) sleeping before it gives up, or succeeding on a lock
// that another thread holds.
TEST(ObjectLock, ZeroTimeoutTriesOnce)
{
    KwObject object;
    LockHolder holder(&object);
    DWORD start = GetTickCount();
    EXPECT_EQ(0, object.Lock(0));
    EXPECT_LT(GetTickCount() - start, TICK_SLACK);
}

// Catches: a time-out that gives up before its time or polls without end;
// the tries come at 0, 100, 200 and 300 ms and the last check is past 250.
TEST(ObjectLock, TimeoutGivesUpAtFirstCheckPastIt)
{
    KwObject object;
    LockHolder holder(&object);
    DWORD start = GetTickCount();
    EXPECT_EQ(0, object.Lock(250));
    DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 250u - TICK_SLACK / 2);
    EXPECT_LT(elapsed, 700u);
}

// Catches: a waiting Lock that does not retry, or returns 0 after getting it.
TEST(ObjectLock, TimedLockSucceedsWhenFreedInTime)
{
    KwObject object;
    LockHolder holder(&object);
    holder.ReleaseAfter(150);
    DWORD start = GetTickCount();
    EXPECT_EQ(1, object.Lock(1000));
    EXPECT_LT(GetTickCount() - start, 700u);
    object.Unlock();
}

// Catches: Lock(-1) treated as a time-out of 0xFFFFFFFF polls or as a try.
TEST(ObjectLock, InfiniteWaitBlocksUntilFree)
{
    KwObject object;
    LockHolder holder(&object);
    holder.ReleaseAfter(200);
    DWORD start = GetTickCount();
    EXPECT_EQ(1, object.Lock(-1));
    EXPECT_GE(GetTickCount() - start, 200u - TICK_SLACK);
    object.Unlock();
}

// Catches: a lock that is not re-entrant, or that one Unlock frees entirely.
TEST(ObjectLock, ReentrantOnOneThread)
{
    KwObject object;
    ASSERT_EQ(1, object.Lock(-1));
    ASSERT_EQ(1, object.Lock(0));
    int otherGot = -1;
    std::thread([&] { otherGot = object.Lock(0); }).join();
    EXPECT_EQ(0, otherGot);
    object.Unlock();
    std::thread([&] { otherGot = object.Lock(0); }).join();
    EXPECT_EQ(0, otherGot) << "one Unlock freed a lock taken twice";
    object.Unlock();
    std::thread([&] {
        otherGot = object.Lock(0);
        if (otherGot)
            object.Unlock();
    }).join();
    EXPECT_EQ(1, otherGot);
}

// Catches: Unlock of a never-locked object touching an uninitialised lock.
TEST(ObjectLock, UnlockWithoutLockIsHarmless)
{
    KwObject object;
    object.Unlock();
    EXPECT_EQ(1, object.Lock(0));
    object.Unlock();
}
