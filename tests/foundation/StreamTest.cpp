// Typed stream reads and writes byte for byte, on memory and on files, and
// the file stream's open, seek and error behaviour.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "IoTestSupport.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwParam.h"
#include "foundation/KwStream.h"

using namespace KwSDK;

namespace {

// Writes one value of each type and records the result of each call.
std::string WriteAllTypes(IKwIOStream& s)
{
    std::string results;
    results += (char)('0' + s.WriteByte(0x1FF));
    results += (char)('0' + s.WriteInt(0x01020304));
    results += (char)('0' + s.WriteShort(0x12345678));
    results += (char)('0' + s.WriteLong(-2));
    results += (char)('0' + s.WriteUInt(0xCAFEBABEu));
    results += (char)('0' + s.WriteFloat(1.5f));
    results += (char)('0' + s.WriteDouble(-0.25));
    results += (char)('0' + s.WriteString(KwString("ab")));
    results += (char)('0' + s.WriteString(KwString()));
    return results;
}

// Little-endian memory form, strings with their NUL.
const std::string kAllTypes(
    "\xFF"
    "\x04\x03\x02\x01"
    "\x78\x56"
    "\xFE\xFF\xFF\xFF"
    "\xBE\xBA\xFE\xCA"
    "\x00\x00\xC0\x3F"
    "\x00\x00\x00\x00\x00\x00\xD0\xBF"
    "ab\x00"
    "\x00",
    31);

void ReadAllTypes(IKwIOStream& s)
{
    EXPECT_EQ((unsigned char)s.ReadByte(), 0xFF);
    EXPECT_EQ(s.ReadInt(), 0x01020304);
    EXPECT_EQ(s.ReadShort(), 0x5678);
    EXPECT_EQ(s.ReadLong(), -2);
    EXPECT_EQ(s.ReadUInt(), 0xCAFEBABEu);
    EXPECT_EQ(s.ReadFloat(), 1.5f);
    EXPECT_EQ(s.ReadDouble(), -0.25);
    KwString a = s.ReadString();
    EXPECT_TRUE(a == "ab");
    KwString empty = s.ReadString();
    EXPECT_EQ(empty.length, 0);
}

std::string BufferBytes(KwBufferStream& s)
{
    KwBuffer* b = s.GetBuffer();
    std::string bytes(static_cast<const char*>(b->GetData(0)), b->GetSize());
    b->Release();
    return bytes;
}

} // namespace

// Catches a byte-order or width mistake in any typed operation.
TEST(TypedStream, MemoryRoundTripIsByteExact)
{
    KwBufferStream s;
    EXPECT_EQ(WriteAllTypes(s), "111111111");
    EXPECT_EQ(BufferBytes(s), kAllTypes);
    s.Seek(0, 0);
    ReadAllTypes(s);
    EXPECT_EQ(s.Available(), -1);
}

TEST(TypedStream, ShortReadsGiveZeroAndConsume)
{
    struct Row { std::string bytes; int which; };
    // which: 0 ReadInt, 1 ReadShort, 2 ReadDouble, 3 ReadFloat, 4 ReadUInt
    const Row rows[] = {
        { std::string("\x01\x02\x03", 3), 0 }, { std::string("\x01", 1), 1 },
        { std::string("\x01\x02\x03\x04\x05\x06\x07", 7), 2 },
        { std::string("\x01\x02", 2), 3 },     { std::string("\xFF\xFF\xFF", 3), 4 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwBufferStream s(rows[i].bytes.data(), (int)rows[i].bytes.size());
        double got = -1;
        switch (rows[i].which) {
        case 0: got = s.ReadInt(); break;
        case 1: got = s.ReadShort(); break;
        case 2: got = s.ReadDouble(); break;
        case 3: got = s.ReadFloat(); break;
        case 4: got = s.ReadUInt(); break;
        }
        EXPECT_EQ(got, 0.0) << "row " << i;
        EXPECT_EQ(s.Available(), -1) << "row " << i;
    }
    KwBufferStream s("\x34\x12", 2);
    EXPECT_EQ(s.ReadShort(), 0x1234);
    EXPECT_EQ(s.ReadByte(), 0);
}

// Catches a string read that stops on the wrong byte or keeps a cut string.
TEST(TypedStream, ReadStringStopsAtTheNul)
{
    KwBufferStream s("ab\0c", 4);
    KwString a = s.ReadString();
    EXPECT_TRUE(a == "ab");
    EXPECT_EQ(s.Tell(), 3);
    EXPECT_EQ(s.ReadByte(), 'c');

    KwBufferStream cut("ab", 2);
    EXPECT_EQ(cut.ReadString().length, 0);
    EXPECT_EQ(cut.Available(), -1);

    // Longer than any internal chunk.
    std::string longText(1000, 'q');
    longText.push_back('\0');
    KwBufferStream big(longText.data(), (int)longText.size());
    KwString read = big.ReadString();
    EXPECT_EQ(read.length, 1000);
    EXPECT_EQ(std::string(read.data, read.length), std::string(1000, 'q'));
}

class FileStream : public ScratchFolder {};

// The same bytes must land in a file, with no text-mode translation.
TEST_F(FileStream, FileRoundTripIsByteExact)
{
    std::string path = Path("typed.bin");
    KwFileStream w;
    ASSERT_EQ(w.Open(path.c_str(), STREAM_MODE_WRITE), 1);
    EXPECT_EQ(WriteAllTypes(w), "111111111");
    EXPECT_EQ(w.Write("\r\n\n\x1A", 4), 4);
    EXPECT_EQ(w.Close(), 1);
    EXPECT_EQ(ReadRaw(path), kAllTypes + "\r\n\n\x1A");

    KwFileStream r;
    ASSERT_EQ(r.Open(KwString(path.c_str()), STREAM_MODE_READ), 1);
    EXPECT_EQ(r.Available(), (int)kAllTypes.size() + 4);
    ReadAllTypes(r);
    EXPECT_EQ(r.Available(), 4);
}

TEST_F(FileStream, NotOpenReportsItsCode)
{
    KwFileStream s;
    char c;
    EXPECT_EQ(s.Read(&c, 1), -1);
    EXPECT_EQ(s.GetErrorCode(), (int)STREAM_ERR_NOT_OPEN);
    EXPECT_STREQ(s.GetErrorText(s.GetErrorCode()), "File is not openned");
    EXPECT_EQ(s.Tell(), -1);
    EXPECT_EQ(s.GetErrorCode(), (int)STREAM_ERR_NOT_OPEN);
    EXPECT_EQ(s.Available(), -1);
    EXPECT_EQ(s.GetErrorCode(), (int)STREAM_ERR_NOT_OPEN);
    EXPECT_EQ(s.Write("x", 1), -1);
    EXPECT_EQ(s.Seek(0, 0), 0);
    EXPECT_EQ(s.Flush(), 0);
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.GetErrorCode(), (int)STREAM_ERR_NOT_OPEN);
    EXPECT_STREQ(s.GetTypePath(), "KwObject.IKwIOStream.KwFileStream");

    const struct { int code; const char* text; } texts[] = {
        { 0, "Success" },
        { (int)STREAM_ERR_OPEN, "Open file fail" },
        { (int)STREAM_ERR_LENGTH, "Can not get file length" },
        { (int)STREAM_ERR_READ, "Read file data fail" },
        { (int)STREAM_ERR_WRITE, "Write file data fail" },
        { (int)STREAM_ERR_SEEK, "File seek fail" },
        { 42, "Success" },
    };
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i)
        EXPECT_STREQ(s.GetErrorText(texts[i].code), texts[i].text) << "row " << i;
}

TEST_F(FileStream, OpenModes)
{
    std::string missing = Path("missing.txt");
    KwFileStream s;
    EXPECT_EQ(s.Open(missing.c_str(), STREAM_MODE_READ), 0);
    EXPECT_EQ(s.GetErrorCode(), (int)STREAM_ERR_OPEN);
    EXPECT_EQ(s.Open(missing.c_str(), STREAM_MODE_READ_WRITE), 0);
    EXPECT_EQ(s.Open(missing.c_str(), STREAM_MODE_WRITE), 1);
    EXPECT_EQ(s.GetErrorCode(), 0);
    EXPECT_EQ(s.Write("0123456789", 10), 10);
    // Unflushed bytes put the position past the size on disk: none left.
    EXPECT_EQ(s.Available(), -1);
    EXPECT_EQ(s.Close(), 1);
    EXPECT_EQ(ReadRaw(missing), "0123456789");

    // Append always writes at the end, whatever the position.
    ASSERT_EQ(s.Open(missing.c_str(), STREAM_MODE_APPEND), 1);
    s.Seek(0, 0);
    EXPECT_EQ(s.Write("AB", 2), 2);
    s.Close();
    EXPECT_EQ(ReadRaw(missing), "0123456789AB");

    // Read-write keeps the contents and overwrites in place.
    ASSERT_EQ(s.Open(missing.c_str(), 7), 1);
    EXPECT_EQ(s.Write("xy", 2), 2);
    s.Close();
    EXPECT_EQ(ReadRaw(missing), "xy23456789AB");

    // Writing empties the file.
    ASSERT_EQ(s.Open(missing.c_str(), STREAM_MODE_WRITE), 1);
    s.Close();
    EXPECT_EQ(ReadRaw(missing), "");
}

// Reopening must close the first file and start again at 0.
TEST_F(FileStream, ReopenStartsAgainAndSeeksWork)
{
    std::string path = Path("ten.bin");
    WriteRaw(path, "0123456789");
    KwFileStream s;
    ASSERT_EQ(s.Open(path.c_str(), STREAM_MODE_READ), 1);
    EXPECT_EQ(s.Available(), 10);
    char dst[10];
    EXPECT_EQ(s.Read(dst, 10), 10);
    EXPECT_EQ(s.Available(), -1);
    EXPECT_EQ(s.Read(dst, 1), 0);
    ASSERT_EQ(s.Open(), 1);
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(s.Seek(4, 0), 1);
    EXPECT_EQ(s.Seek(0, 7), 1);  // any other origin: from the current position
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_EQ(s.Seek(-1, 2), 1);
    EXPECT_EQ(s.Tell(), 9);
    EXPECT_EQ(s.Seek(-100, 0), 0);
    EXPECT_EQ(s.GetErrorCode(), (int)STREAM_ERR_SEEK);
    EXPECT_EQ(s.Flush(), 1);
}

TEST_F(FileStream, CloneIsClosedOnTheSamePath)
{
    std::string path = Path("c.bin");
    WriteRaw(path, "abc");
    KwFileStream s;
    ASSERT_EQ(s.Open(path.c_str(), STREAM_MODE_READ), 1);
    KwFileStream* c = dynamic_cast<KwFileStream*>(s.Clone());
    ASSERT_NE(c, nullptr);
    char dst[3];
    EXPECT_EQ(c->Read(dst, 1), -1);
    EXPECT_EQ(c->GetErrorCode(), (int)STREAM_ERR_NOT_OPEN);
    ASSERT_EQ(c->Open(), 1);
    EXPECT_EQ(c->Write("x", 1), 0);  // mode 0 was kept: read only
    EXPECT_EQ(c->Read(dst, 3), 3);
    EXPECT_EQ(std::string(dst, 3), "abc");
    c->Release();
}

// A folder or an over-long path gives a failed open, not a crash.
TEST_F(FileStream, FolderAndLongPathsFailToOpen)
{
    KwFileStream s;
    EXPECT_EQ(s.Open(root.c_str(), STREAM_MODE_READ), 0);
    EXPECT_EQ(s.GetErrorCode(), (int)STREAM_ERR_OPEN);
    std::string longPath = Path(std::string(300, 'n'));
    EXPECT_EQ(s.Open(longPath.c_str(), STREAM_MODE_WRITE), 0);
    EXPECT_EQ(s.Open((const char*)nullptr, STREAM_MODE_READ), 0);
}

// A GBK name whose last trail byte is 0x5C (d + \x8C\x5C): msvcrt's status
// query takes that byte for a trailing separator. A stream that asked it
// alone had nothing available, so a properties file of such a name read empty.
TEST_F(FileStream, AvailableOnANameEndingInATrailByte)
{
    if (GetACP() != 936)
        GTEST_SKIP() << "needs a double-byte code page";
    const std::string path = Path("d\x8C\x5C");
    WriteRaw(path, "productfold=Pixmo\r\n");
    KwFileStream s;
    ASSERT_EQ(s.Open(path.c_str(), STREAM_MODE_READ), 1);
    EXPECT_EQ(s.Available(), 19);
    char first[9] = {};
    EXPECT_EQ(s.Read(first, 8), 8);
    EXPECT_EQ(s.Available(), 11);
    EXPECT_EQ(s.Close(), 1);

    KwProperties table;
    ASSERT_EQ(table.Load(KwString(path.c_str())), 1);
    EXPECT_STREQ(table.GetString("productfold", "<none>").data, "Pixmo");
}

// Written bytes reach a full drive only when the buffer is flushed at the
// close: the close must fail then, or a cut file passes for a whole one.
// Runs in the isolated prefix, where drive T: is 2 MB.
TEST(FullDrive, CloseFailsWhenTheBytesFindNoRoom)
{
    ULARGE_INTEGER available, total;
    if (!GetDiskFreeSpaceExA("T:\\", &available, &total, nullptr))
        GTEST_SKIP() << "no small drive T: (scripts/wine-isolated.sh mounts one as root)";
    const std::string filler(static_cast<size_t>(available.QuadPart), 'f');
    HANDLE file = CreateFileA("T:\\filler.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, filler.data(), static_cast<DWORD>(filler.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(GetDiskFreeSpaceExA("T:\\", &available, &total, nullptr));
    ASSERT_EQ(available.QuadPart, 0u);

    KwFileStream stream;
    ASSERT_EQ(stream.Open("T:\\record.txt", STREAM_MODE_WRITE), 1);
    EXPECT_EQ(stream.Write("one line\r\n", 10), 10) << "buffered, not yet on the drive";
    EXPECT_EQ(stream.Close(), 0);
    EXPECT_EQ(stream.GetErrorCode(), STREAM_ERR_WRITE);
    DeleteFileA("T:\\record.txt");
    DeleteFileA("T:\\filler.bin");
}
