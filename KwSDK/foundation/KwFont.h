// A font description shared by reference. It holds no platform font: whoever
// draws or measures text creates one from the getters for that one call.
#ifndef KWSDK_FOUNDATION_KWFONT_H
#define KWSDK_FOUNDATION_KWFONT_H

#include <stdint.h>

#include "foundation/KwObject.h"
#include "foundation/KwString.h"

namespace KwSDK {

class KwFont;

// The state behind a KwFont. Heights are stored as given; the point-size
// paths store a negative height (a character height, as LOGFONT reads it).
class ImplKwFont : public virtual KwObject {
public:
    explicit ImplKwFont(KwFont* owner);
    virtual ~ImplKwFont();

    virtual void SetFaceName(KwString face);
    virtual KwString GetFaceName() const;
    virtual void SetHeight(int value);
    virtual int GetHeight() const;
    virtual void SetWidth(int value);
    virtual int GetWidth() const;
    virtual void SetWeight(int value);
    virtual int GetWeight() const;
    virtual void SetItalic(int value);
    virtual int GetItalic() const;
    virtual void SetUnderline(int value);
    virtual int GetUnderline() const;
    virtual void SetStrikeOut(int value);
    virtual int GetStrikeOut() const;
    virtual int Equals(KwFont* other) const;
    // Height from points at the desktop's vertical density; nothing changes
    // when the desktop's device context is unavailable.
    virtual void SetPointSize(int points);
    virtual int GetPointSize() const;

private:
    ImplKwFont(const ImplKwFont&) = delete;
    ImplKwFont& operator=(const ImplKwFont&) = delete;

    KwString faceName;
    int32_t height;
    int32_t width;
    int32_t weight;
    int32_t italic;
    int32_t underline;
    int32_t strikeOut;
    KwFont* owner; // the facade; not counted
    int32_t pointSize;
};

class KwFont : public virtual KwObject {
public:
    KwFont();
    virtual ~KwFont();

    virtual void SetFaceName(KwString face);
    virtual KwString GetFaceName();
    virtual void SetHeight(int value);
    // The magnitude: -16 and 16 both read 16.
    virtual int GetHeight();
    virtual void SetWidth(int value);
    virtual int GetWidth();
    virtual void SetWeight(int value);
    virtual int GetWeight();
    virtual void SetItalic(int value);
    virtual int GetItalic();
    virtual void SetUnderline(int value);
    virtual int GetUnderline();
    virtual void SetStrikeOut(int value);
    virtual int GetStrikeOut();
    // Face (case-sensitive), height and width magnitudes, weight and the three
    // flags; the point size is not compared. Null gives 0.
    virtual int Equals(KwFont* other);
    virtual int GetReserved();
    virtual void SetReserved(int value);
    virtual void SetPointSize(int points);
    virtual int GetPointSize();

    // A new font of `face` at `points` (normal weight), one reference for the
    // caller; its reported point size stays 9. Null without a desktop context.
    static KwFont* Create(KwString face, int points);
    // The desktop's current face at 12 points; null when it cannot be read.
    static KwFont* CreateDefault();

private:
    KwFont(const KwFont&) = delete;
    KwFont& operator=(const KwFont&) = delete;

    ImplKwFont* impl; // owned; null when its allocation failed
};

// The shared body of the two factories.
KwFont* BuildFont(KwString face, int points);

// Character height (negative, LOGFONT style) of `points` at `dotsPerInch`,
// rounded to the nearest pixel with halves away from zero.
int KwPointsToHeight(int points, int dotsPerInch);

} // namespace KwSDK

#endif
