// Shared by the raster decoder tests: little builders for hand-made files,
// the generated files of make-rasters-data.sh and their reference decodes,
// and a listener that records what a decode reports.
#ifndef TESTS_CODECS_OWN_RASTERTESTDATA_H
#define TESTS_CODECS_OWN_RASTERTESTDATA_H

#include "codecs/IKwCoder.h"
#include "foundation/KwParam.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rastertest {

// Builds and reads whole files in memory. The Put functions append to a buffer in call order and
// never go back to patch it, so a size or offset field must be known before it is put.
// LoadReference reads a file through ReadFileBytes and turns it into interleaved samples that At
// addresses row by row. Failures come back as an empty buffer, false or a marker text, so the
// calling test has to check for them.
typedef std::vector<unsigned char> Bytes;

inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

// Low half first: 0x11223344 is stored as 44 33 22 11.
inline void Put32(Bytes& b, unsigned v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void PutBig32(Bytes& b, unsigned v)
{
    b.push_back(v >> 24);
    b.push_back((v >> 16) & 0xFF);
    b.push_back((v >> 8) & 0xFF);
    b.push_back(v & 0xFF);
}

// The terminating zero is not written; a format that needs one must add it.
inline void PutText(Bytes& b, const char* text)
{
    while (*text)
        b.push_back((unsigned char)*text++);
}

inline void PutBytes(Bytes& b, std::initializer_list<int> values)
{
    for (int v : values)
        b.push_back((unsigned char)v);
}

inline std::string DataPath(const std::string& name)
{
    const char* dir = std::getenv("KW_TESTDATA");
    return std::string(dir ? dir : ".") + "\\rasters\\" + name;
}

inline Bytes ReadFileBytes(const std::string& path)
{
    Bytes bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// A tool's decode: binary PGM, PPM or PAM with a maximum value of 255.
struct Reference {
    int width = 0;
    int height = 0;
    int channels = 0;
    Bytes samples;
    // No bounds check. With width 10 and 3 channels, (2, 1) is sample (10 + 2) * 3 = 36.
    const unsigned char* At(int x, int y) const { return &samples[((size_t)y * width + x) * channels]; }
};

// On false, out may already hold the header's sizes, but its samples are untouched.
inline bool LoadReference(const std::string& path, Reference* out)
{
    Bytes b = ReadFileBytes(path);
    size_t pos = 0;
    auto token = [&]() {
        std::string t;
        while (pos < b.size()) {
            if (t.empty() && b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n')
                    ++pos;
            } else if (std::isspace(b[pos])) {
                // The whitespace that ends a token stays unread, so pos rests on it.
                if (!t.empty())
                    break;
                ++pos;
            } else {
                t += (char)b[pos++];
            }
        }
        return t;
    };
    std::string magic = token();
    int maxval = 0;
    if (magic == "P5" || magic == "P6") {
        out->width = std::atoi(token().c_str());
        out->height = std::atoi(token().c_str());
        maxval = std::atoi(token().c_str());
        out->channels = magic == "P5" ? 1 : 3;
    } else if (magic == "P7") {
        // Fields may come in any order; the empty token at the end of the data stops a header
        // without ENDHDR.
        for (std::string t = token(); !t.empty() && t != "ENDHDR"; t = token()) {
            if (t == "WIDTH") out->width = std::atoi(token().c_str());
            else if (t == "HEIGHT") out->height = std::atoi(token().c_str());
            else if (t == "DEPTH") out->channels = std::atoi(token().c_str());
            else if (t == "MAXVAL") maxval = std::atoi(token().c_str());
            else if (t == "TUPLTYPE") token();
        }
    } else {
        return false;
    }
    // Exactly one whitespace byte separates header and samples. Skipping more would swallow
    // samples with values such as 10 or 32.
    ++pos;
    const size_t count = (size_t)out->width * out->height * out->channels;
    // One byte per sample is assumed, hence the fixed maximum. Bytes after the samples are
    // ignored.
    if (maxval != 255 || pos + count > b.size())
        return false;
    out->samples.assign(b.begin() + pos, b.begin() + pos + count);
    return true;
}

// Records progress reports in order.
class Recorder : public KwSDK::IKwCoderListener {
public:
    std::vector<std::pair<int, int>> progress;
    // A count rather than a flag, so a repeated report shows.
    int finished = 0;
    void ProgressChanged(int done, int total) override { progress.push_back({done, total}); }
    void CodingFinished() override { ++finished; }
};

inline std::string Property(KwSDK::KwParam& props, const char* key)
{
    KwSDK::KwString value;
    // Keeps a missing key distinct from an empty value.
    if (!props.Get(key, value))
        return "<absent>";
    return value.data ? std::string(value.data, value.length) : std::string();
}

} // namespace rastertest

#endif
