// Decoding speed of the JPEG, PNG, TIFF and JPEG 2000 decoders against the
// same library called directly in this process (goal: at most 1.2 times its
// time), and for JPEG and PNG also against stb_image. Best of several runs
// of each, the encoded file already in memory.
#include "BenchTiming.h"
#include "CodecTestData.h"

#include "codecs/jp2/KwJP2Decoder2.h"
#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/png/KwPNGDecoder.h"
#include "codecs/tiff/KwTIFFDecoder.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#include "stb_image.h"

using namespace KwSDK;

namespace {

// A fresh decoder is built in every call, so its construction and destruction are part of the
// measured time, as creating and destroying the library's own structures is for the peers below.
// Either a refused open or a null buffer counts as a failed decode.
template <class Decoder>
bool ThroughDecoder(const std::string& file)
{
    Decoder decoder;
    if (!decoder.OpenMemory(file.data(), (int)file.size()))
        return false;
    KwBuffer* pixels = decoder.GetBuffer();
    if (!pixels)
        return false;
    // The caller of GetBuffer holds a reference; without this release each timed run would leak a
    // whole picture.
    pixels->Release();
    return true;
}

// The error manager must stay the first member: libjpeg only keeps a pointer to it, and JpegExit
// casts that pointer back to the whole struct to reach the jump buffer.
struct JpegFail {
    jpeg_error_mgr pub;
    std::jmp_buf unwind;
};

// libjpeg requires that error_exit does not return, and its default ends the process. Jumping back
// into LibJpeg turns a fatal error into a plain false.
void JpegExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegFail*>(cinfo->err)->unwind, 1);
}

bool LibJpeg(const std::string& file)
{
    jpeg_decompress_struct cinfo;
    JpegFail fail;
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // errors through it.
    cinfo.err = jpeg_std_error(&fail.pub);
    fail.pub.error_exit = JpegExit;
    // The pointer changes between setjmp and a possible longjmp. Without volatile its value would
    // be indeterminate in the error branch, and the free there could get a stale pointer.
    unsigned char* volatile out = nullptr;
    // The first pass returns 0 and goes on; JpegExit comes back here with 1. No object with a
    // destructor is created in this function, so the jump skips no cleanup. Freeing is harmless
    // when the error came before the malloc, as out is still null.
    if (setjmp(fail.unwind)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(out);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()), (unsigned long)file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    size_t stride = (size_t)cinfo.output_width * cinfo.output_components;
    out = static_cast<unsigned char*>(std::malloc(stride * cinfo.output_height));
    // jpeg_read_scanlines advances output_scanline itself, which ends the loop and places the next
    // row. With 2400 pixels of 3 components the stride is 7200, so row 2 starts at byte 14400.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(out);
    return true;
}

// A read position over bytes owned by the caller, shared by the PNG, TIFF and JPEG 2000 callbacks.
// They keep at no larger than size, so size - at cannot wrap around.
struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void PngRead(png_structp png, png_bytep dst, size_t n)
{
    MemoryReader* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // libpng expects exactly n bytes or an error, as it has no short count to check. png_error
    // does not return; it jumps to the setjmp in LibPng.
    if (r->size - r->at < n)
        png_error(png, "short");
    std::memcpy(dst, r->data + r->at, n);
    r->at += n;
}

bool LibPng(const std::string& file)
{
    MemoryReader reader = {reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    unsigned char* volatile out = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(out);
        return false;
    }
    png_set_read_fn(png, &reader, PngRead);
    png_read_info(png, info);
    // No transformations are requested, so rows come out in the file's own channel order and
    // depth; the call settles the row size read next.
    png_read_update_info(png, info);
    size_t stride = png_get_rowbytes(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    out = static_cast<unsigned char*>(std::malloc(stride * height));
    for (png_uint_32 y = 0; y < height; y++)
        png_read_row(png, out + stride * y, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(out);
    return true;
}

// Near the end this hands over what is left, and 0 at the end; libtiff compares the count with
// what it asked for.
tmsize_t TiffRead(thandle_t h, void* dst, tmsize_t n)
{
    MemoryReader* r = static_cast<MemoryReader*>(h);
    size_t left = r->size - r->at;
    size_t take = (size_t)n < left ? (size_t)n : left;
    std::memcpy(dst, r->data + r->at, take);
    r->at += take;
    return (tmsize_t)take;
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t TiffSeek(thandle_t h, toff_t offset, int whence)
{
    MemoryReader* r = static_cast<MemoryReader*>(h);
    // toff_t is unsigned, so a negative offset arrives wrapped and the signed cast restores it.
    // With 100 bytes, SEEK_END and -10 give 90.
    int64_t target = whence == SEEK_CUR ? (int64_t)r->at + (int64_t)offset
                     : whence == SEEK_END ? (int64_t)r->size + (int64_t)offset
                                          : (int64_t)offset;
    if (target < 0)
        return (toff_t)-1;
    // Positions past the end are clamped to the size, which keeps the subtraction in TiffRead
    // valid.
    r->at = (size_t)target < r->size ? (size_t)target : r->size;
    return r->at;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<MemoryReader*>(h)->size; }

bool LibTiff(const std::string& file)
{
    MemoryReader reader = {reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0};
    // The "m" turns memory mapping off, so the two mapping callbacks can be null and all data
    // comes through TiffRead.
    TIFF* tif = TIFFClientOpen("bench", "rm", &reader, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                               nullptr, nullptr);
    if (!tif)
        return false;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    tmsize_t stride = TIFFScanlineSize(tif);
    std::vector<unsigned char> out((size_t)stride * height);
    bool ok = true;
    // Rows are read in order and the loop stops at the first one libtiff reports as -1.
    for (uint32_t y = 0; y < height && ok; y++)
        ok = TIFFReadScanline(tif, &out[(size_t)stride * y], y, 0) >= 0;
    TIFFClose(tif);
    return ok;
}

OPJ_SIZE_T OpjRead(void* dst, OPJ_SIZE_T n, void* user)
{
    MemoryReader* r = static_cast<MemoryReader*>(user);
    size_t left = r->size - r->at;
    // OpenJPEG takes -1, not 0, as the end of the stream.
    if (left == 0)
        return (OPJ_SIZE_T)-1;
    size_t take = n < left ? n : left;
    std::memcpy(dst, r->data + r->at, take);
    r->at += take;
    return take;
}

OPJ_OFF_T OpjSkip(OPJ_OFF_T n, void* user)
{
    MemoryReader* r = static_cast<MemoryReader*>(user);
    size_t take = (size_t)n < r->size - r->at ? (size_t)n : r->size - r->at;
    r->at += take;
    return (OPJ_OFF_T)take;
}

OPJ_BOOL OpjSeek(OPJ_OFF_T at, void* user)
{
    MemoryReader* r = static_cast<MemoryReader*>(user);
    // Seeking exactly to the end is allowed; anything beyond is refused rather than clamped as in
    // TiffSeek.
    if (at < 0 || (size_t)at > r->size)
        return OPJ_FALSE;
    r->at = (size_t)at;
    return OPJ_TRUE;
}

bool OpenJpeg(const std::string& file)
{
    MemoryReader reader = {reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    // The null free function leaves the reader alone when the stream is destroyed, since it lives
    // on this stack frame.
    opj_stream_set_user_data(stream, &reader, nullptr);
    opj_stream_set_user_data_length(stream, file.size());
    opj_stream_set_read_function(stream, OpjRead);
    opj_stream_set_skip_function(stream, OpjSkip);
    opj_stream_set_seek_function(stream, OpjSeek);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_JP2);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    opj_setup_decoder(codec, &params);
    opj_image_t* image = nullptr;
    // The steps run in this order and stop at the first failure. The image stays null if the
    // header fails early, which opj_image_destroy accepts. Samples remain in separate component
    // planes; they are not interleaved here.
    bool ok = opj_read_header(stream, codec, &image) && opj_decode(codec, stream, image) &&
              opj_end_decompress(codec, stream);
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return ok;
}

bool Stb(const std::string& file)
{
    int w = 0, h = 0, n = 0;
    // The final 3 asks for three channels whatever the file holds.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(file.data()),
                                                  (int)file.size(), &w, &h, &n, 3);
    stbi_image_free(pixels);
    return pixels != nullptr;
}

void Report(const char* format, const char* peer, double ours, double theirs)
{
    if (ours < 0 || theirs < 0) {
        std::printf("%-5s vs %-12s: a decode failed\n", format, peer);
        return;
    }
    std::printf("%-5s vs %-12s: decoder %8.1f ms, peer %8.1f ms, ratio %.2f\n", format, peer, ours * 1000,
                theirs * 1000, ours / theirs);
}

} // namespace

int main()
{
    std::string jpeg = kwtest::CodecBytes("big.jpg");
    std::string png = kwtest::CodecBytes("big.png");
    std::string tiff = kwtest::CodecBytes("big.tif");
    std::string jp2 = kwtest::CodecBytes("big.jp2");
    // CodecBytes gives an empty string for a file it could not read, so missing data stops the run
    // before any timing.
    if (jpeg.empty() || png.empty() || tiff.empty() || jp2.empty()) {
        std::printf("test files missing: run the data scripts first (KW_TESTDATA)\n");
        return 1;
    }
    std::printf("2400 x 2000 pictures, best of several runs\n");
    const int runs = 5;
    // One measurement of the decoder serves both JPEG comparisons, and likewise for PNG below.
    double ours = Best([&] { return ThroughDecoder<KwJPEGDecoder>(jpeg); }, runs);
    Report("JPEG", "libjpeg", ours, Best([&] { return LibJpeg(jpeg); }, runs));
    Report("JPEG", "stb_image", ours, Best([&] { return Stb(jpeg); }, runs));
    ours = Best([&] { return ThroughDecoder<KwPNGDecoder>(png); }, runs);
    Report("PNG", "libpng", ours, Best([&] { return LibPng(png); }, runs));
    Report("PNG", "stb_image", ours, Best([&] { return Stb(png); }, runs));
    ours = Best([&] { return ThroughDecoder<KwTIFFDecoder>(tiff); }, runs);
    Report("TIFF", "libtiff", ours, Best([&] { return LibTiff(tiff); }, runs));
    // JPEG 2000 gets two runs instead of five, the same number on both sides.
    ours = Best([&] { return ThroughDecoder<KwJP2Decoder2>(jp2); }, 2);
    Report("JP2", "OpenJPEG", ours, Best([&] { return OpenJpeg(jp2); }, 2));
    return 0;
}
