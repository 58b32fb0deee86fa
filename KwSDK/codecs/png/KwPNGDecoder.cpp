/*
 * Decodes PNG in two steps that share one libpng reader. ParseHeader creates the reader, reads up
 * to the image data and fixes size and output type; Decode then sets the conversions and reads the
 * rows from where the stream stands. A finished decode and a failure reported through Fail both
 * destroy the reader and release the stream, so one header parse serves one decode. libpng reports
 * errors by long jump, so memory that must be freed after a jump hangs off the reader instead of a
 * local variable.
 */
#include "codecs/png/KwPNGDecoder.h"

#include "foundation/KwSizeMath.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

namespace KwSDK {

// The libpng records of one file, with the last message libpng raised and
// the row table of an interlaced read (freed with the records).
struct PngReader {
    png_structp png;
    png_infop info;
    png_bytep* rows;
    char message[200];
};

namespace {

// Errors leave libpng by its long jump back to the operation that called it.
void PngError(png_structp png, png_const_charp text)
{
    PngReader* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", text ? text : "libpng error");
    png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, say) are not the user's business.
void PngWarning(png_structp, png_const_charp) {}

// A short read is an error to libpng: it must never go on with bytes that
// were not read.
void PngStreamRead(png_structp png, png_bytep data, size_t length)
{
    IKwIOStream* input = static_cast<IKwIOStream*>(png_get_io_ptr(png));
    while (length > 0) {
        // Read counts in int, so a larger request is split into pieces of at most INT_MAX bytes.
        int chunk = length > (size_t)INT_MAX ? INT_MAX : (int)length;
        int got = input->Read(data, chunk);
        // Zero counts as the end of the data, like a negative result; otherwise the loop would
        // spin without progress.
        if (got <= 0)
            png_error(png, "Read Error: unexpected end of the PNG data");
        data += got;
        length -= (size_t)got;
    }
}

} // namespace

KwPNGDecoder::KwPNGDecoder()
    : depth(0), interlaced(0), hasAlpha(0), reader(nullptr), errorCode(0)
{
    errorText[0] = 0;
    AppendTypeName("KwPNGDecoder");
}

KwPNGDecoder::~KwPNGDecoder()
{
    // In a destructor this virtual call runs this class's own Close, even for a derived object.
    Close();
}

int KwPNGDecoder::GetDepth() { return depth; }

int KwPNGDecoder::GetErrorCode() { return errorCode; }

const char* KwPNGDecoder::GetErrorText(int code)
{
    return code == PNG_ERR_DECODE && errorText[0] ? errorText : "Success";
}

int KwPNGDecoder::GetOutputType()
{
    // ParseHeader settles hasAlpha; the choice here has to match the 4 or 3 bytes per pixel that
    // Decode writes.
    return hasAlpha ? IMAGE_TYPE_BGRA32 : IMAGE_TYPE_BGR24;
}

void KwPNGDecoder::SetFormatProperties(KwParam* props)
{
    props->Set("IMAGE_Depth", KwString(depth));
}

int KwPNGDecoder::GetOutput(KwObject* target)
{
    if (KwHasTypeSegment(target, ".KwImage") && !pixels)
        return 0;
    return KwPixelDecoder::GetOutput(target);
}

int KwPNGDecoder::Fail(const char* text)
{
    // The text is copied before FreeState, because it may be the message held inside the reader
    // that FreeState deletes.
    std::snprintf(errorText, sizeof errorText, "%s", text);
    errorCode = PNG_ERR_DECODE;
    FreeState();
    return 0;
}

int KwPNGDecoder::ParseHeader()
{
    DestroyReader();
    errorCode = 0;
    errorText[0] = 0;
    if (!stream)
        return 0;
    PngReader* r = new (std::nothrow) PngReader;
    if (!r)
        return 0;
    // Zeroed and stored in the member before libpng is called, so that Fail can free a half-built
    // reader by testing which pointers are set.
    std::memset(r, 0, sizeof *r);
    reader = r;
    r->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, PngError, PngWarning);
    if (!r->png)
        return Fail("Out of memory");
    r->info = png_create_info_struct(r->png);
    if (!r->info)
        return Fail("Out of memory");
    // libpng errors raised below land here. r is set before this point and not changed after it,
    // so it still holds its value after a jump.
    if (setjmp(png_jmpbuf(r->png)))
        return Fail(r->message);
    png_set_read_fn(r->png, stream, PngStreamRead);
    png_read_info(r->png, r->info);

    png_uint_32 w = png_get_image_width(r->png, r->info);
    png_uint_32 h = png_get_image_height(r->png, r->info);
    int colorType = png_get_color_type(r->png, r->info);
    interlaced = png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE;
    // Interlaced files are read without alpha.
    hasAlpha = !interlaced && ((colorType & PNG_COLOR_MASK_ALPHA) ||
                               png_get_valid(r->png, r->info, PNG_INFO_tRNS));
    int32_t bytes = 0;
    // The unsigned libpng sizes are checked against INT_MAX first, so the casts to int keep their
    // values.
    if (w > (png_uint_32)INT_MAX || h > (png_uint_32)INT_MAX ||
        !KwImageBytes((int)w, (int)h, hasAlpha ? 4 : 3, &bytes))
        return Fail("Image too large");
    width = (int)w;
    height = (int)h;
    // The file's own bits per pixel, at least 24: an 8-bit palette file gives 1 * 8, raised to 24,
    // while 16-bit RGBA gives 4 * 16 = 64.
    depth = png_get_channels(r->png, r->info) * png_get_bit_depth(r->png, r->info);
    if (depth < 24)
        depth = 24;
    return 1;
}

int KwPNGDecoder::Decode(KwBuffer* out)
{
    // A finished decode has destroyed the reader, so another call returns 0 until a header is
    // parsed again.
    if (!headerParsed || !out || !reader)
        return 0;
    PngReader* r = reader;
    png_structp png = r->png;
    png_infop info = r->info;
    // A new jump target is needed, since the one set in ParseHeader became invalid when that
    // method returned.
    if (setjmp(png_jmpbuf(png)))
        return Fail(r->message);

    int bpp = hasAlpha ? 4 : 3;
    int32_t bytes = 0;
    if (!KwImageBytes(width, height, bpp, &bytes))
        return Fail("Image too large");
    if (!out->Alloc(bytes))
        return Fail("Out of memory");

    int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (!interlaced) {
        if (colorType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 ||
            png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_expand(png);
        if (!(colorType & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        // Gamma is applied just to non-interlaced files with a gAMA chunk. A stored 0.45455 times
        // the display's 2.2 is about 1, which leaves the samples practically as they are.
        double fileGamma = 0;
        if (png_get_valid(png, info, PNG_INFO_gAMA) && png_get_gAMA(png, info, &fileGamma))
            png_set_gamma(png, 2.2, fileGamma);
    } else {
        // Stripping alpha also cancels the expansion of a tRNS chunk, so
        // every interlaced file comes out as plain 8-bit colour.
        png_set_strip_alpha(png);
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (!(colorType & PNG_COLOR_MASK_COLOR)) {
            // Widens the grey samples without turning a tRNS chunk into alpha, as png_set_expand
            // would.
            if (bitDepth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        png_set_interlace_handling(png);
    }
    png_set_bgr(png);
    // Applies the conversions to the info record, so the row size tested next is that of the
    // converted rows. A mismatch must stop here, as libpng would write rows of a length the output
    // was not sized for.
    png_read_update_info(png, info);
    size_t stride = (size_t)width * bpp;
    if (png_get_rowbytes(png, info) != stride)
        return Fail("Unsupported PNG pixel layout");

    unsigned char* base = static_cast<unsigned char*>(out->GetData(0));
    if (!interlaced) {
        for (int y = 0; y < height; y++) {
            png_read_row(png, base + (size_t)y * stride, nullptr);
            ReportProgress(y, height);
        }
    } else {
        // Interlaced passes revisit the rows, so libpng needs the address of every row at once.
        // The table is stored in the reader so that an error jump out of png_read_image does not
        // lose it.
        r->rows = new (std::nothrow) png_bytep[height];
        if (!r->rows)
            return Fail("Out of memory");
        for (int y = 0; y < height; y++)
            r->rows[y] = base + (size_t)y * stride;
        png_read_image(png, r->rows);
        png_read_end(png, nullptr);
        for (int y = 0; y < height; y++)
            ReportProgress(y, height);
    }
    FreeState();
    ReportFinished();
    return 1;
}

void KwPNGDecoder::DestroyReader()
{
    if (!reader)
        return;
    // Either record may be null here when its creation failed.
    if (reader->png)
        png_destroy_read_struct(&reader->png, reader->info ? &reader->info : nullptr, nullptr);
    delete[] reader->rows;
    delete reader;
    reader = nullptr;
}

void KwPNGDecoder::FreeState()
{
    DestroyReader();
    if (stream) {
        stream->Release();
        stream = nullptr;
    }
}

void KwPNGDecoder::Close()
{
    FreeState();
    FreeCache();
}

} // namespace KwSDK
