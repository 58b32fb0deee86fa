// Helpers of the text widget tests: keyboard input, the X clipboard through
// xclip, the CJK font and the screenshots under KW_ARTIFACTS\gui.
#ifndef TESTS_SUPPORT_TEXTWIDGETSUPPORT_H
#define TESTS_SUPPORT_TEXTWIDGETSUPPORT_H

#include <string>

#include "WidgetSupport.h"

namespace texttest {

using namespace widgettest;

// Double-byte cases need the GBK code page; under 1252 no byte is a lead byte.
bool IsGbk();
// A font with CJK glyphs, one reference for the caller.
KwFont* CjkFont();

// A key pressed and released; a key with a modifier held.
void Tap(WORD virtualKey);
void Chord(WORD modifier, WORD virtualKey);
// ASCII text typed key by key (Shift where the layout needs it).
void TypeAscii(const char* text);
// One character of UTF-16 typed as a Unicode key event: an ANSI window gets
// it as WM_CHAR bytes of its code page.
void TypeWide(wchar_t character);
// The bytes of a text sent as WM_CHAR messages, one byte each.
void SendCharBytes(HWND window, const char* bytes);

// The X clipboard in UTF-8.
std::string ReadXClipboard();
void WriteXClipboard(const std::string& utf8);


} // namespace texttest

#endif
