/*
 * Turns the directory of an icon or cursor file into 32-bit frames in two stages. ParseHeader has
 * to succeed first: it checks the six-byte header and keeps the raw directory in entries. Decode
 * then hands one entry at a time to ReadEntry, which seeks to its data and reads header, palette,
 * colour rows and mask in stored order. ConvertRow widens a single row, taking the 16-bit layout
 * from rgb565, which ReadEntry sets anew for each bitmap.
 */
#include "codecs/ico/KwICODecoder.h"

#include "codecs/KwByteReader.h"
#include "foundation/KwPixels.h"
#include "foundation/KwSizeMath.h"

#include <cstring>
#include <new>

namespace KwSDK {

namespace {

const int ICO_TYPE_ICON = 1;
const int ICO_TYPE_CURSOR = 2;
const int ICO_ENTRY_SIZE = 16;
// BITMAPINFOHEADER; entries with any other header (a PNG signature reads
// as a size of 0x474E5089) are not bitmaps this decoder knows.
const int ICO_BITMAP_HEADER = 40;
const uint32_t BI_RGB_CODE = 0;
const uint32_t BI_BITFIELDS_CODE = 3;
const uint32_t RED_MASK_565 = 0xF800;

} // namespace

KwICODecoder::KwICODecoder() : entryCount(0), rgb565(0)
{
    AppendTypeName("KwICODecoder");
}

KwICODecoder::~KwICODecoder() {}

int KwICODecoder::GetPropertyType()
{
    return IMAGE_TYPE_BGRA32;
}

int KwICODecoder::ParseHeader()
{
    ClearError();
    entries.clear();
    // Stays 0 until the whole directory is in memory, so Decode refuses to run after a failed
    // parse.
    entryCount = 0;
    unsigned char h[6];
    if (stream->Read(h, 6) != 6)
        return Fail("Icon directory header is short");
    const int type = KwLittle16(h + 2);
    if (KwLittle16(h) != 0 || (type != ICO_TYPE_ICON && type != ICO_TYPE_CURSOR))
        return Fail("Not an icon or cursor file");
    const int count = KwLittle16(h + 4);
    // At most 65535 * 16 = 1048560, which fits an int; it is compared with the stream before that
    // much is allocated.
    const int bytes = count * ICO_ENTRY_SIZE;
    if (bytes > KwStreamRemaining(stream))
        return Fail("Icon directory is short");
    try {
        entries.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory");
    }
    if (bytes > 0 && stream->Read(entries.data(), bytes) != bytes) {
        entries.clear();
        return Fail("Icon directory is short");
    }
    entryCount = count;
    // A width or height byte of 0 stands for 256 but counts as 0 here.
    width = 0;
    height = 0;
    // Each side's maximum is taken on its own: entries of 16x48 and 32x32 give 32 by 48.
    for (int i = 0; i < count; ++i) {
        const unsigned char* e = entries.data() + i * ICO_ENTRY_SIZE;
        if (e[0] > width)
            width = e[0];
        if (e[1] > height)
            height = e[1];
    }
    return 1;
}

void KwICODecoder::ConvertRow(const unsigned char* palette, const unsigned char* src,
                              unsigned char* out, int n, int bitCount)
{
    switch (bitCount) {
    case 1:
        for (int x = 0; x < n; ++x, out += 4) {
            // The leftmost pixel sits in the top bit: x = 10 reads byte 1 and shifts by 5. Palette
            // entries take four bytes, three of them colour, so alpha is set apart.
            std::memcpy(out, palette + 4 * ((src[x >> 3] >> (7 - (x & 7))) & 1), 3);
            out[3] = 255;
        }
        break;
    case 4:
        for (int x = 0; x < n; ++x, out += 4) {
            // Even pixels take the high nibble and odd ones the low: 0x3A gives index 3, then 10.
            const int index = x & 1 ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
            std::memcpy(out, palette + 4 * index, 3);
            out[3] = 255;
        }
        break;
    case 8:
        for (int x = 0; x < n; ++x, out += 4) {
            std::memcpy(out, palette + 4 * src[x], 3);
            out[3] = 255;
        }
        break;
    case 16:
        if (rgb565)
            ConvertRGB565ToBGRA32(out, src, n);
        else
            ConvertRGB555ToBGRA32(out, src, n);
        break;
    case 24:
        Expand24To32(out, src, n);
        break;
    case 32:
        // The stored pixels are B,G,R,A already, so the file's own alpha is kept.
        std::memcpy(out, src, (size_t)n * 4);
        break;
    default:
        break;
    }
}

// One entry's frame with one reference, or null when it cannot be read.
KwImage* KwICODecoder::ReadEntry(const unsigned char* entry)
{
    const uint32_t entryBytes = KwLittle32(entry + 8);
    const uint32_t offset = KwLittle32(entry + 12);
    // Seek takes an int, so an offset with the top bit set would turn negative.
    if (offset > 0x7FFFFFFFu || !stream->Seek((int)offset, 0))
        return nullptr;
    unsigned char h[ICO_BITMAP_HEADER];
    if (stream->Read(h, ICO_BITMAP_HEADER) != ICO_BITMAP_HEADER)
        return nullptr;
    const int32_t w = (int32_t)KwLittle32(h + 4);
    const int32_t doubleHeight = (int32_t)KwLittle32(h + 8);
    const int bitCount = KwLittle16(h + 14);
    const uint32_t compression = KwLittle32(h + 16);
    const uint32_t imageSize = KwLittle32(h + 20);
    if (KwLittle32(h) != (uint32_t)ICO_BITMAP_HEADER)
        return nullptr;
    if (compression != BI_RGB_CODE && compression != BI_BITFIELDS_CODE)
        return nullptr;
    // The header's height covers the colour bitmap and the mask together.
    const int rows = doubleHeight / 2;
    int32_t stride = 0, frameBytes = 0;
    if (w <= 0 || rows <= 0 || bitCount < 1 || bitCount > 32 ||
        !KwRowBytes(w, bitCount, 4, &stride) || !KwImageBytes(w, rows, 4, &frameBytes))
        return nullptr;

    unsigned char palette[1024];
    std::memset(palette, 0, sizeof palette);
    uint32_t paletteBytes = 0;
    rgb565 = 0;
    if (bitCount <= 8) {
        // A full palette is expected at every depth: 4 bits give 4 << 4 = 64 bytes, and 8 bits
        // give 1024, which just fills the array.
        paletteBytes = 4u << bitCount;
        if (stream->Read(palette, (int)paletteBytes) != (int)paletteBytes)
            return nullptr;
    } else if (compression == BI_BITFIELDS_CODE) {
        unsigned char masks[12];
        if (stream->Read(masks, 12) != 12)
            return nullptr;
        // The red mask alone decides between 5-6-5 and 5-5-5. Reading the masks also moves the
        // stream on to the colour rows.
        rgb565 = KwLittle32(masks) == RED_MASK_565;
    }

    const uint64_t colourBytes = (uint64_t)rows * (uint32_t)stride;
    if (colourBytes > (uint64_t)KwStreamRemaining(stream))
        return nullptr;
    // A bad_alloc here passes up to Decode; no reference is held yet that would need a release.
    std::vector<unsigned char> colour((size_t)colourBytes);
    if (stream->Read(colour.data(), (int)colourBytes) != (int)colourBytes)
        return nullptr;

    KwBuffer* pixels = new KwBuffer();
    pixels->AddRef();
    if (!pixels->Alloc(frameBytes)) {
        pixels->Release();
        return nullptr;
    }
    // The pixel buffer now carries a reference, so bad_alloc is caught here to give it back.
    try {
        unsigned char* out = static_cast<unsigned char*>(pixels->GetData(0));
        // Stored rows run bottom-up.
        for (int i = 0; i < rows; ++i)
            ConvertRow(palette, colour.data() + (size_t)(rows - 1 - i) * stride,
                       out + (size_t)i * w * 4, w, bitCount);

        // The mask is read only when the entry's byte count leaves more room
        // after the header, the image-size field and the palette than the mask
        // bits would need; the difference is taken as an unsigned 32-bit number.
        const uint32_t room = entryBytes - imageSize - paletteBytes - (uint32_t)ICO_BITMAP_HEADER;
        const uint64_t maskBits = ((uint64_t)rows * (uint32_t)w + 7) / 8;
        // Mask rows are padded to 32 bits: w = 48 gives 79 / 32 = 2 words, or 8 bytes.
        const int maskStride = ((w + 31) / 32) * 4;
        const uint64_t maskBytes = (uint64_t)rows * (uint32_t)maskStride;
        // For 32x32 at 4 bits with entryBytes 744 and an image size of 0, room is 744 - 64 - 40 =
        // 640 against 128, so the mask is read. If it is skipped or comes up short, the frame
        // keeps the alpha ConvertRow wrote.
        if (maskBits < room && maskBytes <= (uint64_t)KwStreamRemaining(stream)) {
            std::vector<unsigned char> mask((size_t)maskBytes);
            if (stream->Read(mask.data(), (int)maskBytes) == (int)maskBytes) {
                for (int i = 0; i < rows; ++i) {
                    const unsigned char* m = mask.data() + (size_t)(rows - 1 - i) * maskStride;
                    unsigned char* p = out + (size_t)i * w * 4;
                    // A set mask bit makes the pixel transparent but keeps its colour; a clear bit
                    // leaves the alpha alone.
                    for (int x = 0; x < w; ++x)
                        if ((m[x >> 3] >> (7 - (x & 7))) & 1)
                            p[4 * x + 3] = 0;
                }
            }
        }

        KwImage* frame = new KwImage(IMAGE_TYPE_BGRA32, pixels, 0, 0, w, rows, 0);
        frame->AddRef();
        pixels->Release();
        return frame;
    } catch (const std::bad_alloc&) {
        pixels->Release();
        return nullptr;
    }
}

int KwICODecoder::Decode(KwImageGroup* out)
{
    ClearError();
    // A directory with a count of 0 passes ParseHeader and is refused here.
    if (!headerParsed || !stream || entryCount <= 0)
        return Fail("Icon file has no entries");
    int made = 0;
    for (int i = 0; i < entryCount; ++i) {
        KwImage* frame = nullptr;
        // Running out of memory drops one entry, not the whole decode. ReadEntry seeks to an
        // absolute offset, so the next entry does not depend on where the stream was left.
        try {
            frame = ReadEntry(entries.data() + i * ICO_ENTRY_SIZE);
        } catch (const std::bad_alloc&) {
            frame = nullptr;
        }
        if (!frame)
            continue;
        out->Add(frame);
        frame->Release();
        ++made;
    }
    if (!made)
        return Fail("No icon entry holds a bitmap this decoder reads");
    ReportFinished();
    return 1;
}

} // namespace KwSDK
