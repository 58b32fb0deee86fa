#include "codecs/pcx/KwPCXDecoder.h"

#include "codecs/KwByteReader.h"
#include "foundation/KwSizeMath.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace KwSDK {

namespace {

const int PCX_HEADER_SIZE = 128;
// A coded byte with both top bits set starts a run; its low six bits count.
const int PCX_RUN_FLAG = 0xC0;
const int PCX_RUN_MASK = 0x3F;
// Marks the 256-entry palette that closes a 256-colour file.
const int PCX_PALETTE_MARK = 0x0C;
const int PCX_PALETTE_BYTES = 768;
const int PCX_PALETTE_TAIL = 1 + PCX_PALETTE_BYTES;
// Two coded bytes make at most 63 bytes of a line.
const uint64_t PCX_MAX_EXPANSION = 32;
// The longest run, rounded up to the eight bytes it is written in.
const int PCX_RUN_SPAN = 64;
// True-colour data is read in pieces of this size or so.
const int PCX_READ_CHUNK = 256 * 1024;

// A run's bytes, written eight at a time from `at`: n rounded up to eight,
// and eight at least, so that the common short run takes no branch. The
// caller makes sure the spill stays inside its row.
inline void FillRun(unsigned char* at, unsigned char value, int n)
{
    const uint32_t pattern = value * 0x01010101u;
    int k = 0;
    do {
        std::memcpy(at + k, &pattern, 4);
        std::memcpy(at + k + 4, &pattern, 4);
        k += 8;
    } while (k < n);
}

// One token of the fast loops: a literal counts as a run of one. Computed
// without branches, since literals and runs alternate unpredictably.
inline int TokenCount(unsigned isRun, unsigned runCount)
{
    return (int)((runCount & (0u - isRun)) | (isRun ^ 1u));
}

} // namespace

KwPCXDecoder::KwPCXDecoder()
    : bitsPerPixel(0), xDensity(0), yDensity(0), planes(0), bytesPerLine(0)
{
    AppendTypeName("KwPCXDecoder");
}

KwPCXDecoder::~KwPCXDecoder() {}

int KwPCXDecoder::GetBitsPerPixel() { return bitsPerPixel; }
int KwPCXDecoder::GetXDensity() { return xDensity; }
int KwPCXDecoder::GetYDensity() { return yDensity; }
int KwPCXDecoder::GetOutputType() { return IMAGE_TYPE_RGB24; }

void KwPCXDecoder::SetFormatProperties(KwParam* props)
{
    props->Set("PCX_NumComponents", KwString(bitsPerPixel));
    props->Set("PCX_XDensity", KwString(xDensity));
    props->Set("PCX_YDensity", KwString(yDensity));
}

int KwPCXDecoder::ParseHeader()
{
    ClearError();
    unsigned char h[PCX_HEADER_SIZE];
    if (!stream->Seek(0, 0))
        return Fail("PCX input cannot seek");
    // Every field up to byte 74 is used; a shorter file has no image data.
    if (stream->Read(h, PCX_HEADER_SIZE) != PCX_HEADER_SIZE)
        return Fail("PCX header is shorter than 128 bytes");

    const int bitsPerPlane = (signed char)h[3];
    const int xMin = (int16_t)KwLittle16(h + 4), yMin = (int16_t)KwLittle16(h + 6);
    const int xMax = (int16_t)KwLittle16(h + 8), yMax = (int16_t)KwLittle16(h + 10);
    const int w = xMax - xMin + 1;
    const int ht = yMax - yMin + 1;
    const int planeCount = (signed char)h[65];
    const int16_t lineBytes = (int16_t)KwLittle16(h + 66);

    if (w <= 0 || ht <= 0)
        return Fail("PCX window is empty");
    int32_t outBytes = 0;
    if (!KwImageBytes(w, ht, 3, &outBytes))
        return Fail("PCX image too large");
    const int bits = bitsPerPlane * planeCount;
    if (bits == 8 || bits == 24) {
        // Each plane line must hold the window's width, or the pixel loop
        // would read past the line.
        if (lineBytes < w)
            return Fail("PCX bytes per line is less than the width");
        const uint64_t coded = (uint64_t)(bits / 8) * (uint16_t)lineBytes * (uint64_t)ht;
        if (coded > (uint64_t)KwStreamRemaining(stream) * PCX_MAX_EXPANSION)
            return Fail("PCX data is too short for its window");
    }
    width = w;
    height = ht;
    bitsPerPixel = bits;
    planes = (unsigned char)planeCount;
    bytesPerLine = lineBytes;
    xDensity = (int16_t)KwLittle16(h + 12);
    yDensity = (int16_t)KwLittle16(h + 14);
    return 1;
}


int KwPCXDecoder::ReadRleRow(KwByteReader& input, unsigned char* line, int length)
{
    // The coded form of a line is never longer than twice the line, so a
    // row looks no further: zero-length runs cannot eat the rows after it.
    const int got = input.Remaining() < 2 * length ? input.Remaining() : 2 * length;
    const unsigned char* coded = input.Current();
    int in = 0, out = 0;
    // While a whole run fits in the line and a pair in the coded bytes,
    // nothing is checked per token. A literal is written as a run of one;
    // what spills past the count is overwritten by the tokens that follow,
    // or left past the bytes made.
    while (in + 1 < got && out <= length - PCX_RUN_SPAN) {
        const unsigned b = coded[in];
        const unsigned isRun = b >= (unsigned)PCX_RUN_FLAG;
        const unsigned char value = coded[in + isRun];
        const int count = TokenCount(isRun, b & PCX_RUN_MASK);
        in += 1 + (int)isRun;
        FillRun(line + out, value, count);
        out += count;
    }
    while (out < length && in < got) {
        const int b = coded[in++];
        if ((b & PCX_RUN_FLAG) == PCX_RUN_FLAG) {
            if (in >= got)
                break;
            const unsigned char value = coded[in++];
            int count = b & PCX_RUN_MASK;
            if (count > length - out)
                count = length - out;
            std::memset(line + out, value, count);
            out += count;
        } else {
            line[out++] = (unsigned char)b;
        }
    }
    input.Skip(in);
    return out;
}

// The 256-colour image data, from byte 128 to the end, read once: the
// palette closes the file, so its place is known only from the file's end.
// *got is the count read (below 0 on a read error); false when the stream
// cannot seek there.
bool KwPCXDecoder::ReadImageData(std::unique_ptr<unsigned char[]>* coded, int* got)
{
    if (!stream->Seek(PCX_HEADER_SIZE, 0))
        return Fail("PCX input cannot seek");
    const int available = KwStreamRemaining(stream);
    coded->reset(new unsigned char[available > 0 ? available : 1]);
    *got = available > 0 ? stream->Read(coded->get(), available) : 0;
    return true;
}

// The output of width x height R,G,B pixels, zeroed, with the caller's
// reference; null after Fail.
KwBuffer* KwPCXDecoder::NewOutput()
{
    KwBuffer* out = new KwBuffer();
    out->AddRef();
    if (!out->Alloc(width * height * 3)) {
        out->Release();
        Fail("Out of memory");
        return nullptr;
    }
    return out;
}

KwBuffer* KwPCXDecoder::Decode24()
{
    if (!stream->Seek(PCX_HEADER_SIZE, 0)) {
        Fail("PCX input cannot seek");
        return nullptr;
    }
    const int bpl = bytesPerLine;
    const int length = 3 * bpl;
    // The coded rows pass through a window of a few hundred kilobytes,
    // refilled whenever less than a row's longest coded form is left in it.
    const int longest = 2 * length;
    const int window = longest + (longest > PCX_READ_CHUNK ? longest : PCX_READ_CHUNK);
    std::unique_ptr<unsigned char[]> coded(new unsigned char[window]);
    std::vector<unsigned char> line(length, 0);
    KwBuffer* out = NewOutput();
    if (!out)
        return nullptr;
    unsigned char* p = static_cast<unsigned char*>(out->GetData(0));
    const unsigned char* red = line.data();
    const unsigned char* green = red + bpl;
    const unsigned char* blue = green + bpl;
    int have = 0, at = 0;
    bool atEnd = false;
    for (int y = 0; y < height; ++y) {
        if (!atEnd && have - at < longest) {
            have -= at;
            std::memmove(coded.get(), coded.get() + at, (size_t)have);
            at = 0;
            const int got = stream->Read(coded.get() + have, window - have);
            if (got < 0) {
                out->Release();
                Fail("PCX read failed");
                return nullptr;
            }
            atEnd = got < window - have;
            have += got;
        }
        KwByteReader input(coded.get() + at, have - at);
        const int made = ReadRleRow(input, line.data(), length);
        at = have - input.Remaining();
        // Coded data that ended early leaves the rest as the buffer began.
        std::memset(line.data() + made, 0, length - made);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = red[x];
            p[1] = green[x];
            p[2] = blue[x];
        }
        ReportProgress(y, height);
    }
    ReportFinished();
    return out;
}

KwBuffer* KwPCXDecoder::Decode8()
{
    std::unique_ptr<unsigned char[]> coded;
    int got = 0;
    if (!ReadImageData(&coded, &got))
        return nullptr;
    // The palette is the file's last 769 bytes, its mark first; without it
    // no index has a colour. The image data ends where it begins.
    if (got < PCX_PALETTE_TAIL || coded[got - PCX_PALETTE_TAIL] != PCX_PALETTE_MARK) {
        Fail("PCX 256-colour palette (0x0C and 768 bytes at the end of the file) is missing");
        return nullptr;
    }
    got -= PCX_PALETTE_TAIL;
    const unsigned char* palette = coded.get() + got + 1;
    if (got == 0) {
        Fail("PCX has no image data");
        return nullptr;
    }
    KwBuffer* out = NewOutput();
    if (!out)
        return nullptr;
    // The indices go into the last third of the output, zeroed as it was
    // made; the palette step then spreads them forward in place, since pixel
    // i's three bytes end before index i + 1.
    unsigned char* rgb = static_cast<unsigned char*>(out->GetData(0));
    const size_t count = (size_t)width * height;
    unsigned char* indices = rgb + 2 * count;
    const int bpl = bytesPerLine;
    int in = 0;
    // Pixels from here on were not reached by the data.
    size_t decoded = count;
    for (int y = 0; y < height; ++y) {
        unsigned char* dst = indices + (size_t)y * width;
        int x = 0;
        // Unlike a true-colour line, 0xC0 here is the literal index 192.
        // As in ReadRleRow, nothing is checked per token while a whole run
        // fits inside the row's width.
        while (in + 1 < got && x <= width - PCX_RUN_SPAN) {
            const unsigned b = coded[in];
            const unsigned isRun = b > (unsigned)PCX_RUN_FLAG;
            const unsigned char value = coded[in + isRun];
            const int run = TokenCount(isRun, b - PCX_RUN_FLAG);
            in += 1 + (int)isRun;
            FillRun(dst + x, value, run);
            x += run;
        }
        while (x < bpl && in < got) {
            const int b = coded[in++];
            int run = 1;
            unsigned char value = (unsigned char)b;
            if (b > PCX_RUN_FLAG) {
                if (in >= got)
                    break;
                run = b - PCX_RUN_FLAG;
                value = coded[in++];
            }
            // A run is cut at the end of the line; columns past the width
            // are padding.
            const int end = run < bpl - x ? x + run : bpl;
            for (int i = x; i < end && i < width; ++i)
                dst[i] = value;
            x = end;
        }
        if (x < width && decoded == count)
            decoded = (size_t)y * width + x;
        ReportProgress(y, height);
    }

    // Each pixel is stored as four bytes, the fourth overwritten by the next
    // pixel; those four still end before index i + 1, except for the last
    // pixel, which gets its three bytes alone. Data that ended early leaves
    // the pixels after it as the output was made (zero), whatever the last
    // run spilled into the indices there.
    uint32_t entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = palette[3 * i] | palette[3 * i + 1] << 8 | (uint32_t)palette[3 * i + 2] << 16;
    const size_t whole = decoded < count ? decoded : count - 1;
    for (size_t i = 0; i < whole; ++i, rgb += 3)
        std::memcpy(rgb, &entries[indices[i]], 4);
    if (decoded == count)
        std::memcpy(rgb, palette + 3 * indices[count - 1], 3);
    else
        std::memset(rgb, 0, (count - decoded) * 3);
    ReportFinished();
    return out;
}

KwBuffer* KwPCXDecoder::DecodeFresh()
{
    if (!headerParsed)
        return nullptr;
    ClearError();
    if (bitsPerPixel != 8 && bitsPerPixel != 24) {
        Fail("Only 256-colour and true-colour PCX files are decoded");
        return nullptr;
    }
    KwBuffer* out = nullptr;
    try {
        out = bitsPerPixel == 8 ? Decode8() : Decode24();
    } catch (const std::bad_alloc&) {
        out = nullptr;
        Fail("Out of memory");
    }
    if (!out)
        headerParsed = 0;
    return out;
}

KwBuffer* KwPCXDecoder::GetBuffer()
{
    return DecodeFresh();
}

int KwPCXDecoder::Decode(KwBuffer* out)
{
    KwBuffer* fresh = DecodeFresh();
    if (!fresh)
        return 0;
    fresh->CopyTo(out);
    const int ok = out->GetSize() == fresh->GetSize();
    fresh->Release();
    return ok;
}

int KwPCXDecoder::GetOutput(void* dest)
{
    if (!headerParsed)
        return 0;
    return KwPixelDecoder::GetOutput(dest);
}

int KwPCXDecoder::GetOutput(KwObject* target)
{
    if (!target || !headerParsed)
        return 0;
    // A buffer target gets a copy of a fresh decode and is never kept.
    if (!KwHasTypeSegment(target, ".KwImage") && KwHasTypeSegment(target, ".KwBuffer")) {
        KwBuffer* out = dynamic_cast<KwBuffer*>(target);
        return out ? Decode(out) : 0;
    }
    return KwPixelDecoder::GetOutput(target);
}

} // namespace KwSDK
