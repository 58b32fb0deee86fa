/*
 * Recognises the format of an image file, decodes it on request and feeds the file's raw bytes to
 * connected sinks. SetFile has to succeed first: it stores the path and the format by which
 * GetImage and GetImageGroup choose a decoder. Neither the open file nor a picture is kept, so
 * each request opens the path again and the file must still be there. Known first bytes settle the
 * format, and the extension is tried when they match nothing. Push goes another way: it sends the
 * contents undecoded and does not look at the format.
 */
#include "codecs/KwImgFileSrc.h"

#include <windows.h>

#include <new>

#include "codecs/bmp/KwBMPDecoder.h"
#include "codecs/emf/KwEMFDecoder.h"
#include "codecs/gif/KwGIFDecoder.h"
#include "codecs/ico/KwICODecoder.h"
#include "codecs/jp2/KwJP2Decoder2.h"
#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/pcx/KwPCXDecoder.h"
#include "codecs/png/KwPNGDecoder.h"
#include "codecs/pnm/KwPNMDecoder.h"
#include "codecs/tga/KwTGADecoder.h"
#include "codecs/tiff/KwTIFFDecoder.h"
#include "codecs/wmf/KwWMFDecoder.h"

namespace KwSDK {

namespace {

// FormatOfMagic reads as far as index 5, so this may not fall below 6. It is also the smallest
// file accepted: DetectFormat refuses a shorter one whatever its extension.
const int SNIFF_BYTES = 10;

// Formats known by extension alone, in the order they are tried.
struct ExtensionFormat {
    const char* extension;
    int format;
};

const ExtensionFormat EXTENSIONS[] = {
    {"pcx", IMAGE_FILE_PCX}, {"tif", IMAGE_FILE_TIFF}, {"tiff", IMAGE_FILE_TIFF},
    {"jp2", IMAGE_FILE_JP2}, {"jpc", IMAGE_FILE_JPC},  {"pgx", IMAGE_FILE_PGX},
    {"ras", IMAGE_FILE_RAS}, {"tga", IMAGE_FILE_TGA},  {"emf", IMAGE_FILE_EMF},
    {"ico", IMAGE_FILE_ICO}, {"cur", IMAGE_FILE_CUR},
};

int FormatOfMagic(const uint8_t* b)
{
    if (b[0] == 0xFF && b[1] == 0xD8)
        return IMAGE_FILE_JPEG;
    if (b[0] == 'B' && b[1] == 'M')
        return IMAGE_FILE_BMP;
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return IMAGE_FILE_PNG;
    // GIF87a and GIF89a; the version digit is not looked at.
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' && b[5] == 'a')
        return IMAGE_FILE_GIF;
    // The third byte has to be a line feed: "P5" followed by 0x0A gives PGM. Digits 1 to 3 are the
    // text forms and 4 to 6 the binary forms of the same three kinds, hence the pairs.
    if (b[0] == 'P' && b[2] == 0x0A) {
        if (b[1] == '1' || b[1] == '4')
            return IMAGE_FILE_PBM;
        if (b[1] == '2' || b[1] == '5')
            return IMAGE_FILE_PGM;
        if (b[1] == '3' || b[1] == '6')
            return IMAGE_FILE_PPM;
    }
    // The key of a placeable metafile header.
    if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
        return IMAGE_FILE_WMF;
    return IMAGE_FILE_UNKNOWN;
}

// Opens the file with the decoder and takes its picture; the decoder lives
// only for this call.
template <class Decoder>
KwImage* DecodeImage(const KwString& path)
{
    Decoder decoder;
    if (!decoder.OpenFile(path))
        return nullptr;
    return decoder.CreateImage();
}

template <class Decoder>
KwImage* DecodeFirstFrame(const KwString& path)
{
    Decoder decoder;
    if (!decoder.OpenFile(path))
        return nullptr;
    KwImageGroup* group = decoder.CreateImageGroup();
    if (!group)
        return nullptr;
    // GetAt hands out a counted reference, so the frame stays alive when the group and the decoder
    // let go of theirs.
    KwImage* frame = group->GetAt(0);
    group->Release();
    return frame;
}

} // namespace

KwImgFileSrc::KwImgFileSrc() : format(IMAGE_FILE_UNKNOWN) {}

KwImgFileSrc::~KwImgFileSrc() {}

int KwImgFileSrc::GetFormat() { return format; }

int KwImgFileSrc::SetFile(KwString file)
{
    // Both fields are reset before detection, so after a failed call GetImage and GetImageGroup
    // return null instead of the previous file's picture.
    format = IMAGE_FILE_UNKNOWN;
    path = "";
    if (!DetectFormat(file))
        return 0;
    path = file;
    return 1;
}

int KwImgFileSrc::DetectFormat(KwString file)
{
    uint8_t first[SNIFF_BYTES];
    try {
        KwFileStream* input = new KwFileStream();
        input->AddRef();
        if (!input->Open(file, 0)) {
            input->Release();
            return 0;
        }
        const int got = input->Read(first, SNIFF_BYTES);
        input->Close();
        input->Release();
        if (got != SNIFF_BYTES)
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }

    const int byMagic = FormatOfMagic(first);
    // Contents win over the name: a JPEG saved as photo.tga begins with FF D8 and is decoded as
    // JPEG.
    if (byMagic != IMAGE_FILE_UNKNOWN) {
        format = byMagic;
        return 1;
    }
    // For scan.TIFF, when its bytes match nothing above, the text after the last dot is TIFF and
    // the table gives IMAGE_FILE_TIFF. A name without a dot is refused.
    const int dot = file.ReverseFind('.');
    if (dot < 0)
        return 0;
    const KwString extension = file.Substring(dot + 1, -1);
    for (const ExtensionFormat& known : EXTENSIONS) {
        if (extension.CompareNoCase(known.extension) == 0) {
            format = known.format;
            return 1;
        }
    }
    return 0;
}

KwImage* KwImgFileSrc::GetImage()
{
    if (format == IMAGE_FILE_UNKNOWN || path.length == 0)
        return nullptr;
    try {
        switch (format) {
        case IMAGE_FILE_JPEG: return DecodeImage<KwJPEGDecoder>(path);
        case IMAGE_FILE_BMP:  return DecodeImage<KwBMPDecoder>(path);
        case IMAGE_FILE_PNG:  return DecodeImage<KwPNGDecoder>(path);
        case IMAGE_FILE_GIF:  return DecodeFirstFrame<KwGIFDecoder>(path);
        case IMAGE_FILE_PCX:  return DecodeImage<KwPCXDecoder>(path);
        case IMAGE_FILE_TIFF: return DecodeImage<KwTIFFDecoder>(path);
        case IMAGE_FILE_JP2:  return DecodeImage<KwJP2Decoder2>(path);
        case IMAGE_FILE_JPC:  return DecodeImage<KwJPCDecoder2>(path);
        case IMAGE_FILE_PGX:  return DecodeImage<KwPGXDecoder>(path);
        case IMAGE_FILE_PPM:
        case IMAGE_FILE_PGM:
        case IMAGE_FILE_PBM:  return DecodeImage<KwPNMDecoder>(path);
        case IMAGE_FILE_RAS:  return DecodeImage<KwRASDecoder>(path);
        case IMAGE_FILE_TGA:  return DecodeImage<KwTGADecoder>(path);
        case IMAGE_FILE_ICO:
        case IMAGE_FILE_CUR:  return DecodeFirstFrame<KwICODecoder>(path);
        case IMAGE_FILE_WMF:  return DecodeImage<KwWMFDecoder>(path);
        case IMAGE_FILE_EMF:  return DecodeImage<KwEMFDecoder>(path);
        default:              return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

KwImageGroup* KwImgFileSrc::GetImageGroup()
{
    // Icons and cursors are decoded through a group too, but get null here; GetImage gives their
    // first frame.
    if (format != IMAGE_FILE_GIF || path.length == 0)
        return nullptr;
    try {
        KwGIFDecoder decoder;
        if (!decoder.OpenFile(path))
            return nullptr;
        return decoder.CreateImageGroup();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int KwImgFileSrc::Push()
{
    const int total = sinks ? sinks->count : 0;
    int served = 0;
    for (int i = 0; i < total; ++i) {
        KwObject* entry = static_cast<KwObject*>(sinks->GetAt(i));
        IKwSinkPin* sink = dynamic_cast<IKwSinkPin*>(entry);
        if (!sink)
            continue;
        KwFileStream* input = nullptr;
        KwBuffer* bytes = nullptr;
        KwImage* data = nullptr;
        try {
            input = new KwFileStream();
            input->AddRef();
            input->Open(path, 0);
            const int size = KwStreamRemaining(input);
            bytes = new KwBuffer();
            bytes->AddRef();
            if (size > 0 && bytes->Alloc(size))
                input->Read(bytes->GetData(0), size);
            input->Release();
            // Cleared once released, so that if allocating the KwImage fails, the handler below
            // releases the buffer but not the stream a second time.
            input = nullptr;
            // The image only wraps the encoded bytes; 320 and 240 are the same for every file and
            // do not describe the picture.
            data = new KwImage(IMAGE_TYPE_FILE_DATA, bytes, 0, 0, 320, 240, 0);
            data->AddRef();
            bytes->Release();
            bytes = nullptr;
        } catch (const std::bad_alloc&) {
            if (input)
                input->Release();
            if (bytes)
                bytes->Release();
            return served;
        }
        sink->Receive(data);
        // A sink that keeps the image beyond Receive needs a reference of its own.
        data->Release();
        ++served;
        ::Sleep(1);
    }
    return served;
}

void KwImgFileSrc::Notify(int code)
{
    const int total = sinks ? sinks->count : 0;
    for (int i = 0; i < total; ++i) {
        // The cast is to IKwPin, wider than the IKwSinkPin that Push asks for, so a listed pin
        // that takes no data still gets the code.
        IKwPin* sink = dynamic_cast<IKwPin*>(static_cast<KwObject*>(sinks->GetAt(i)));
        if (sink)
            sink->Notify(code);
    }
}

} // namespace KwSDK
