#include "codecs/bmp/KwBMPDecoder.h"

#include "codecs/KwByteReader.h"
#include "foundation/KwPixels.h"

#include <cstring>
#include <new>

namespace KwSDK {

namespace {

// File header (14 bytes) and the first 40 bytes of the information header,
// which every header from version 3 on begins with.
const int kFixedHeaderBytes = 54;
const int kFileHeaderBytes = 14;
// Core (12-byte) and other pre-version-3 headers lay their fields out
// differently; they are not read.
const uint32_t kMinInfoHeaderBytes = 40;
// Compression field: rows as stored, or (for 16 and 32 bits) colour masks.
// Run-length (1, 2), JPEG (4), PNG (5) and the rest are not decoded.
const uint32_t kCompressionNone = 0;
const uint32_t kCompressionBitfields = 3;
const uint32_t kRedMask565 = 0xF800;

bool IsSupportedBitCount(int stored)
{
    return stored == 1 || stored == 2 || stored == 4 || stored == 8 || stored == 16 || stored == 24 ||
           stored == 32;
}

// 2-bit rows are read as 4-bit pixels.
int EffectiveBitCount(int stored)
{
    return stored == 2 ? 4 : stored;
}

int PerInch(int perMetre)
{
    // Through a double in memory: x87 excess precision would otherwise turn
    // 10000 x 0.0254 into 253.99... and truncate it to 253.
    volatile double inches = perMetre * 0.0254;
    return (int)inches;
}

} // namespace

KwBMPDecoder::KwBMPDecoder()
    : numComponents(0), xPerMeter(0), yPerMeter(0), xPerInch(0), yPerInch(0),
      bitsOffset(0), streamEnd(0), bitCount(0), stride(0), is565(0), topDown(0)
{
    AppendTypeName("KwBMPDecoder");
    std::memset(palette, 0, sizeof palette);
}

KwBMPDecoder::~KwBMPDecoder() {}

int KwBMPDecoder::GetNumComponents() { return numComponents; }
int KwBMPDecoder::GetXPerMeter() { return xPerMeter; }
int KwBMPDecoder::GetYPerMeter() { return yPerMeter; }
int KwBMPDecoder::GetXPerInch() { return xPerInch; }
int KwBMPDecoder::GetYPerInch() { return yPerInch; }

int KwBMPDecoder::GetOutputType()
{
    return bitCount == 32 ? IMAGE_TYPE_BGRA32 : IMAGE_TYPE_BGR24;
}

int KwBMPDecoder::GetPropertyType()
{
    return bitCount == 32 ? IMAGE_TYPE_ARGB32 : IMAGE_TYPE_RGB24;
}

void KwBMPDecoder::SetFormatProperties(KwParam* props)
{
    props->Set("BMP_ComponeNumber", KwString(numComponents));
    props->Set("BMP_XPerMeter", KwString(xPerMeter));
    props->Set("BMP_YPerMeter", KwString(yPerMeter));
    props->Set("BMP_XPerInch", KwString(xPerInch));
    props->Set("BMP_YPerInch", KwString(yPerInch));
}

int KwBMPDecoder::ParseHeader()
{
    ClearError();
    // Offsets in the file count from the "BM"; the stream may begin earlier.
    const int told = stream->Tell();
    const int64_t start = told > 0 ? told : 0;
    streamEnd = start + KwStreamRemaining(stream);

    unsigned char h[kFixedHeaderBytes];
    if (stream->Read(h, kFixedHeaderBytes) != kFixedHeaderBytes)
        return Fail("BMP header is shorter than 54 bytes");
    if (h[0] != 'B' || h[1] != 'M')
        return Fail("Not a BMP file");

    const uint32_t infoBytes = KwLittle32(h + 14);
    const int32_t storedWidth = (int32_t)KwLittle32(h + 18);
    const int32_t storedHeight = (int32_t)KwLittle32(h + 22);
    const int storedBits = (int16_t)KwLittle16(h + 28);
    const uint32_t compression = KwLittle32(h + 30);
    const uint32_t coloursUsed = KwLittle32(h + 46);
    if (infoBytes < kMinInfoHeaderBytes)
        return Fail("BMP core and other headers before version 3 are not read");
    if (!IsSupportedBitCount(storedBits))
        return Fail("BMP bit counts other than 1, 2, 4, 8, 16, 24 and 32 are not decoded");
    const bool masked = storedBits == 16 || storedBits == 32;
    if (compression != kCompressionNone && !(compression == kCompressionBitfields && masked))
        return Fail("BMP compression is not decoded (only none, and masks for 16 and 32 bits)");

    // The height's sign gives the row order; its magnitude is taken in 64
    // bits so that -2^31 is refused by the size check, not wrapped.
    const int64_t absHeight = storedHeight < 0 ? -(int64_t)storedHeight : storedHeight;
    const int effectiveBits = EffectiveBitCount(storedBits);
    int32_t outBytes = 0, rowBytes = 0;
    if (absHeight > INT32_MAX ||
        !KwImageBytes(storedWidth, absHeight, effectiveBits == 32 ? 4 : 3, &outBytes) ||
        !KwRowBytes(storedWidth, effectiveBits, 4, &rowBytes))
        return Fail("BMP image too large");

    std::memset(palette, 0, sizeof palette);
    is565 = 0;
    if (storedBits <= 8) {
        // The palette follows the information header the file declares
        // (versions 4 and 5 are 108 and 124 bytes) and holds the colours it
        // says it uses; 0 means the full 2^bits.
        const uint32_t maxEntries = 1u << storedBits;
        const uint32_t entries = coloursUsed == 0 || coloursUsed > maxEntries ? maxEntries : coloursUsed;
        const int64_t paletteStart = start + kFileHeaderBytes + (int64_t)infoBytes;
        if (!KwRangeInside(paletteStart, entries * 4, streamEnd) ||
            paletteStart > INT32_MAX || !stream->Seek((int)paletteStart, 0) ||
            stream->Read(palette, (int)entries * 4) != (int)entries * 4)
            return Fail("BMP palette is cut short");
    } else if (compression == kCompressionBitfields) {
        // Red, green and blue masks: after a version-3 header, inside the
        // later ones; at byte 54 either way. Only red tells 5-6-5 from 5-5-5.
        unsigned char masks[12];
        if (stream->Read(masks, 12) != 12)
            return Fail("BMP colour masks are cut short");
        is565 = KwLittle32(masks) == kRedMask565;
    }

    width = storedWidth;
    height = (int)absHeight;
    topDown = storedHeight <= 0;
    numComponents = storedBits <= 8 ? 1 : 3;
    xPerMeter = (int32_t)KwLittle32(h + 38);
    yPerMeter = (int32_t)KwLittle32(h + 42);
    xPerInch = PerInch(xPerMeter);
    yPerInch = PerInch(yPerMeter);
    bitsOffset = start + KwLittle32(h + 10);
    bitCount = effectiveBits;
    stride = rowBytes;
    return 1;
}

int KwBMPDecoder::Decode(KwBuffer* out)
{
    if (!out || width <= 0 || height <= 0 || !stream)
        return 0;
    const int outPixelBytes = bitCount == 32 ? 4 : 3;
    int32_t outBytes = 0;
    if (!KwImageBytes(width, height, outPixelBytes, &outBytes))
        return Fail("BMP image too large");
    // Every row must be in the file before anything is allocated for it.
    if (!KwRangeInside(bitsOffset, (int64_t)stride * height, streamEnd) ||
        bitsOffset > INT32_MAX || !stream->Seek((int)bitsOffset, 0))
        return Fail("BMP pixel data is cut short");
    unsigned char* row = out->Alloc(outBytes) ? new (std::nothrow) unsigned char[stride] : nullptr;
    if (!row)
        return Fail("Out of memory");

    // Rows are read in file order; a bottom-up file fills the image from
    // its last row. Progress counts rows done in either case.
    const int outStride = width * outPixelBytes;
    unsigned char* pixelsOut = static_cast<unsigned char*>(out->GetData(0));
    for (int i = 0; i < height; ++i) {
        if (stream->Read(row, stride) != stride) {
            delete[] row;
            return Fail("BMP pixel data cannot be read");
        }
        const int target = topDown ? i : height - 1 - i;
        ConvertRow(palette, row, pixelsOut + (int64_t)target * outStride, width, bitCount);
        ReportProgress(i, height);
    }
    delete[] row;
    ReportFinished();
    return 1;
}

void KwBMPDecoder::ConvertRow(const unsigned char* pal, const unsigned char* src,
                              unsigned char* dst, int pixelCount, int bits)
{
    switch (bits) {
    case 1:
        for (int x = 0; x < pixelCount; ++x, dst += 3) {
            const unsigned char* e = pal + ((src[x >> 3] >> (7 - (x & 7))) & 1) * 4;
            dst[0] = e[0];
            dst[1] = e[1];
            dst[2] = e[2];
        }
        break;
    case 4:
        for (int x = 0; x < pixelCount; ++x, dst += 3) {
            const int index = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
            const unsigned char* e = pal + index * 4;
            dst[0] = e[0];
            dst[1] = e[1];
            dst[2] = e[2];
        }
        break;
    case 8:
        for (int x = 0; x < pixelCount; ++x, dst += 3) {
            const unsigned char* e = pal + src[x] * 4;
            dst[0] = e[0];
            dst[1] = e[1];
            dst[2] = e[2];
        }
        break;
    case 16:
        if (is565)
            ConvertRGB565ToBGR24(dst, src, pixelCount);
        else
            ConvertRGB555ToBGR24(dst, src, pixelCount);
        break;
    case 24:
        std::memcpy(dst, src, (size_t)pixelCount * 3);
        break;
    default:
        // 32 bits. The fourth byte is not trusted as alpha: most writers
        // leave it 0.
        for (int x = 0; x < pixelCount; ++x, src += 4, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
        break;
    }
}

} // namespace KwSDK
