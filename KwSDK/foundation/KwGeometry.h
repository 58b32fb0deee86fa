// The small value classes of the library: sizes, points, rectangles, colours.
// They are copied freely; a heap instance is counted like every object.
#ifndef KWSDK_FOUNDATION_KWGEOMETRY_H
#define KWSDK_FOUNDATION_KWGEOMETRY_H

#include <stdint.h>

#include "foundation/KwObject.h"

namespace KwSDK {

class KwSize : public virtual KwObject {
public:
    KwSize();
    KwSize(const KwSize& other);
    KwSize(int width, int height);
    virtual ~KwSize();
    KwSize& operator=(const KwSize& other);

    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual void Set(int width, int height);

    int32_t width;
    int32_t height;
};

class KwPoint : public virtual KwObject {
public:
    KwPoint();
    KwPoint(const KwPoint& other);
    KwPoint(int x, int y);
    virtual ~KwPoint();
    KwPoint& operator=(const KwPoint& other);

    virtual int GetX() const;
    virtual int GetY() const;
    virtual void Offset(int dx, int dy);
    virtual void Set(int x, int y);

    int32_t x;
    int32_t y;
};

// Origin and extent, not two corners: right = x + width, bottom = y + height.
class KwRect : public virtual KwObject {
public:
    KwRect();
    KwRect(const KwRect& other);
    KwRect(int x, int y, int width, int height);
    virtual ~KwRect();
    KwRect& operator=(const KwRect& other);

    virtual void SetX(int value);
    virtual void SetY(int value);
    virtual void SetWidth(int value);
    virtual void SetHeight(int value);
    // The point and size are borrowed: read, never counted, so a caller may
    // pass a stack object or one it holds no reference to.
    virtual void SetLocation(const KwPoint* point);
    virtual void SetLocation(int x, int y);
    virtual void SetSize(const KwSize* size);
    virtual void SetSize(int width, int height);
    virtual int GetX() const;
    virtual int GetY() const;
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // New heap objects with one reference for the caller; null when out of memory.
    virtual KwPoint* GetLocation() const;
    virtual KwSize* GetSize() const;

    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Four bytes in this order, so that read as one little-endian word they are
// the GetColorRef packing.
class KwColor : public virtual KwObject {
public:
    KwColor();
    KwColor(const KwColor& other);
    // Keeps the low byte of each value (300 gives 44, -1 gives 255); alpha 0.
    KwColor(int red, int green, int blue);
    virtual ~KwColor();
    KwColor& operator=(const KwColor& other);

    virtual uint8_t GetRed() const;
    virtual void SetRed(int value);
    virtual uint8_t GetGreen() const;
    virtual void SetGreen(int value);
    virtual uint8_t GetBlue() const;
    virtual void SetBlue(int value);
    virtual uint8_t GetAlpha() const;
    virtual void SetAlpha(int value);
    // alpha << 24 | red << 16 | green << 8 | blue
    virtual uint32_t GetARGB() const;
    virtual void SetARGB(uint32_t value);
    // alpha << 24 | blue << 16 | green << 8 | red: a Win32 COLORREF when alpha is 0
    virtual uint32_t GetColorRef() const;
    virtual void SetColorRef(uint32_t value);
    // The 16-bit packings keep the top bits of each channel; the setters leave
    // the low bits 0 (no replication) and keep alpha.
    virtual uint16_t GetRGB565() const;
    virtual void SetRGB565(int value);
    virtual uint16_t GetRGB555() const;
    virtual void SetRGB555(int value);

    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};

} // namespace KwSDK

#endif
