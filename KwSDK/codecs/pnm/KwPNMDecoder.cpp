#include "codecs/pnm/KwPNMDecoder.h"

#include "codecs/pnm/RasterImage.h"
#include "foundation/KwSizeMath.h"

#include <memory>
#include <new>

namespace KwSDK {

// ---------------------------------------------------------------- shared

KwRasterFileDecoder::KwRasterFileDecoder() : errorCode(0), errorText(nullptr) {}

KwRasterFileDecoder::~KwRasterFileDecoder() {}

int KwRasterFileDecoder::Fail(const char* why)
{
    errorCode = RASTER_ERR_DECODE;
    errorText = why ? why : "Decode failed";
    headerParsed = 0;
    return 0;
}

int KwRasterFileDecoder::GetErrorCode()
{
    return errorCode;
}

const char* KwRasterFileDecoder::GetErrorText(int code)
{
    return code != 0 && code == errorCode ? errorText : "Success";
}

int KwRasterFileDecoder::GetPropertyType()
{
    // Reported for grey and bilevel images too.
    return IMAGE_TYPE_RGB24;
}

// The input stream is read whole and dropped: the encoded bytes are not
// kept past the open.
int KwRasterFileDecoder::ParseHeader()
{
    IKwIOStream* input = stream;
    stream = nullptr;
    int ok = 0;
    try {
        const int size = KwStreamRemaining(input);
        KwBuffer* encoded = new KwBuffer();
        encoded->AddRef();
        if (size > 0 && (!encoded->Alloc(size) || input->Read(encoded->GetData(0), size) != size))
            ok = Fail("Could not read the whole input");
        else
            ok = DecodeBuffer(encoded);
        encoded->Release();
    } catch (const std::bad_alloc&) {
        ok = Fail("Out of memory");
    }
    input->Release();
    return ok;
}

int KwRasterFileDecoder::OpenBuffer(KwBuffer* encoded)
{
    headerParsed = 0;
    return DecodeBuffer(encoded);
}

int KwRasterFileDecoder::DecodeBuffer(KwBuffer* encoded)
{
    errorCode = 0;
    headerParsed = 0;
    if (!encoded)
        return Fail("No input");
    FreeCache();

    const unsigned char* data = static_cast<const unsigned char*>(encoded->GetData(0));
    const char* why = nullptr;
    try {
        std::unique_ptr<RasterImage> image(ReadImage(data, encoded->GetSize(), &why));
        if (!image)
            return Fail(why);
        const int type = ChooseOutputType(image.get(), &why);
        if (!type)
            return Fail(why);
        const RasterComponent& first = image->GetComponent(0);
        int32_t bytes = 0;
        if (!KwImageBytes(first.width, first.height, type == IMAGE_TYPE_RGB24 ? 3 : 1, &bytes))
            return Fail("Image too large");
        KwBuffer* out = new KwBuffer();
        out->AddRef();
        if (!out->Alloc(bytes)) {
            out->Release();
            return Fail("Out of memory");
        }
        width = first.width;
        height = first.height;
        WritePixels(image.get(), type, static_cast<unsigned char*>(out->GetData(0)));
        pixels = out;
    } catch (const std::bad_alloc&) {
        FreeCache();
        return Fail("Out of memory");
    }
    headerParsed = 1;
    ReportFinished();
    return 1;
}

// Everything was decoded at open time: a later request only copies.
int KwRasterFileDecoder::Decode(KwBuffer* out)
{
    if (!pixels)
        return 0;
    pixels->CopyTo(out);
    return out->GetSize() == pixels->GetSize();
}

namespace {

// Whether every component has the size of component 0 (the output holds
// one sample of each per pixel).
bool ComponentsAlike(RasterImage* image)
{
    const RasterComponent& first = image->GetComponent(0);
    for (int i = 1; i < image->GetComponentCount(); ++i) {
        const RasterComponent& c = image->GetComponent(i);
        if (c.width != first.width || c.height != first.height)
            return false;
    }
    return true;
}

// One component into every `step`-th byte from `out`, a row at a time.
template <class Progress>
void WriteComponent(const RasterComponent& c, unsigned char* out, int step, Progress rowDone)
{
    const uint8_t* narrow = c.narrow.get();
    const uint16_t* wide = c.wide.get();
    for (int y = 0; y < c.height; ++y) {
        if (narrow) {
            for (int x = 0; x < c.width; ++x, out += step)
                *out = *narrow++;
        } else {
            for (int x = 0; x < c.width; ++x, out += step)
                *out = RasterImage::ToByte(c, *wide++);
        }
        rowDone(y);
    }
}

} // namespace

// ---------------------------------------------------------------- PGX

KwPGXDecoder::KwPGXDecoder()
{
    AppendTypeName("KwPGXDecoder");
}

RasterImage* KwPGXDecoder::ReadImage(const unsigned char* data, int size, const char** why)
{
    RasterStream in(data, size);
    return PgxRead(in, why);
}

int KwPGXDecoder::ChooseOutputType(RasterImage* image, const char** why)
{
    if (image->GetFamily() != RASTER_FAMILY_GRAY || image->GetComponentCount() != 1) {
        *why = "PGX image is not one grey component";
        return 0;
    }
    return IMAGE_TYPE_RGB24;
}

void KwPGXDecoder::WritePixels(RasterImage* image, int, unsigned char* out)
{
    const RasterComponent& c = image->GetComponent(0);
    const uint8_t* narrow = c.narrow.get();
    const uint16_t* wide = c.wide.get();
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x, out += 3) {
            const unsigned char s = narrow ? *narrow++ : RasterImage::ToByte(c, *wide++);
            out[0] = out[1] = out[2] = s;
        }
        ReportProgress(y, c.height);
    }
}

int KwPGXDecoder::GetOutputType()
{
    return IMAGE_TYPE_RGB24;
}

// ---------------------------------------------------------------- PNM

KwPNMDecoder::KwPNMDecoder() : pixelType(IMAGE_TYPE_RGB24) {}

RasterImage* KwPNMDecoder::ReadImage(const unsigned char* data, int size, const char** why)
{
    RasterStream in(data, size);
    return PnmDecode(in, why);
}

int KwPNMDecoder::ChooseOutputType(RasterImage* image, const char** why)
{
    const int count = image->GetComponentCount();
    switch (image->GetFamily()) {
    case RASTER_FAMILY_GRAY:
        if (count == 1)
            return IMAGE_TYPE_GRAY8;
        break;
    case RASTER_FAMILY_BILEVEL:
        if (count == 1)
            return IMAGE_TYPE_BILEVEL8;
        break;
    case RASTER_FAMILY_RGB:
        if (count == 3 && ComponentsAlike(image))
            return IMAGE_TYPE_RGB24;
        break;
    }
    *why = "PNM image of an unexpected colour family or component count";
    return 0;
}

void KwPNMDecoder::WritePixels(RasterImage* image, int type, unsigned char* out)
{
    pixelType = type;
    if (type == IMAGE_TYPE_RGB24) {
        const int h = image->GetComponent(0).height;
        for (int i = 0; i < 3; ++i) {
            const RasterComponent& c = image->GetComponent(i);
            WriteComponent(c, out + c.type, 3, [&](int y) { ReportProgress(i * h + y, 3 * h); });
        }
        return;
    }
    WriteComponent(image->GetComponent(0), out, 1, [](int) {});
    ReportProgress(100, 100);
}

int KwPNMDecoder::GetOutputType()
{
    return pixelType;
}

// ---------------------------------------------------------------- Sun raster

KwRASDecoder::KwRASDecoder()
{
    AppendTypeName("KwRASDecoder");
}

RasterImage* KwRASDecoder::ReadImage(const unsigned char* data, int size, const char** why)
{
    RasterStream in(data, size);
    return SunRasterRead(in, why);
}

int KwRASDecoder::ChooseOutputType(RasterImage* image, const char** why)
{
    if (image->GetFamily() != RASTER_FAMILY_RGB || image->GetComponentCount() != 3 ||
        !ComponentsAlike(image)) {
        *why = "Sun raster image is not three colour components";
        return 0;
    }
    return IMAGE_TYPE_RGB24;
}

void KwRASDecoder::WritePixels(RasterImage* image, int, unsigned char* out)
{
    const int h = image->GetComponent(0).height;
    for (int i = 0; i < 3; ++i) {
        const RasterComponent& c = image->GetComponent(i);
        WriteComponent(c, out + c.type, 3, [&](int y) { ReportProgress(i * h + y, 3 * h); });
    }
}

int KwRASDecoder::GetOutputType()
{
    return IMAGE_TYPE_RGB24;
}

} // namespace KwSDK
