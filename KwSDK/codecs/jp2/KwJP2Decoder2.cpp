/*
 * Turns a JPEG 2000 code-stream into packed 8-bit grey or RGB rows. ParseHeader obtains a byte
 * source from the subclass's OpenSource, reads the main header through Jp2Codestream and fixes the
 * output size and component count. Decode then depends on that open code-stream: it allocates the
 * output, takes the tiles in turn and has DecompressTile write each at its place. Failures after
 * the initial guards go through Fail, which records the text and frees the state. A finished
 * decode frees it too, so another one needs a new stream and header.
 */
#include "codecs/jp2/KwJP2Decoder2.h"

#include "codecs/jp2/Jp2Box.h"
#include "foundation/KwSizeMath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace KwSDK {

namespace {

bool SameDims(const Jp2Dims& a, const Jp2Dims& b)
{
    // Position counts as well as size, because samples are later paired by their index within the
    // rectangle.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// One line of signed samples of precision P to bytes, `step` bytes apart:
// the level shift is put back and deeper samples are rounded to 8 bits.
void TransferLineToBytes(const int32_t* line, int count, unsigned char* dst, int precision, int step)
{
    if (precision >= 8) {
        int shift = precision - 8;
        int32_t half = shift ? 1 << (shift - 1) : 0;
        for (int i = 0; i < count; i++, dst += step) {
            // With 12 bits, shift is 4 and half is 8: sample 0 gives 128, while the top sample
            // 2047 gives (2055 >> 4) + 128 = 256. Rounding can thus pass 255, hence the clamp.
            int32_t v = ((line[i] + half) >> shift) + 128;
            *dst = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    } else {
        int32_t scale = 1 << (8 - precision);
        for (int i = 0; i < count; i++, dst += step) {
            // With 4 bits the scale is 16, so -8..7 becomes 0..240. A sample beyond that range is
            // held at 240, the highest level a valid sample reaches, not at 255.
            int32_t v = line[i] * scale + 128;
            *dst = (unsigned char)(v < 0 ? 0 : v > 255 ? 256 - scale : v);
        }
    }
}

} // namespace

KwJpeg2000Decoder::KwJpeg2000Decoder(const char* rateProperty)
    : rate(1.0f), sourceError(""), rateKey(rateProperty), outComponents(0), imageDims(), source(nullptr),
      codestream(nullptr), line(nullptr), errorCode(0)
{
    errorText[0] = 0;
}

KwJpeg2000Decoder::~KwJpeg2000Decoder()
{
    Close();
}

int KwJpeg2000Decoder::SetRate(float value)
{
    rate = value;
    return 1;
}

int KwJpeg2000Decoder::GetErrorCode() { return errorCode; }

const char* KwJpeg2000Decoder::GetErrorText(int code)
{
    return code == JP2_ERR_DECODE && errorText[0] ? errorText : "Success";
}

int KwJpeg2000Decoder::GetOutputType()
{
    return outComponents == 1 ? IMAGE_TYPE_GRAY8 : IMAGE_TYPE_RGB24;
}

int KwJpeg2000Decoder::GetPropertyType() { return IMAGE_TYPE_RGB24; }

void KwJpeg2000Decoder::SetFormatProperties(KwParam* props)
{
    props->Set(rateKey, KwString(rate));
}

int KwJpeg2000Decoder::Fail(const char* text)
{
    // The text may lie inside the codestream object, so it must be copied before FreeState deletes
    // that object.
    std::snprintf(errorText, sizeof errorText, "%s", text && text[0] ? text : "Malformed JPEG 2000 data");
    errorCode = JP2_ERR_DECODE;
    FreeState();
    return 0;
}

int KwJpeg2000Decoder::ParseHeader()
{
    DestroyCodestream();
    errorCode = 0;
    errorText[0] = 0;
    if (!stream)
        return 0;
    // Cleared so that a reason left by an earlier open is not reported for this one.
    sourceError = "";
    source = OpenSource();
    if (!source)
        return Fail(sourceError);
    codestream = new (std::nothrow) Jp2Codestream;
    if (!codestream)
        return Fail("Out of memory");
    if (!codestream->Create(source, true))
        return Fail(codestream->GetError());
    Jp2Dims first;
    if (!codestream->GetDims(0, &first))
        return Fail("Bad JPEG 2000 image size");

    // Three components of one size make colour; anything else shows its
    // first component as grey.
    int n = codestream->GetNumComponents();
    if (n >= 3) {
        Jp2Dims second, third;
        n = codestream->GetDims(1, &second) && codestream->GetDims(2, &third) && SameDims(first, second) &&
                    SameDims(first, third)
                ? 3
                : 1;
    } else {
        n = 1;
    }
    int32_t bytes = 0;
    // The size is checked before any field below is replaced, so a refused image leaves the
    // previous dimensions in place.
    if (!KwImageBytes(first.width, first.height, n, &bytes))
        return Fail("Image too large");
    imageDims = first;
    width = first.width;
    height = first.height;
    outComponents = n;
    return 1;
}

int KwJpeg2000Decoder::Decode(KwBuffer* out)
{
    if (!headerParsed || !out || !codestream)
        return 0;
    int n = outComponents;
    int32_t bytes = 0;
    if (!KwImageBytes(width, height, n, &bytes))
        return Fail("Image too large");
    // Must come before the first tile is opened: the loop refuses a tile whose component count
    // differs from n.
    codestream->ApplyInputRestrictions(n);
    if (!out->Alloc(bytes))
        return Fail("Out of memory");
    // One image width is enough for any tile, since the bounds check in the loop refuses wider
    // ones before a line is pulled.
    line = static_cast<int32_t*>(std::malloc((size_t)width * sizeof *line));
    if (!line)
        return Fail("Out of memory");
    unsigned char* base = static_cast<unsigned char*>(out->GetData(0));
    size_t stride = (size_t)width * n;

    Jp2Tile tile;
    int decoded = 0;
    while (codestream->OpenNextTile(&tile)) {
        Jp2Dims dims;
        if (tile.GetNumComponents() != n || !tile.GetDims(0, &dims))
            return Fail("Bad JPEG 2000 tile");
        for (int c = 1; c < n; c++) {
            Jp2Dims other;
            if (!tile.GetDims(c, &other) || !SameDims(dims, other))
                return Fail("Bad JPEG 2000 tile");
        }
        // The sums are widened to 64 bits so that a large offset plus size cannot overflow and
        // slip past the check.
        if (dims.x < imageDims.x || dims.y < imageDims.y ||
            (int64_t)dims.x + dims.width > (int64_t)imageDims.x + imageDims.width ||
            (int64_t)dims.y + dims.height > (int64_t)imageDims.y + imageDims.height)
            return Fail("JPEG 2000 tile outside the image");
        // Tile positions share the image's origin offset, so it is subtracted. For an RGB image
        // 100 wide at (0,0), a tile at (64,64) starts at byte 3 * (64 * 100 + 64) = 19392.
        unsigned char* dest = base + n * ((size_t)(dims.y - imageDims.y) * width + (dims.x - imageDims.x));
        DecompressTile(&tile, dest, stride);
        tile.Close();
        decoded++;
    }
    if (codestream->GetError()[0])
        return Fail(codestream->GetError());
    // Every tile must have come, or part of the image was never written.
    if (decoded < codestream->GetTileCount())
        return Fail("The JPEG 2000 code-stream ends before its last tile");
    FreeState();
    return 1;
}

void KwJpeg2000Decoder::DecompressTile(Jp2Tile* tile, unsigned char* dest, size_t stride)
{
    int n = tile->GetNumComponents();
    Jp2Dims dims;
    tile->GetDims(0, &dims);
    // The inverse component transform already ran inside the engine.
    for (int y = 0; y < dims.height; y++) {
        // Progress counts the lines of this tile, so it starts again with each one.
        ReportProgress(y + 1, dims.height);
        for (int c = 0; c < n; c++) {
            // PullLine takes no line number, so each component must be pulled exactly once per row
            // to stay in step.
            tile->PullLine(c, line);
            TransferLineToBytes(line, dims.width, dest + c, tile->GetBitDepth(c), n);
        }
        dest += stride;
    }
    ReportFinished();
}

void KwJpeg2000Decoder::DestroyCodestream()
{
    // The code-stream goes first, as it was created over the source. Pointers are nulled so that
    // repeated calls do no harm.
    delete codestream;
    codestream = nullptr;
    if (source) {
        source->Close();
        delete source;
        source = nullptr;
    }
    std::free(line);
    line = nullptr;
}

void KwJpeg2000Decoder::FreeState()
{
    // The stream is released last because the byte source reads from it.
    DestroyCodestream();
    if (stream) {
        stream->Release();
        stream = nullptr;
    }
}

void KwJpeg2000Decoder::Close()
{
    FreeState();
    FreeCache();
}

KwJP2Decoder2::KwJP2Decoder2() : KwJpeg2000Decoder("JP2_Rate")
{
    AppendTypeName("KwJP2Decoder2");
}

Jp2CompressedSource* KwJP2Decoder2::OpenSource()
{
    JP2StreamSource* jp2 = new (std::nothrow) JP2StreamSource;
    if (!jp2) {
        sourceError = "Out of memory";
        return nullptr;
    }
    if (!jp2->Open(stream)) {
        sourceError = jp2->GetError();
        delete jp2;
        return nullptr;
    }
    return jp2;
}

KwJPCDecoder2::KwJPCDecoder2() : KwJpeg2000Decoder("JPC_Rate")
{
    AppendTypeName("KwJPCDecoder2");
}

Jp2CompressedSource* KwJPCDecoder2::OpenSource()
{
    return new (std::nothrow) JPCStreamSource(stream);
}

} // namespace KwSDK
