/*
 * Keeps a font's attributes as plain values and turns point sizes into heights for the desktop's
 * resolution. KwFont owns one ImplKwFont, forwards to it, and answers with fixed defaults when
 * that could not be allocated. Create and CreateDefault both go through BuildFont, which reads the
 * resolution from a DesktopDC that gives its device context back on scope exit. No GDI font object
 * is made here.
 */
#include "foundation/KwFont.h"

#include <windows.h>

#include <new>
#include <string.h>

namespace KwSDK {

namespace {

// The desktop window's device context, released with its window on scope exit.
class DesktopDC {
public:
    // dc is computed from window, so window must stay declared first: members are initialised in
    // declaration order. Users have to test Get for null.
    DesktopDC() : window(::GetDesktopWindow()), dc(window ? ::GetWindowDC(window) : nullptr) {}
    ~DesktopDC()
    {
        if (dc)
            ::ReleaseDC(window, dc);
    }
    HDC Get() const { return dc; }

private:
    DesktopDC(const DesktopDC&) = delete;
    DesktopDC& operator=(const DesktopDC&) = delete;

    HWND window;
    HDC dc;
};

int Magnitude(int v) { return v < 0 ? -v : v; }

} // namespace

int KwPointsToHeight(int points, int dotsPerInch)
{
    // A negative height means character height to GDI, not cell height. At 96 dots per inch 9
    // points give -12; 10 points come to 13.33, which ends as -13 because MulDiv rounds.
    return -::MulDiv(points, dotsPerInch, 72);
}

// ---- ImplKwFont

ImplKwFont::ImplKwFont(KwFont* ownerFont)
    : KwObject(), faceName(""), height(0), width(0), weight(0), italic(0), underline(0),
      strikeOut(0), owner(ownerFont), pointSize(9)
{
}

ImplKwFont::~ImplKwFont() {}

void ImplKwFont::SetFaceName(KwString face) { faceName = face; }
KwString ImplKwFont::GetFaceName() const { return faceName; }
void ImplKwFont::SetHeight(int value) { height = value; }
// Drops the sign: a stored -12 reads as 12, so passing this value back to SetHeight does not
// restore the original.
int ImplKwFont::GetHeight() const { return Magnitude(height); }
void ImplKwFont::SetWidth(int value) { width = value; }
int ImplKwFont::GetWidth() const { return Magnitude(width); }
void ImplKwFont::SetWeight(int value) { weight = value; }
int ImplKwFont::GetWeight() const { return weight; }
void ImplKwFont::SetItalic(int value) { italic = value; }
int ImplKwFont::GetItalic() const { return italic; }
void ImplKwFont::SetUnderline(int value) { underline = value; }
int ImplKwFont::GetUnderline() const { return underline; }
void ImplKwFont::SetStrikeOut(int value) { strikeOut = value; }
int ImplKwFont::GetStrikeOut() const { return strikeOut; }

// Names are compared byte by byte, so Arial and arial differ. Sizes compare by magnitude but flags
// by raw value, so italic 1 and 2 are unequal; the point size takes no part.
int ImplKwFont::Equals(KwFont* other) const
{
    if (!other)
        return 0;
    KwString face = other->GetFaceName();
    if (face.length != faceName.length)
        return 0;
    if (faceName.length > 0 && memcmp(face.data, faceName.data, faceName.length) != 0)
        return 0;
    return GetHeight() == other->GetHeight() && GetWidth() == other->GetWidth() &&
           weight == other->GetWeight() && italic == other->GetItalic() &&
           underline == other->GetUnderline() && strikeOut == other->GetStrikeOut();
}

void ImplKwFont::SetPointSize(int points)
{
    DesktopDC dc;
    // Without a resolution neither the height nor the point size changes.
    if (!dc.Get())
        return;
    SetHeight(KwPointsToHeight(points, ::GetDeviceCaps(dc.Get(), LOGPIXELSY)));
    pointSize = points;
}

int ImplKwFont::GetPointSize() const { return pointSize; }

// ---- KwFont
//
// A font whose state could not be allocated reads as a new font would and
// ignores its setters.

KwFont::KwFont() : KwObject(), impl(nullptr)
{
    AppendTypeName("KwFont");
    impl = new (std::nothrow) ImplKwFont(this);
}

KwFont::~KwFont()
{
    delete impl;
    impl = nullptr;
}

void KwFont::SetFaceName(KwString face)
{
    if (impl)
        impl->SetFaceName(face);
}

KwString KwFont::GetFaceName() { return impl ? impl->GetFaceName() : KwString(""); }

void KwFont::SetHeight(int value)
{
    if (impl)
        impl->SetHeight(value);
}

int KwFont::GetHeight() { return impl ? impl->GetHeight() : 0; }

void KwFont::SetWidth(int value)
{
    if (impl)
        impl->SetWidth(value);
}

int KwFont::GetWidth() { return impl ? impl->GetWidth() : 0; }

void KwFont::SetWeight(int value)
{
    if (impl)
        impl->SetWeight(value);
}

int KwFont::GetWeight() { return impl ? impl->GetWeight() : 0; }

void KwFont::SetItalic(int value)
{
    if (impl)
        impl->SetItalic(value);
}

int KwFont::GetItalic() { return impl ? impl->GetItalic() : 0; }

void KwFont::SetUnderline(int value)
{
    if (impl)
        impl->SetUnderline(value);
}

int KwFont::GetUnderline() { return impl ? impl->GetUnderline() : 0; }

void KwFont::SetStrikeOut(int value)
{
    if (impl)
        impl->SetStrikeOut(value);
}

int KwFont::GetStrikeOut() { return impl ? impl->GetStrikeOut() : 0; }

int KwFont::Equals(KwFont* other) { return impl ? impl->Equals(other) : 0; }

int KwFont::GetReserved() { return 0; }

void KwFont::SetReserved(int) {}

void KwFont::SetPointSize(int points)
{
    if (impl)
        impl->SetPointSize(points);
}

// The fallback 9 repeats ImplKwFont's starting value; change both together.
int KwFont::GetPointSize() { return impl ? impl->GetPointSize() : 9; }

KwFont* BuildFont(KwString face, int points)
{
    DesktopDC dc;
    if (!dc.Get())
        return nullptr;
    KwFont* font = new (std::nothrow) KwFont();
    if (!font)
        return nullptr;
    // Taken before the setters so that the handler below can drop a half-filled font with Release;
    // on success it is the caller's reference.
    font->AddRef();
    try {
        font->SetHeight(KwPointsToHeight(points, ::GetDeviceCaps(dc.Get(), LOGPIXELSY)));
        // Width 0 lets GDI choose a width that suits the height, and 400 below is its normal
        // weight.
        font->SetWidth(0);
        font->SetWeight(400);
        font->SetItalic(0);
        font->SetUnderline(0);
        font->SetStrikeOut(0);
        font->SetFaceName(face);
    } catch (const std::bad_alloc&) {
        font->Release();
        return nullptr;
    }
    return font;
}

KwFont* KwFont::Create(KwString face, int points)
{
    // Catches what BuildFont's own handler cannot: running out of memory while face is copied for
    // the call or while KwFont is constructed.
    try {
        return BuildFont(face, points);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

KwFont* KwFont::CreateDefault()
{
    char face[256];
    {
        // The inner scope gives this context back before BuildFont takes its own.
        DesktopDC dc;
        if (!dc.Get())
            return nullptr;
        if (::GetTextFaceA(dc.Get(), sizeof face, face) == 0)
            return nullptr;
    }
    face[sizeof face - 1] = '\0';
    try {
        return BuildFont(KwString(face), 12);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace KwSDK
