// The cursor list, the pointer vector and the ordered map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/KwList.h"
#include "foundation/KwMap.h"
#include "foundation/KwString.h"
#include "foundation/KwVector.h"

using namespace KwSDK;

namespace {

// The list read head to tail, and the cursor's element in brackets; the
// walk restores the cursor afterwards.
std::string Dump(TKwList<KwString>& list)
{
    KwString* at = list.GetCurrent();
    std::string out;
    int steps = 0;
    if (list.MoveFirst()) {
        do {
            KwString* e = list.GetCurrent();
            std::string text(e->data);
            out += (e == at) ? "[" + text + "]" : text;
            ++steps;
        } while (list.MoveNext());
    }
    EXPECT_EQ(list.GetCount(), steps);
    // Back to the remembered node; the list has no other way to get there.
    if (list.MoveFirst()) {
        while (list.GetCurrent() != at && list.MoveNext()) {
        }
    }
    return out;
}

void Fill(TKwList<KwString>& list, const char* items)
{
    for (const char* p = items; *p; ++p)
        list.AddTail(KwString(std::string(1, *p).c_str()));
}

} // namespace

// Catches: cursor operations that act on an empty list or crash on it.
TEST(List, EmptyListRefusesCursorOperations)
{
    TKwList<KwString> list;
    EXPECT_EQ(0, list.MoveFirst());
    EXPECT_EQ(0, list.MoveLast());
    EXPECT_EQ(0, list.MovePrev());
    EXPECT_EQ(0, list.MoveNext());
    EXPECT_EQ(0, list.SetCurrent(KwString("x")));
    EXPECT_EQ(0, list.InsertAtCurrent(KwString("x"), 1));
    EXPECT_EQ(0, list.RemoveCurrent());
    EXPECT_EQ(nullptr, list.GetCurrent());
    EXPECT_EQ(0, list.IsAtHead());
    EXPECT_EQ(0, list.IsAtTail());
    EXPECT_EQ(0, list.GetCount());
}

// Catches: additions that move the cursor, and moves past either end.
TEST(List, AddingKeepsTheCursor)
{
    TKwList<KwString> list;
    Fill(list, "abc");
    EXPECT_EQ("[a]bc", Dump(list));
    EXPECT_EQ(1, list.MoveNext());
    EXPECT_EQ(1, list.MoveNext());
    EXPECT_EQ(0, list.MoveNext());
    EXPECT_EQ("ab[c]", Dump(list));
    EXPECT_EQ(1, list.IsAtTail());
    list.MoveFirst();
    list.AddHead(KwString("x"));
    EXPECT_EQ("x[a]bc", Dump(list));
    EXPECT_EQ(0, list.IsAtHead());
    EXPECT_EQ(1, list.MovePrev());
    EXPECT_EQ(0, list.MovePrev());
    EXPECT_EQ(1, list.IsAtHead());
    EXPECT_EQ(1, list.MoveLast());
    EXPECT_EQ(1, list.IsAtTail());
}

// Catches: links broken by an insertion at either end or in the middle.
TEST(List, InsertNextToTheCursor)
{
    struct Row {
        int cursorSteps;
        int after;
        const char* expected;
    } rows[] = {
        {1, 1, "a[b]nc"}, {1, 0, "an[b]c"}, {0, 0, "n[a]bc"},
        {2, 1, "ab[c]n"}, {0, 1, "[a]nbc"}, {2, 0, "abn[c]"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        TKwList<KwString> list;
        Fill(list, "abc");
        for (int s = 0; s < rows[i].cursorSteps; ++s)
            list.MoveNext();
        EXPECT_EQ(1, list.InsertAtCurrent(KwString("n"), rows[i].after)) << "row " << i;
        EXPECT_EQ(rows[i].expected, Dump(list)) << "row " << i;
        EXPECT_EQ(4, list.GetCount()) << "row " << i;
        // Walking back from the tail checks the prev links too.
        std::string backwards;
        list.MoveLast();
        do
            backwards = std::string(list.GetCurrent()->data) + backwards;
        while (list.MovePrev());
        std::string plain(rows[i].expected);
        plain.erase(std::remove(plain.begin(), plain.end(), '['), plain.end());
        plain.erase(std::remove(plain.begin(), plain.end(), ']'), plain.end());
        EXPECT_EQ(plain, backwards) << "row " << i;
    }
}

// Catches: a removal that leaves the cursor dangling or on the wrong side.
TEST(List, RemoveMovesTheCursorOn)
{
    TKwList<KwString> list;
    Fill(list, "abc");
    list.MoveNext();
    EXPECT_EQ(1, list.RemoveCurrent());
    EXPECT_EQ("a[c]", Dump(list));
    EXPECT_EQ(1, list.RemoveCurrent());
    EXPECT_EQ("[a]", Dump(list));
    EXPECT_EQ(1, list.RemoveCurrent());
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.GetCurrent());
    EXPECT_EQ(0, list.IsAtHead());
    EXPECT_EQ(1, list.AddTail(KwString("z"))); // a list emptied by removal works again
    EXPECT_EQ("[z]", Dump(list));

    TKwList<int> numbers;
    for (int i = 0; i < 5; ++i)
        numbers.AddTail(i);
    numbers.MoveFirst();
    int removed = 0;
    while (numbers.GetCount() > 0) {
        EXPECT_EQ(removed, *numbers.GetCurrent());
        numbers.RemoveCurrent();
        ++removed;
    }
    EXPECT_EQ(5, removed);
}

// Catches: SetCurrent that stores a dangling reference to its argument.
TEST(List, SetCurrentCopiesTheValue)
{
    TKwList<KwString> list;
    Fill(list, "ab");
    {
        KwString temporary("replaced");
        EXPECT_EQ(1, list.SetCurrent(temporary));
    }
    EXPECT_EQ("[replaced]b", Dump(list));
}

// Catches: a copy that shares nodes with its source, self-assignment that
// empties the list, and the copy walk not leaving the source on its tail.
TEST(List, CopiesAndClones)
{
    TKwList<KwString> source;
    Fill(source, "abc");
    TKwList<KwString> target;
    Fill(target, "xy");
    target = source;
    EXPECT_EQ("[a]bc", Dump(target));
    EXPECT_EQ(1, source.IsAtTail());

    source.MoveFirst();
    source.MoveNext();
    source = source;
    EXPECT_EQ("a[b]c", Dump(source));

    TKwList<KwString> copy(source);
    EXPECT_EQ("[a]bc", Dump(copy));
    copy.MoveFirst();
    copy.SetCurrent(KwString("q"));
    EXPECT_EQ("ab[c]", Dump(source));

    KwObject* cloned = source.Clone();
    ASSERT_NE(nullptr, cloned);
    TKwList<KwString>* clone = dynamic_cast<TKwList<KwString>*>(cloned);
    ASSERT_NE(nullptr, clone);
    EXPECT_STREQ("KwObject.TKwList", clone->GetTypePath());
    EXPECT_EQ("[a]bc", Dump(*clone));
    EXPECT_EQ(0, cloned->Release()); // the clone came with one reference
}

// Catches: pointer lists that free or release what they point to.
TEST(List, PointerElementsAreNotOwned)
{
    KwString* item = new KwString("kept");
    item->AddRef();
    {
        TKwList<KwString*> list;
        list.AddTail(item);
        list.MoveFirst();
        list.RemoveCurrent();
        list.AddTail(item);
    }
    EXPECT_STREQ("kept", item->data);
    EXPECT_EQ(0, item->Release());
}

// Catches: growth at the wrong moment or items lost when the slots move.
TEST(Vector, GrowsByTenKeepingItems)
{
    TKwVector<void*> v;
    int values[25];
    EXPECT_EQ(10, v.capacity);
    for (int i = 0; i < 10; ++i)
        v.Add(&values[i]);
    EXPECT_EQ(10, v.capacity);
    v.Add(&values[10]);
    EXPECT_EQ(20, v.capacity);
    for (int i = 11; i < 25; ++i)
        v.Add(&values[i]);
    EXPECT_EQ(30, v.capacity);
    ASSERT_EQ(25, v.count);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(&values[i], v.GetAt(i)) << "index " << i;
    EXPECT_EQ(nullptr, v.GetAt(-1));
    EXPECT_EQ(nullptr, v.GetAt(25));
}

// Catches: off-by-one range checks and shifts in insertion and removal.
TEST(Vector, InsertAndRemoveShiftItems)
{
    int a, b, c, n;
    TKwVector<void*> v;
    v.Add(&a);
    v.Add(&b);
    v.Add(&a);
    EXPECT_EQ(1, v.InsertAt(3, &c)); // count: appends
    EXPECT_EQ(0, v.InsertAt(5, &n));
    EXPECT_EQ(0, v.InsertAt(-1, &n));
    EXPECT_EQ(1, v.InsertAt(0, &n));
    void* expected[] = {&n, &a, &b, &a, &c};
    ASSERT_EQ(5, v.count);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], v.GetAt(i)) << "index " << i;

    EXPECT_EQ(1, v.Remove(&a)); // only the first slot holding it
    void* afterRemove[] = {&n, &b, &a, &c};
    ASSERT_EQ(4, v.count);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(afterRemove[i], v.GetAt(i)) << "index " << i;
    EXPECT_EQ(0, v.Remove(&expected));
    EXPECT_EQ(&c, v.RemoveAt(3));
    EXPECT_EQ(nullptr, v.RemoveAt(3));
    EXPECT_EQ(&n, v.RemoveAt(0));
    EXPECT_EQ(2, v.count);
    EXPECT_EQ(&b, v.GetAt(0));

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(1, v.InsertAt(1, &n));
    EXPECT_EQ(11, v.count);
    EXPECT_EQ(20, v.capacity);
    EXPECT_EQ(&a, v.GetAt(10));
}

// Catches: a copy sharing the slot array (double free) or keeping old items.
TEST(Vector, CopiesAndClones)
{
    int a, b, c;
    TKwVector<void*> source;
    source.Add(&a);
    source.Add(&b);
    TKwVector<void*> target;
    target.Add(&c);
    target.Add(&c);
    target.Add(&c);
    target = source;
    ASSERT_EQ(2, target.count);
    EXPECT_EQ(&a, target.GetAt(0));
    EXPECT_EQ(&b, target.GetAt(1));
    target = target;
    EXPECT_EQ(2, target.count);
    TKwVector<void*> copy(source);
    copy.Add(&c);
    EXPECT_EQ(2, source.count);
    KwObject* cloned = source.Clone();
    TKwVector<void*>* clone = dynamic_cast<TKwVector<void*>*>(cloned);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(2, clone->count);
    EXPECT_EQ(&b, clone->GetAt(1));
    EXPECT_EQ(0, cloned->Release());
}

namespace {

typedef TKwMap<KwString, KwString> StringMap;

std::string Keys(StringMap& map)
{
    std::string out;
    if (map.MoveFirst()) {
        do
            out += std::string(map.GetCurrentKey().data) + ",";
        while (map.MoveNext());
    }
    return out;
}

} // namespace

// Catches: an order by signed chars or by case, and a Put that replaces.
TEST(Map, OrderIsUnsignedBytesAndPutKeepsOld)
{
    StringMap map;
    const char* keys[] = {"b", "a", "C", "\xD6\xD0", "", "ab", "~"};
    for (const char* k : keys)
        EXPECT_EQ(1, map.Put(KwString(k), KwString("v")));
    EXPECT_EQ(",C,a,ab,b,~,\xD6\xD0,", Keys(map));

    EXPECT_EQ(1, map.Put(KwString("k"), KwString("1")));
    EXPECT_EQ(0, map.Put(KwString("k"), KwString("2")));
    KwString value("sentinel");
    EXPECT_EQ(1, map.Get(KwString("k"), value));
    EXPECT_STREQ("1", value.data);
    value = "sentinel";
    EXPECT_EQ(0, map.Get(KwString("K"), value));
    EXPECT_STREQ("sentinel", value.data);
    EXPECT_EQ(1, map.ContainsKey(KwString("\xD6\xD0")));
    EXPECT_EQ(1, map.ContainsValue(KwString("1")));
    EXPECT_EQ(0, map.ContainsValue(KwString("2")));
    EXPECT_EQ(0, map.ContainsValue(KwString("V")));
}

// Catches: a null-data key merged with "" on lookup, or stored as null.
TEST(Map, NullDataKeyIsStoredAsEmpty)
{
    KwString nullKey("   ");
    nullKey.TrimLeft();
    ASSERT_EQ(nullptr, nullKey.data);
    StringMap map;
    EXPECT_EQ(1, map.Put(nullKey, KwString("v")));
    EXPECT_EQ(1, map.ContainsKey(KwString("")));
    EXPECT_EQ(0, map.ContainsKey(nullKey));
    EXPECT_EQ(0, map.Put(KwString(""), KwString("w")));
    KwString removed = map.Remove(nullKey);
    EXPECT_EQ(0, removed.length);
    EXPECT_EQ(1, map.GetCount());
    map.MoveFirst();
    ASSERT_NE(nullptr, map.GetCurrentKey().data);
    EXPECT_STREQ("", map.GetCurrentKey().data);
}

// Catches: a cursor left on an erased entry, and a MoveNext after Remove
// that skips the follower.
TEST(Map, RemoveDuringIteration)
{
    StringMap map;
    map.Put(KwString("a"), KwString("1"));
    map.Put(KwString("b"), KwString("2"));
    map.Put(KwString("c"), KwString("3"));
    map.MoveFirst();
    KwString removed = map.Remove(KwString("b"));
    EXPECT_STREQ("2", removed.data);
    EXPECT_STREQ("c", map.GetCurrentKey().data);
    EXPECT_EQ(1, map.MoveNext());
    EXPECT_STREQ("c", map.GetCurrentKey().data);
    EXPECT_STREQ("3", map.GetCurrentValue().data);

    map.MoveFirst();
    map.Remove(KwString("c"));
    EXPECT_EQ(0, map.GetCurrentKey().length);
    EXPECT_EQ(0, map.GetCurrentValue().length);
    EXPECT_EQ(0, map.MoveNext());
    EXPECT_EQ(0, map.MoveNext());

    // Removing every entry as it is visited visits each once.
    StringMap all;
    const char* keys[] = {"d", "a", "c", "b", "e"};
    for (const char* k : keys)
        all.Put(KwString(k), KwString(k));
    std::string visited;
    if (all.MoveFirst()) {
        do {
            KwString key = all.GetCurrentKey();
            if (!key.length)
                break;
            visited += key.data;
            all.Remove(key);
        } while (all.MoveNext());
    }
    EXPECT_EQ("abcde", visited);
    EXPECT_EQ(1, all.IsEmpty());

    // An absent key still marks a removal: the next MoveNext stays.
    map.Put(KwString("b"), KwString("2"));
    map.MoveFirst();
    EXPECT_EQ(0, map.Remove(KwString("zz")).length);
    EXPECT_EQ(1, map.MoveNext());
    EXPECT_STREQ("a", map.GetCurrentKey().data);
    EXPECT_EQ(1, map.MoveNext());
    EXPECT_STREQ("b", map.GetCurrentKey().data);
}

// Catches: an empty MoveFirst that moves the cursor, and copies sharing
// entries or cursors.
TEST(Map, EmptyMapCopiesAndClones)
{
    StringMap empty;
    EXPECT_EQ(0, empty.MoveFirst());
    EXPECT_EQ(0, empty.GetCurrentKey().length);
    EXPECT_EQ(0, empty.MoveNext());
    EXPECT_EQ(1, empty.IsEmpty());

    StringMap source;
    source.Put(KwString("x"), KwString("1"));
    source.Put(KwString("y"), KwString("2"));
    StringMap target;
    target.Put(KwString("old"), KwString("0"));
    target = source;
    EXPECT_EQ("x,y,", Keys(target));
    EXPECT_EQ(0, source.GetCurrentKey().length) << "the copy walk ends the source at the end";
    StringMap copy(source);
    copy.Put(KwString("z"), KwString("3"));
    EXPECT_EQ(2, source.GetCount());
    target = target;
    EXPECT_EQ(2, target.GetCount());

    KwObject* cloned = source.Clone();
    StringMap* clone = dynamic_cast<StringMap*>(cloned);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("x,y,", Keys(*clone));
    EXPECT_EQ(0, cloned->Release());

    source.RemoveAll();
    EXPECT_EQ(0, source.GetCount());
    EXPECT_EQ(0, source.MoveNext());
}

// Catches: the pointer map freeing its values or reading them at the end.
TEST(Map, PointerValuesAreNotOwned)
{
    int counter = 5;
    TKwMap<KwString, int*> map;
    EXPECT_EQ(1, map.Put(KwString("Cls"), &counter));
    EXPECT_EQ(1, map.ContainsValue(&counter));
    int* found = nullptr;
    EXPECT_EQ(1, map.Get(KwString("Cls"), found));
    EXPECT_EQ(&counter, found);
    map.MoveFirst();
    EXPECT_EQ(&counter, map.GetCurrentValue());
    EXPECT_EQ(0, map.MoveNext());
    EXPECT_EQ(nullptr, map.GetCurrentValue());
    EXPECT_EQ(nullptr, map.Remove(KwString("none")));
    EXPECT_EQ(&counter, map.Remove(KwString("Cls")));
    map.Put(KwString("again"), &counter);
    map.RemoveAll();
    EXPECT_EQ(5, counter);
}
