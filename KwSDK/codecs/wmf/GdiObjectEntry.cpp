/*
 * Keeps the numbered table of drawing objects a metafile selects from, turns the bitmaps stored in
 * its records into bottom-up BGRA images, and checks and scales its coordinates. The table owns
 * its entries: an entry handed in is either stored or deleted, and selecting one copies its values
 * into the graphics object. A bitmap only points into the record's bytes, so these must outlive
 * it, and its parse step must succeed before an image is created, because the row conversion
 * relies on the sizes checked there. The coordinate functions at the end stand alone and share no
 * state.
 */
#include "codecs/wmf/GdiObjectEntry.h"

#include "codecs/KwByteReader.h"

#include <string.h>

#include <new>

#include "foundation/KwPixels.h"
#include "foundation/KwSizeMath.h"

namespace KwSDK {

// ---------------------------------------------------------------- GdiObjectEntry

GdiObjectEntry::GdiObjectEntry(uint16_t kind) : kind(kind), fontHeight(0) {}

// Copies values into the live colour or font, so the entry may be freed afterwards without
// touching the graphics. A kind other than brush, pen or font changes nothing.
void GdiObjectEntry::SelectInto(IKwGraphics* graphics) const
{
    if (!graphics)
        return;
    KwColor* live = nullptr;
    if (kind == GDI_OBJECT_BRUSH)
        live = graphics->GetFillColor();
    else if (kind == GDI_OBJECT_PEN)
        live = graphics->GetForegroundColor();
    if (live) {
        live->SetRed(colour.GetRed());
        live->SetGreen(colour.GetGreen());
        live->SetBlue(colour.GetBlue());
        live->SetAlpha(colour.GetAlpha());
        // The getter's reference is given back once the values are set; the font below is treated
        // the same way.
        live->Release();
        return;
    }
    if (kind != GDI_OBJECT_FONT)
        return;
    KwFont* target = graphics->GetFont();
    if (!target)
        return;
    KwFont& source = const_cast<KwFont&>(font);
    // The height comes from the entry's own field, which starts at 0, and not from the stored
    // font.
    target->SetHeight(fontHeight);
    target->SetWidth(source.GetWidth());
    target->SetWeight(source.GetWeight());
    target->SetItalic(source.GetItalic());
    target->SetUnderline(source.GetUnderline());
    target->SetStrikeOut(source.GetStrikeOut());
    target->SetFaceName(source.GetFaceName());
    target->Release();
}

// ---------------------------------------------------------------- GdiObjectTable

GdiObjectTable::GdiObjectTable() : slots(nullptr), count(0) {}

GdiObjectTable::~GdiObjectTable()
{
    Clear();
}

// Leaves a null array and a count of 0, so a further call does nothing and Reset can build on it.
void GdiObjectTable::Clear()
{
    for (int i = 0; i < count; ++i)
        delete slots[i];
    delete[] slots;
    slots = nullptr;
    count = 0;
}

// The old entries are gone even when this fails. A size of 0 succeeds with an empty table, a
// negative one is refused.
bool GdiObjectTable::Reset(int size)
{
    Clear();
    if (size <= 0)
        return size == 0;
    slots = new (std::nothrow) GdiObjectEntry*[size];
    if (!slots)
        return false;
    // Null marks a free slot, both for the search in AddAtFreeSlot and for the deletes.
    memset(slots, 0, sizeof(GdiObjectEntry*) * static_cast<size_t>(size));
    count = size;
    return true;
}

// Takes the lowest free slot, so an index released by Free is used again. With a full table the
// entry is deleted and -1 returned; the caller must not touch it then.
int GdiObjectTable::AddAtFreeSlot(GdiObjectEntry* entry)
{
    for (int i = 0; i < count; ++i) {
        if (!slots[i]) {
            slots[i] = entry;
            return i;
        }
    }
    delete entry;
    return -1;
}

// Takes ownership in both outcomes: the entry replaces and deletes the slot's old one, or is
// itself deleted when the index is out of range.
bool GdiObjectTable::Put(uint32_t index, GdiObjectEntry* entry)
{
    if (index >= static_cast<uint32_t>(count)) {
        delete entry;
        return false;
    }
    delete slots[index];
    slots[index] = entry;
    return true;
}

// The pointer stays owned by the table and dies with the next Put or Free on that slot, or with
// Clear. Null means an empty slot or an index out of range.
const GdiObjectEntry* GdiObjectTable::At(uint32_t index) const
{
    return index < static_cast<uint32_t>(count) ? slots[index] : nullptr;
}

void GdiObjectTable::Free(uint32_t index)
{
    if (index < static_cast<uint32_t>(count)) {
        delete slots[index];
        slots[index] = nullptr;
    }
}

// ---------------------------------------------------------------- MetafileBitmap

namespace {

// BITMAPINFOHEADER fields
const uint32_t BITMAP_HEADER_SIZE = 40;
const uint32_t BITMAP_MASK_BYTES = 12;
const uint32_t COMPRESSION_RGB = 0;
const uint32_t COMPRESSION_BITFIELDS = 3;

} // namespace

MetafileBitmap::MetafileBitmap(const uint8_t* info, uint32_t infoSize, const uint8_t* bits,
                               uint32_t bitsSize)
    : info(info), infoSize(infoSize), bits(bits), bitsSize(bitsSize), width(0), rows(0),
      bitCount(0), topDown(false), is565(false), stride(0)
{
    memset(palette, 0, sizeof palette);
}

// Finds where the pixels begin when header, colours and pixels lie in one block. A 40-byte header
// with 8 bits and 16 colours used gives 40 + 4 * 16 = 104; with 0 colours used it is 40 + 1024 =
// 1064.
bool MetafileBitmap::PackedInfoSize(const uint8_t* dib, uint32_t size, uint32_t* infoSize)
{
    if (!dib || size < BITMAP_HEADER_SIZE)
        return false;
    const uint32_t headerSize = KwLittle32(dib);
    const uint16_t bitCount = KwLittle16(dib + 14);
    const uint32_t compression = KwLittle32(dib + 16);
    const uint32_t coloursUsed = KwLittle32(dib + 32);
    if (headerSize < BITMAP_HEADER_SIZE || headerSize > size)
        return false;
    // 64 bits wide because four times a stored 32-bit count can exceed 32 bits; the comparison
    // with size then makes the narrowing cast exact.
    uint64_t table = 0;
    if (bitCount <= 8)
        table = 4ull * (coloursUsed != 0 && coloursUsed < (1u << bitCount) ? coloursUsed
                                                                             : (1u << bitCount));
    else if (compression == COMPRESSION_BITFIELDS && headerSize == BITMAP_HEADER_SIZE)
        table = BITMAP_MASK_BYTES;
    else
        table = 4ull * coloursUsed;
    if (headerSize + table > size)
        return false;
    *infoSize = static_cast<uint32_t>(headerSize + table);
    return true;
}

bool MetafileBitmap::Parse()
{
    if (!info || infoSize < BITMAP_HEADER_SIZE)
        return false;
    const uint32_t headerSize = KwLittle32(info);
    const int32_t storedWidth = static_cast<int32_t>(KwLittle32(info + 4));
    const int32_t storedHeight = static_cast<int32_t>(KwLittle32(info + 8));
    const uint16_t planes = KwLittle16(info + 12);
    bitCount = KwLittle16(info + 14);
    const uint32_t compression = KwLittle32(info + 16);
    const uint32_t coloursUsed = KwLittle32(info + 32);
    if (headerSize < BITMAP_HEADER_SIZE || headerSize > infoSize || planes != 1)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24
        && bitCount != 32)
        return false;
    if (compression != COMPRESSION_RGB
        && !(compression == COMPRESSION_BITFIELDS && (bitCount == 16 || bitCount == 32)))
        return false;
    // This value has no positive counterpart in 32 bits, so the negation below would overflow.
    if (storedHeight == INT32_MIN)
        return false;
    width = storedWidth;
    topDown = storedHeight < 0;
    rows = topDown ? -storedHeight : storedHeight;
    int32_t imageBytes = 0;
    if (!KwImageBytes(width, rows, 4, &imageBytes) || !KwRowBytes(width, bitCount, 4, &stride))
        return false;
    // Once stride times rows is known to fit the supplied bits, CreateImage can read each row
    // without further checks.
    uint64_t needed = 0;
    if (!KwSafeMul(static_cast<uint64_t>(stride), static_cast<uint64_t>(rows), &needed)
        || needed > bitsSize || !bits)
        return false;

    if (bitCount <= 8) {
        // The colour table holds the colours-used count when that is set, as
        // the platform reads it; entries the record does not hold stay black.
        uint32_t entries = 1u << bitCount;
        if (coloursUsed != 0 && coloursUsed < entries)
            entries = coloursUsed;
        // Cannot wrap, since the header size was checked against infoSize above. With 4 bits and
        // room for 10 colours, 40 bytes are copied and the last 6 entries keep the constructor's
        // zeros.
        const uint32_t present = (infoSize - headerSize) / 4;
        if (entries > present)
            entries = present;
        memcpy(palette, info + headerSize, entries * 4);
    } else if (bitCount == 16 && compression == COMPRESSION_BITFIELDS) {
        // The three masks follow the first 40 bytes, inside a longer header or
        // right behind a 40-byte one; a header of 41 to 51 bytes may end
        // before them.
        if (infoSize < BITMAP_HEADER_SIZE + BITMAP_MASK_BYTES)
            return false;
        // Only the first mask decides: 0xF800 selects 5-6-5, and other values are read as 5-5-5.
        is565 = KwLittle32(info + BITMAP_HEADER_SIZE) == 0xF800;
    }
    return true;
}

// Checks no bounds: src must hold width pixels of bitCount bits and dst width * 4 bytes. Palette
// entries are copied whole, fourth byte included.
void MetafileBitmap::ConvertRow(const uint8_t* palette, const uint8_t* src, uint8_t* dst,
                                int width, int bitCount, bool is565)
{
    switch (bitCount) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1:
        for (int x = 0; x < width; ++x, dst += 4)
            memcpy(dst, palette + ((src[x / 8] >> (7 - x % 8)) & 1) * 4, 4);
        break;
    case 4:
        for (int x = 0; x < width; ++x, dst += 4) {
            // The high half comes first, so byte 0x5A gives index 5 and then 10.
            const int index = x % 2 ? src[x / 2] & 0x0F : src[x / 2] >> 4;
            memcpy(dst, palette + index * 4, 4);
        }
        break;
    case 8:
        for (int x = 0; x < width; ++x, dst += 4)
            memcpy(dst, palette + src[x] * 4, 4);
        break;
    case 16:
        if (is565)
            ConvertRGB565ToBGRA32(dst, src, width);
        else
            ConvertRGB555ToBGRA32(dst, src, width);
        break;
    case 24:
        Expand24To32(dst, src, width);
        break;
    case 32:
        memcpy(dst, src, static_cast<size_t>(width) * 4);
        break;
    default:
        break;
    }
}

// Returns an image holding a reference that the caller must release, or null when memory runs out
// or the image's buffer is incomplete.
KwImage* MetafileBitmap::CreateImage() const
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t total = rowBytes * static_cast<size_t>(rows);
    uint8_t* packed = new (std::nothrow) uint8_t[total];
    if (!packed)
        return nullptr;
    // Bottom row first: stored in that order unless the height was negative.
    for (int i = 0; i < rows; ++i) {
        // With 3 top-down rows, output row 0 takes stored row 2.
        const int stored = topDown ? rows - 1 - i : i;
        ConvertRow(palette, bits + static_cast<size_t>(stored) * stride, packed + i * rowBytes, width,
                   bitCount, is565);
    }
    KwImage* image = nullptr;
    try {
        image = new KwImage(IMAGE_TYPE_BGRA32, packed, static_cast<int>(total), 0, 0, width, rows, 0);
        image->AddRef();
    } catch (const std::bad_alloc&) {
        image = nullptr;
    }
    delete[] packed;
    if (!image)
        return nullptr;
    KwBuffer* copied = image->GetBuffer();
    const bool complete = KwBufferHolds(copied, width, rows, 4);
    if (copied)
        copied->Release();
    if (!complete) {
        image->Release();
        return nullptr;
    }
    return image;
}

namespace {

const int64_t COORDINATE_LIMIT = 32767;

// Accepts the signed 16-bit range, -32768 to 32767. The 64-bit argument lets sums of 32-bit
// coordinates be tested before they are narrowed.
bool InRange(int64_t v)
{
    return v >= -COORDINATE_LIMIT - 1 && v <= COORDINATE_LIMIT;
}

} // namespace

bool MetafileCoordinatesInRange(std::initializer_list<int64_t> values)
{
    for (int64_t v : values)
        if (!InRange(v))
            return false;
    return true;
}

bool MetafilePointsInRange(const KwPoint* points, int n)
{
    for (int i = 0; i < n; ++i)
        if (!InRange(points[i].GetX()) || !InRange(points[i].GetY()))
            return false;
    return true;
}

// One point outside the canvas is enough to rescale all of them, which keeps the shape's
// proportions. The array is changed even when the result is false.
bool MetafileFitPoints(KwPoint* points, int n, int width, int height, const KwSize& windowExtent)
{
    bool outside = false;
    // As unsigned, a negative coordinate becomes a huge one, so a single comparison catches both
    // sides; a point exactly on width or height still counts as inside.
    for (int i = 0; i < n && !outside; ++i)
        outside = static_cast<unsigned>(points[i].GetX()) > static_cast<unsigned>(width)
                  || static_cast<unsigned>(points[i].GetY()) > static_cast<unsigned>(height);
    // Without a window extent there is no scale to apply.
    if (outside && windowExtent.GetWidth() != 0 && windowExtent.GetHeight() != 0) {
        for (int i = 0; i < n; ++i)
            points[i].Set(MetafileRescale(width, points[i].GetX(), windowExtent.GetWidth()),
                          MetafileRescale(height, points[i].GetY(), windowExtent.GetHeight()));
    }
    return MetafilePointsInRange(points, n);
}

// Computes canvas * value / extent, cut toward zero: canvas 200, value 500 and extent 1000 give
// 100. The product is formed in double because it can exceed 32 bits.
int MetafileRescale(int canvas, int value, int extent)
{
    // The volatile store forces rounding to single precision before the cut, so 16777217 becomes
    // 16777216.
    volatile float scaled = static_cast<float>(static_cast<double>(canvas) * value / extent);
    const float result = scaled;
    // Written as a negated range test so that NaN fails it too; a zero extent therefore gives 0
    // instead of an undefined conversion.
    if (!(result > -2147483648.0f && result < 2147483648.0f))
        return 0;
    return static_cast<int>(result);
}

} // namespace KwSDK
