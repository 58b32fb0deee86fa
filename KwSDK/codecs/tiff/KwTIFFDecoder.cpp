#include "codecs/tiff/KwTIFFDecoder.h"

#include "foundation/KwSizeMath.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <tiffio.h>

namespace KwSDK {

namespace {

// libtiff reads each tag's values in one block before it reads them from the
// file, so a count far beyond the file would be allocated (and touched) in
// full. The values of a real tag lie in the file, and converting them widens
// them at most eight times (bytes to 64-bit values); the codecs' own working
// state (LZW's tables, a fax decoder's runs of rows up to 262,144 pixels)
// stays below the floor.
const uint64_t TIFF_TAG_WIDENING = 8;
const uint64_t TIFF_MIN_ALLOC_LIMIT = 4u << 20;
// libtiff refuses a directory of more entries than this.
const uint64_t TIFF_MAX_DIR_ENTRIES = 4096;

// The client data of a libtiff handle: offsets libtiff sees are relative to
// the stream position at open time.
struct TiffStreamHandle {
    int size;
    int base;
    IKwIOStream* stream;
};

} // namespace

// One open TIFF file: the libtiff handle, the scan-line buffer, and the
// layout the header step settled on.
struct TiffReader {
    TIFF* tif;
    TiffStreamHandle handle;
    unsigned char* scan;
    tmsize_t scanSize;
    int separate;
    // Samples taken from each pixel: 1 (looked up in the palette), 3 or 4.
    int channels;
    unsigned char palette[256 * 3];
    char message[256];
};

namespace {

// libtiff's own handlers on Windows show message boxes; every message goes
// to the handle's handlers below instead, or nowhere.
void SilenceLibtiff()
{
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandlerExt(nullptr);
        TIFFSetWarningHandlerExt(nullptr);
        return true;
    }();
    (void)silenced;
}

int TiffErrorHandler(TIFF*, void* user, const char*, const char* fmt, va_list ap)
{
    TiffReader* r = static_cast<TiffReader*>(user);
    std::vsnprintf(r->message, sizeof r->message, fmt, ap);
    return 1;
}

int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

tmsize_t TiffStreamRead(thandle_t h, void* buffer, tmsize_t n)
{
    TiffStreamHandle* handle = static_cast<TiffStreamHandle*>(h);
    if (!handle || !handle->stream || n <= 0)
        return 0;
    unsigned char* dst = static_cast<unsigned char*>(buffer);
    tmsize_t done = 0;
    while (done < n) {
        tmsize_t left = n - done;
        int got = handle->stream->Read(dst + done, left > INT_MAX ? INT_MAX : (int)left);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// The file is opened read-only; libtiff never writes through it.
tmsize_t TiffStreamWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t TiffStreamSeek(thandle_t h, toff_t offset, int whence)
{
    TiffStreamHandle* handle = static_cast<TiffStreamHandle*>(h);
    if (!handle || !handle->stream)
        return (toff_t)-1;
    // Backward moves arrive as the two's complement of the distance.
    int64_t target = (int64_t)offset;
    int origin = 0;
    if (whence == SEEK_SET)
        target += handle->base;
    else if (whence == SEEK_CUR || whence == SEEK_END)
        origin = whence;
    if (target < INT_MIN || target > INT_MAX || !handle->stream->Seek((int)target, origin))
        return (toff_t)-1;
    int position = handle->stream->Tell();
    return position < handle->base ? (toff_t)-1 : (toff_t)(position - handle->base);
}

int TiffStreamClose(thandle_t h)
{
    TiffStreamHandle* handle = static_cast<TiffStreamHandle*>(h);
    return handle && handle->stream ? 0 : -1;
}

toff_t TiffStreamSize(thandle_t h)
{
    TiffStreamHandle* handle = static_cast<TiffStreamHandle*>(h);
    return handle && handle->stream ? (toff_t)handle->size : 0;
}

tmsize_t AllocLimitFor(int fileBytes)
{
    uint64_t limit = TIFF_TAG_WIDENING * (uint64_t)(fileBytes > 0 ? fileBytes : 0);
    if (limit < TIFF_MIN_ALLOC_LIMIT)
        limit = TIFF_MIN_ALLOC_LIMIT;
    return (tmsize_t)(limit < KW_MAX_IMAGE_BYTES ? limit : KW_MAX_IMAGE_BYTES);
}

// An unsigned field of n bytes in the file's byte order.
uint64_t FileField(const unsigned char* p, int n, bool bigEndian)
{
    uint64_t v = 0;
    for (int i = 0; i < n; i++)
        v |= (uint64_t)p[i] << (8 * (bigEndian ? n - 1 - i : i));
    return v;
}

// The PhotometricInterpretation the current directory stores, or -1 when it
// cannot be read. libtiff drops a colour map whose length does not match the
// bit depth and then turns a palette image of 8 bits or more without one
// into a grey or RGB image; only the stored value tells such a file apart.
int StoredPhotometric(TIFF* tif, TiffStreamHandle* handle)
{
    const bool big = TIFFIsBigTIFF(tif) != 0;
    const bool bigEndian = TIFFIsBigEndian(tif) != 0;
    const int countBytes = big ? 8 : 2;
    const int entryBytes = big ? 20 : 12;
    const int valueAt = big ? 12 : 8;
    unsigned char head[8];
    if (TiffStreamSeek(handle, TIFFCurrentDirOffset(tif), SEEK_SET) == (toff_t)-1 ||
        TiffStreamRead(handle, head, countBytes) != countBytes)
        return -1;
    const uint64_t count = FileField(head, countBytes, bigEndian);
    if (count > TIFF_MAX_DIR_ENTRIES)
        return -1;
    const tmsize_t bytes = (tmsize_t)count * entryBytes;
    std::unique_ptr<unsigned char[]> entries(new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1]);
    if (!entries || TiffStreamRead(handle, entries.get(), bytes) != bytes)
        return -1;
    for (size_t i = 0; i < (size_t)count; i++) {
        const unsigned char* e = entries.get() + i * entryBytes;
        if (FileField(e, 2, bigEndian) != TIFFTAG_PHOTOMETRIC || FileField(e + 4, big ? 8 : 4, bigEndian) == 0)
            continue;
        switch (FileField(e + 2, 2, bigEndian)) {
        case TIFF_BYTE:
            return e[valueAt];
        case TIFF_SHORT:
            return (int)FileField(e + valueAt, 2, bigEndian);
        case TIFF_LONG:
            return (int)(FileField(e + valueAt, 4, bigEndian) & 0xFFFF);
        default:
            return -1;
        }
    }
    return -1;
}

// One sample reduced to 8 bits: 16-bit samples keep their high byte (libtiff
// hands them over in host order); samples below 8 bits stay indices.
inline unsigned Sample(const unsigned char* scan, size_t index, int bits)
{
    switch (bits) {
    case 8:
        return scan[index];
    case 16:
        return reinterpret_cast<const uint16_t*>(scan)[index] >> 8;
    default: {
        size_t bit = index * (size_t)bits;
        return (scan[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
    }
    }
}

} // namespace

KwTIFFDecoder::KwTIFFDecoder()
    : samplesPerPixel(0), bitsPerSample(0), xDensity(0), yDensity(0), cmyk(0), reader(nullptr),
      errorCode(0)
{
    errorText[0] = 0;
    SilenceLibtiff();
    AppendTypeName("KwTIFFDecoder");
}

KwTIFFDecoder::~KwTIFFDecoder()
{
    Close();
}

int KwTIFFDecoder::GetNumComponents() { return samplesPerPixel; }
int KwTIFFDecoder::GetXDensity() { return xDensity; }
int KwTIFFDecoder::GetYDensity() { return yDensity; }

int KwTIFFDecoder::GetErrorCode() { return errorCode; }

const char* KwTIFFDecoder::GetErrorText(int code)
{
    return code == TIFF_ERR_DECODE && errorText[0] ? errorText : "Success";
}

int KwTIFFDecoder::GetOutputType()
{
    return cmyk ? IMAGE_TYPE_CMYK32 : IMAGE_TYPE_RGB24;
}

// Separated images too report R,G,B here; only the image says CMYK.
int KwTIFFDecoder::GetPropertyType() { return IMAGE_TYPE_RGB24; }

// Without a header the count is that of the size last taken from a
// directory, 0 before the first file.
int KwTIFFDecoder::CountBeforeHeader() { return SizeBytes(); }

void KwTIFFDecoder::SetFormatProperties(KwParam* props)
{
    props->Set("TIFF_NumComponents", KwString(samplesPerPixel));
    props->Set("TIFF_XDensity", KwString(xDensity));
    props->Set("TIFF_YDensity", KwString(yDensity));
}

void KwTIFFDecoder::DescribeImage(KwImage* image)
{
    image->SetResolution(xDensity, yDensity);
}

int KwTIFFDecoder::Fail(const char* text)
{
    std::snprintf(errorText, sizeof errorText, "%s", text);
    errorCode = TIFF_ERR_DECODE;
    FreeState();
    return 0;
}

int KwTIFFDecoder::ParseHeader()
{
    DestroyReader();
    errorCode = 0;
    errorText[0] = 0;
    if (!stream)
        return 0;
    TiffReader* r = new (std::nothrow) TiffReader;
    if (!r)
        return 0;
    std::memset(r, 0, sizeof *r);
    reader = r;
    int base = stream->Tell();
    if (base < 0)
        return Fail("The stream has no position");
    r->handle.size = KwStreamRemaining(stream);
    r->handle.base = base;
    r->handle.stream = stream;

    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return Fail("Out of memory");
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffErrorHandler, r);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarningHandler, r);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, AllocLimitFor(r->handle.size));
    r->tif = TIFFClientOpenExt("tiff", "rm", &r->handle, TiffStreamRead, TiffStreamWrite,
                               TiffStreamSeek, TiffStreamClose, TiffStreamSize, nullptr, nullptr,
                               options);
    TIFFOpenOptionsFree(options);
    if (!r->tif)
        return Fail(r->message[0] ? r->message : "Not a TIFF file");

    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(r->tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression)) {
        const TIFFCodec* codec = TIFFFindCODEC(compression);
        std::snprintf(r->message, sizeof r->message, "%s compression support is not configured",
                      codec && codec->name ? codec->name : "Unknown");
        return Fail(r->message);
    }

    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1;
    if (!TIFFGetField(r->tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(r->tif, TIFFTAG_IMAGELENGTH, &h))
        return Fail("The TIFF directory has no image size");
    TIFFGetFieldDefaulted(r->tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(r->tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (w == 0 || h == 0 || w > (uint32_t)INT_MAX || h > (uint32_t)INT_MAX)
        return Fail("Bad TIFF image size");
    // The size and the kind of pixels change together: a file refused
    // before its size leaves the last one's, for the raw count.
    width = (int)w;
    height = (int)h;
    cmyk = 0;
    bitsPerSample = bits;
    samplesPerPixel = samples;

    uint16_t photometric = 0;
    if (!TIFFGetField(r->tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return Fail("The TIFF directory has no photometric interpretation");
    if ((photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_RGB) &&
        StoredPhotometric(r->tif, &r->handle) == PHOTOMETRIC_PALETTE)
        return Fail("TIFF palette image without a colour map of 2^BitsPerSample entries");
    int levels = 1 << (bits < 8 ? bits : 8);
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        // A grey ramp over every value the (reduced) samples can take.
        for (int i = 0; i < levels; i++) {
            int v = levels > 1 ? i * 255 / (levels - 1) : 0;
            if (photometric == PHOTOMETRIC_MINISWHITE)
                v = 255 - v;
            std::memset(r->palette + i * 3, v, 3);
        }
        r->channels = 1;
        break;
    case PHOTOMETRIC_RGB:
        r->channels = 3;
        break;
    case PHOTOMETRIC_PALETTE: {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (bits > 8 || !TIFFGetField(r->tif, TIFFTAG_COLORMAP, &red, &green, &blue))
            return Fail("Bad TIFF colour map");
        // Each 16-bit colour-map value gives its high byte.
        for (int i = 0; i < levels; i++) {
            r->palette[i * 3] = (unsigned char)(red[i] >> 8);
            r->palette[i * 3 + 1] = (unsigned char)(green[i] >> 8);
            r->palette[i * 3 + 2] = (unsigned char)(blue[i] >> 8);
        }
        r->channels = 1;
        break;
    }
    case PHOTOMETRIC_SEPARATED:
        cmyk = 1;
        r->channels = 4;
        break;
    default:
        std::snprintf(r->message, sizeof r->message,
                      "TIFF photometric interpretation %u is not supported", photometric);
        return Fail(r->message);
    }
    if (!CheckLayout())
        return 0;

    uint16_t unit = RESUNIT_INCH;
    float xres = 0, yres = 0;
    TIFFGetFieldDefaulted(r->tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    int haveX = TIFFGetField(r->tif, TIFFTAG_XRESOLUTION, &xres);
    int haveY = TIFFGetField(r->tif, TIFFTAG_YRESOLUTION, &yres);
    if (unit == RESUNIT_NONE) {
        xDensity = yDensity = 0;
    } else if (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER) {
        int scale = unit == RESUNIT_CENTIMETER ? 100 : 1;
        // Cut to an integer first: 118.11 per centimetre reads 11800.
        xDensity = haveX && xres > 0 && xres < 1e7f ? (int)xres * scale : 0;
        yDensity = haveY && yres > 0 && yres < 1e7f ? (int)yres * scale : 0;
    }
    return 1;
}

// Everything the decode step relies on, checked before anything is allocated.
int KwTIFFDecoder::CheckLayout()
{
    TiffReader* r = reader;
    uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(r->tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(r->tif, TIFFTAG_SAMPLEFORMAT, &format);
    if (TIFFIsTiled(r->tif))
        return Fail("Tiled TIFF images are not supported");
    if (format != SAMPLEFORMAT_UINT)
        return Fail("Only unsigned integer TIFF samples are supported");
    int bits = bitsPerSample;
    int colourBits = bits == 8 || bits == 16;
    int indexBits = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
    if (r->channels == 1 ? !indexBits : !colourBits) {
        std::snprintf(r->message, sizeof r->message, "%d bits per TIFF sample are not supported", bits);
        return Fail(r->message);
    }
    if (samplesPerPixel < r->channels)
        return Fail("Too few samples per TIFF pixel");
    r->separate = planar == PLANARCONFIG_SEPARATE && samplesPerPixel > 1;

    int32_t bytes = 0;
    if (!KwImageBytes(width, height, cmyk ? 4 : 3, &bytes))
        return Fail("Image too large");
    // The scan line must hold every sample the row conversion reads.
    int32_t needed = 0;
    if (!KwRowBytes(width, (int64_t)bits * (r->separate ? 1 : samplesPerPixel), 1, &needed))
        return Fail("Image too large");
    uint64_t scanSize = TIFFScanlineSize64(r->tif);
    if (scanSize < (uint64_t)needed || scanSize > KW_MAX_IMAGE_BYTES)
        return Fail("Bad TIFF scan line size");
    r->scanSize = (tmsize_t)scanSize;
    return 1;
}

void KwTIFFDecoder::ConvertRow(const unsigned char* scan, unsigned char* out)
{
    const TiffReader* r = reader;
    int bits = bitsPerSample;
    size_t step = r->separate ? 1 : (size_t)samplesPerPixel;
    if (r->channels == 1) {
        for (int x = 0; x < width; x++) {
            std::memcpy(out, r->palette + Sample(scan, x * step, bits) * 3, 3);
            out += 3;
        }
        return;
    }
    int channels = r->channels;
    if (bits == 8) {
        for (int x = 0; x < width; x++) {
            out[0] = scan[0];
            out[1] = scan[1];
            out[2] = scan[2];
            if (channels == 4)
                out[3] = scan[3];
            scan += step;
            out += channels;
        }
        return;
    }
    for (int x = 0; x < width; x++)
        for (int c = 0; c < channels; c++)
            *out++ = (unsigned char)Sample(scan, x * step + c, bits);
}

int KwTIFFDecoder::Decode(KwBuffer* out)
{
    if (!headerParsed || !out || !reader || !reader->tif)
        return 0;
    TiffReader* r = reader;
    int bpp = cmyk ? 4 : 3;
    int32_t bytes = 0;
    if (!KwImageBytes(width, height, bpp, &bytes))
        return Fail("Image too large");
    if (!out->Alloc(bytes))
        return Fail("Out of memory");
    r->scan = static_cast<unsigned char*>(std::malloc((size_t)r->scanSize));
    if (!r->scan)
        return Fail("Out of memory");
    unsigned char* base = static_cast<unsigned char*>(out->GetData(0));
    size_t stride = (size_t)width * bpp;

    if (!r->separate) {
        // Rows stored exactly as the output lays them out are read in place.
        bool inPlace = bitsPerSample == 8 && r->channels > 1 && samplesPerPixel == r->channels &&
                       (size_t)r->scanSize == stride;
        for (int y = 0; y < height; y++) {
            unsigned char* row = base + y * stride;
            if (TIFFReadScanline(r->tif, inPlace ? row : r->scan, (uint32_t)y, 0) < 0)
                return Fail(r->message[0] ? r->message : "TIFF read error");
            if (!inPlace)
                ConvertRow(r->scan, row);
            ReportProgress(y, height);
        }
    } else {
        // One plane after the other, each read in order, scattered into the
        // interleaved rows; grey and palette images need plane 0 only.
        int planes = r->channels == 1 ? 1 : r->channels;
        for (int plane = 0; plane < planes; plane++) {
            for (int y = 0; y < height; y++) {
                if (TIFFReadScanline(r->tif, r->scan, (uint32_t)y, (uint16_t)plane) < 0)
                    return Fail(r->message[0] ? r->message : "TIFF read error");
                unsigned char* row = base + y * stride;
                if (planes == 1) {
                    ConvertRow(r->scan, row);
                } else {
                    for (int x = 0; x < width; x++)
                        row[x * bpp + plane] = (unsigned char)Sample(r->scan, x, bitsPerSample);
                }
                if (plane == planes - 1)
                    ReportProgress(y, height);
            }
        }
    }
    FreeState();
    if (!cmyk)
        ReportFinished();
    return 1;
}

void KwTIFFDecoder::DestroyReader()
{
    if (!reader)
        return;
    if (reader->tif)
        TIFFClose(reader->tif);
    std::free(reader->scan);
    delete reader;
    reader = nullptr;
}

void KwTIFFDecoder::FreeState()
{
    DestroyReader();
    if (stream) {
        stream->Release();
        stream = nullptr;
    }
}

void KwTIFFDecoder::Close()
{
    FreeState();
    FreeCache();
}

} // namespace KwSDK
