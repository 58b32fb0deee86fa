// The toolkit's windows as another program sees them: a harness built on the
// public API is started, and a plain Win32 probe reads its windows' classes,
// styles and rectangles, posts forged posting messages, and closes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

std::string Sibling(const char* program)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    char* slash = strrchr(path, '\\');
    if (slash)
        slash[1] = '\0';
    return std::string(path) + program;
}

// On true the caller owns both handles in pi and must close them; on false there is nothing in pi
// to close. A non-null output must be an inheritable handle, as Probe makes it, or the child could
// not write to it.
bool Start(const std::string& line, PROCESS_INFORMATION* pi, HANDLE output)
{
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    if (output) {
        // With this flag the child takes all three standard handles from the structure, so input
        // has to be filled in along with the two outputs.
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = output;
        si.hStdError = output;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    // CreateProcessA takes a non-const command line, so it gets a private writable copy.
    std::string copy = line;
    // Handles are inherited only when there is an output to pass on. With no application name
    // given, the program is read from the start of the line, which is why callers put the path in
    // quotes.
    return CreateProcessA(nullptr, &copy[0], nullptr, nullptr, output != nullptr, 0, nullptr,
                          nullptr, &si, pi) != 0;
}

// Runs the probe and returns its output.
std::string Probe(const std::string& arguments)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return "";
    // Both ends were created inheritable, but the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION pi;
    std::string text;
    if (Start("\"" + Sibling("gui_window_probe.exe") + "\" " + arguments, &pi, writeEnd)) {
        // This copy must be closed before reading: ReadFile reports the end of the pipe only once
        // every write handle is gone, so the loop below would otherwise block after the probe has
        // exited.
        CloseHandle(writeEnd);
        char buffer[1024];
        DWORD n;
        // The pipe is drained before the wait, because a probe blocked on a full pipe would never
        // exit.
        while (ReadFile(readEnd, buffer, sizeof(buffer), &n, nullptr) && n > 0)
            text.append(buffer, n);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    } else {
        CloseHandle(writeEnd);
    }
    CloseHandle(readEnd);
    return text;
}

typedef std::map<std::string, std::string> Fields;

// One line of the probe per window, keyed by its title.
std::map<std::string, Fields> Parse(const std::string& text)
{
    std::map<std::string, Fields> windows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        Fields fields;
        std::istringstream words(line);
        std::string word;
        // The line "title=panel x=10" gives two fields, split at the first equals sign of each
        // word. Words end at whitespace, so a title must not contain any.
        while (words >> word) {
            size_t eq = word.find('=');
            if (eq != std::string::npos)
                fields[word.substr(0, eq)] = word.substr(eq + 1);
        }
        // A line without a title is dropped, and a later line with the same title replaces the
        // earlier one, so the harness needs unique titles.
        if (fields.count("title"))
            windows[fields["title"]] = fields;
    }
    return windows;
}

// A missing field reads as all ones, which matches neither the class style nor the expected style
// of any row.
unsigned long Hex(const Fields& f, const char* key)
{
    auto it = f.find(key);
    return it == f.end() ? 0xFFFFFFFFul : strtoul(it->second.c_str(), nullptr, 16);
}

// The fallback lies far outside the expected coordinates and sizes, so a missing field fails the
// comparison.
int Int(const Fields& f, const char* key)
{
    auto it = f.find(key);
    return it == f.end() ? -99999 : atoi(it->second.c_str());
}

// The fallback differs from the "-" that the rows expect for no parent or owner, so a field that
// was not printed is not mistaken for one.
std::string Str(const Fields& f, const char* key)
{
    auto it = f.find(key);
    return it == f.end() ? "(none)" : it->second;
}

} // namespace

// Catches wrong class names, window-style presets, the class style, bounds applied differently than stored, and a
// harness that dies of forged posting messages or does not end when closed.
TEST(SeenFromOutside, ClassesStylesAndRectangles)
{
    PROCESS_INFORMATION harness;
    ASSERT_TRUE(Start("\"" + Sibling("gui_probe_harness.exe") + "\"", &harness, nullptr));
    HWND top = nullptr;
    // Polls by title alone for up to 200 x 50 ms, about ten seconds.
    for (int i = 0; i < 200 && !top; ++i) {
        Sleep(50);
        top = FindWindowA(nullptr, "KwProbeHarness");
    }
    ASSERT_NE(top, (HWND)nullptr) << "the harness window did not appear";
    // A window can be found as soon as it is created, perhaps before its children exist or are
    // shown.
    Sleep(300);

    std::string text = Probe("KwProbeHarness --forge");
    std::map<std::string, Fields> windows = Parse(text);

    // Windows itself adds WS_CLIPSIBLINGS to top-level windows, so that bit is left out of the
    // popup's comparison.
    const unsigned long topLevelMask = ~(unsigned long)WS_CLIPSIBLINGS;
    // Bits set in styleMask but not in style must be clear: the first row thereby demands that the
    // main window is not a child, and "hidden" that it lacks WS_VISIBLE.
    static const struct {
        const char* title;
        const char* className;
        const char* parent;
        const char* owner;
        unsigned long styleMask; // compared bits of the style
        unsigned long style;
        int x, y, w, h; // -1: not compared
    } rows[] = {
        {"KwProbeHarness", "KwWindow", "-", "-", 0x00CF0000 | WS_VISIBLE | WS_CHILD,
         0x00CF0000 | WS_VISIBLE, 40, 40, 420, 300},
        {"panel", "KwContainer", "KwWindow", "-", 0xFFFFFFFF, WS_CHILD | WS_VISIBLE, 10, 10, 200, 120},
        {"plain", "KwComponent", "KwContainer", "-", 0xFFFFFFFF, WS_CHILD | WS_VISIBLE, 5, 6, 50, 40},
        {"design", "KwDesignComponent", "KwWindow", "-", 0xFFFFFFFF, WS_CHILD | WS_VISIBLE, 220, 10, 80, 30},
        {"hidden", "KwComponent", "KwWindow", "-", 0xFFFFFFFF, WS_CHILD, 220, 50, 30, 30},
        {"disabled", "KwComponent", "KwWindow", "-", 0xFFFFFFFF, WS_CHILD | WS_VISIBLE | WS_DISABLED,
         260, 50, 30, 30},
        {"popup", "KwPopupWindow", "-", "KwWindow", topLevelMask, WS_POPUP | WS_VISIBLE, 500, 400, 60, 20},
        {"clipped", "KwClipped", "-", "KwWindow", WS_CLIPCHILDREN | WS_CHILD | WS_POPUP | WS_VISIBLE,
         WS_CLIPCHILDREN | WS_VISIBLE, -1, -1, -1, -1},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        const auto& row = rows[i];
        auto it = windows.find(row.title);
        ASSERT_TRUE(it != windows.end()) << "row " << i << ": no window titled " << row.title
                                         << "\n" << text;
        const Fields& f = it->second;
        EXPECT_EQ(Str(f, "class"), row.className) << row.title;
        EXPECT_EQ(Str(f, "parent"), row.parent) << row.title;
        EXPECT_EQ(Str(f, "owner"), row.owner) << row.title;
        EXPECT_EQ(Hex(f, "style") & row.styleMask, row.style) << row.title;
        EXPECT_EQ(Hex(f, "classstyle"), 0x82Bul) << row.title << ": class style";
        EXPECT_EQ(Hex(f, "exstyle") & WS_EX_ACCEPTFILES, (unsigned long)WS_EX_ACCEPTFILES)
            << row.title << ": does not accept dropped files";
        // Only x is looked at, so a -1 there switches off all four comparisons.
        if (row.x >= 0) {
            EXPECT_EQ(Int(f, "x"), row.x) << row.title;
            EXPECT_EQ(Int(f, "y"), row.y) << row.title;
            EXPECT_EQ(Int(f, "w"), row.w) << row.title;
            EXPECT_EQ(Int(f, "h"), row.h) << row.title;
        }
    }
    // Children have no frame: their client area is their whole window.
    EXPECT_EQ(Int(windows["panel"], "cw"), 200);
    EXPECT_EQ(Int(windows["panel"], "ch"), 120);

    // Still alive after the forged messages; then a close ends its loop.
    std::string again = Probe("KwProbeHarness --close");
    EXPECT_NE(again.find("title=KwProbeHarness"), std::string::npos) << again;
    EXPECT_EQ(WaitForSingleObject(harness.hProcess, 10000), WAIT_OBJECT_0)
        << "closing the window did not end the harness";
    // Neither 0 nor STILL_ACTIVE, so a failed query also fails the check below.
    DWORD code = 99;
    GetExitCodeProcess(harness.hProcess, &code);
    EXPECT_EQ(code, 0u);
    // The checks above do not abort the test, so a harness that ignored the close is still ended
    // here instead of outliving the run.
    if (code == STILL_ACTIVE)
        TerminateProcess(harness.hProcess, 1);
    CloseHandle(harness.hProcess);
    CloseHandle(harness.hThread);
}
