#include "codecs/jpeg/KwJPEGDecoder.h"

#include "foundation/KwSizeMath.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace KwSDK {

namespace {

const int JPEG_SOURCE_BLOCK = 4096;
// libjpeg's colour-space code for CMYK output (J_COLOR_SPACE).
const int JPEG_CMYK = JCS_CMYK;
// A progressive file may hold any number of scans; past this many it is
// taken as hostile (each scan costs a full pass over the coefficients).
const int JPEG_MAX_SCANS = 1000;
// Every block takes at least one bit of Huffman-coded data: its DC
// difference is one code of a bit or more, in the one scan of a sequential
// file as in the first DC scan of a progressive one.
const uint64_t JPEG_MAX_BLOCKS_PER_BYTE = 8;

} // namespace

// One decompression record with its error manager and the place a fatal
// libjpeg error unwinds to.
struct JpegDecompressor {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    jpeg_progress_mgr progress;
    std::jmp_buf unwind;
    char message[JMSG_LENGTH_MAX];
};

namespace {

// The data source: compressed bytes pulled from an IKwIOStream.
struct JpegSource {
    jpeg_source_mgr pub;
    boolean startOfFile;
    JOCTET* buffer;
    IKwIOStream* stream;
};

JpegDecompressor* OwnerOf(j_common_ptr cinfo)
{
    return static_cast<JpegDecompressor*>(cinfo->client_data);
}

void JpegOutputMessage(j_common_ptr cinfo)
{
    JpegDecompressor* d = OwnerOf(cinfo);
    (*cinfo->err->format_message)(cinfo, d->message);
}

// Fatal errors leave libjpeg by a long jump back to the decoder operation
// that called it; the record is destroyed there.
void JpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(OwnerOf(cinfo)->unwind, 1);
}

void JpegProgress(j_common_ptr cinfo)
{
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > JPEG_MAX_SCANS) {
        std::snprintf(OwnerOf(cinfo)->message, JMSG_LENGTH_MAX, "Too many scans in the JPEG file");
        std::longjmp(OwnerOf(cinfo)->unwind, 1);
    }
}

void JpegInitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<JpegSource*>(cinfo->src)->startOfFile = TRUE;
}

boolean JpegFillInputBuffer(j_decompress_ptr cinfo)
{
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    int got = src->stream ? src->stream->Read(src->buffer, JPEG_SOURCE_BLOCK) : 0;
    if (got <= 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker ends a truncated file.
        src->buffer[0] = (JOCTET)0xFF;
        src->buffer[1] = (JOCTET)JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = (size_t)got;
    src->startOfFile = FALSE;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    while (count > (long)src->bytes_in_buffer) {
        count -= (long)src->bytes_in_buffer;
        JpegFillInputBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= (size_t)count;
}

void JpegTermSource(j_decompress_ptr) {}

void JpegSourceInstall(j_decompress_ptr cinfo, IKwIOStream* stream)
{
    if (!cinfo->src) {
        JpegSource* src = static_cast<JpegSource*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, JPEG_SOURCE_BLOCK));
        cinfo->src = &src->pub;
    }
    JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
    src->pub.init_source = JpegInitSource;
    src->pub.fill_input_buffer = JpegFillInputBuffer;
    src->pub.skip_input_data = JpegSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = JpegTermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->stream = stream;
}

} // namespace

KwJPEGDecoder::KwJPEGDecoder()
    : components(0), xDensity(0), yDensity(0), colorSpace(0), decompressor(nullptr),
      errorCode(0)
{
    errorText[0] = 0;
    AppendTypeName("KwJPEGDecoder");
}

KwJPEGDecoder::~KwJPEGDecoder()
{
    Close();
}

int KwJPEGDecoder::GetNumComponents() { return components; }
int KwJPEGDecoder::GetXDensity() { return xDensity; }
int KwJPEGDecoder::GetYDensity() { return yDensity; }

int KwJPEGDecoder::GetErrorCode() { return errorCode; }

const char* KwJPEGDecoder::GetErrorText(int code)
{
    return code == JPEG_ERR_DECODE && errorText[0] ? errorText : "Success";
}

int KwJPEGDecoder::GetOutputWidth()
{
    return colorSpace == JPEG_CMYK ? width : (width + 3) / 4 * 4;
}

int KwJPEGDecoder::GetOutputType()
{
    return colorSpace == JPEG_CMYK ? IMAGE_TYPE_CMYK32 : IMAGE_TYPE_RGB24;
}

// Four-component files too report R,G,B here; only the image says CMYK.
int KwJPEGDecoder::GetPropertyType() { return IMAGE_TYPE_RGB24; }

// Without a header the count is that of the size last parsed (or decoded),
// 0 before the first file: the fields are only replaced by a header read whole.
int KwJPEGDecoder::CountBeforeHeader() { return SizeBytes(); }

void KwJPEGDecoder::SetFormatProperties(KwParam* props)
{
    props->Set("JPEG_NumComponents", KwString(components));
    props->Set("JPEG_XDensity", KwString(xDensity));
    props->Set("JPEG_YDensity", KwString(yDensity));
}

void KwJPEGDecoder::DescribeImage(KwImage* image)
{
    image->SetResolution(xDensity, yDensity);
}

void KwJPEGDecoder::CopyGrayRow(const unsigned char* row, int count, unsigned char* out)
{
    for (int i = 0; i < count; i++) {
        out[0] = out[1] = out[2] = row[i];
        out += 3;
    }
}

int KwJPEGDecoder::Fail(const char* text)
{
    std::snprintf(errorText, sizeof errorText, "%s", text);
    errorCode = JPEG_ERR_DECODE;
    FreeState();
    return 0;
}

int KwJPEGDecoder::ParseHeader()
{
    DestroyDecompressor();
    errorCode = 0;
    errorText[0] = 0;
    if (!stream || !stream->Seek(0, 0))
        return 0;
    JpegDecompressor* d = new (std::nothrow) JpegDecompressor;
    if (!d)
        return 0;
    std::memset(d, 0, sizeof *d);
    decompressor = d;
    d->cinfo.err = jpeg_std_error(&d->error);
    d->error.error_exit = JpegErrorExit;
    d->error.output_message = JpegOutputMessage;
    d->cinfo.client_data = d;
    if (setjmp(d->unwind)) {
        Fail(d->message);
        return 0;
    }
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.mem->max_memory_to_use = (long)KW_MAX_IMAGE_BYTES;
    d->progress.progress_monitor = JpegProgress;
    d->cinfo.progress = &d->progress;
    JpegSourceInstall(&d->cinfo, stream);
    jpeg_read_header(&d->cinfo, TRUE);

    // The decode pads grey and colour rows to a multiple of 4 pixels.
    int cmyk = d->cinfo.out_color_space == JCS_CMYK;
    int32_t bytes = 0;
    if (!KwImageBytes(cmyk ? d->cinfo.image_width : (d->cinfo.image_width + 3) / 4 * 4, d->cinfo.image_height,
                      cmyk ? 4 : 3, &bytes))
        return Fail("Image too large");
    // A file with fewer bytes after its first scan header than its blocks
    // need is refused before any full-size buffer is made. Arithmetic-coded
    // data can spend far less than a bit on a block: for it only the caps
    // bound what a file may claim.
    uint64_t blocks = 0;
    for (int c = 0; c < d->cinfo.num_components; c++)
        blocks += (uint64_t)d->cinfo.comp_info[c].width_in_blocks * d->cinfo.comp_info[c].height_in_blocks;
    const uint64_t scanBytes = d->cinfo.src->bytes_in_buffer + (uint64_t)KwStreamRemaining(stream);
    if (!d->cinfo.arith_code && scanBytes < (blocks + JPEG_MAX_BLOCKS_PER_BYTE - 1) / JPEG_MAX_BLOCKS_PER_BYTE)
        return Fail("JPEG scan data is too short for the image size");
    // The coefficients of a progressive or multi-scan file are kept whole
    // while it is read; with the output they must fit the one image cap.
    const uint64_t rest = KW_MAX_IMAGE_BYTES - (uint64_t)bytes;
    d->cinfo.mem->max_memory_to_use = rest > 0 ? (long)rest : 1;
    width = (int)d->cinfo.image_width;
    height = (int)d->cinfo.image_height;
    components = d->cinfo.num_components;
    xDensity = d->cinfo.X_density;
    yDensity = d->cinfo.Y_density;
    colorSpace = d->cinfo.out_color_space;
    return 1;
}

int KwJPEGDecoder::Decode(KwBuffer* out)
{
    if (!headerParsed || !out || !decompressor)
        return 0;
    JpegDecompressor* d = decompressor;
    j_decompress_ptr cinfo = &d->cinfo;
    if (setjmp(d->unwind))
        return Fail(d->message);

    // Starting reads every scan of a progressive file into the library's
    // coefficient buffers, before the output is made.
    jpeg_start_decompress(cinfo);
    int cmyk = cinfo->out_color_space == JCS_CMYK;
    int outWidth = (int)cinfo->output_width;
    // Grey and colour rows are padded to a multiple of 4 pixels; the padding
    // is zeroed, as nothing is decoded into it.
    int rowPixels = cmyk ? outWidth : (outWidth + 3) / 4 * 4;
    int bpp = cmyk ? 4 : 3;
    int32_t bytes = 0;
    if (!KwImageBytes(rowPixels, (int)cinfo->output_height, bpp, &bytes))
        return Fail("Image too large");
    if (!out->Alloc(bytes))
        return Fail("Out of memory");
    width = rowPixels;
    height = (int)cinfo->output_height;
    components = cinfo->output_components;
    xDensity = cinfo->X_density;
    yDensity = cinfo->Y_density;
    colorSpace = cinfo->out_color_space;

    unsigned char* base = static_cast<unsigned char*>(out->GetData(0));
    int stride = rowPixels * bpp;
    int colours = cinfo->out_color_components;
    JSAMPARRAY sampleRow = nullptr;
    if (!cmyk && colours != 3)
        sampleRow = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                cinfo->output_width * cinfo->output_components, 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        unsigned char* row = base + (size_t)cinfo->output_scanline * stride;
        if (cmyk || colours == 3) {
            // C,M,Y,K and R,G,B rows come out of the library as stored.
            JSAMPROW target = row;
            jpeg_read_scanlines(cinfo, &target, 1);
            if (!cmyk)
                std::memset(row + outWidth * 3, 0, (size_t)(rowPixels - outWidth) * 3);
        } else {
            jpeg_read_scanlines(cinfo, sampleRow, 1);
            if (colours == 1) {
                CopyGrayRow(sampleRow[0], outWidth, row);
                std::memset(row + outWidth * 3, 0, (size_t)(rowPixels - outWidth) * 3);
            } else {
                // Neither grey nor colour: nothing to show for this row.
                std::memset(row, 0, stride);
            }
        }
        ReportProgress((int)cinfo->output_scanline, (int)cinfo->output_height);
    }
    jpeg_finish_decompress(cinfo);
    FreeState();
    if (!cmyk)
        ReportFinished();
    return 1;
}

void KwJPEGDecoder::DestroyDecompressor()
{
    if (decompressor) {
        jpeg_destroy_decompress(&decompressor->cinfo);
        delete decompressor;
        decompressor = nullptr;
    }
}

void KwJPEGDecoder::FreeState()
{
    DestroyDecompressor();
    if (stream) {
        stream->Release();
        stream = nullptr;
    }
}

void KwJPEGDecoder::Close()
{
    FreeState();
    FreeCache();
}

} // namespace KwSDK
