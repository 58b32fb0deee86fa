#include "SetupSteps.h"

using namespace KwSDK;

namespace {

// Whole gigabytes, right-aligned to three characters below 1000.
KwString GigabyteText(uint64_t bytes)
{
    KwString text;
    text.Format("%d", static_cast<int>(bytes >> 30));
    if (text.length == 1)
        return "  " + text;
    if (text.length == 2)
        return " " + text;
    return text;
}

} // namespace

// The format comes from a properties file: only "%s" and "%%" are taken as
// conversions, so a damaged file can't make a formatter read arguments that
// aren't there.
KwString FormatDriveRow(KwString format, const LOGICDRIVERS& drive)
{
    char root[sizeof drive.root + 1] = {};
    for (size_t i = 0; i < sizeof drive.root; ++i)
        root[i] = drive.root[i];
    const KwString arguments[3] = {KwString(root), GigabyteText(drive.totalBytes), GigabyteText(drive.freeBytes)};
    KwString row = "";
    int next = 0;
    int start = 0;
    for (int i = 0; i + 1 < format.length; ++i) {
        const char conversion = format.data[i + 1];
        if (format.data[i] != '%' || (conversion != 's' && conversion != '%'))
            continue;
        KwString piece;
        piece.Assign(format.data + start, i - start);
        row = row + piece;
        if (conversion == '%')
            row = row + "%";
        else if (next < 3)
            row = row + arguments[next++];
        start = i + 2;
        ++i;
    }
    KwString rest;
    rest.Assign(format.data + start, format.length - start);
    return row + rest;
}
