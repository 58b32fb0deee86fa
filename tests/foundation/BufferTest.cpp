// The byte buffer and the stream over it: positions, results and error codes
// of every edge that decoders and images depend on.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>

#include <string>
#include <thread>

#include "foundation/KwBuffer.h"
#include "foundation/KwStream.h"

using namespace KwSDK;

namespace {

std::string Bytes(KwBuffer& b)
{
    if (b.GetSize() == 0)
        return std::string();
    return std::string(static_cast<const char*>(b.GetData(0)), b.GetSize());
}

KwBuffer* NewBuffer(const char* text)
{
    KwBuffer* b = new KwBuffer(text, (int)strlen(text));
    b->AddRef();
    return b;
}

} // namespace

// Catches a WriteAt that grows the block or moves the position past the end.
TEST(Buffer, WriteAtCutsAtTheEnd)
{
    KwBuffer b(4);
    EXPECT_EQ(b.WriteAt(2, "abcd", 4), 2);
    EXPECT_EQ(b.GetSize(), 4);
    EXPECT_EQ(b.Tell(), 4);
    EXPECT_EQ(Bytes(b), std::string("\0\0ab", 4));
    EXPECT_EQ(b.WriteAt(0, "x", 0), 0);
    EXPECT_EQ(b.WriteAt(5, "x", 1), -1);
    EXPECT_EQ(b.GetErrorCode(), (int)BUFFER_ERR_BAD_PARAMETER);
    KwBuffer empty;
    EXPECT_EQ(empty.WriteAt(0, "x", 1), -1);
    EXPECT_EQ(empty.GetErrorCode(), (int)BUFFER_ERR_NO_BUFFER);
}

// Catches end-of-data confused with an error (decoders loop until -1).
TEST(Buffer, ReadResultsAtTheEndAndOnEmpty)
{
    KwBuffer b("wxyz", 4);
    char dst[8] = { 0 };
    EXPECT_EQ(b.ReadAt(4, dst, 1), -1);
    EXPECT_EQ(b.GetErrorCode(), 0);
    EXPECT_EQ(b.ReadAt(1, dst, 10), 3);
    EXPECT_EQ(std::string(dst, 3), "xyz");
    EXPECT_EQ(b.Tell(), 4);
    EXPECT_EQ(b.Read(dst, 1), -1);
    EXPECT_EQ(b.ReadAt(-1, dst, 1), 0);
    EXPECT_EQ(b.GetErrorCode(), (int)BUFFER_ERR_BAD_PARAMETER);

    KwBuffer empty;
    EXPECT_EQ(empty.ReadAt(0, dst, 1), 0);
    EXPECT_EQ(empty.GetErrorCode(), (int)BUFFER_ERR_NO_BUFFER);
    EXPECT_EQ(empty.Read(dst, 1), 0);
    EXPECT_EQ(empty.GetErrorCode(), (int)BUFFER_ERR_NO_BUFFER);
    EXPECT_EQ(empty.GetData(0), nullptr);
    EXPECT_EQ(empty.Tell(), -1);
    EXPECT_STREQ(empty.GetErrorText(empty.GetErrorCode()), "No buffer alloc");
}

// Seek takes the origin first: a swapped pair would pass origin 2 as an
// offset and fail every row.
TEST(Buffer, SeekOriginComesFirst)
{
    struct Row { int origin, offset, result, position; };
    const Row rows[] = {
        { 2, -1, 3, 3 },  { 2, 1, -1, 1 },  { 0, 4, 4, 4 },  { 0, 5, -1, 1 },
        { 0, -1, -1, 1 }, { 1, 2, 3, 3 },   { 1, -2, -1, 1 }, { 2, -4, 0, 0 },
        { 2, -5, -1, 1 }, { 7, 0, -1, 1 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwBuffer b("abcd", 4);
        b.Seek(0, 1);
        EXPECT_EQ(b.Seek(rows[i].origin, rows[i].offset), rows[i].result) << "row " << i;
        EXPECT_EQ(b.Tell(), rows[i].position) << "row " << i;
        if (rows[i].result == -1) {
            b.Seek(rows[i].origin, rows[i].offset);
            EXPECT_STREQ(b.GetErrorText(b.GetErrorCode()), "Paramater is wrong") << "row " << i;
        }
    }
    KwBuffer empty;
    EXPECT_EQ(empty.Seek(0, 0), -1);
    EXPECT_EQ(empty.GetErrorCode(), (int)BUFFER_ERR_NO_BUFFER);
}

// Catches heap garbage in the gap that growing leaves (images are sized by
// growing and read back whole).
TEST(Buffer, GrowingFillsTheGapWithZeros)
{
    KwBuffer b("abcd", 4);
    EXPECT_EQ(b.WriteAtGrow(6, "xy", 2), 2);
    EXPECT_EQ(Bytes(b), std::string("abcd\0\0xy", 8));
    EXPECT_EQ(b.Tell(), 8);

    KwBuffer r("abcd", 4);
    ASSERT_EQ(r.Resize(4096), 1);
    const unsigned char* p = static_cast<const unsigned char*>(r.GetData(0));
    int nonzero = 0;
    for (int i = 4; i < 4096; ++i)
        nonzero += p[i] != 0;
    EXPECT_EQ(nonzero, 0);
    EXPECT_EQ(memcmp(p, "abcd", 4), 0);

    KwBuffer fresh;
    ASSERT_EQ(fresh.Alloc(4096), 1);
    p = static_cast<const unsigned char*>(fresh.GetData(0));
    nonzero = 0;
    for (int i = 0; i < 4096; ++i)
        nonzero += p[i] != 0;
    EXPECT_EQ(nonzero, 0);
}

TEST(Buffer, ResizeKeepsTheHeadAndClampsThePosition)
{
    KwBuffer b("abcdef", 6);
    b.Seek(0, 5);
    EXPECT_EQ(b.Resize(3), 1);
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_EQ(b.Tell(), 3);
    EXPECT_EQ(b.Resize(0), 0);
    EXPECT_EQ(b.GetErrorCode(), (int)BUFFER_ERR_BAD_PARAMETER);
    EXPECT_EQ(Bytes(b), "abc");
}

// Catches an insert that loses the tail or leaves the position at offset.
TEST(Buffer, InsertAppendAndRemoveRange)
{
    KwBuffer b("abc", 3);
    EXPECT_EQ(b.InsertAt(1, "XY", 2), 1);
    EXPECT_EQ(Bytes(b), "aXYbc");
    EXPECT_EQ(b.Tell(), 3);
    EXPECT_EQ(b.Insert("-", 1), 1);
    EXPECT_EQ(Bytes(b), "aXY-bc");
    EXPECT_EQ(b.InsertAt(7, "z", 1), 0);
    EXPECT_EQ(b.InsertAt(6, "z", 1), 1);
    EXPECT_EQ(Bytes(b), "aXY-bcz");

    KwBuffer a;
    EXPECT_EQ(a.Append("z", 1), 1);
    EXPECT_EQ(Bytes(a), "z");
    EXPECT_EQ(a.Tell(), 1);
    EXPECT_EQ(a.Append("yx", 2), 2);
    EXPECT_EQ(Bytes(a), "zyx");
    EXPECT_EQ(a.Tell(), 3);

    // The general case keeps the byte at last; the full range empties.
    KwBuffer r("abcdef", 6);
    EXPECT_EQ(r.RemoveRange(1, 3), 1);
    EXPECT_EQ(Bytes(r), "adef");
    EXPECT_EQ(r.Tell(), 0);
    EXPECT_EQ(r.RemoveRange(2, 2), 1);
    EXPECT_EQ(Bytes(r), "adef");
    EXPECT_EQ(r.RemoveRange(2, 4), 0);
    EXPECT_EQ(r.GetErrorCode(), (int)BUFFER_ERR_BAD_PARAMETER);
    EXPECT_EQ(r.RemoveRange(0, 3), 1);
    EXPECT_EQ(r.GetSize(), 0);
    EXPECT_EQ(r.RemoveRange(0, 0), 1);
    EXPECT_EQ(r.GetErrorCode(), (int)BUFFER_ERR_NO_BUFFER);
}

// Catches a shallow clone (shared block) or a copy that drops the position.
TEST(Buffer, CloneAndCopyToAreDeep)
{
    KwBuffer b("hello", 5);
    b.Seek(0, 2);
    KwBuffer* c = dynamic_cast<KwBuffer*>(b.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->GetData(0), b.GetData(0));
    EXPECT_EQ(Bytes(*c), "hello");
    EXPECT_EQ(c->Tell(), 2);
    EXPECT_STREQ(c->GetTypePath(), "KwObject.KwBuffer");
    EXPECT_EQ(c->Release(), 0);

    KwBuffer target("xx", 2);
    b.ReadAt(9, nullptr, 0);  // leaves a bad-parameter code to be copied
    b.CopyTo(&target);
    EXPECT_EQ(target.GetErrorCode(), (int)BUFFER_ERR_BAD_PARAMETER);
    EXPECT_EQ(Bytes(target), "hello");
    KwBuffer empty;
    empty.CopyTo(&target);
    EXPECT_EQ(target.GetSize(), 0);
    EXPECT_EQ(target.GetData(0), nullptr);
}

// Catches a seek into a buffer that cannot be allocated reported as done.
TEST(Buffer, AllocationFailureLeavesTheBufferAsItWas)
{
    KwBuffer b("abc", 3);
    EXPECT_EQ(b.Resize(0x7FFFFFF0), 0);
    EXPECT_EQ(b.GetErrorCode(), (int)BUFFER_ERR_ALLOC);
    EXPECT_STREQ(b.GetErrorText(b.GetErrorCode()), "Alloc memory fail");
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_EQ(b.WriteAtGrow(0x7FFFFFF0, "x", 1), 0);
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_EQ(b.Append("x", 0x7FFFFFFF), 0);
    EXPECT_EQ(Bytes(b), "abc");
}

// ---- the stream over a buffer ----

TEST(BufferStream, ReadsToTheEndThenReportsNothingLeft)
{
    KwBufferStream s("hello", 5);
    char dst[16] = { 0 };
    EXPECT_EQ(s.Available(), 5);
    EXPECT_EQ(s.Read(dst, 10), 5);
    EXPECT_EQ(std::string(dst, 5), "hello");
    EXPECT_EQ(s.Available(), -1);
    EXPECT_EQ(s.Read(dst, 1), 0);
    EXPECT_STREQ(s.GetTypePath(), "KwObject.IKwIOStream.KwBufferStream");
}

// Catches a seek past the end that grows a read-only stream, or fills the
// growth with garbage.
TEST(BufferStream, SeekPastTheEndGrowsOnlyWhenWritable)
{
    KwBufferStream s("hello", 5);
    s.SetMode(STREAM_MODE_READ);
    EXPECT_EQ(s.Seek(10, 0), 0);
    KwBuffer* b = s.GetBuffer();
    EXPECT_EQ(b->GetSize(), 5);
    s.SetMode(STREAM_MODE_READ_WRITE);
    EXPECT_EQ(s.Seek(10, 0), 1);
    EXPECT_EQ(b->GetSize(), 10);
    EXPECT_EQ(Bytes(*b), std::string("hello\0\0\0\0\0", 10));
    EXPECT_EQ(s.Tell(), 10);
    EXPECT_EQ(s.Seek(-3, 2), 1);
    EXPECT_EQ(s.Tell(), 7);
    EXPECT_EQ(s.Seek(-8, 1), 0);
    EXPECT_EQ(s.Tell(), 7);
    EXPECT_EQ(s.Seek(100, 9), 1);  // unknown origin keeps the position
    EXPECT_EQ(s.Tell(), 7);
    b->Release();
}

TEST(BufferStream, ModesRefuseReadOrWrite)
{
    char dst[4];
    KwBufferStream s("abc", 3);
    s.SetMode(STREAM_MODE_WRITE);
    EXPECT_EQ(s.Read(dst, 1), -1);
    s.SetMode(STREAM_MODE_READ);
    EXPECT_EQ(s.Write("x", 1), -1);
    s.SetMode(STREAM_MODE_APPEND);
    EXPECT_EQ(s.Read(dst, 1), 1);
    EXPECT_EQ(s.Write("x", 1), 1);
}

// Catches writes that do not grow exactly to fit, or overwrite the wrong
// place.
TEST(BufferStream, WritesGrowTheBufferExactly)
{
    KwBufferStream s;
    EXPECT_EQ(s.Write("abc", 3), 3);
    EXPECT_EQ(s.Tell(), 3);
    KwBuffer* b = s.GetBuffer();
    EXPECT_EQ(Bytes(*b), "abc");
    s.Seek(1, 0);
    EXPECT_EQ(s.Write("XYZW", 4), 4);
    EXPECT_EQ(Bytes(*b), "aXYZW");
    EXPECT_EQ(s.Write("", 0), -1);
    b->Release();
}

// A closed stream used to grow its buffer and overwrite the first bytes.
TEST(BufferStream, WriteToAClosedStreamChangesNothing)
{
    KwBufferStream s("hello", 5);
    ASSERT_EQ(s.Close(), 1);
    EXPECT_EQ(s.Write("XY", 2), -1);
    KwBuffer* b = s.GetBuffer();
    EXPECT_EQ(Bytes(*b), "hello");
    char dst[2];
    EXPECT_EQ(s.Read(dst, 1), 0);
    EXPECT_EQ(s.Available(), -1);
    ASSERT_EQ(s.Open(), 1);
    EXPECT_EQ(s.Available(), 5);
    b->Release();
}

// SetData used to report success after a failed allocation.
TEST(BufferStream, SetDataReportsAllocationFailure)
{
    KwBufferStream s("abc", 3);
    EXPECT_EQ(s.SetData(nullptr, 3), 0);
    EXPECT_EQ(s.SetData("abc", 0), 0);
    static const char big = 0;
    // The size is refused by the allocator before any byte is read.
    EXPECT_EQ(s.SetData(&big, 0x7FFFFFFF), 0);
    EXPECT_EQ(s.GetErrorCode(), (int)BUFFER_ERR_ALLOC);
    EXPECT_EQ(s.SetData("xyz", 3), 1);
    char dst[3];
    EXPECT_EQ(s.Read(dst, 3), 3);
    EXPECT_EQ(std::string(dst, 3), "xyz");
}

// Two streams on one buffer keep their own positions; the shared buffer
// must outlive the stream that let go of it.
TEST(BufferStream, SharedBufferKeepsItsOwnPositions)
{
    KwBuffer* shared = NewBuffer("0123456789");
    KwBufferStream* a = new KwBufferStream(shared);
    a->AddRef();
    KwBufferStream b(shared);
    char dst[4] = { 0 };
    EXPECT_EQ(a->Read(dst, 3), 3);
    EXPECT_EQ(std::string(dst, 3), "012");
    EXPECT_EQ(b.Read(dst, 2), 2);
    EXPECT_EQ(std::string(dst, 2), "01");
    EXPECT_EQ(a->Tell(), 3);
    a->Release();
    EXPECT_EQ(b.Read(dst, 2), 2);
    EXPECT_EQ(std::string(dst, 2), "23");
    EXPECT_EQ(shared->Release(), 1);  // b still holds it
}

TEST(BufferStream, SetBufferToTheSameBufferKeepsIt)
{
    KwBuffer* shared = NewBuffer("abc");
    KwBufferStream s(shared);
    shared->Release();  // the stream's reference alone keeps it
    EXPECT_EQ(s.SetBuffer(shared), 1);
    char dst[3];
    EXPECT_EQ(s.Read(dst, 3), 3);
    EXPECT_EQ(std::string(dst, 3), "abc");
    EXPECT_EQ(s.SetBuffer(nullptr), 0);
}

TEST(BufferStream, CloneOwnsACopyAndStartsOpen)
{
    KwBufferStream s("abc", 3);
    s.Seek(2, 0);
    s.Close();
    KwBufferStream* c = dynamic_cast<KwBufferStream*>(s.Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Tell(), 0);
    EXPECT_EQ(c->Available(), 3);
    KwBuffer* mine = s.GetBuffer();
    KwBuffer* theirs = c->GetBuffer();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(Bytes(*theirs), "abc");
    mine->Release();
    theirs->Release();
    c->Release();
}

// Other holders of the buffer serialise with the stream through the
// buffer's own lock: while it is held elsewhere, a stream write must wait.
TEST(BufferStream, WriteWaitsForTheBuffersLock)
{
    KwBuffer* shared = new KwBuffer("abc", 3);
    shared->AddRef();
    KwBufferStream s(shared);
    s.Seek(0, 2);
    ASSERT_EQ(shared->Lock(-1), 1);
    std::thread writer([&s] { s.Write("xyz", 3); });
    Sleep(300);
    EXPECT_EQ(shared->GetSize(), 3) << "the write did not wait for the lock";
    shared->Unlock();
    writer.join();
    EXPECT_EQ(Bytes(*shared), "abcxyz");
    EXPECT_EQ(shared->Release(), 1);
}
