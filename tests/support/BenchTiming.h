// Timing of the decoder benchmarks, and the way they load a picture.
#ifndef TESTS_SUPPORT_BENCHTIMING_H
#define TESTS_SUPPORT_BENCHTIMING_H

#include <windows.h>

#include <string>

#include "foundation/KwImage.h"
#include "foundation/KwString.h"

inline double Seconds()
{
    static LARGE_INTEGER freq = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)freq.QuadPart;
}

// Best of several runs in seconds, the least disturbed measurement; -1 when
// a run fails (the callable returns false).
template <class Run>
double Best(const Run& run, int repeats)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const double t0 = Seconds();
        if (!run())
            return -1;
        const double t = Seconds() - t0;
        if (t < best)
            best = t;
    }
    return best;
}

// A file opened and decoded into an image the way the installer loads its
// pictures; false when either step fails.
template <class Decoder>
bool DecodeFileToImage(const std::string& path)
{
    Decoder d;
    if (!d.OpenFile(KwSDK::KwString(path.c_str())))
        return false;
    KwSDK::KwImage* image = d.CreateImage();
    if (!image)
        return false;
    image->Release();
    return true;
}

#endif
