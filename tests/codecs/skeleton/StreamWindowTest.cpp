// The buffered view of a stream that the metafile players walk their records
// with, and the GIF decoder its blocks. Catches pieces that straddle a block coming back wrong, a piece wider
// than the block, reads past the length the view was given, a short stream
// taken for a full one, and one stream read per piece instead of per block.
#include "codecs/KwByteReader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KwSDK;

namespace {

// Bytes whose value says where they are.
std::vector<unsigned char> Pattern(int n)
{
    std::vector<unsigned char> bytes(n);
    for (int i = 0; i < n; ++i)
        bytes[i] = (unsigned char)(i * 7 % 251);
    return bytes;
}

// A memory stream that counts its reads.
class CountingStream : public KwBufferStream {
public:
    CountingStream(const std::vector<unsigned char>& bytes) : KwBufferStream(bytes.data(), (int)bytes.size()) {}
    int Read(void* dst, int n) override
    {
        ++reads;
        return KwBufferStream::Read(dst, n);
    }
    int reads = 0;
};

bool SameAsPattern(const unsigned char* piece, int at, int n)
{
    for (int i = 0; i < n; ++i)
        if (piece[i] != (unsigned char)((at + i) * 7 % 251))
            return false;
    return true;
}

TEST(StreamWindow, PiecesAcrossBlocksAndWiderThanABlock)
{
    const std::vector<unsigned char> bytes = Pattern(300000);
    CountingStream* input = new CountingStream(bytes);
    input->AddRef();
    KwStreamWindow view(input, (int)bytes.size());
    // Sizes that end just short of a 64 KiB block, cross it, and exceed it.
    const int pieces[] = {1, 3, 65530, 10, 70000, 5, 100000, 2};
    int at = 0;
    for (int n : pieces) {
        const unsigned char* peeked = view.Peek(n);
        ASSERT_NE(peeked, nullptr) << "piece of " << n << " at " << at;
        EXPECT_TRUE(SameAsPattern(peeked, at, n)) << "peeked " << n << " at " << at;
        EXPECT_EQ(view.Remaining(), (int)bytes.size() - at) << "peeking takes nothing";
        const unsigned char* taken = view.Take(n);
        ASSERT_NE(taken, nullptr);
        EXPECT_TRUE(SameAsPattern(taken, at, n)) << "taken " << n << " at " << at;
        at += n;
        EXPECT_EQ(view.Remaining(), (int)bytes.size() - at);
    }
    // More than is left: nothing given, nothing taken; the rest still comes.
    EXPECT_EQ(view.Take(view.Remaining() + 1), nullptr);
    EXPECT_EQ(view.Take(0), nullptr);
    const int rest = view.Remaining();
    ASSERT_NE(view.Take(rest), nullptr);
    EXPECT_EQ(view.Remaining(), 0);
    EXPECT_EQ(view.Peek(1), nullptr);
    input->Release();
}

TEST(StreamWindow, OneStreamReadPerBlockOfSmallPieces)
{
    const std::vector<unsigned char> bytes = Pattern(1000000);
    CountingStream* input = new CountingStream(bytes);
    input->AddRef();
    {
        KwStreamWindow view(input, (int)bytes.size());
        int at = 0;
        while (view.Remaining() >= 10) {
            const unsigned char* piece = view.Take(10);
            ASSERT_NE(piece, nullptr);
            ASSERT_TRUE(SameAsPattern(piece, at, 10)) << "at " << at;
            at += 10;
        }
    }
    EXPECT_LE(input->reads, 1000000 / 65536 + 2);
    input->Release();
}

TEST(StreamWindow, BytesAndSkipsAcrossBlocks)
{
    const std::vector<unsigned char> bytes = Pattern(200000);
    CountingStream* input = new CountingStream(bytes);
    input->AddRef();
    {
        KwStreamWindow view(input, (int)bytes.size());
        // Skips that end short of a block, cross it, and span several; a byte
        // after each is the one at that place.
        const int skips[] = {0, 65534, 1, 70000, 64000};
        int at = 0;
        for (int n : skips) {
            ASSERT_TRUE(view.Skip(n)) << "skip of " << n << " at " << at;
            at += n;
            ASSERT_EQ(view.TakeByte(), (int)bytes[at]) << "byte at " << at;
            ++at;
        }
        EXPECT_FALSE(view.Skip(-1));
        EXPECT_EQ(view.TakeByte(), (int)bytes[at]) << "a refused skip moves nothing";
        ++at;
        EXPECT_FALSE(view.Skip(view.Remaining() + 1));
        ASSERT_TRUE(view.Skip(view.Remaining() - 1));
        EXPECT_EQ(view.TakeByte(), (int)bytes.back());
        EXPECT_EQ(view.TakeByte(), -1);
    }
    input->Release();
}

TEST(StreamWindow, NeverReadsPastItsLengthNorTrustsAShortStream)
{
    const std::vector<unsigned char> bytes = Pattern(5000);
    CountingStream* input = new CountingStream(bytes);
    input->AddRef();
    {
        // A view of the first 3000 bytes leaves the stream right behind them.
        KwStreamWindow view(input, 3000);
        EXPECT_EQ(view.Take(3001), nullptr);
        ASSERT_NE(view.Take(2999), nullptr);
        EXPECT_EQ(view.Take(2), nullptr);
        EXPECT_EQ(input->Tell(), 3000);
    }
    {
        // The stream holds 2000 bytes where 10000 were claimed: what it holds
        // is given, then nothing.
        KwStreamWindow view(input, 10000);
        const unsigned char* piece = view.Take(2000);
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(SameAsPattern(piece, 3000, 2000));
        EXPECT_EQ(view.Take(1), nullptr);
        EXPECT_EQ(view.Remaining(), 0);
    }
    input->Release();
}

} // namespace
