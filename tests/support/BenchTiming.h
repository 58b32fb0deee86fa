// Timing of the decoder benchmarks of this folder.
#ifndef TESTS_SUPPORT_BENCHTIMING_H
#define TESTS_SUPPORT_BENCHTIMING_H

#include <windows.h>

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

#endif
