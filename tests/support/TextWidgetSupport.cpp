/*
 * Drives text widgets from the outside and carries text to and from the X clipboard. Keys and
 * single UTF-16 units go in as input events and reach whichever window has the focus, while
 * SendCharBytes addresses one window directly. The input helpers end with a Pump call so that the
 * widget can react before the test looks at it. Clipboard text passes through artifact files that
 * xclip reads or writes.
 */
#include "TextWidgetSupport.h"
#include "KwTestBitmap.h"

#include <stdio.h>
#include <stdlib.h>

namespace texttest {

namespace {

void SendUnicode(wchar_t c, DWORD flags)
{
    INPUT input;
    ZeroMemory(&input, sizeof(input));
    input.type = INPUT_KEYBOARD;
    // For a Unicode event the scan code field holds the UTF-16 unit and the virtual key must be 0,
    // which the zeroed structure provides.
    input.ki.wScan = c;
    input.ki.dwFlags = KEYEVENTF_UNICODE | flags;
    SendInput(1, &input, sizeof(input));
}

} // namespace

bool IsGbk() { return GetACP() == 936; }

KwFont* CjkFont() { return KwFont::Create("WenQuanYi Micro Hei", 12); }

void Tap(WORD vk)
{
    KeyDown(vk);
    KeyUp(vk);
    Pump(20);
}

void Chord(WORD modifier, WORD vk)
{
    KeyDown(modifier);
    KeyDown(vk);
    KeyUp(vk);
    KeyUp(modifier);
    Pump(40);
}

void TypeAscii(const char* text)
{
    for (const char* p = text; *p; ++p) {
        SHORT code = VkKeyScanA(*p);
        WORD vk = LOBYTE(code);
        // The low byte is the key, bit 0 of the high byte is Shift: on a US layout 'A' gives
        // 0x0141, key 0x41 with Shift.
        bool shift = (HIBYTE(code) & 1) != 0;
        if (shift)
            KeyDown(VK_SHIFT);
        KeyDown(vk);
        KeyUp(vk);
        if (shift)
            KeyUp(VK_SHIFT);
    }
    Pump(40);
}

void TypeWide(wchar_t c)
{
    SendUnicode(c, 0);
    SendUnicode(c, KEYEVENTF_KEYUP);
    Pump(40);
}

void SendCharBytes(HWND window, const char* bytes)
{
    // Read as unsigned so that a byte such as 0xC4 is not sign-extended in the message parameter.
    for (const unsigned char* p = (const unsigned char*)bytes; *p; ++p)
        SendMessageA(window, WM_CHAR, *p, 1);
    Pump(20);
}

std::string ReadXClipboard()
{
    std::string file = ArtifactPath("clipboard.txt");
    // Removed first, so that a failed command cannot hand back the text of an earlier read.
    DeleteFileA(file.c_str());
    RunUnix("xclip -selection clipboard -o > '" + UnixPath(file) + "' 2>/dev/null");
    return ReadTextFile(file);
}

// Returns once the clipboard reads back equal to the text, or after 30 tries without reporting the
// failure.
void WriteXClipboard(const std::string& utf8)
{
    std::string file = ArtifactPath("clipboard-in.txt");
    FILE* f = fopen(file.c_str(), "wb");
    if (f) {
        fwrite(utf8.data(), 1, utf8.size(), f);
        fclose(f);
    }
    // xclip serves the selection until another owner takes it; a time limit
    // keeps it from outliving the test.
    RunUnix("(timeout 15 xclip -selection clipboard -quiet -i '" + UnixPath(file) +
            "' </dev/null >/dev/null 2>&1 &)");
    // It runs in the background: wait until it owns the selection.
    for (int i = 0; i < 30 && ReadXClipboard() != utf8; ++i)
        Pump(100);
}

} // namespace texttest
