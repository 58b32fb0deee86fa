// Test files of this folder: where the data scripts put them, their bytes,
// and the tools' reference decodes (binary PGM "P5", PPM "P6" and PAM "P7",
// 8 bits per sample).
#ifndef TESTS_SUPPORT_REFIMAGE_H
#define TESTS_SUPPORT_REFIMAGE_H

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct RefImage {
    int width = 0;
    int height = 0;
    int channels = 0;              // 1 grey, 2 grey and alpha, 3 R,G,B, 4 R,G,B,A
    std::vector<unsigned char> samples;
    const unsigned char* At(int x, int y) const { return &samples[((size_t)y * width + x) * channels]; }
};

// Where the data script of `area` ("bmp_gif_tga", "pcx_ico_pnm") wrote `name`.
inline std::string TestDataPath(const char* area, const std::string& name)
{
    const char* dir = std::getenv("KW_TESTDATA");
    return std::string(dir ? dir : ".") + "\\" + area + "\\" + name;
}

inline std::string DataPath(const std::string& name)
{
    return TestDataPath("bmp_gif_tga", name);
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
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

// False on anything but the three forms with a maximum value of 255. Grey
// (and grey with alpha) comes back as R,G,B (and A) unless `keepGrey`.
inline bool LoadRef(const std::string& path, RefImage* out, bool keepGrey = false)
{
    std::vector<unsigned char> b = ReadBytes(path);
    size_t pos = 0;
    auto token = [&]() {
        std::string t;
        while (pos < b.size()) {
            if (t.empty() && b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n')
                    ++pos;
            } else if (std::isspace(b[pos])) {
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
    ++pos;   // the single white-space byte before the samples
    const int stored = out->channels;
    const size_t count = (size_t)out->width * out->height * stored;
    if (maxval != 255 || stored < 1 || stored > 4 || pos + count > b.size())
        return false;
    if (stored >= 3 || keepGrey) {
        out->samples.assign(b.begin() + pos, b.begin() + pos + count);
        return true;
    }
    out->channels = stored + 2;
    out->samples.clear();
    for (size_t i = pos; i < pos + count; i += stored) {
        out->samples.insert(out->samples.end(), 3, b[i]);
        if (stored == 2)
            out->samples.push_back(b[i + 1]);
    }
    return true;
}

#endif
