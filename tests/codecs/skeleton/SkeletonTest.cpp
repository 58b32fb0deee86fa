// The decoder skeleton, driven through a decoder of a made-up format:
// "TD", width byte, height byte, then width x height R,G,B triples.
#include "codecs/IKwCoder.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwImage.h"
#include "foundation/KwParam.h"
#include "foundation/KwStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace KwSDK;

namespace {

class TestDecoder : public virtual KwPixelDecoder {
public:
    TestDecoder() { AppendTypeName("TestDecoder"); }
    int decodeCalls = 0;
    // Nonzero makes Decode fail after counting the call but before it touches the stream or the
    // output buffer.
    int failDecode = 0;
    // Starts at -1, a value the test does not expect from Seek, so a 0 shows both that Decode ran
    // and that the seek was refused.
    int farSeekResult = -1;

protected:
    int ParseHeader() override
    {
        unsigned char h[4];
        // A short read counts as a bad header: three bytes of input give 3 instead of 4 and are
        // refused before any of them is looked at.
        if (stream->Read(h, 4) != 4 || h[0] != 'T' || h[1] != 'D')
            return 0;
        int32_t bytes = 0;
        // Only the verdict matters here; the computed size is dropped and Decode works it out
        // again. Width and height are assigned after this check, so a refused header does not
        // change them.
        if (!KwImageBytes(h[2], h[3], 3, &bytes))
            return 0;
        width = h[2];
        height = h[3];
        return 1;
    }
    int Decode(KwBuffer* out) override
    {
        ++decodeCalls;
        if (failDecode)
            return 0;
        // Tries a position of 1048576, far beyond the 16-byte test file. The result is recorded
        // rather than acted on, because the refusal is what MemoryInputIsReadOnly checks.
        farSeekResult = stream->Seek(1 << 20, 0);
        // Pixels start right after the four header bytes. The absolute seek also undoes whatever
        // the far seek did to the position.
        if (!stream->Seek(4, 0))
            return 0;
        // Both sides come from single bytes, so the largest product is 255 * 255 * 3 = 195075 and
        // cannot overflow an int.
        int bytes = width * height * 3;
        if (!out->Alloc(bytes))
            return 0;
        for (int row = 0; row < height; ++row) {
            // Rows are packed without padding: at width 2, row 1 lands at offset 6. A row that
            // comes back short fails the whole decode.
            if (stream->Read(out->GetData(row * width * 3), width * 3) != width * 3)
                return 0;
            // Passes the zero-based index of the row just read, so two rows give (0, 2) and (1,
            // 2), and never (2, 2).
            ReportProgress(row, height);
        }
        // Reached only when every row arrived; a decode that fails midway has reported progress
        // but no finish.
        ReportFinished();
        return 1;
    }
    int GetOutputType() override { return IMAGE_TYPE_RGB24; }
    int GetPropertyType() override { return 1004; }
    // Adds one entry of the format's own, which must show up beside the three IMAGE_ ones.
    void SetFormatProperties(KwParam* props) override { props->Set("TD_Extra", "7"); }
};

// 2 x 2 pixels: red, green / blue, white.
const unsigned char kFile[] = {'T', 'D', 2, 2,
                               255, 0, 0, 0, 255, 0,
                               0, 0, 255, 255, 255, 255};

std::string ArtifactPath(const char* name)
{
    // getenv gives null when the variable is unset, and a std::string must not be built from null.
    // The file then goes to the current directory.
    const char* dir = std::getenv("KW_ARTIFACTS");
    std::string p = dir ? std::string(dir) + "\\" : std::string();
    return p + name;
}

std::string WriteTestFile()
{
    std::string path = ArtifactPath("skeleton-test.td");
    FILE* f = std::fopen(path.c_str(), "wb");
    // An EXPECT, since gtest's fatal ASSERT macros cannot be used in a function that returns a
    // value. The path is returned even when the file could not be written.
    EXPECT_NE(f, nullptr);
    if (f) {
        std::fwrite(kFile, 1, sizeof kFile, f);
        std::fclose(f);
    }
    return path;
}

// Returns a buffer with one reference that belongs to the caller, who must release it. A size of 0
// or less gives an empty buffer.
KwBuffer* NewBuffer(const void* data, int size)
{
    KwBuffer* b = new KwBuffer();
    b->AddRef();
    if (size > 0) {
        b->Alloc(size);
        b->WriteAt(0, data, size);
    }
    return b;
}

// Checks size and pixels against kFile and tags failures with the given row, which tells the open
// paths apart. A failing ASSERT leaves only this helper, not the calling test.
void ExpectDecodesTestFile(TestDecoder& d, int row)
{
    SCOPED_TRACE(row);
    ASSERT_EQ(d.GetWidth(), 2);
    ASSERT_EQ(d.GetHeight(), 2);
    KwBuffer* px = d.GetBuffer();
    ASSERT_NE(px, nullptr);
    ASSERT_EQ(px->GetSize(), 12);
    EXPECT_EQ(std::memcmp(px->GetData(0), kFile + 4, 12), 0);
    // GetBuffer hands out a counted reference, so each successful call needs its own Release.
    px->Release();
}

struct Recorder : IKwCoderListener {
    std::vector<std::pair<int, int>> progress;
    int finished = 0;
    void ProgressChanged(int done, int total) override { progress.push_back({done, total}); }
    void CodingFinished() override { ++finished; }
};

} // namespace

TEST(Skeleton, TypePathNamesCoderAndDecoder)
{
    TestDecoder d;
    EXPECT_STREQ(d.GetTypePath(), "KwObject.KwCoder.TestDecoder");
}

// Every open path must reach the header step with the same bytes.
TEST(Skeleton, FiveOpenPathsAndObjectDispatch)
{
    std::string path = WriteTestFile();

    {   TestDecoder d;
        EXPECT_EQ(d.OpenFile(KwString(path.c_str())), 1);
        ExpectDecodesTestFile(d, 0); }
    {   TestDecoder d;
        KwFileStream* fs = new KwFileStream();
        fs->AddRef();
        ASSERT_EQ(fs->Open(path.c_str(), 0), 1);
        EXPECT_EQ(d.OpenStream(fs), 1);
        fs->Release();   // the decoder holds its own reference
        ExpectDecodesTestFile(d, 1); }
    {   TestDecoder d;
        KwBuffer* b = NewBuffer(kFile, sizeof kFile);
        EXPECT_EQ(d.OpenBuffer(b), 1);
        // Released before the pixels are read, so the decode cannot lean on the test's reference.
        b->Release();
        ExpectDecodesTestFile(d, 2); }
    {   TestDecoder d;
        EXPECT_EQ(d.OpenMemory(kFile, sizeof kFile), 1);
        ExpectDecodesTestFile(d, 3); }
    {   TestDecoder d;
        // The image claims 320 x 240 while its bytes say 2 x 2; the helper expects 2 x 2, so the
        // size must come from the header in the bytes.
        KwImage* img = new KwImage(IMAGE_TYPE_FILE_DATA, kFile, sizeof kFile, 0, 0, 320, 240, 0);
        img->AddRef();
        EXPECT_EQ(d.OpenImage(img), 1);
        img->Release();
        ExpectDecodesTestFile(d, 4); }

    // Object input: string path, buffer, stream, image open; a buffer stream
    // (".KwBuffer" in its path but no KwBuffer) and an image group are refused.
    {   TestDecoder d;
        KwString s(path.c_str());
        EXPECT_EQ(d.SetInput(static_cast<KwObject*>(&s)), 1);
        ExpectDecodesTestFile(d, 5); }
    {   TestDecoder d;
        KwBuffer* b = NewBuffer(kFile, sizeof kFile);
        EXPECT_EQ(d.SetInput(static_cast<KwObject*>(b)), 1);
        b->Release();
        ExpectDecodesTestFile(d, 6); }
    {   TestDecoder d;
        KwFileStream* fs = new KwFileStream();
        fs->AddRef();
        ASSERT_EQ(fs->Open(path.c_str(), 0), 1);
        EXPECT_EQ(d.SetInput(static_cast<KwObject*>(fs)), 1);
        fs->Release();
        ExpectDecodesTestFile(d, 7); }
    {   TestDecoder d;
        KwImage* img = new KwImage(IMAGE_TYPE_FILE_DATA, kFile, sizeof kFile, 0, 0, 320, 240, 0);
        img->AddRef();
        EXPECT_EQ(d.SetInput(static_cast<KwObject*>(img)), 1);
        img->Release();
        ExpectDecodesTestFile(d, 8); }
    {   TestDecoder d;
        KwBufferStream* bs = new KwBufferStream(kFile, sizeof kFile);
        bs->AddRef();
        EXPECT_EQ(d.SetInput(static_cast<KwObject*>(bs)), 0);
        // The same stream opens here, which shows that the refusal above came from the kind of
        // object and not from its bytes.
        EXPECT_EQ(d.OpenStream(bs), 1);
        bs->Release(); }
    {   TestDecoder d;
        KwImageGroup* g = new KwImageGroup();
        g->AddRef();
        EXPECT_EQ(d.SetInput(static_cast<KwObject*>(g)), 0);
        g->Release();
        KwParam other;
        EXPECT_EQ(d.SetInput(static_cast<KwObject*>(&other)), 0);
        EXPECT_EQ(d.SetInput(static_cast<KwObject*>(nullptr)), 0); }
}

// Bad memory input must fail and leave the decoder without a header, even
// after an earlier successful open.
TEST(Skeleton, MemoryInputErrorsLeaveDecoderFailed)
{
    TestDecoder d;
    KwParam props;
    // A good open comes first so that there is a header to lose; on a fresh decoder the failing
    // GetProperties would prove nothing.
    ASSERT_EQ(d.SetInput(kFile, (int)sizeof kFile), 1);
    EXPECT_EQ(d.SetInput(kFile, -1), 0);
    EXPECT_EQ(d.GetProperties(&props), 0);
    ASSERT_EQ(d.SetInput(kFile, (int)sizeof kFile), 1);
    EXPECT_EQ(d.SetInput(nullptr, 10), 0);
    EXPECT_EQ(d.GetBuffer(), nullptr);
    EXPECT_EQ(d.SetInput(kFile, 0), 0);
    EXPECT_EQ(d.OpenMemory(kFile, 3), 0);           // ends inside the header
    // A complete 1 x 1 file, four header bytes and one pixel, in which only the first letter is
    // wrong.
    const unsigned char wrong[] = {'X', 'D', 1, 1, 0, 0, 0};
    EXPECT_EQ(d.OpenMemory(wrong, sizeof wrong), 0);
}

// A seek past the end of memory input must fail rather than grow the bytes
// the caller handed in.
TEST(Skeleton, MemoryInputIsReadOnly)
{
    TestDecoder d;
    KwBuffer* b = NewBuffer(kFile, sizeof kFile);
    ASSERT_EQ(d.OpenBuffer(b), 1);
    // Opening reads just the header; asking for pixels is what runs Decode and its far seek.
    KwBuffer* px = d.GetBuffer();
    ASSERT_NE(px, nullptr);
    px->Release();
    EXPECT_EQ(d.farSeekResult, 0);
    EXPECT_EQ(b->GetSize(), (int)sizeof kFile);
    b->Release();
}

TEST(Skeleton, PropertiesOnlyAfterHeaderAndReplaceOldValues)
{
    TestDecoder d;
    KwParam props;
    // A stale value under a name the decoder also sets. The refused call must leave it alone, and
    // the good one must replace it.
    props.Set("IMAGE_Width", "999");
    EXPECT_EQ(d.GetProperties(&props), 0);
    EXPECT_EQ(props.GetCount(), 1);
    ASSERT_EQ(d.OpenMemory(kFile, sizeof kFile), 1);
    EXPECT_EQ(d.GetProperties(nullptr), 0);
    ASSERT_EQ(d.GetProperties(&props), 1);
    EXPECT_STREQ(props.GetString("IMAGE_ImageType", "").data, "1004");
    EXPECT_STREQ(props.GetString("IMAGE_Width", "").data, "2");
    EXPECT_STREQ(props.GetString("IMAGE_Height", "").data, "2");
    EXPECT_STREQ(props.GetString("TD_Extra", "").data, "7");
    // Type, width, height and TD_Extra. A fifth entry would mean the old width had been kept
    // beside the new one.
    EXPECT_EQ(props.GetCount(), 4);
}

TEST(Skeleton, ListenerSeesEveryRowAndTheEnd)
{
    TestDecoder d;
    Recorder rec;
    EXPECT_EQ(d.SetListener(&rec), 1);
    ASSERT_EQ(d.OpenMemory(kFile, sizeof kFile), 1);
    KwBuffer* px = d.GetBuffer();
    ASSERT_NE(px, nullptr);
    px->Release();
    ASSERT_EQ(rec.progress.size(), 2u);
    EXPECT_EQ(rec.progress[0], std::make_pair(0, 2));
    EXPECT_EQ(rec.progress[1], std::make_pair(1, 2));
    EXPECT_EQ(rec.finished, 1);

    // Cleared: the next decode reports nothing.
    EXPECT_EQ(d.ClearListener(), 1);
    // Without a new open, GetBuffer could return the cached pixels, and the unchanged counts would
    // say nothing about the listener.
    ASSERT_EQ(d.OpenMemory(kFile, sizeof kFile), 1);
    px = d.GetBuffer();
    ASSERT_NE(px, nullptr);
    px->Release();
    EXPECT_EQ(rec.progress.size(), 2u);
    EXPECT_EQ(rec.finished, 1);
}

// The pixels must be decoded once and shared by every output.
TEST(Skeleton, DecodeOnceCacheSharedByOutputs)
{
    TestDecoder d;
    ASSERT_EQ(d.OpenMemory(kFile, sizeof kFile), 1);
    // A null target asks for the byte count, 2 * 2 * 3 = 12, which the header alone can answer.
    EXPECT_EQ(d.GetOutput(static_cast<void*>(nullptr)), 12);   // size only
    EXPECT_EQ(d.decodeCalls, 0);

    KwBuffer* a = d.GetBuffer();
    KwBuffer* b = d.GetBuffer();
    EXPECT_EQ(a, b);
    KwImage* i1 = d.CreateImage();
    KwImage* i2 = d.CreateImage();
    ASSERT_NE(i1, nullptr);
    ASSERT_NE(i2, nullptr);
    KwBuffer* p1 = i1->GetBuffer();
    KwBuffer* p2 = i2->GetBuffer();
    // Compares addresses, not contents: equal pixels in a separate buffer would fail.
    EXPECT_EQ(p1, a);
    EXPECT_EQ(p2, a);
    EXPECT_EQ(i1->GetType(), IMAGE_TYPE_RGB24);
    EXPECT_EQ(i1->GetWidth(), 2);
    EXPECT_EQ(i1->GetHeight(), 2);

    KwImage target;
    EXPECT_EQ(d.GetOutput(static_cast<KwObject*>(&target)), 1);
    EXPECT_EQ(target.GetType(), IMAGE_TYPE_RGB24);
    EXPECT_EQ(target.GetWidth(), 2);
    KwBuffer* pt = target.GetBuffer();
    EXPECT_EQ(pt, a);

    KwBuffer copy;
    EXPECT_EQ(d.GetOutput(static_cast<KwObject*>(&copy)), 1);
    EXPECT_EQ(copy.GetSize(), 12);
    EXPECT_EQ(std::memcmp(copy.GetData(0), kFile + 4, 12), 0);

    unsigned char raw[12] = {0};
    EXPECT_EQ(d.GetOutput(static_cast<void*>(raw)), 12);
    EXPECT_EQ(std::memcmp(raw, kFile + 4, 12), 0);
    KwParam notAnImage;
    EXPECT_EQ(d.GetOutput(static_cast<KwObject*>(&notAnImage)), 0);
    // Still one decode after buffers, images, a copy and raw bytes have been served.
    EXPECT_EQ(d.decodeCalls, 1);

    for (KwBuffer* x : {a, b, p1, p2, pt})
        x->Release();
    i1->Release();
    i2->Release();
}

// With nothing cached, a buffer target is decoded into and becomes the cache.
TEST(Skeleton, BufferTargetBecomesTheCache)
{
    TestDecoder d;
    ASSERT_EQ(d.OpenMemory(kFile, sizeof kFile), 1);
    KwBuffer* target = new KwBuffer();
    target->AddRef();
    EXPECT_EQ(d.GetOutput(static_cast<KwObject*>(target)), 1);
    KwBuffer* cached = d.GetBuffer();
    EXPECT_EQ(cached, target);
    EXPECT_EQ(d.decodeCalls, 1);
    cached->Release();
    target->Release();   // the decoder's reference keeps it alive
    KwBuffer* again = d.GetBuffer();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSize(), 12);
    again->Release();
}

// A failed decode must clear the header and report failure everywhere,
// raw output included (not a byte count for bytes never copied).
TEST(Skeleton, FailedDecodeFailsEveryOutput)
{
    TestDecoder d;
    // Drops the last byte. The header is intact, so the open succeeds; row 0 gets its 6 bytes, row
    // 1 only 5, and Decode fails.
    unsigned char shortFile[sizeof kFile - 1];
    std::memcpy(shortFile, kFile, sizeof shortFile);
    ASSERT_EQ(d.OpenMemory(shortFile, sizeof shortFile), 1);
    unsigned char raw[12];
    EXPECT_EQ(d.GetOutput(static_cast<void*>(raw)), -1);
    // The size query needs no pixels, yet it fails too, because the failed decode took the header
    // with it.
    EXPECT_EQ(d.GetOutput(static_cast<void*>(nullptr)), -1);
    EXPECT_EQ(d.GetBuffer(), nullptr);
    EXPECT_EQ(d.CreateImage(), nullptr);
    KwParam props;
    EXPECT_EQ(d.GetProperties(&props), 0);

    // A new open starts over.
    ASSERT_EQ(d.OpenMemory(kFile, sizeof kFile), 1);
    EXPECT_EQ(d.GetOutput(static_cast<void*>(raw)), 12);

    TestDecoder e;
    e.failDecode = 1;
    ASSERT_EQ(e.OpenMemory(kFile, sizeof kFile), 1);
    KwBuffer target;
    EXPECT_EQ(e.GetOutput(static_cast<KwObject*>(&target)), 0);
    // Asked again, the decoder must not pass off the target of the failed attempt as cached
    // pixels.
    EXPECT_EQ(e.GetOutput(static_cast<KwObject*>(&target)), 0);
}

TEST(Pins, ConnectReleasesThePreviousObject)
{
    IKwPin pin;
    EXPECT_STREQ(pin.GetTypePath(), "KwObject.IKwPin");
    EXPECT_EQ(pin.GetConnected(), nullptr);
    KwBuffer* a = new KwBuffer();
    KwBuffer* b = new KwBuffer();
    a->AddRef();
    b->AddRef();
    pin.Connect(a);
    pin.Connect(b);
    // AddRef returns the new count, which makes it a probe; 3 would mean the pin still held the
    // first buffer. Each probe needs a matching Release.
    EXPECT_EQ(a->AddRef(), 2);    // only the test's reference and this one
    a->Release();
    a->Release();
    KwObject* got = pin.GetConnected();
    EXPECT_EQ(got, static_cast<KwObject*>(b));
    got->Release();
    b->Release();                 // the pin keeps b alive until it dies
}

TEST(Pins, SinkListKeepsOneCountedEntryPerSink)
{
    IKwSrcPin src;
    EXPECT_STREQ(src.GetTypePath(), "KwObject.IKwPin.IKwSrcPin");
    EXPECT_EQ(src.GetFormat(), 0);
    KwBuffer* s = new KwBuffer();
    s->AddRef();
    EXPECT_EQ(src.AddSink(nullptr), 0);
    EXPECT_EQ(src.AddSink(s), 1);
    // Adding a sink twice also reports 1, but the count of 3 below shows that the list took just
    // one reference.
    EXPECT_EQ(src.AddSink(s), 1);
    EXPECT_EQ(src.HasSink(s), 1);
    EXPECT_EQ(s->AddRef(), 3);    // test, list, this probe
    s->Release();

    KwBuffer other;               // never counted: must survive the probes
    EXPECT_EQ(src.HasSink(&other), 0);
    // RemoveSink answers the other way round from AddSink: 1 when there was nothing to remove, 0
    // when an entry was taken out.
    EXPECT_EQ(src.RemoveSink(&other), 1);
    EXPECT_EQ(src.RemoveSink(nullptr), 1);

    EXPECT_EQ(src.RemoveSink(s), 0);
    EXPECT_EQ(src.HasSink(s), 0);
    // The test and this probe; the list has given up its reference.
    EXPECT_EQ(s->AddRef(), 2);
    s->Release();
    s->Release();
}
