// Four-component JPEG and separated TIFF files: the pixels come over as
// stored C,M,Y,K, "IMAGE_ImageType" still says R,G,B, and the decode
// reports its rows but never "finished".
#include "CodecTestData.h"

#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/tiff/KwTIFFDecoder.h"

#include <gtest/gtest.h>

using namespace KwSDK;
using namespace kwtest;

TEST(FourComponentFiles, GiveStoredCmykReportRgbTypeAndNeverFinish)
{
    KwJPEGDecoder jpeg;
    KwTIFFDecoder tiff;
    struct Row {
        const char* file;
        KwPixelDecoder* decoder;
        const char* componentsKey;
        // ImageMagick's C,M,Y,K of the file, and whether it undid the Adobe
        // inversion of the samples (the decoder keeps them as stored).
        const char* reference;
        bool inverted;
        // 2 for a different IDCT or upsampling choice than ImageMagick's.
        int tolerance;
    } rows[] = {
        {"cmyk.jpg", &jpeg, "JPEG_NumComponents", "cmyk.jpg.cmyk", true, 2},
        {"cmyk.tif", &tiff, "TIFF_NumComponents", "cmyk.tif.cmyk", false, 0},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].file);
        KwPixelDecoder* decoder = rows[i].decoder;
        RecordingListener listener;
        decoder->SetListener(&listener);
        ASSERT_TRUE(decoder->OpenFile(KwString(CodecFile(rows[i].file).c_str())));
        EXPECT_EQ("1003", Property(decoder, "IMAGE_ImageType"));
        EXPECT_EQ("4", Property(decoder, rows[i].componentsKey));
        Decoded d = TakeImage(decoder->CreateImage());
        decoder->ClearListener();
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(IMAGE_TYPE_CMYK32, d.type);
        ASSERT_EQ(101, d.width);
        ASSERT_EQ(50, d.height);
        ASSERT_EQ((size_t)101 * 50 * 4, d.pixels.size());
        std::string raw = CodecBytes(rows[i].reference);
        ASSERT_EQ(d.pixels.size(), raw.size());
        bool inverted = rows[i].inverted;
        Expected stored = [&raw, inverted](int x, int y, int c) {
            int v = (unsigned char)raw[((size_t)y * 101 + x) * 4 + c];
            return inverted ? 255 - v : v;
        };
        std::string where;
        EXPECT_LE(MaxDiff(d, 4, stored, &where), rows[i].tolerance) << where;
        ASSERT_FALSE(listener.events.empty());
        EXPECT_NE("finished", listener.events.back());
    }
}
