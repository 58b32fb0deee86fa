#include "codecs/pcx/KwPCXDecoder.h"

#include "foundation/KwSizeMath.h"

#include <cstring>
#include <new>
#include <vector>

namespace KwSDK {

namespace {

const int PCX_HEADER_SIZE = 128;
// A coded byte with both top bits set starts a run; its low six bits count.
const int PCX_RUN_FLAG = 0xC0;
const int PCX_RUN_MASK = 0x3F;
// Marks the 256-entry palette that follows the image data.
const int PCX_PALETTE_MARK = 0x0C;
const int PCX_PALETTE_BYTES = 768;
// Two coded bytes make at most 63 bytes of a line.
const uint64_t PCX_MAX_EXPANSION = 32;

int16_t Little16(const unsigned char* p)
{
    return (int16_t)(p[0] | p[1] << 8);
}

} // namespace

KwPCXDecoder::KwPCXDecoder()
    : bitsPerPixel(0), xDensity(0), yDensity(0), planes(0), bytesPerLine(0),
      errorCode(0), errorText(nullptr)
{
    AppendTypeName("KwPCXDecoder");
}

KwPCXDecoder::~KwPCXDecoder() {}

int KwPCXDecoder::Fail(const char* why)
{
    errorCode = PCX_ERR_DECODE;
    errorText = why;
    return 0;
}

int KwPCXDecoder::GetErrorCode()
{
    return errorCode;
}

const char* KwPCXDecoder::GetErrorText(int code)
{
    return code != 0 && code == errorCode ? errorText : "Success";
}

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
    errorCode = 0;
    unsigned char h[PCX_HEADER_SIZE];
    if (!stream->Seek(0, 0))
        return Fail("PCX input cannot seek");
    // Every field up to byte 74 is used; a shorter file has no image data.
    if (stream->Read(h, PCX_HEADER_SIZE) != PCX_HEADER_SIZE)
        return Fail("PCX header is shorter than 128 bytes");

    const int bitsPerPlane = (signed char)h[3];
    const int xMin = Little16(h + 4), yMin = Little16(h + 6);
    const int xMax = Little16(h + 8), yMax = Little16(h + 10);
    const int w = xMax - xMin + 1;
    const int ht = yMax - yMin + 1;
    const int planeCount = (signed char)h[65];
    const int16_t lineBytes = Little16(h + 66);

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
    xDensity = Little16(h + 12);
    yDensity = Little16(h + 14);
    return 1;
}

int KwPCXDecoder::ReadRleRow(IKwIOStream* input, unsigned char* coded, unsigned char* line, int length)
{
    const int start = input->Tell();
    if (start < 0)
        return -1;
    // The coded form of a line is never longer than twice the line.
    const int got = input->Read(coded, 2 * length);
    if (got < 0)
        return -1;
    int in = 0, out = 0;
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
    if (!input->Seek(start + in, 0))
        return -1;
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
    std::vector<unsigned char> line(length, 0);
    std::vector<unsigned char> coded(2 * (size_t)length + 1, 0);
    std::vector<unsigned char> row((size_t)width * 3);
    KwBuffer* out = new KwBuffer();
    out->AddRef();
    if (!out->Alloc(width * height * 3)) {
        out->Release();
        Fail("Out of memory");
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        const int made = ReadRleRow(stream, coded.data(), line.data(), length);
        if (made < 0) {
            out->Release();
            Fail("PCX read failed");
            return nullptr;
        }
        // Coded data that ended early leaves the rest as the buffer began.
        std::memset(line.data() + made, 0, length - made);
        unsigned char* p = row.data();
        for (int x = 0; x < width; ++x) {
            *p++ = line[x];
            *p++ = line[bpl + x];
            *p++ = line[2 * bpl + x];
        }
        if (out->WriteAt(y * width * 3, row.data(), width * 3) != width * 3) {
            out->Release();
            Fail("PCX row could not be stored");
            return nullptr;
        }
        ReportProgress(y, height);
    }
    ReportFinished();
    return out;
}

KwBuffer* KwPCXDecoder::Decode8()
{
    if (!stream->Seek(PCX_HEADER_SIZE, 0)) {
        Fail("PCX input cannot seek");
        return nullptr;
    }
    const int available = KwStreamRemaining(stream);
    if (available <= 0) {
        Fail("PCX has no image data");
        return nullptr;
    }
    std::vector<unsigned char> coded(available);
    const int got = stream->Read(coded.data(), available);
    if (got <= 0) {
        Fail("PCX has no image data");
        return nullptr;
    }
    const int bpl = bytesPerLine;
    std::vector<unsigned char> indices((size_t)width * height, 0);
    int in = 0;
    for (int y = 0; y < height; ++y) {
        unsigned char* dst = indices.data() + (size_t)y * width;
        int x = 0;
        while (x < bpl && in < got) {
            const int b = coded[in++];
            // Unlike a true-colour line, 0xC0 here is the literal index 192.
            int count = 1;
            unsigned char value = (unsigned char)b;
            if (b > PCX_RUN_FLAG) {
                if (in >= got)
                    break;
                count = b - PCX_RUN_FLAG;
                value = coded[in++];
            }
            // A run is cut at the end of the line; columns past the width
            // are padding.
            for (; count > 0 && x < bpl; --count, ++x)
                if (x < width)
                    dst[x] = value;
        }
        ReportProgress(y, height);
    }

    unsigned char palette[PCX_PALETTE_BYTES];
    if (in < got && coded[in] == PCX_PALETTE_MARK && got - in - 1 >= PCX_PALETTE_BYTES) {
        std::memcpy(palette, coded.data() + in + 1, PCX_PALETTE_BYTES);
    } else {
        // No palette: the indices are shown as grey levels.
        for (int i = 0; i < 256; ++i)
            palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = (unsigned char)i;
    }

    KwBuffer* out = new KwBuffer();
    out->AddRef();
    if (!out->Alloc(width * height * 3)) {
        out->Release();
        Fail("Out of memory");
        return nullptr;
    }
    unsigned char* p = static_cast<unsigned char*>(out->GetData(0));
    const size_t count = (size_t)width * height;
    for (size_t i = 0; i < count; ++i, p += 3)
        std::memcpy(p, palette + 3 * indices[i], 3);
    ReportFinished();
    return out;
}

KwBuffer* KwPCXDecoder::DecodeFresh()
{
    if (!headerParsed)
        return nullptr;
    errorCode = 0;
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
