// The test process's memory, for tests that bound what a damaged or hostile
// file may make a decoder take.
#ifndef TESTS_SUPPORT_KWTESTMEMORY_H
#define TESTS_SUPPORT_KWTESTMEMORY_H

#include <windows.h>
#include <psapi.h>

#include <stddef.h>

namespace kwtest {

inline PROCESS_MEMORY_COUNTERS MemoryCounters()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

// Memory committed now: what is still held, for leak checks.
inline size_t CommittedBytes()
{
    return MemoryCounters().PagefileUsage;
}

// The most the process has held so far. The platform keeps a real peak only
// of the working set (its "peak" page-file usage falls back with the current
// usage, measured under Wine 8); the current commit adds memory that was
// allocated and never touched, as long as it is still held.
inline size_t PeakBytes()
{
    const PROCESS_MEMORY_COUNTERS counters = MemoryCounters();
    return counters.PeakWorkingSetSize > counters.PagefileUsage ? counters.PeakWorkingSetSize
                                                                : counters.PagefileUsage;
}

} // namespace kwtest

#endif
