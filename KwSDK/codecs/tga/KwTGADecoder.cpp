#include "codecs/tga/KwTGADecoder.h"

#include "codecs/KwByteReader.h"
#include "foundation/KwPixels.h"

#include <cstring>
#include <new>

namespace KwSDK {

namespace {

// Offsets in the 18-byte file header.
enum {
    kIdLength = 0,
    kColourMapType = 1,
    kImageType = 2,
    kColourMapLength = 5,
    kColourMapEntryBits = 7,
    kWidth = 12,
    kHeight = 14,
    kPixelDepth = 16,
    kDescriptor = 17
};
const int kHeaderBytes = 18;
const int kTopFirst = 0x20;          // descriptor bit 5: first stored row is the top
const int kRleMaxPixels = 128;       // one packet covers at most 128 pixels

bool IsRunLength(int imageType)
{
    // 9 colour-mapped, 10 true-colour, 11 grey.
    return imageType == 9 || imageType == 10 || imageType == 11;
}

// 1, 2 and 3 are the same three kinds stored plainly. Type 0 holds no
// image data; the others are not pictures this decoder knows.
bool IsSupportedImageType(int imageType)
{
    return (imageType >= 1 && imageType <= 3) || IsRunLength(imageType);
}

bool IsSupportedDepth(int depth)
{
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

} // namespace

// Buffered input for the pixel data, and the run-length packet in progress:
// a packet may run on into the next row (older writers do that).
// Run-length packets are a byte or a few pixels each: they come from a window
// over the file, together with the run the last packet started.
struct KwTGADecoder::Input {
    Input(IKwIOStream* s) : window(s, KwStreamRemaining(s)), runLeft(0), rawLeft(0) {}

    KwStreamWindow window;
    int runLeft;
    int rawLeft;
    unsigned char runPixel[4];
};

KwTGADecoder::KwTGADecoder() : alphaBits(0), input(nullptr)
{
    AppendTypeName("KwTGADecoder");
    std::memset(header, 0, sizeof header);
}

KwTGADecoder::~KwTGADecoder()
{
    delete input;
}

int KwTGADecoder::GetAlphaBits() { return alphaBits; }

int KwTGADecoder::GetOutputType()
{
    return header[kPixelDepth] == 32 ? IMAGE_TYPE_BGRA32 : IMAGE_TYPE_BGR24;
}

void KwTGADecoder::SetFormatProperties(KwParam* props)
{
    props->Set("TGA_AlphaBits", KwString(alphaBits));
}

void KwTGADecoder::Close()
{
    CloseInput();
}

int KwTGADecoder::ParseHeader()
{
    ClearError();
    alphaBits = 0;
    if (stream->Read(header, kHeaderBytes) != kHeaderBytes)
        return Fail("TGA header is shorter than 18 bytes");
    // The size is taken before anything is checked: the raw byte count
    // reports it even for a header that is refused.
    width = KwLittle16(header + kWidth);
    height = KwLittle16(header + kHeight);
    const int depth = header[kPixelDepth];
    if (!IsSupportedImageType(header[kImageType]))
        return Fail("TGA image types other than 1, 2, 3, 9, 10 and 11 are not decoded");
    if (!IsSupportedDepth(depth))
        return Fail("TGA pixel depths other than 8, 16, 24 and 32 are not decoded");
    int32_t bytes = 0;
    if (!KwImageBytes(width, height, depth == 32 ? 4 : 3, &bytes))
        return Fail("TGA image too large or empty");
    return 1;
}

int KwTGADecoder::GetOutput(void* dest)
{
    int count = 0;
    if (width > 0 && height > 0 && !KwImageBytes(width, height, KwImageTypeBytes(GetOutputType()), &count))
        return -1;
    if (!dest || count == 0)
        return count;
    KwBuffer* decoded = GetBuffer();
    if (decoded) {
        if (decoded->GetSize() >= count)
            std::memcpy(dest, decoded->GetData(0), count);
        decoded->Release();
    }
    return count;
}

int KwTGADecoder::ReadBytes(void* dst, int n)
{
    const unsigned char* piece = input->window.Take(n);
    if (piece)
        std::memcpy(dst, piece, (size_t)n);
    return piece != nullptr;
}

int KwTGADecoder::Decode(KwBuffer* out)
{
    if (!headerParsed || !out || !stream)
        return 0;
    const int depth = header[kPixelDepth];
    const int pixelBytes = depth / 8;
    const int outPixelBytes = depth == 32 ? 4 : 3;
    const int rowBytes = pixelBytes * width;
    const bool rle = IsRunLength(header[kImageType]);
    const bool hasMap = header[kColourMapType] == 1;
    const int mapLength = KwLittle16(header + kColourMapLength);
    const int mapEntryBits = header[kColourMapEntryBits];
    int32_t outBytes = 0;
    if (!KwImageBytes(width, height, outPixelBytes, &outBytes))
        return Fail("TGA image too large or empty");
    if (hasMap && mapEntryBits != 24 && mapEntryBits != 32)
        return Fail("TGA colour maps of other than 24 or 32-bit entries are not decoded");

    // The smallest file that could hold this picture; anything shorter is
    // refused before the pixels are allocated.
    const int mapEntryBytes = mapEntryBits / 8;
    const int64_t pixelCount = (int64_t)width * height;
    int64_t need = header[kIdLength] + (hasMap ? (int64_t)mapLength * mapEntryBytes : 0);
    need += rle ? (pixelCount + kRleMaxPixels - 1) / kRleMaxPixels * (1 + pixelBytes)
                : pixelCount * pixelBytes;
    if (KwStreamRemaining(stream) < need)
        return Fail("TGA file is too short for its image");
    if (header[kIdLength] && !stream->Seek(header[kIdLength], 1))
        return Fail("TGA image ID is cut short");

    // Room for every index an 8-bit pixel can hold, so no lookup leaves it.
    const int mapSlots = mapLength > 256 ? mapLength : 256;
    unsigned char* map = new (std::nothrow) unsigned char[mapSlots * 4];
    unsigned char* scratch = depth < 24 ? new (std::nothrow) unsigned char[rowBytes] : nullptr;
    const char* why = map && (depth >= 24 || scratch) ? nullptr : "Out of memory";
    if (!why) {
        std::memset(map, 0, (size_t)mapSlots * 4);
        if (hasMap) {
            unsigned char* entries = new (std::nothrow) unsigned char[(size_t)mapLength * mapEntryBytes + 1];
            const int mapBytes = mapLength * mapEntryBytes;
            if (!entries)
                why = "Out of memory";
            else if (stream->Read(entries, mapBytes) != mapBytes)
                why = "TGA colour map is cut short";
            for (int i = 0; !why && i < mapLength; ++i)
                std::memcpy(map + i * 4, entries + i * mapEntryBytes, mapEntryBytes);
            delete[] entries;
        } else {
            // Grey files carry no map: the index is the grey level.
            for (int i = 0; i < 256; ++i)
                map[i * 4] = map[i * 4 + 1] = map[i * 4 + 2] = (unsigned char)i;
        }
    }
    // Only run-length packets go through `input`, which reads ahead from
    // after the colour map; plain rows are read straight from the stream.
    delete input;
    input = why ? nullptr : new (std::nothrow) Input(stream);
    if (!why && (!input || !out->Alloc(outBytes)))
        why = "Out of memory";

    const bool topFirst = (header[kDescriptor] & kTopFirst) != 0;
    unsigned char* pixelsOut = why ? nullptr : static_cast<unsigned char*>(out->GetData(0));
    for (int k = 0; !why && k < height; ++k) {
        const int row = topFirst ? k : height - 1 - k;
        unsigned char* dst = pixelsOut + (int64_t)row * width * outPixelBytes;
        unsigned char* stored = depth >= 24 ? dst : scratch;
        if (!(rle ? ReadRleRow(depth, width, stored) : stream->Read(stored, rowBytes) == rowBytes)) {
            why = "TGA pixel data is cut short";
            break;
        }
        if (depth < 24)
            ConvertRow(map, scratch, dst, width, depth);
        ReportProgress(topFirst ? row : height - row, height + 100);
    }
    delete[] scratch;
    delete[] map;
    delete input;
    input = nullptr;
    if (why)
        return Fail(why);

    alphaBits = header[kDescriptor] & 0x0F;
    ReportProgress(height + 100, height + 100);
    ReportFinished();
    return 1;
}

int KwTGADecoder::ReadRleRow(int depth, int pixelCount, unsigned char* dst)
{
    const int pixelBytes = depth / 8;
    Input& in = *input;
    int left = pixelCount;
    while (left > 0) {
        if (in.runLeft == 0 && in.rawLeft == 0) {
            const int packet = in.window.TakeByte();
            if (packet < 0)
                return 0;
            if (packet & 0x80) {
                in.runLeft = (packet & 0x7F) + 1;
                if (!ReadBytes(in.runPixel, pixelBytes))
                    return 0;
            } else {
                in.rawLeft = packet + 1;
            }
        }
        if (in.runLeft) {
            const int n = in.runLeft < left ? in.runLeft : left;
            const unsigned char* v = in.runPixel;
            switch (pixelBytes) {
            case 3:
                for (int i = 0; i < n; ++i, dst += 3) {
                    dst[0] = v[0];
                    dst[1] = v[1];
                    dst[2] = v[2];
                }
                break;
            case 4:
                for (int i = 0; i < n; ++i, dst += 4)
                    std::memcpy(dst, v, 4);
                break;
            default:
                for (int i = 0; i < n; ++i, dst += pixelBytes)
                    std::memcpy(dst, v, pixelBytes);
                break;
            }
            in.runLeft -= n;
            left -= n;
        } else {
            const int n = in.rawLeft < left ? in.rawLeft : left;
            if (!ReadBytes(dst, n * pixelBytes))
                return 0;
            dst += n * pixelBytes;
            in.rawLeft -= n;
            left -= n;
        }
    }
    return 1;
}

void KwTGADecoder::ConvertRow(const unsigned char* colourMap, const unsigned char* src,
                              unsigned char* dst, int pixelCount, int depth)
{
    switch (depth) {
    case 8:
        for (int x = 0; x < pixelCount; ++x, dst += 3) {
            const unsigned char* e = colourMap + src[x] * 4;
            dst[0] = e[0];
            dst[1] = e[1];
            dst[2] = e[2];
        }
        break;
    case 16:
        // 5-5-5 with the attribute bit ignored.
        ConvertRGB555ToBGR24(dst, src, pixelCount);
        break;
    default:
        break;
    }
}

} // namespace KwSDK
