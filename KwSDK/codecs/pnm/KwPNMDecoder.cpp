/*
 * Turns PGX, PNM and Sun raster data into cached pixels during the open. The base class wraps a
 * stream or a memory buffer in a RasterStream, and DecodeInput calls the format's hooks in a fixed
 * order: ReadImage parses, ChooseOutputType accepts the image or refuses it, and MakePixels yields
 * the buffer that becomes the cache. The later hooks rely on the checks of the earlier ones.
 * Decode then needs just the cache, and headerParsed is set once all steps have succeeded.
 */
#include "codecs/pnm/KwPNMDecoder.h"

#include "codecs/pnm/RasterImage.h"
#include "foundation/KwSizeMath.h"

#include <memory>
#include <new>

namespace KwSDK {

// ---------------------------------------------------------------- shared

KwRasterFileDecoder::KwRasterFileDecoder() {}

KwRasterFileDecoder::~KwRasterFileDecoder() {}

int KwRasterFileDecoder::Fail(const char* why)
{
    headerParsed = 0;
    // A reader may fail without giving a reason, so a null text gets a general one.
    return KwDecodeErrors::Fail(why ? why : "Decode failed");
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
    // The member is cleared first, so this method alone holds the stream's reference and gives it
    // up once, below, whether decoding succeeds or runs out of memory.
    IKwIOStream* input = stream;
    stream = nullptr;
    int ok = 0;
    try {
        RasterStream in(input, KwStreamRemaining(input));
        ok = DecodeInput(in);
    } catch (const std::bad_alloc&) {
        ok = Fail("Out of memory");
    }
    // Released after the try block, where the RasterStream built over it has already been
    // destroyed.
    input->Release();
    return ok;
}

int KwRasterFileDecoder::OpenBuffer(KwBuffer* encoded)
{
    headerParsed = 0;
    return DecodeBuffer(encoded);
}

// The caller keeps its reference to the encoded buffer; none is taken or dropped here.
int KwRasterFileDecoder::DecodeBuffer(KwBuffer* encoded)
{
    ClearError();
    headerParsed = 0;
    if (!encoded)
        return Fail("No input");
    try {
        RasterStream in(static_cast<const unsigned char*>(encoded->GetData(0)), encoded->GetSize());
        return DecodeInput(in);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory");
    }
}

int KwRasterFileDecoder::DecodeInput(RasterStream& in)
{
    ClearError();
    headerParsed = 0;
    // Pixels of an earlier image go first, so a failed open cannot leave them to be handed out by
    // Decode.
    FreeCache();

    const char* why = nullptr;
    try {
        std::unique_ptr<RasterImage> image(ReadImage(in, &why));
        // Asked before the image is looked at, so an input failure is reported as such even if the
        // reader returned an image or a reason of its own.
        if (!in.Finish())
            return Fail("Could not read the whole input");
        if (!image)
            return Fail(why);
        const int type = ChooseOutputType(image.get(), &why);
        if (!type)
            return Fail(why);
        // Component 0 exists, because each ChooseOutputType accepts only images of one or three
        // components.
        const RasterComponent& first = image->GetComponent(0);
        int32_t bytes = 0;
        // Three bytes per pixel for colour and one for grey or bilevel: 640 x 480 needs 921600 or
        // 307200. This must precede MakePixels, whose PGX version multiplies the same sizes in
        // plain int.
        if (!KwImageBytes(first.width, first.height, type == IMAGE_TYPE_RGB24 ? 3 : 1, &bytes))
            return Fail("Image too large");
        width = first.width;
        height = first.height;
        KwBuffer* out = MakePixels(image.get(), type);
        if (!out)
            return Fail("Out of memory");
        // The cache takes over the reference that MakePixels returned, so no AddRef is needed.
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
    // Equal sizes are the sign that the copy succeeded.
    return out->GetSize() == pixels->GetSize();
}

// The samples of an R,G,B image are its pixels; progress keeps one report
// per row of each component, as a component-by-component fill gives.
KwBuffer* KwRasterFileDecoder::TakeRgbPixels(RasterImage* image)
{
    const int h = image->GetComponent(0).height;
    KwBuffer* out = image->ReleaseSamples();
    // The samples need no work, so these loops only report. With 100 rows, row 20 of the second
    // component is step 120 of 300.
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < h; ++y)
            ReportProgress(i * h + y, 3 * h);
    return out;
}

// ---------------------------------------------------------------- PGX

KwPGXDecoder::KwPGXDecoder()
{
    AppendTypeName("KwPGXDecoder");
}

RasterImage* KwPGXDecoder::ReadImage(RasterStream& in, const char** why)
{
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

KwBuffer* KwPGXDecoder::MakePixels(RasterImage* image, int)
{
    const RasterComponent& c = image->GetComponent(0);
    KwBuffer* out = new KwBuffer();
    out->AddRef();
    if (!out->Alloc(c.width * c.height * 3)) {
        // Drops the only reference before returning null, which DecodeInput reports as out of
        // memory.
        out->Release();
        return nullptr;
    }
    const uint8_t* grey = image->GetSamples();
    unsigned char* p = static_cast<unsigned char*>(out->GetData(0));
    // Samples follow each other without row padding, one per pixel, and each is written three
    // times: grey 200 becomes 200, 200, 200.
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x, p += 3)
            p[0] = p[1] = p[2] = *grey++;
        ReportProgress(y, c.height);
    }
    return out;
}

int KwPGXDecoder::GetOutputType()
{
    return IMAGE_TYPE_RGB24;
}

// ---------------------------------------------------------------- PNM

KwPNMDecoder::KwPNMDecoder() : pixelType(IMAGE_TYPE_RGB24) {}

RasterImage* KwPNMDecoder::ReadImage(RasterStream& in, const char** why)
{
    return PnmDecode(in, why);
}

int KwPNMDecoder::ChooseOutputType(RasterImage* image, const char** why)
{
    const int count = image->GetComponentCount();
    // Family and count must both fit; a family with the wrong count breaks out to the shared
    // refusal, so an RGB image of one component returns 0.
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
        if (count == 3)
            return IMAGE_TYPE_RGB24;
        break;
    }
    *why = "PNM image of an unexpected colour family or component count";
    return 0;
}

KwBuffer* KwPNMDecoder::MakePixels(RasterImage* image, int type)
{
    // Kept because GetOutputType has to describe the cached pixels after the image itself is gone.
    pixelType = type;
    if (type == IMAGE_TYPE_RGB24)
        return TakeRgbPixels(image);
    // Grey and bilevel samples are handed over as they are, one byte per pixel, with a single
    // report of completion.
    KwBuffer* out = image->ReleaseSamples();
    ReportProgress(100, 100);
    return out;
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

RasterImage* KwRASDecoder::ReadImage(RasterStream& in, const char** why)
{
    return SunRasterRead(in, why);
}

int KwRASDecoder::ChooseOutputType(RasterImage* image, const char** why)
{
    if (image->GetFamily() != RASTER_FAMILY_RGB || image->GetComponentCount() != 3) {
        *why = "Sun raster image is not three colour components";
        return 0;
    }
    return IMAGE_TYPE_RGB24;
}

KwBuffer* KwRASDecoder::MakePixels(RasterImage* image, int)
{
    // The type can be ignored, since ChooseOutputType lets through nothing but three-component
    // RGB.
    return TakeRgbPixels(image);
}

int KwRASDecoder::GetOutputType()
{
    return IMAGE_TYPE_RGB24;
}

} // namespace KwSDK
