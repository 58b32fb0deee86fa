/*
 * Implements small value types over a counted base object: a size, a point, a rectangle held as
 * origin and extent, and a colour of four bytes. Constructors append the type name once the base
 * is built. Copying transfers the values alone, so a copy starts with a base state of its own.
 * KwRect exchanges its parts as KwPoint and KwSize objects, and KwColor converts between its bytes
 * and several packed integer forms.
 */
#include "foundation/KwGeometry.h"

#include <new>

namespace KwSDK {

// ---- KwSize

KwSize::KwSize() : KwObject(), width(0), height(0) { AppendTypeName("KwSize"); }

// The base is default-constructed rather than copied, so the new object does not take over the
// reference count of other.
KwSize::KwSize(const KwSize& other) : KwObject(), width(other.width), height(other.height)
{
    AppendTypeName("KwSize");
}

KwSize::KwSize(int w, int h) : KwObject(), width(w), height(h) { AppendTypeName("KwSize"); }

KwSize::~KwSize() {}

// The base part is not assigned, so the references counted on this object still match its holders.
KwSize& KwSize::operator=(const KwSize& other)
{
    width = other.width;
    height = other.height;
    return *this;
}

int KwSize::GetWidth() const { return width; }
int KwSize::GetHeight() const { return height; }

void KwSize::Set(int w, int h)
{
    width = w;
    height = h;
}

// ---- KwPoint

KwPoint::KwPoint() : KwObject(), x(0), y(0) { AppendTypeName("KwPoint"); }

KwPoint::KwPoint(const KwPoint& other) : KwObject(), x(other.x), y(other.y)
{
    AppendTypeName("KwPoint");
}

KwPoint::KwPoint(int px, int py) : KwObject(), x(px), y(py) { AppendTypeName("KwPoint"); }

KwPoint::~KwPoint() {}

KwPoint& KwPoint::operator=(const KwPoint& other)
{
    x = other.x;
    y = other.y;
    return *this;
}

int KwPoint::GetX() const { return x; }
int KwPoint::GetY() const { return y; }

void KwPoint::Offset(int dx, int dy)
{
    x += dx;
    y += dy;
}

void KwPoint::Set(int px, int py)
{
    x = px;
    y = py;
}

// ---- KwRect

KwRect::KwRect() : KwObject(), x(0), y(0), width(0), height(0) { AppendTypeName("KwRect"); }

KwRect::KwRect(const KwRect& other)
    : KwObject(), x(other.x), y(other.y), width(other.width), height(other.height)
{
    AppendTypeName("KwRect");
}

// Takes the numbers as given: a negative width or height is stored, not normalised.
KwRect::KwRect(int px, int py, int w, int h) : KwObject(), x(px), y(py), width(w), height(h)
{
    AppendTypeName("KwRect");
}

KwRect::~KwRect() {}

KwRect& KwRect::operator=(const KwRect& other)
{
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    return *this;
}

void KwRect::SetX(int value) { x = value; }
void KwRect::SetY(int value) { y = value; }
void KwRect::SetWidth(int value) { width = value; }
void KwRect::SetHeight(int value) { height = value; }

// A null point leaves the origin as it was.
void KwRect::SetLocation(const KwPoint* point)
{
    if (!point)
        return;
    x = point->GetX();
    y = point->GetY();
}

void KwRect::SetLocation(int px, int py)
{
    x = px;
    y = py;
}

void KwRect::SetSize(const KwSize* size)
{
    if (!size)
        return;
    width = size->GetWidth();
    height = size->GetHeight();
}

void KwRect::SetSize(int w, int h)
{
    width = w;
    height = h;
}

int KwRect::GetX() const { return x; }
int KwRect::GetY() const { return y; }
int KwRect::GetWidth() const { return width; }
int KwRect::GetHeight() const { return height; }

// The point is a snapshot: moving it does not move the rectangle.
KwPoint* KwRect::GetLocation() const
{
    KwPoint* point = new (std::nothrow) KwPoint(x, y);
    if (point)
        point->AddRef();
    return point;
}

KwSize* KwRect::GetSize() const
{
    KwSize* size = new (std::nothrow) KwSize(width, height);
    if (size)
        size->AddRef();
    return size;
}

// ---- KwColor

KwColor::KwColor() : KwObject(), red(0), green(0), blue(0), alpha(0) { AppendTypeName("KwColor"); }

KwColor::KwColor(const KwColor& other)
    : KwObject(), red(other.red), green(other.green), blue(other.blue), alpha(other.alpha)
{
    AppendTypeName("KwColor");
}

KwColor::KwColor(int r, int g, int b)
    : KwObject(), red(static_cast<uint8_t>(r)), green(static_cast<uint8_t>(g)),
      blue(static_cast<uint8_t>(b)), alpha(0)
{
    AppendTypeName("KwColor");
}

KwColor::~KwColor() {}

KwColor& KwColor::operator=(const KwColor& other)
{
    red = other.red;
    green = other.green;
    blue = other.blue;
    alpha = other.alpha;
    return *this;
}

uint8_t KwColor::GetRed() const { return red; }
// The cast keeps the low byte and does not clamp: 256 becomes 0, not 255.
void KwColor::SetRed(int value) { red = static_cast<uint8_t>(value); }
uint8_t KwColor::GetGreen() const { return green; }
void KwColor::SetGreen(int value) { green = static_cast<uint8_t>(value); }
uint8_t KwColor::GetBlue() const { return blue; }
void KwColor::SetBlue(int value) { blue = static_cast<uint8_t>(value); }
uint8_t KwColor::GetAlpha() const { return alpha; }
void KwColor::SetAlpha(int value) { alpha = static_cast<uint8_t>(value); }

// Bytes are widened to unsigned before the shift; otherwise an alpha of 128 or more, promoted to
// int, would be shifted into the sign bit. Alpha 255, red 18, green 52, blue 86 gives 0xFF123456.
uint32_t KwColor::GetARGB() const
{
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
           static_cast<uint32_t>(green) << 8 | blue;
}

// The casts drop the higher bits, so no masks are needed: 0xFF123456 shifted right by 16 is
// 0xFF12, and red becomes 0x12.
void KwColor::SetARGB(uint32_t v)
{
    alpha = static_cast<uint8_t>(v >> 24);
    red = static_cast<uint8_t>(v >> 16);
    green = static_cast<uint8_t>(v >> 8);
    blue = static_cast<uint8_t>(v);
}

// Red and blue trade places compared with GetARGB: red 18, green 52, blue 86 with alpha 0 gives
// 0x00563412.
uint32_t KwColor::GetColorRef() const
{
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(blue) << 16 |
           static_cast<uint32_t>(green) << 8 | red;
}

// Alpha is taken from the top byte, so a plain COLORREF resets it to 0.
void KwColor::SetColorRef(uint32_t v)
{
    alpha = static_cast<uint8_t>(v >> 24);
    blue = static_cast<uint8_t>(v >> 16);
    green = static_cast<uint8_t>(v >> 8);
    red = static_cast<uint8_t>(v);
}

// Five bits of red, six of green, five of blue. Red 255, green 128, blue 64 gives 0xF800 | 0x0400
// | 0x0008 = 0xFC08.
uint16_t KwColor::GetRGB565() const
{
    return static_cast<uint16_t>((red & 0xF8u) << 8 | (green & 0xFCu) << 3 | blue >> 3);
}

void KwColor::SetRGB565(int value)
{
    // Cutting to 16 bits first discards the sign extension of a negative value: -1 is read as
    // 0xFFFF.
    uint32_t v = static_cast<uint16_t>(value);
    // The shifts put each channel back at the top of its byte. 0xFC08 gives red 248, green 128 and
    // blue 64, so a red of 255 does not survive the round trip.
    red = static_cast<uint8_t>((v >> 8) & 0xF8);
    green = static_cast<uint8_t>((v >> 3) & 0xFC);
    blue = static_cast<uint8_t>((v << 3) & 0xFF);
}

// Five bits for each channel, with the top bit left 0. Red 255, green 128, blue 64 gives 0x7C00 |
// 0x0200 | 0x0008 = 0x7E08.
uint16_t KwColor::GetRGB555() const
{
    return static_cast<uint16_t>((red & 0xF8u) << 7 | (green & 0xF8u) << 2 | blue >> 3);
}

void KwColor::SetRGB555(int value)
{
    uint32_t v = static_cast<uint16_t>(value);
    // The mask also removes bit 15, which belongs to no channel here, so 0xFE08 and 0x7E08 give
    // the same colour.
    red = static_cast<uint8_t>((v >> 7) & 0xF8);
    green = static_cast<uint8_t>((v >> 2) & 0xF8);
    blue = static_cast<uint8_t>((v << 3) & 0xFF);
}

} // namespace KwSDK
