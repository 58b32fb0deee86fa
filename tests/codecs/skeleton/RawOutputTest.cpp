// The raw byte count (GetOutput into memory, with no destination) of every
// decoder in the three states a caller meets before it has pixels: just
// constructed, after a good open, and after an open refused (empty input)
// that followed the good one. Real files from Debian's tools, and the
// metafiles the platform records.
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

#include "KwTestFiles.h"
#include "MetaRecording.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace KwSDK;
using namespace metatest;

namespace {

Bytes DataFile(const char* area, const char* name)
{
    return ReadFile(kwtest::EnvPath("KW_TESTDATA") + "\\" + area + "\\" + name);
}

template <class Decoder>
IKwCoder* Make()
{
    return new Decoder;
}

} // namespace

// Catches a JPEG or TIFF decoder that reports -1 before a header instead of
// the size it holds (0 when new, the earlier file's after a refused open,
// C,M,Y,K counted at 4 bytes), and any decoder whose count in these states
// moved off what it reported so far.
TEST(RawOutput, CountBeforeAndAfterAHeaderInEveryDecoder)
{
    Picture reference;
    const Bytes wmf = RecordSceneWmf(&reference);
    const Bytes emf = RecordSceneEmf(&reference);
    // The EMF canvas follows the bounds the platform's recorder wrote.
    KwEMFDecoder probe;
    ASSERT_EQ(1, probe.SetInput(emf.data(), (int)emf.size()));
    const int emfBytes = probe.GetWidth() * probe.GetHeight() * 3;
    const struct {
        const char* name;
        IKwCoder* (*make)();
        Bytes file;
        int fresh, opened, refused;
    } rows[] = {
        // 40 x 30 unless named; JPEG rows of grey and colour output are
        // padded to a multiple of 4 pixels (101 to 104).
        {"jpeg", Make<KwJPEGDecoder>, DataFile("file_source", "photo.jpg"), 0, 3600, 3600},
        {"jpeg 101 x 50", Make<KwJPEGDecoder>, DataFile("jpeg_png_tiff_jp2", "colour.jpg"), 0, 15600, 15600},
        {"jpeg cmyk 101 x 50", Make<KwJPEGDecoder>, DataFile("jpeg_png_tiff_jp2", "cmyk.jpg"), 0, 20200, 20200},
        {"tiff", Make<KwTIFFDecoder>, DataFile("file_source", "pic.tif"), 0, 3600, 3600},
        {"tiff cmyk 101 x 50", Make<KwTIFFDecoder>, DataFile("jpeg_png_tiff_jp2", "cmyk.tif"), 0, 20200, 20200},
        {"bmp", Make<KwBMPDecoder>, DataFile("file_source", "pic.bmp"), -1, 3600, -1},
        {"png", Make<KwPNGDecoder>, DataFile("file_source", "pic.png"), -1, 3600, -1},
        {"gif, two frames", Make<KwGIFDecoder>, DataFile("file_source", "anim.gif"), -1, 2 * 4800, -1},
        {"pcx", Make<KwPCXDecoder>, DataFile("file_source", "pic.pcx"), 0, 3600, 0},
        {"jp2", Make<KwJP2Decoder2>, DataFile("file_source", "pic.jp2"), -1, 3600, -1},
        {"jpc", Make<KwJPCDecoder2>, DataFile("file_source", "pic.jpc"), -1, 3600, -1},
        {"pgx, grey as R,G,B", Make<KwPGXDecoder>, DataFile("file_source", "pic.pgx"), -1, 3600, -1},
        {"pnm", Make<KwPNMDecoder>, DataFile("file_source", "pic.ppm"), -1, 3600, -1},
        {"sun raster", Make<KwRASDecoder>, DataFile("file_source", "pic.ras"), -1, 3600, -1},
        {"tga", Make<KwTGADecoder>, DataFile("file_source", "pic.tga"), 0, 3600, 3600},
        {"ico, 32 x 32 and 16 x 16", Make<KwICODecoder>, DataFile("file_source", "pic.ico"), -1, 4096 + 1024, -1},
        {"wmf", Make<KwWMFDecoder>, wmf, 0, SCENE_WIDTH * SCENE_HEIGHT * 3, SCENE_WIDTH * SCENE_HEIGHT * 3},
        {"emf", Make<KwEMFDecoder>, emf, -1, emfBytes, -1},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].name);
        ASSERT_FALSE(rows[i].file.empty());
        std::unique_ptr<IKwCoder> d(rows[i].make());
        EXPECT_EQ(rows[i].fresh, d->GetOutput(static_cast<void*>(nullptr))) << "after construction";
        ASSERT_EQ(1, d->SetInput(rows[i].file.data(), (int)rows[i].file.size()));
        EXPECT_EQ(rows[i].opened, d->GetOutput(static_cast<void*>(nullptr))) << "after a good open";
        ASSERT_EQ(0, d->SetInput(rows[i].file.data(), 0));
        EXPECT_EQ(rows[i].refused, d->GetOutput(static_cast<void*>(nullptr))) << "after a refused open";
    }
}
