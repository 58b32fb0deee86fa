#include "codecs/pnm/RasterImage.h"

#include "foundation/KwSizeMath.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace KwSDK {

// ---------------------------------------------------------------- RasterStream

namespace {

// Enough for the header of nearly every file; a longer one loads the rest.
const int RASTER_HEAD_BYTES = 4096;

} // namespace

RasterStream::RasterStream(const unsigned char* bytes, int count)
    : KwByteReader(bytes, count), input(nullptr), own(nullptr), total(size), readFailed(false)
{
}

RasterStream::RasterStream(IKwIOStream* source, int count)
    : KwByteReader(nullptr, 0), input(source), own(nullptr), total(count > 0 ? count : 0), readFailed(false)
{
    own = new KwBuffer();
    own->AddRef();
    if (total > 0 && !own->Alloc(total)) {
        readFailed = true;
        total = 0;
        return;
    }
    data = static_cast<const unsigned char*>(own->GetData(0));
    const int head = total < RASTER_HEAD_BYTES ? total : RASTER_HEAD_BYTES;
    const int got = head > 0 ? input->Read(own->GetData(0), head) : 0;
    size = got > 0 ? got : 0;
    if (got != head)
        readFailed = true;
}

RasterStream::~RasterStream()
{
    Drop();
}

void RasterStream::Drop()
{
    if (own)
        own->Release();
    own = nullptr;
    data = nullptr;
    size = total = position = 0;
}

void RasterStream::LoadRest()
{
    if (!own || readFailed || size >= total)
        return;
    const int want = total - size;
    const int got = input->Read(static_cast<unsigned char*>(own->GetData(0)) + size, want);
    if (got > 0)
        size += got;
    if (got != want)
        readFailed = true;
}

void RasterStream::Need(int n)
{
    if (n > 0 && n > size - position)
        LoadRest();
}

int RasterStream::GetByte()
{
    Need(1);
    return KwByteReader::GetByte();
}

int RasterStream::PeekByte()
{
    Need(1);
    return KwByteReader::PeekByte();
}

bool RasterStream::Read(void* dst, int n)
{
    Need(n);
    return KwByteReader::Read(dst, n);
}

bool RasterStream::Skip(int n)
{
    Need(n);
    return KwByteReader::Skip(n);
}

int RasterStream::Remaining() const
{
    return total - position;
}

const unsigned char* RasterStream::Current()
{
    LoadRest();
    return KwByteReader::Current();
}

bool RasterStream::Finish()
{
    LoadRest();
    return !readFailed;
}

KwBuffer* RasterStream::TakeBytes(int n)
{
    if (n < 0 || n > Remaining())
        return nullptr;
    if (!own || n == 0) {
        Need(n);
        if (n > size - position)
            return nullptr;
        KwBuffer* copy = new KwBuffer();
        copy->AddRef();
        if (n > 0 && (!copy->Alloc(n) || copy->WriteAt(0, KwByteReader::Current(), n) != n)) {
            copy->Release();
            throw std::bad_alloc();
        }
        position += n;
        return copy;
    }
    // The bytes already read go to the front of the block, the rest of the
    // input is read straight after them.
    unsigned char* bytes = static_cast<unsigned char*>(own->GetData(0));
    const int loaded = size - position;
    std::memmove(bytes, bytes + position, (size_t)loaded);
    int have = loaded;
    if (size < total && !readFailed) {
        const int rest = total - size;
        const int got = input->Read(bytes + loaded, rest);
        if (got > 0)
            have += got;
        if (got != rest)
            readFailed = true;
    }
    KwBuffer* taken = own;
    own = nullptr;
    Drop();
    if (have < n) {
        taken->Release();
        return nullptr;
    }
    // Shrinking keeps the block where it is.
    if (!taken->Resize(n)) {
        taken->Release();
        throw std::bad_alloc();
    }
    return taken;
}

// ---------------------------------------------------------------- RasterImage

RasterImage::RasterImage() : colorSpace(0), samples(nullptr) {}

RasterImage::~RasterImage()
{
    if (samples)
        samples->Release();
}

bool RasterImage::AddComponent(int w, int h, int precision, bool isSigned, int type, uint32_t maxValue)
{
    // The cap is applied as if every sample took two bytes, so that a
    // 16-bit file and its 8-bit copy are refused alike.
    int32_t bytes = 0;
    if (precision < 1 || precision > 16 ||
        !KwImageBytes(w, h, 2 * (int64_t)(components.size() + 1), &bytes))
        return false;
    if (!components.empty() && (w != components[0].width || h != components[0].height))
        return false;
    RasterComponent c;
    c.width = w;
    c.height = h;
    c.precision = precision;
    c.isSigned = isSigned;
    c.type = type;
    c.maxValue = maxValue;
    components.push_back(c);
    return true;
}

unsigned char* RasterImage::AllocSamples()
{
    if (samples) {
        samples->Release();
        samples = nullptr;
    }
    const int bytes = GetSampleBytes();
    KwBuffer* block = new KwBuffer();
    block->AddRef();
    if (!block->Alloc(bytes)) {
        block->Release();
        throw std::bad_alloc();
    }
    samples = block;
    return GetSamples();
}

int RasterImage::GetSampleBytes() const
{
    const RasterComponent& first = components[0];
    return first.width * first.height * GetComponentCount();
}

bool RasterImage::TakeSamples(RasterStream& in, int stored)
{
    if (stored < GetSampleBytes())
        return false;
    KwBuffer* taken = in.TakeBytes(stored);
    if (!taken)
        return false;
    if (samples)
        samples->Release();
    samples = taken;
    return true;
}

void RasterImage::FitSamples()
{
    if (samples && samples->GetSize() != GetSampleBytes() && !samples->Resize(GetSampleBytes()))
        throw std::bad_alloc();
}

unsigned char* RasterImage::GetSamples()
{
    return samples ? static_cast<unsigned char*>(samples->GetData(0)) : nullptr;
}

KwBuffer* RasterImage::ReleaseSamples()
{
    KwBuffer* out = samples;
    samples = nullptr;
    return out;
}

unsigned char RasterImage::ToByte(const RasterComponent& c, uint32_t sample)
{
    uint32_t v = sample;
    const uint32_t maxValue = c.isSigned ? (1u << c.precision) - 1 : c.maxValue;
    if (c.precision > 8 && maxValue > 0)
        v = (v * 255 + maxValue / 2) / maxValue;
    return v >= 255 ? 255 : (unsigned char)v;
}

namespace {

bool IsSpace(int ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

int BitsFor(uint32_t maxValue)
{
    int bits = 0;
    while (maxValue) {
        ++bits;
        maxValue >>= 1;
    }
    return bits;
}

// Sign-extends the low `bits` bits of an unsigned value.
int32_t SignExtend(uint32_t value, int bits)
{
    uint32_t sign = 1u << (bits - 1);
    value &= (sign << 1) - 1;
    return (int32_t)(value ^ sign) - (int32_t)sign;
}

// A signed value of a `precision`-bit component as it is stored: shifted up
// by half the range, kept inside it.
uint32_t Shifted(int32_t value, int precision)
{
    const int32_t v = value + (1 << (precision - 1));
    const int32_t top = (1 << precision) - 1;
    return (uint32_t)(v < 0 ? 0 : v > top ? top : v);
}

// ---------------------------------------------------------------- PNM

// Whitespace and "#" comments (to the end of the line) between header
// fields and plain samples.
void SkipPnmFiller(RasterStream& in)
{
    for (;;) {
        int ch = in.PeekByte();
        if (IsSpace(ch)) {
            in.GetByte();
        } else if (ch == '#') {
            do {
                ch = in.GetByte();
            } while (ch != -1 && ch != '\n' && ch != '\r');
        } else {
            return;
        }
    }
}

// A decimal number after filler; a leading minus only where allowed.
// False when no digit comes or the value passes INT_MAX.
bool ReadPnmNumber(RasterStream& in, bool allowMinus, bool* negative, uint32_t* out)
{
    SkipPnmFiller(in);
    bool minus = false;
    if (allowMinus && in.PeekByte() == '-') {
        in.GetByte();
        minus = true;
    }
    int ch = in.PeekByte();
    if (ch < '0' || ch > '9')
        return false;
    uint64_t value = 0;
    while (ch >= '0' && ch <= '9') {
        in.GetByte();
        value = value * 10 + (uint64_t)(ch - '0');
        if (value > (uint64_t)INT_MAX)
            return false;
        ch = in.PeekByte();
    }
    if (negative)
        *negative = minus;
    *out = (uint32_t)value;
    return true;
}

bool ReadPnmSample(RasterStream& in, bool isSigned, int precision, uint32_t* out)
{
    bool minus = false;
    uint32_t value = 0;
    if (!ReadPnmNumber(in, isSigned, &minus, &value))
        return false;
    // Values past 16 bits are cut to the range before they are stored.
    int32_t v = (int32_t)(value > 65536 ? 65536 : value);
    if (minus)
        v = -v;
    // An unsigned value above the maximum is kept as far as its storage
    // allows, as raw samples are.
    const int32_t top = precision <= 8 ? 255 : 65535;
    *out = isSigned ? Shifted(v, precision) : (uint32_t)(v > top ? top : v);
    return true;
}

// Plain PBM: one character 0 or 1 per sample, filler optional between.
bool ReadPlainBit(RasterStream& in, uint8_t* out)
{
    SkipPnmFiller(in);
    int ch = in.GetByte();
    if (ch != '0' && ch != '1')
        return false;
    // PBM stores 1 for black; bilevel samples hold 1 for white.
    *out = ch == '0' ? 1 : 0;
    return true;
}

} // namespace

RasterImage* PnmDecode(RasterStream& in, const char** why)
{
    *why = "Not a PNM file (magic P1 to P6)";
    if (in.GetByte() != 'P')
        return nullptr;
    int kind = in.GetByte() - '0';
    if (kind < 1 || kind > 6)
        return nullptr;
    const bool bitmap = kind == 1 || kind == 4;
    const bool pixmap = kind == 3 || kind == 6;
    const bool plain = kind <= 3;

    *why = "Bad PNM header";
    uint32_t w = 0, h = 0, maxValue = 1;
    bool isSigned = false;
    if (!ReadPnmNumber(in, false, nullptr, &w) || !ReadPnmNumber(in, false, nullptr, &h))
        return nullptr;
    if (!bitmap && !ReadPnmNumber(in, true, &isSigned, &maxValue))
        return nullptr;
    if (w == 0 || h == 0 || maxValue == 0) {
        *why = "PNM size or maximum value is zero";
        return nullptr;
    }
    if (maxValue > 65535) {
        *why = "PNM maximum value above 65535";
        return nullptr;
    }
    // Raw data starts after exactly one whitespace byte.
    if (!plain && !IsSpace(in.GetByte()))
        return nullptr;

    const int count = pixmap ? 3 : 1;
    const int precision = BitsFor(maxValue);
    const int sampleBytes = (precision + 7) / 8;
    // Check the data could be there before anything is allocated: raw data
    // exactly, plain data at one byte per sample at least.
    uint64_t need = 0;
    if (kind == 4)
        need = (uint64_t)h * ((w + 7) / 8);
    else
        need = (uint64_t)w * h * count * (plain ? 1 : sampleBytes);
    if (need > (uint64_t)in.Remaining()) {
        *why = "PNM data ends early";
        return nullptr;
    }

    std::unique_ptr<RasterImage> image(new RasterImage());
    static const int rgbTypes[3] = {RASTER_CT_RED, RASTER_CT_GREEN, RASTER_CT_BLUE};
    for (int i = 0; i < count; ++i) {
        if (!image->AddComponent((int)w, (int)h, precision, isSigned,
                                 pixmap ? rgbTypes[i] : RASTER_CT_GRAY, maxValue)) {
            *why = "PNM image too large";
            return nullptr;
        }
    }
    image->SetColorSpace(pixmap ? RASTER_CS_RGB : bitmap ? RASTER_CS_BILEVEL : RASTER_CS_GRAY);

    const RasterComponent& first = image->GetComponent(0);
    const size_t samples = (size_t)w * h * count;

    *why = "PNM data ends early or holds a bad sample";
    if (kind == 1) {
        uint8_t* out = image->AllocSamples();
        for (size_t p = 0; p < samples; ++p)
            if (!ReadPlainBit(in, &out[p]))
                return nullptr;
    } else if (kind == 4) {
        uint8_t* out = image->AllocSamples();
        const int rowBytes = (int)((w + 7) / 8);
        for (uint32_t y = 0; y < h; ++y, out += w) {
            const unsigned char* row = in.Current();
            if (!in.Skip(rowBytes))
                return nullptr;
            for (uint32_t x = 0; x < w; ++x)
                out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 1;
        }
    } else if (plain) {
        // Components come in colour-type order, as the samples hold them.
        uint8_t* out = image->AllocSamples();
        for (size_t p = 0; p < samples; ++p) {
            uint32_t v = 0;
            if (!ReadPnmSample(in, isSigned, precision, &v))
                return nullptr;
            out[p] = RasterImage::ToByte(first, v);
        }
    } else if (sampleBytes == 1 && !isSigned) {
        // Stored bytes are the samples as they are handed out.
        if (!image->TakeSamples(in, image->GetSampleBytes()))
            return nullptr;
    } else {
        const unsigned char* src = in.Current();
        if (!in.Skip((int)need))
            return nullptr;
        uint8_t* out = image->AllocSamples();
        for (size_t p = 0; p < samples; ++p, src += sampleBytes) {
            const uint32_t v = sampleBytes == 2 ? (uint32_t)(src[0] << 8 | src[1]) : src[0];
            out[p] = RasterImage::ToByte(first, isSigned ? Shifted(SignExtend(v, sampleBytes * 8), precision) : v);
        }
    }
    *why = nullptr;
    return image.release();
}

// ---------------------------------------------------------------- PGX

namespace {

void SkipSpaces(RasterStream& in)
{
    while (IsSpace(in.PeekByte()))
        in.GetByte();
}

bool ReadPlainNumber(RasterStream& in, uint32_t* out)
{
    SkipSpaces(in);
    return ReadPnmNumber(in, false, nullptr, out);
}

} // namespace

RasterImage* PgxRead(RasterStream& in, const char** why)
{
    // Header line: "PG", byte order ("ML" big-endian, "LM" little-endian),
    // an optional sign, the precision, the width and the height.
    *why = "Not a PGX file";
    if (in.GetByte() != 'P' || in.GetByte() != 'G')
        return nullptr;
    SkipSpaces(in);
    int first = in.GetByte();
    int second = in.GetByte();
    bool bigEndian;
    if (first == 'M' && second == 'L')
        bigEndian = true;
    else if (first == 'L' && second == 'M')
        bigEndian = false;
    else
        return nullptr;
    SkipSpaces(in);
    bool isSigned = false;
    if (in.PeekByte() == '+' || in.PeekByte() == '-')
        isSigned = in.GetByte() == '-';
    uint32_t precision = 0, w = 0, h = 0;
    if (!ReadPlainNumber(in, &precision) || !ReadPlainNumber(in, &w) || !ReadPlainNumber(in, &h))
        return nullptr;
    if (!IsSpace(in.GetByte()))
        return nullptr;
    if (precision < 1 || precision > 16) {
        *why = "PGX precision outside 1 to 16 bits is not read";
        return nullptr;
    }
    if (w == 0 || h == 0) {
        *why = "PGX size is zero";
        return nullptr;
    }
    const int sampleBytes = (int)(precision + 7) / 8;
    const uint64_t need = (uint64_t)w * h * sampleBytes;
    if (need > (uint64_t)in.Remaining()) {
        *why = "PGX data ends early";
        return nullptr;
    }
    std::unique_ptr<RasterImage> image(new RasterImage());
    const uint32_t maxValue = (uint32_t)((1u << precision) - 1);
    if (!image->AddComponent((int)w, (int)h, (int)precision, isSigned, RASTER_CT_GRAY, maxValue)) {
        *why = "PGX image too large";
        return nullptr;
    }
    image->SetColorSpace(RASTER_CS_GRAY);
    const size_t pixels = (size_t)w * h;
    if (sampleBytes == 1) {
        if (!image->TakeSamples(in, image->GetSampleBytes()))
            return nullptr;
        uint8_t* out = image->GetSamples();
        // Bits above the precision are not part of the sample.
        if (isSigned) {
            for (size_t p = 0; p < pixels; ++p)
                out[p] = (uint8_t)Shifted(SignExtend(out[p], (int)precision), (int)precision);
        } else if (precision < 8) {
            for (size_t p = 0; p < pixels; ++p)
                out[p] &= (uint8_t)maxValue;
        }
    } else {
        const RasterComponent& c = image->GetComponent(0);
        const unsigned char* src = in.Current();
        in.Skip((int)need);
        uint8_t* out = image->AllocSamples();
        for (size_t p = 0; p < pixels; ++p, src += 2) {
            const uint32_t v = bigEndian ? (uint32_t)(src[0] << 8 | src[1]) : (uint32_t)(src[1] << 8 | src[0]);
            out[p] = RasterImage::ToByte(c, isSigned ? Shifted(SignExtend(v, (int)precision), (int)precision)
                                                     : v & maxValue);
        }
    }
    *why = nullptr;
    return image.release();
}

// ---------------------------------------------------------------- Sun raster

namespace {

const uint32_t RAS_MAGIC = 0x59A66A95;
// ras_type values of the header.
const uint32_t RAS_TYPE_OLD = 0;
const uint32_t RAS_TYPE_STANDARD = 1;
const uint32_t RAS_TYPE_BYTE_ENCODED = 2;
const uint32_t RAS_TYPE_RGB = 3;
// The escape byte of the byte-encoded type: 0x80 0 is one 0x80 byte,
// 0x80 n v is n + 1 copies of v.
const int RAS_ESCAPE = 0x80;
// A run of three coded bytes gives at most 256 bytes.
const uint64_t RAS_MAX_EXPANSION = 86;

// Expands byte-encoded data; a run may cross rows, so its state is kept.
class SunRunReader {
public:
    explicit SunRunReader(RasterStream& source) : in(source), runLeft(0), runValue(0) {}

    bool Fill(unsigned char* dst, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (runLeft == 0) {
                int b = in.GetByte();
                if (b < 0)
                    return false;
                if (b != RAS_ESCAPE) {
                    dst[i] = (unsigned char)b;
                    continue;
                }
                int count = in.GetByte();
                if (count < 0)
                    return false;
                if (count == 0) {
                    dst[i] = RAS_ESCAPE;
                    continue;
                }
                int value = in.GetByte();
                if (value < 0)
                    return false;
                runLeft = count + 1;
                runValue = (unsigned char)value;
            }
            dst[i] = runValue;
            --runLeft;
        }
        return true;
    }

private:
    RasterStream& in;
    int runLeft;
    unsigned char runValue;
};

// One row of stored pixels to R,G,B; `out` may be `row` or lie before it.
void ConvertSunRow(const unsigned char* row, unsigned char* out, uint32_t w, int step, int redAt, int blueAt)
{
    const int greenAt = step - 2;
    for (uint32_t x = 0; x < w; ++x, row += step, out += 3) {
        const unsigned char r = row[redAt], g = row[greenAt], b = row[blueAt];
        out[0] = r;
        out[1] = g;
        out[2] = b;
    }
}

} // namespace

RasterImage* SunRasterRead(RasterStream& in, const char** why)
{
    *why = "Not a Sun raster file";
    unsigned char header[32];
    if (!in.Read(header, 32) || KwBig32(header) != RAS_MAGIC)
        return nullptr;
    const uint32_t w = KwBig32(header + 4);
    const uint32_t h = KwBig32(header + 8);
    const uint32_t depth = KwBig32(header + 12);
    const uint32_t type = KwBig32(header + 20);
    const uint32_t mapLength = KwBig32(header + 28);
    if (w == 0 || h == 0 || w > (uint32_t)INT_MAX || h > (uint32_t)INT_MAX) {
        *why = "Bad Sun raster size";
        return nullptr;
    }
    if (depth != 24 && depth != 32) {
        *why = "Only 24- and 32-bit Sun raster files are read";
        return nullptr;
    }
    if (type != RAS_TYPE_OLD && type != RAS_TYPE_STANDARD && type != RAS_TYPE_BYTE_ENCODED &&
        type != RAS_TYPE_RGB) {
        *why = "Sun raster type not read (only old, standard, byte-encoded and RGB)";
        return nullptr;
    }
    // A colour map is of no use to true-colour pixels.
    if (mapLength > (uint32_t)INT_MAX || !in.Skip((int)mapLength)) {
        *why = "Sun raster colour map runs past the end";
        return nullptr;
    }
    // Rows are padded to a multiple of 16 bits.
    int32_t rowBytes = 0;
    if (!KwRowBytes(w, depth, 2, &rowBytes)) {
        *why = "Sun raster image too large";
        return nullptr;
    }
    const bool encoded = type == RAS_TYPE_BYTE_ENCODED;
    const uint64_t need = (uint64_t)rowBytes * h;
    const uint64_t have = (uint64_t)in.Remaining() * (encoded ? RAS_MAX_EXPANSION : 1);
    if (need > have) {
        *why = "Sun raster data ends early";
        return nullptr;
    }

    std::unique_ptr<RasterImage> image(new RasterImage());
    static const int types[3] = {RASTER_CT_RED, RASTER_CT_GREEN, RASTER_CT_BLUE};
    for (int i = 0; i < 3; ++i) {
        if (!image->AddComponent((int)w, (int)h, 8, false, types[i], 255)) {
            *why = "Sun raster image too large";
            return nullptr;
        }
    }
    image->SetColorSpace(RASTER_CS_RGB);

    // Pixels are stored B, G, R (an unused byte first at 32 bits), except in
    // the RGB type, which stores R, G, B.
    const int step = (int)depth / 8;
    const int lead = step - 3;
    const int redAt = type == RAS_TYPE_RGB ? lead : lead + 2;
    const int blueAt = type == RAS_TYPE_RGB ? lead + 2 : lead;
    const size_t outRow = (size_t)w * 3;
    *why = "Sun raster data ends early";
    if (encoded) {
        uint8_t* out = image->AllocSamples();
        std::vector<unsigned char> line((size_t)rowBytes);
        SunRunReader runs(in);
        for (uint32_t y = 0; y < h; ++y, out += outRow) {
            if (!runs.Fill(line.data(), rowBytes))
                return nullptr;
            ConvertSunRow(line.data(), out, w, step, redAt, blueAt);
        }
    } else {
        // Converted where they lie: a pixel's three bytes never land past
        // the stored pixel they come from.
        if (!image->TakeSamples(in, (int)need))
            return nullptr;
        uint8_t* out = image->GetSamples();
        for (uint32_t y = 0; y < h; ++y)
            ConvertSunRow(out + (size_t)y * rowBytes, out + y * outRow, w, step, redAt, blueAt);
        image->FitSamples();
    }
    *why = nullptr;
    return image.release();
}

} // namespace KwSDK
