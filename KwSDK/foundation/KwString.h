// The library's byte string: text in the system's ANSI code page (GBK
// double-byte text passes through unchanged), one exactly sized heap buffer
// with an explicit length, and a cached UTF-16 copy for the platform.
#ifndef KWSDK_FOUNDATION_KWSTRING_H
#define KWSDK_FOUNDATION_KWSTRING_H

#include <stdint.h>
#include <wchar.h>

#include "foundation/KwObject.h"

namespace KwSDK {

// A value type: copied on assignment, passed and returned by value.
//
// The empty string has two forms. `data` pointing at a lone NUL is what
// constructors, Assign and copies make; `data` null is what the trims leave
// of an all-blank text and what Format(nullptr) leaves. Every operation
// accepts both, and the map ordering sorts the null form first.
class KwString : public virtual KwObject {
public:
    KwString();
    explicit KwString(int value);   // "%d"
    explicit KwString(float value); // "%f" of the value widened to double
    KwString(const KwString& other);
    KwString(const char* text);     // null gives the empty string
    virtual ~KwString();

    // Copies exactly n bytes of text (they may hold a NUL); null text gives
    // the empty string. Assigning the string's own data does nothing.
    void Assign(const char* text, int n);
    KwString& operator=(const char* text);
    KwString& operator=(const KwString& other);
    // Appending the string's own data does nothing.
    void Append(const char* text);

    // Replaces every occurrence of find, never searching the inserted text.
    // 0 for a null or empty find or a null with, or when memory runs out.
    int Replace(const char* find, const char* with);
    int Find(char c) const;
    // An empty text is found at 0 of a non-empty string.
    int Find(const char* text) const;
    int ReverseFind(char c) const;
    // Bytes start to end INCLUSIVE; end -1 stands for the length. An invalid
    // range gives the empty string.
    KwString Substring(int start, int end) const;
    // Negative, 0 or positive; ASCII letters of single-byte characters
    // without case, the bytes of a double-byte character as they are. An
    // empty side compares below a non-empty one.
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const KwString& text) const;
    // Remove space, tab, CR and LF; an all-blank text leaves null data.
    void TrimRight();
    void TrimLeft();
    // printf-style; a null format leaves null data. On a formatting error or
    // when out of memory the old text stays.
    void Format(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
    int ToInt() const;
    // The text in UTF-16 through the ANSI code page, owned by the string and
    // valid until the next ToWide; null for an empty text or on failure.
    const wchar_t* ToWide();
    // Replaces the text by w converted to the ANSI code page.
    void AssignWide(const wchar_t* w);

    // Case-sensitive. A null text equals exactly the empty strings.
    int operator!=(const char* text) const;
    int operator!=(const KwString& other) const;
    int operator==(const char* text) const;
    int operator==(const KwString& other) const;
    // Unsigned byte order, null data before everything (the empty text too).
    bool operator<(const KwString& other) const;

    // Bytes of the character that text starts with in the ANSI code page:
    // 2 for a lead byte with a byte after it, 0 at the terminating NUL, else 1.
    static int CharBytes(const char* text);

    // Read directly by the library (platform calls); writers keep
    // data[length] == 0 and length the count of bytes before it.
    char* data;
    int32_t length;
    wchar_t* wideData;

private:
    // True when text points into this string's buffer.
    bool Inside(const char* text) const;
};

KwString operator+(const KwString& a, const KwString& b);
KwString operator+(const char* a, const KwString& b);
KwString operator+(const KwString& a, const char* b);

} // namespace KwSDK

#endif
