#include "codecs/gif/KwGIFDecoder.h"

#include "codecs/KwByteReader.h"

#include <cstring>
#include <new>

namespace KwSDK {

namespace {

const int kLzwTableSize = 4096;
const int kLzwStackSize = 8192;
const int kMaxCodeBits = 12;
// Clear code 2^s must leave room in the 4096-entry tables.
const int kMaxMinCodeSize = 11;

// Most pixels one byte of LZW data can yield: a code of w bits names a
// string of at most 2^w entries, so at most 4096 pixels per 12 bits, fewer
// for narrower codes. A frame claiming more pixels than the rest of the file
// could possibly hold is not allocated.
const int64_t kMaxPixelsPerByte = 4096 * 8 / kMaxCodeBits + 1;

const unsigned char kImageSeparator = 0x2C;   // ','
const unsigned char kExtensionIntroducer = 0x21;   // '!'
const unsigned char kTrailer = 0x3B;   // ';'
const int kGraphicControlLabel = 0xF9;

// Blocks and sub-blocks are a few bytes each: they are taken from a window
// over the file, since a stream call per block would cost far more than it.
int NextByte(KwStreamWindow* in)
{
    return in->TakeByte();
}

bool ReadBytes(KwStreamWindow* in, void* dst, int n)
{
    const unsigned char* p = in->Take(n);
    if (p)
        std::memcpy(dst, p, (size_t)n);
    return p != nullptr;
}

// Steps over data sub-blocks up to and including the terminator: 0 then, or
// -1 when the file ends first.
int SkipDataSubBlocks(KwStreamWindow* in)
{
    for (;;) {
        const int length = NextByte(in);
        if (length <= 0)
            return length;
        if (!in->Skip(length))
            return -1;
    }
}

} // namespace

struct KwGIFDecoder::State {
    // Logical screen.
    int globalFlag;
    int colourResolution;
    int sortFlag;
    int globalSize;
    unsigned char globalTable[256 * 3];
    int endOfData;

    // Frame descriptor: kept from frame to frame until a graphic-control
    // extension clears it.
    struct Frame {
        int disposal;
        int userInput;
        int transparency;
        int delay;
        int transparentIndex;
        int left, top, width, height;
        int localFlag;
        int interlace;
        int sortFlag;
        int localSize;
        int hasLocalTable;
        unsigned char localTable[256 * 3];
    } frame;

    // LZW and the code reader.
    struct Lzw {
        int codeBits;
        int minCodeSize;
        int nextCode;
        int limit;
        int firstChar;
        int prevCode;
        int clearCode;
        int endCode;
        int fresh;
        int invalid;
        int prefix[kLzwTableSize];
        int suffix[kLzwTableSize];
        int stack[kLzwStackSize];
        int top;
        unsigned char buf[280];
        int bitPos;
        int bitCount;
        int byteCount;
        int noMoreBlocks;
    } lzw;
};

KwGIFDecoder::KwGIFDecoder() : state(nullptr), input(nullptr)
{
    AppendTypeName("KwGIFDecoder");
}

KwGIFDecoder::~KwGIFDecoder()
{
    delete input;
    delete state;
}

int KwGIFDecoder::GetPropertyType() { return IMAGE_TYPE_RGB24; }

void KwGIFDecoder::FreeColorTables()
{
    if (!state)
        return;
    state->globalFlag = 0;
    state->globalSize = 0;
    std::memset(state->globalTable, 0, sizeof state->globalTable);
    state->frame.hasLocalTable = 0;
}

void KwGIFDecoder::ResetFrameInfo()
{
    std::memset(&state->frame, 0, sizeof state->frame);
}

int KwGIFDecoder::ReadColorTable(unsigned char* rgb, int entries)
{
    return ReadBytes(input, rgb, entries * 3);
}

int KwGIFDecoder::ParseHeader()
{
    if (!state) {
        state = new (std::nothrow) State;
        if (!state)
            return 0;
    }
    std::memset(state, 0, sizeof *state);
    delete input;
    input = new (std::nothrow) KwStreamWindow(stream, KwStreamRemaining(stream));
    if (!input)
        return 0;
    KwStreamWindow* in = input;

    unsigned char sig[6];
    if (!ReadBytes(in, sig, 6) || std::memcmp(sig, "GIF", 3) != 0 ||
        (std::memcmp(sig + 3, "87a", 3) != 0 && std::memcmp(sig + 3, "89a", 3) != 0))
        return 0;
    unsigned char lsd[7];
    if (!ReadBytes(in, lsd, 7))
        return 0;
    const int screenW = KwLittle16(lsd);
    const int screenH = KwLittle16(lsd + 2);
    // Later frames are drawn onto a screen-sized canvas: refuse a screen no
    // canvas could be allocated for. A zero screen falls back to the first
    // frame's extent.
    int32_t canvasBytes = 0;
    if (screenW > 0 && screenH > 0 && !KwImageBytes(screenW, screenH, 4, &canvasBytes))
        return 0;

    state->globalFlag = (lsd[4] & 0x80) != 0;
    state->colourResolution = ((lsd[4] >> 4) & 7) + 1;
    state->sortFlag = (lsd[4] & 0x08) != 0;
    state->globalSize = 1 << (1 + (lsd[4] & 7));
    if (state->globalFlag && !ReadColorTable(state->globalTable, state->globalSize)) {
        FreeColorTables();
        return 0;
    }
    width = screenW;
    height = screenH;
    return 1;
}

// One data sub-block into dst (room for 255 bytes): its length, 0 for the
// terminator, -1 when the stream ends.
int KwGIFDecoder::ReadSubBlock(unsigned char* dst)
{
    const int length = NextByte(input);
    if (length < 0)
        return -1;
    state->endOfData = length == 0;
    if (length == 0)
        return 0;
    return ReadBytes(input, dst, length) ? length : -1;
}

int KwGIFDecoder::ReadExtension(int label)
{
    if (label == kGraphicControlLabel) {
        ResetFrameInfo();
        unsigned char block[256] = {0};
        const int n = ReadSubBlock(block);
        if (n < 0)
            return 0;
        // A block shorter than 4 bytes leaves the missing fields 0.
        state->frame.disposal = (block[0] >> 2) & 7;
        state->frame.userInput = (block[0] >> 1) & 1;
        state->frame.transparency = block[0] & 1;
        state->frame.delay = KwLittle16(block + 1);
        state->frame.transparentIndex = block[3];
        if (n == 0)
            return 1;   // the terminator came first: nothing more to skip
    }
    SkipSubBlocks();
    return 1;
}

void KwGIFDecoder::SkipSubBlocks()
{
    state->endOfData = SkipDataSubBlocks(input) == 0;
}

void KwGIFDecoder::LzwInit(int minCodeSize)
{
    State::Lzw& z = state->lzw;
    z.invalid = minCodeSize > kMaxMinCodeSize;
    z.minCodeSize = minCodeSize;
    z.clearCode = 1 << (z.invalid ? 0 : minCodeSize);
    z.endCode = z.clearCode + 1;
    z.codeBits = minCodeSize + 1;
    z.nextCode = z.clearCode + 2;
    z.limit = 1 << z.codeBits;
    std::memset(z.prefix, 0, sizeof z.prefix);
    for (int i = 0; i < kLzwTableSize; ++i)
        z.suffix[i] = i < z.clearCode ? i : 0;
    z.top = 0;
    z.firstChar = z.prevCode = 0;
    z.bitPos = z.bitCount = z.byteCount = 0;
    z.noMoreBlocks = 0;
    std::memset(z.buf, 0, sizeof z.buf);
    z.fresh = 1;
}

int KwGIFDecoder::ReadCode(int bits)
{
    State::Lzw& z = state->lzw;
    if (z.bitPos + bits >= z.bitCount) {
        if (z.noMoreBlocks)
            return -1;
        // Keep the last two bytes: a code may straddle two sub-blocks.
        unsigned char carry0 = z.byteCount >= 2 ? z.buf[z.byteCount - 2] : 0;
        unsigned char carry1 = z.byteCount >= 2 ? z.buf[z.byteCount - 1] : 0;
        z.buf[0] = carry0;
        z.buf[1] = carry1;
        const int length = ReadSubBlock(z.buf + 2);
        if (length < 0)
            return -1;
        if (length == 0)
            z.noMoreBlocks = 1;
        z.bitPos = z.bitPos - z.bitCount + 16;
        z.byteCount = 2 + length;
        z.bitCount = z.byteCount * 8;
        if (z.bitPos + bits > z.bitCount)
            return -1;
    }
    // Least significant bit first; a 12-bit code spans at most 3 bytes and
    // the buffer has slack beyond the block.
    const unsigned char* p = z.buf + (z.bitPos >> 3);
    const uint32_t word = p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
    const int code = (int)((word >> (z.bitPos & 7)) & ((1u << bits) - 1));
    z.bitPos += bits;
    return code;
}

int KwGIFDecoder::LzwNextIndex()
{
    State::Lzw& z = state->lzw;
    if (z.invalid)
        return -1;
    if (z.top > 0)
        return z.stack[--z.top];

    int code;
    if (z.fresh) {
        z.fresh = 0;
        do {
            code = ReadCode(z.codeBits);
        } while (code == z.clearCode);
        if (code < 0)
            return -1;
    } else {
        code = ReadCode(z.codeBits);
        if (code < 0)
            return code;
        if (code == z.clearCode) {
            for (int i = 0; i < z.clearCode; ++i) {
                z.prefix[i] = 0;
                z.suffix[i] = i;
            }
            z.codeBits = z.minCodeSize + 1;
            z.nextCode = z.clearCode + 2;
            z.limit = 1 << z.codeBits;
            z.top = 0;
            do {
                code = ReadCode(z.codeBits);
            } while (code == z.clearCode);
            if (code < 0)
                return -1;
        } else if (code != z.endCode) {
            const int incode = code;
            if (code >= z.nextCode) {
                // The string-plus-its-first-character case.
                z.stack[z.top++] = z.firstChar;
                code = z.prevCode;
            }
            while (code >= z.clearCode && z.top < kLzwStackSize - 1) {
                z.stack[z.top++] = z.suffix[code];
                if (z.prefix[code] == code)
                    return -1;
                code = z.prefix[code];
            }
            z.firstChar = z.suffix[code];
            z.stack[z.top++] = z.firstChar;
            if (z.nextCode < kLzwTableSize) {
                z.prefix[z.nextCode] = z.prevCode;
                z.suffix[z.nextCode] = z.firstChar;
                ++z.nextCode;
                if (z.nextCode >= z.limit && z.limit < kLzwTableSize) {
                    z.limit *= 2;
                    ++z.codeBits;
                }
            }
            z.prevCode = incode;
            return z.stack[--z.top];
        }
    }
    if (code == z.endCode) {
        // Skip what is left of the frame's data, up to its terminator.
        if (!state->endOfData && !z.noMoreBlocks)
            SkipSubBlocks();
        z.noMoreBlocks = 1;
        return -2;
    }
    z.firstChar = z.prevCode = code;
    return code;
}

int KwGIFDecoder::DecodeFrame(KwBuffer* pixels)
{
    const int minCodeSize = NextByte(input);
    if (minCodeSize < 0)
        return 0;
    LzwInit(minCodeSize);

    const State::Frame& f = state->frame;
    const unsigned char* table = f.localFlag ? f.localTable : state->globalTable;
    const int tableSize = f.localFlag ? f.localSize : (state->globalFlag ? state->globalSize : 0);
    // B,G,R,A of every index; indices past the table are opaque black.
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const unsigned char* c = table + i * 3;
        colours[i] = i < tableSize ? (0xFF000000u | ((uint32_t)c[0] << 16) | ((uint32_t)c[1] << 8) | c[2])
                                   : 0xFF000000u;
    }
    if (f.transparency)
        colours[f.transparentIndex] &= 0x00FFFFFFu;

    unsigned char* base = static_cast<unsigned char*>(pixels->GetData(0));
    // Interlaced rows come in four passes: every 8th from 0, every 8th from
    // 4, every 4th from 2, every 2nd from 1.
    static const int passStart[4] = {0, 4, 2, 1};
    static const int passStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int row = 0;
    int step = f.interlace ? passStep[0] : 1;
    int rowsLeft = f.height;
    while (rowsLeft > 0 && row < f.height) {
        uint32_t* dst = reinterpret_cast<uint32_t*>(base + (int64_t)row * f.width * 4);
        int x = 0;
        for (; x < f.width; ++x) {
            const int index = LzwNextIndex();
            if (index < 0)
                break;
            const uint32_t bgra = index < 256 ? colours[index] : 0xFF000000u;
            std::memcpy(dst + x, &bgra, 4);
        }
        if (x < f.width)
            return 1;   // the data ended early: the frame keeps what it got
        --rowsLeft;
        row += step;
        while (f.interlace && row >= f.height && pass < 3) {
            ++pass;
            row = passStart[pass];
            step = passStep[pass];
        }
    }
    // Complete: the next code is normally the end code, which skips the rest
    // of the data. Any further codes are skipped the same way.
    if (LzwNextIndex() >= 0 && !state->lzw.noMoreBlocks)
        SkipSubBlocks();
    return 1;
}

int KwGIFDecoder::AddFrame(KwImageGroup* out, KwBuffer* pixels)
{
    const State::Frame& f = state->frame;
    const int delay = f.delay * 10;
    KwImage* previous = out->GetCount() ? out->GetAt(out->GetCount() - 1) : nullptr;
    if (!previous) {
        KwImage* image = new (std::nothrow) KwImage(IMAGE_TYPE_BGRA32, pixels, f.left, f.top, f.width, f.height, delay);
        if (!image)
            return 0;
        image->AddRef();
        out->Add(image);
        image->Release();
        return 1;
    }

    // Later frames: the picture so far on a canvas of the logical screen's
    // size, the new frame laid over it. Where the new frame is opaque the
    // canvas becomes opaque. The disposal method plays no part.
    int canvasW = width, canvasH = height;
    if (canvasW <= 0 || canvasH <= 0) {
        canvasW = previous->GetX() + previous->GetWidth();
        canvasH = previous->GetY() + previous->GetHeight();
    }
    int32_t canvasBytes = 0;
    KwBuffer* prevPixels = previous->GetBuffer();
    int ok = KwImageBytes(canvasW, canvasH, 4, &canvasBytes) && prevPixels;
    KwBuffer* canvas = ok ? new (std::nothrow) KwBuffer() : nullptr;
    ok = ok && canvas;
    if (canvas) {
        canvas->AddRef();
        ok = canvas->Alloc(canvasBytes);
    }
    if (ok) {
        unsigned char* dst = static_cast<unsigned char*>(canvas->GetData(0));
        const unsigned char* src = static_cast<const unsigned char*>(prevPixels->GetData(0));
        const int pw = previous->GetWidth(), ph = previous->GetHeight();
        const int px = previous->GetX(), py = previous->GetY();
        if (src && (int64_t)pw * ph * 4 <= prevPixels->GetSize()) {
            if (px == 0 && py == 0 && pw == canvasW && ph == canvasH) {
                std::memcpy(dst, src, canvasBytes);
            } else {
                for (int y = 0; y < ph && py + y < canvasH; ++y) {
                    if (py + y < 0)
                        continue;
                    const int x0 = px < 0 ? -px : 0;
                    const int x1 = px + pw > canvasW ? canvasW - px : pw;
                    if (x1 > x0)
                        std::memcpy(dst + ((int64_t)(py + y) * canvasW + px + x0) * 4,
                                    src + ((int64_t)y * pw + x0) * 4, (size_t)(x1 - x0) * 4);
                }
            }
        }
        const unsigned char* fr = static_cast<const unsigned char*>(pixels->GetData(0));
        for (int y = 0; y < f.height && f.top + y < canvasH; ++y) {
            unsigned char* drow = dst + (int64_t)(f.top + y) * canvasW * 4;
            const unsigned char* srow = fr + (int64_t)y * f.width * 4;
            const int cols = f.left + f.width > canvasW ? canvasW - f.left : f.width;
            for (int x = 0; x < cols; ++x) {
                if (srow[x * 4 + 3])
                    std::memcpy(drow + (f.left + x) * 4, srow + x * 4, 4);
            }
        }
        KwImage* image = new (std::nothrow) KwImage(IMAGE_TYPE_BGRA32, canvas, 0, 0, canvasW, canvasH, delay);
        ok = image != nullptr;
        if (image) {
            image->AddRef();
            out->Add(image);
            image->Release();
        }
    }
    if (canvas)
        canvas->Release();
    if (prevPixels)
        prevPixels->Release();
    previous->Release();
    return ok;
}

int KwGIFDecoder::Decode(KwImageGroup* out)
{
    if (!headerParsed || !stream || !state || !out)
        return 0;
    out->SetWidth(width);
    out->SetHeight(height);
    state->endOfData = 0;
    ResetFrameInfo();
    KwStreamWindow* in = input;
    const int total = in->Remaining();
    int64_t groupBytes = 0;

    for (;;) {
        ReportProgress(total - in->Remaining(), total);
        const int introducer = NextByte(in);
        if (introducer < 0 || introducer == kTrailer)
            break;
        if (introducer == kExtensionIntroducer) {
            const int label = NextByte(in);
            if (label < 0)
                break;
            ReadExtension(label);
            continue;
        }
        if (introducer != kImageSeparator)
            continue;

        unsigned char d[9];
        if (!ReadBytes(in, d, 9)) {
            ResetFrameInfo();
            return 0;
        }
        State::Frame& f = state->frame;
        f.left = KwLittle16(d);
        f.top = KwLittle16(d + 2);
        f.width = KwLittle16(d + 4);
        f.height = KwLittle16(d + 6);
        f.localFlag = (d[8] & 0x80) != 0;
        f.interlace = (d[8] & 0x40) != 0;
        f.sortFlag = (d[8] & 0x20) != 0;
        f.localSize = 1 << (1 + (d[8] & 7));
        if (f.localFlag) {
            f.hasLocalTable = 0;
            std::memset(f.localTable, 0, sizeof f.localTable);
            if (!ReadColorTable(f.localTable, f.localSize)) {
                ResetFrameInfo();
                return 0;
            }
            f.hasLocalTable = 1;
        }

        int32_t frameBytes = 0;
        const int64_t pixelsHere = (int64_t)f.width * f.height;
        if (f.width == 0 || f.height == 0) {
            // Nothing to show: read past the frame's data.
            if (NextByte(in) < 0)
                return 0;
            SkipSubBlocks();
            continue;
        }
        // A frame bigger than the rest of the file could fill, or one that
        // would take the group past the memory cap, ends the group here.
        const int64_t canvasBytes = out->GetCount() ? (int64_t)(width > 0 ? width : 0) * (height > 0 ? height : 0) * 4 : 0;
        if (!KwImageBytes(f.width, f.height, 4, &frameBytes) ||
            pixelsHere > ((int64_t)in->Remaining() + 1) * kMaxPixelsPerByte ||
            groupBytes + frameBytes + canvasBytes > (int64_t)KW_MAX_IMAGE_BYTES)
            break;

        KwBuffer* framePixels = new (std::nothrow) KwBuffer();
        if (!framePixels)
            return 0;
        framePixels->AddRef();
        if (!framePixels->Alloc(frameBytes)) {
            framePixels->Release();
            return 0;
        }
        if (!DecodeFrame(framePixels)) {
            framePixels->Release();
            return 0;
        }
        const int added = AddFrame(out, framePixels);
        framePixels->Release();
        if (!added)
            return 0;
        KwImage* last = out->GetAt(out->GetCount() - 1);
        if (last) {
            groupBytes += (int64_t)last->GetWidth() * last->GetHeight() * 4;
            last->Release();
        }
    }
    state->frame.hasLocalTable = 0;
    ReportFinished();
    return 1;
}

} // namespace KwSDK
