// Shared by the raster decoder tests: little builders for hand-made files,
// where make-data.sh put its files (read and compared through
// RefImage.h), and a listener that records what a decode reports.
#ifndef TESTS_CODECS_PCX_ICO_PNM_RASTERTESTDATA_H
#define TESTS_CODECS_PCX_ICO_PNM_RASTERTESTDATA_H

#include "codecs/IKwCoder.h"
#include "foundation/KwParam.h"

#include "RefImage.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace rastertest {

typedef std::vector<unsigned char> Bytes;

inline void Put16(Bytes& b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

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

inline std::string RasterPath(const std::string& name)
{
    return TestDataPath("pcx_ico_pnm", name);
}

// Records progress reports in order.
class Recorder : public KwSDK::IKwCoderListener {
public:
    std::vector<std::pair<int, int>> progress;
    int finished = 0;
    void ProgressChanged(int done, int total) override { progress.push_back({done, total}); }
    void CodingFinished() override { ++finished; }
};

inline std::string Property(KwSDK::KwParam& props, const char* key)
{
    KwSDK::KwString value;
    if (!props.Get(key, value))
        return "<absent>";
    return value.data ? std::string(value.data, value.length) : std::string();
}

} // namespace rastertest

#endif
