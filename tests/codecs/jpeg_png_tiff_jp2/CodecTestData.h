// Test files made by make-data.sh, their reference pixels, and a few
// helpers to run a decoder over them.
#pragma once

#include "KwTestFiles.h"

#include "codecs/IKwCoder.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kwtest {

inline std::string CodecFile(const std::string& name)
{
    return EnvPath("KW_TESTDATA") + "\\jpeg_png_tiff_jp2\\" + name;
}

inline std::string CodecBytes(const std::string& name)
{
    std::string bytes;
    ReadFileBytes(CodecFile(name), &bytes);
    return bytes;
}

// A binary PGM or PPM (maxval up to 65535) as one sample per value.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;
    int maxval = 0;
    std::vector<int> samples;
    int At(int x, int y, int c) const { return samples[((size_t)y * width + x) * channels + c]; }
};

inline bool LoadPnm(const std::string& name, Pnm* pnm)
{
    std::string bytes = CodecBytes(name);
    if (bytes.size() < 3 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
        return false;
    pnm->channels = bytes[1] == '6' ? 3 : 1;
    size_t pos = 2;
    int fields[3];
    for (int& field : fields) {
        while (pos < bytes.size() && (isspace((unsigned char)bytes[pos]) || bytes[pos] == '#')) {
            if (bytes[pos] == '#')
                while (pos < bytes.size() && bytes[pos] != '\n')
                    pos++;
            else
                pos++;
        }
        field = 0;
        while (pos < bytes.size() && isdigit((unsigned char)bytes[pos]))
            field = field * 10 + (bytes[pos++] - '0');
    }
    pos++;
    pnm->width = fields[0];
    pnm->height = fields[1];
    pnm->maxval = fields[2];
    size_t count = (size_t)pnm->width * pnm->height * pnm->channels;
    int wide = pnm->maxval > 255;
    if (bytes.size() < pos + count * (wide ? 2 : 1))
        return false;
    pnm->samples.resize(count);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
    for (size_t i = 0; i < count; i++)
        pnm->samples[i] = wide ? (p[2 * i] << 8 | p[2 * i + 1]) : p[i];
    return true;
}

// What a decode produced: the image's type, size and pixel bytes.
struct Decoded {
    bool ok = false;
    int type = 0;
    int width = 0;
    int height = 0;
    std::string pixels;
};

inline Decoded TakeImage(KwSDK::KwImage* image)
{
    Decoded d;
    if (!image)
        return d;
    d.ok = true;
    d.type = image->GetType();
    d.width = image->GetWidth();
    d.height = image->GetHeight();
    KwSDK::KwBuffer* buffer = image->GetBuffer();
    if (buffer) {
        d.pixels.assign(static_cast<const char*>(buffer->GetData(0)), buffer->GetSize());
        buffer->Release();
    }
    image->Release();
    return d;
}

template <class Decoder>
Decoded DecodeFile(const std::string& name)
{
    Decoder decoder;
    if (!decoder.OpenFile(KwSDK::KwString(CodecFile(name).c_str())))
        return Decoded();
    return TakeImage(decoder.CreateImage());
}

// The value a pixel's channel c should have.
using Expected = std::function<int(int x, int y, int c)>;

// Largest difference over width x height pixels of bpp bytes in rows of
// `stride` pixels; the place of the first worst one goes into `where`.
inline int MaxDiff(const Decoded& d, int stride, int bpp, int width, int height, const Expected& expected,
                   std::string* where)
{
    int worst = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < bpp; c++) {
                int got = (unsigned char)d.pixels[((size_t)y * stride + x) * bpp + c];
                int want = expected(x, y, c);
                int diff = std::abs(got - want);
                if (diff > worst) {
                    worst = diff;
                    *where = "x=" + std::to_string(x) + " y=" + std::to_string(y) + " c=" + std::to_string(c) +
                             " got " + std::to_string(got) + " want " + std::to_string(want);
                }
            }
    return worst;
}

// The same over the whole image, rows unpadded.
inline int MaxDiff(const Decoded& d, int bpp, const Expected& expected, std::string* where)
{
    return MaxDiff(d, d.width, bpp, d.width, d.height, expected, where);
}

// The source images make-data.sh encoded, all 101 x 50.
struct Sources {
    Pnm base, grey, grey4, grey12, alpha, quant16, quant200, lossy;
    std::string bw;
    bool Load()
    {
        bw = CodecBytes("bw.pbm");
        return LoadPnm("base.ppm", &base) && LoadPnm("grey.pgm", &grey) && LoadPnm("grey4.pgm", &grey4) &&
               LoadPnm("grey12.pgm", &grey12) && LoadPnm("alpha.pgm", &alpha) &&
               LoadPnm("quant16.ppm", &quant16) && LoadPnm("quant200.ppm", &quant200) &&
               LoadPnm("lossy.ppm", &lossy) && bw.size() > 10;
    }
};

inline std::string Property(KwSDK::IKwCoder* coder, const char* key)
{
    KwSDK::KwParam props;
    if (!coder->GetProperties(&props))
        return "<none>";
    KwSDK::KwString value = props.GetString(key, "<missing>");
    return value.data ? std::string(value.data, value.length) : "";
}

// Records what a decoder reports, in order: "p done/total" and "finished".
class RecordingListener : public KwSDK::IKwCoderListener {
public:
    void ProgressChanged(int done, int total) override
    {
        events.push_back("p " + std::to_string(done) + "/" + std::to_string(total));
    }
    void CodingFinished() override { events.push_back("finished"); }
    std::vector<std::string> events;
};

// What one pass over `total` rows reports: "p first/total" up to
// "p first + total - 1/total", then "finished".
inline std::vector<std::string> RowProgress(int first, int total)
{
    std::vector<std::string> events;
    for (int done = first; done < first + total; done++)
        events.push_back("p " + std::to_string(done) + "/" + std::to_string(total));
    events.push_back("finished");
    return events;
}

} // namespace kwtest
