/*
 * Keeps a byte string in a heap block that the object owns, with its length beside it and a
 * separate wide copy made on request. Changes mostly build a new block, fill it and only then free
 * the old one, so running out of memory leaves the previous text standing. Data may also be null,
 * always with length 0, after trimming away everything or formatting with null, so methods test
 * for it before reading. Comparisons and the wide conversions treat the bytes as text in the
 * system's ANSI code page.
 */
#include "foundation/KwString.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace KwSDK {

namespace {

// The first capacity Format tries, and the unit its second try is rounded up to.
const int FORMAT_STEP = 1000;

// Upper-case ASCII letters to lower case, as the C locale folds them.
int FoldAscii(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Zeroed, so that a copy shorter than the buffer is still terminated.
char* NewText(size_t bytes)
{
    return static_cast<char*>(calloc(bytes, 1));
}

} // namespace

// Starts as an allocated empty string; data is null only if even that one byte can't be had.
KwString::KwString() : KwObject(), data(NewText(1)), length(0), wideData(nullptr)
{
    AppendTypeName("KwString");
}

KwString::KwString(int value) : KwObject(), data(NewText(1)), length(0), wideData(nullptr)
{
    AppendTypeName("KwString");
    // The longest int, -2147483648, takes 11 characters and the NUL.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    Assign(text, static_cast<int>(strlen(text)));
}

KwString::KwString(float value) : KwObject(), data(NewText(1)), length(0), wideData(nullptr)
{
    AppendTypeName("KwString");
    // FLT_MAX in "%f" is 39 digits and six decimals.
    char text[64];
    snprintf(text, sizeof text, "%f", static_cast<double>(value));
    Assign(text, static_cast<int>(strlen(text)));
}

// The wide copy is not taken over: each object frees its own, and ToWide builds it when asked.
KwString::KwString(const KwString& other)
    : KwObject(other), data(NewText(1)), length(0), wideData(nullptr)
{
    AppendTypeName("KwString");
    Assign(other.data, other.length);
}

KwString::KwString(const char* text) : KwObject(), data(NewText(1)), length(0), wideData(nullptr)
{
    AppendTypeName("KwString");
    if (text)
        Assign(text, static_cast<int>(strlen(text)));
}

KwString::~KwString()
{
    // Blocks are released with free, so whatever is stored in data or wideData must come from
    // malloc or calloc.
    free(data);
    free(wideData);
}

// Null text or a negative n gives the empty string. Text that is this object's own data is left as
// it is.
void KwString::Assign(const char* text, int n)
{
    if (text && text == data)
        return;
    if (!text || n < 0)
        n = 0;
    char* copy = NewText(static_cast<size_t>(n) + 1);
    if (!copy)
        return;
    if (n > 0)
        memcpy(copy, text, static_cast<size_t>(n));
    // Freed only after the copy, because text may point further inside the old block.
    free(data);
    data = copy;
    length = n;
}

KwString& KwString::operator=(const char* text)
{
    Assign(text, text ? static_cast<int>(strlen(text)) : 0);
    return *this;
}

KwString& KwString::operator=(const KwString& other)
{
    Assign(other.data, other.length);
    return *this;
}

void KwString::Append(const char* text)
{
    if (text && text == data)
        return;
    size_t extra = text ? strlen(text) : 0;
    char* joined = NewText(static_cast<size_t>(length) + extra + 1);
    if (!joined)
        return;
    if (data && length > 0)
        memcpy(joined, data, static_cast<size_t>(length));
    if (extra)
        memcpy(joined + length, text, extra);
    // The old block goes last, since text may point to a later part of it.
    free(data);
    data = joined;
    length += static_cast<int32_t>(extra);
}

// The result has a block of its own, so a + a doubles the text and neither operand changes. Null
// data in b adds nothing.
KwString operator+(const KwString& a, const KwString& b)
{
    KwString result(a);
    result.Append(b.data);
    return result;
}

KwString operator+(const char* a, const KwString& b)
{
    KwString result(a);
    result.Append(b.data);
    return result;
}

KwString operator+(const KwString& a, const char* b)
{
    KwString result(a);
    result.Append(b);
    return result;
}

// Replaces every match from left to right and returns 1 even when there was none. 0 means a null
// or empty find, a null with, or no memory; replacements made before memory ran out are kept.
int KwString::Replace(const char* find, const char* with)
{
    if (!find || !with || !*find)
        return 0;
    if (!data || length <= 0)
        return 1;
    // The buffer is renewed on every replacement: a pattern taken from it
    // would dangle after the first one.
    if (Inside(find) || Inside(with)) {
        KwString findCopy(find);
        KwString withCopy(with);
        if (!findCopy.data || !withCopy.data)
            return 0;
        // The copies lie outside data, so this recursion goes one level deep.
        return Replace(findCopy.data, withCopy.data);
    }
    size_t findLength = strlen(find);
    size_t withLength = strlen(with);
    size_t from = 0;
    for (;;) {
        char* hit = strstr(data + from, find);
        if (!hit)
            return 1;
        size_t at = static_cast<size_t>(hit - data);
        size_t total = static_cast<size_t>(length) + withLength - findLength;
        char* next = NewText(total + 1);
        if (!next)
            return 0;
        memcpy(next, data, at);
        memcpy(next + at, with, withLength);
        memcpy(next + at + withLength, hit + findLength, static_cast<size_t>(length) - at - findLength);
        free(data);
        data = next;
        length = static_cast<int32_t>(total);
        // The search resumes after the inserted text, so a replacement containing the pattern
        // can't loop forever. Replacing "X" with "XX" in "aXb" hits at 1, makes the length 3 + 2 -
        // 1 = 4 and goes on from 3, at "b".
        from = at + withLength;
    }
}

bool KwString::Inside(const char* text) const
{
    // The terminator at data + length counts as inside, because an empty string may point to it.
    return data && text >= data && text <= data + length;
}

// Positions are byte offsets, so a double-byte character counts as two.
int KwString::Find(char c) const
{
    if (!data || length <= 0 || c == '\0')
        return -1;
    const void* hit = memchr(data, c, static_cast<size_t>(length));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - data) : -1;
}

// An empty pattern is found at 0, except in an empty string, where the result is -1.
int KwString::Find(const char* text) const
{
    if (!data || length <= 0 || !text)
        return -1;
    const char* hit = strstr(data, text);
    if (!hit || hit - data >= length)
        return -1;
    return static_cast<int>(hit - data);
}

int KwString::ReverseFind(char c) const
{
    if (!data || c == '\0')
        return -1;
    for (int i = length - 1; i >= 0; --i) {
        if (data[i] == c)
            return i;
    }
    return -1;
}

// The end is inclusive: Substring(1, 3) of "abcdef" is "bcd". An end of -1 means the rest of the
// text, and a range outside the text gives an empty string.
KwString KwString::Substring(int start, int end) const
{
    KwString result;
    if (!data)
        return result;
    if (end == -1)
        end = length;
    if (start < 0 || start > length || end < 0 || start > end || end > length)
        return result;
    size_t count = static_cast<size_t>(end - start) + 1;
    char* piece = NewText(count + 1);
    if (!piece)
        return result;
    memcpy(piece, data + start, count);
    // strlen is used because an end equal to length also copies the terminator: start 1 in
    // "abcdef" copies 6 bytes, of which 5 are text.
    result.Assign(piece, static_cast<int>(strlen(piece)));
    free(piece);
    return result;
}

// A lead byte right before the NUL counts as one byte, so stepping by this result can't jump over
// the terminator.
int KwString::CharBytes(const char* text)
{
    if (!text[0])
        return 0;
    return IsDBCSLeadByte((BYTE)text[0]) && text[1] ? 2 : 1;
}

// Null and empty are equal and come before any other text. Otherwise the sign comes from the first
// difference: "a" against "B" gives 97 - 98 = -1.
int KwString::CompareNoCase(const char* text) const
{
    size_t a = (data && length > 0) ? strlen(data) : 0;
    size_t b = text ? strlen(text) : 0;
    if (a == 0 || b == 0) {
        if (a == b)
            return 0;
        return a < b ? -1 : 1;
    }
    // _stricmp would fold a GBK trail byte in the letter range as well.
    const char* x = data;
    const char* y = text;
    for (;;) {
        int n = CharBytes(x);
        int fx = n == 1 ? FoldAscii((unsigned char)*x) : (unsigned char)*x;
        int fy = CharBytes(y) == 1 ? FoldAscii((unsigned char)*y) : (unsigned char)*y;
        // At the end of both texts n is 0 and the bytes are equal, so this also returns the 0 for
        // a full match.
        if (fx != fy || n == 0)
            return fx - fy;
        // Equal lead bytes: both sides hold a double-byte character, or a
        // lone lead byte before their NUL.
        if (n == 2 && x[1] != y[1])
            return (unsigned char)x[1] - (unsigned char)y[1];
        x += n;
        y += n;
    }
}

int KwString::CompareNoCase(const KwString& text) const
{
    return CompareNoCase(text.data);
}

void KwString::TrimRight()
{
    if (!data || length <= 0)
        return;
    int i = length - 1;
    while (i >= 0 && IsBlank(data[i]))
        --i;
    // A text of blanks only ends with null data, not an empty string; code that reads data
    // directly must expect that.
    if (i < 0) {
        free(data);
        data = nullptr;
        length = 0;
        return;
    }
    // Cuts in place, so nothing is allocated and the trimming can't fail.
    data[i + 1] = '\0';
    length = i + 1;
}

void KwString::TrimLeft()
{
    if (!data || length <= 0)
        return;
    int i = 0;
    while (i < length && IsBlank(data[i]))
        ++i;
    if (i == length) {
        free(data);
        data = nullptr;
        length = 0;
        return;
    }
    // The last index is length - 1 because Substring includes its end: two blanks before "ab" give
    // Substring(2, 3).
    if (i > 0)
        *this = Substring(i, length - 1);
}

void KwString::Format(const char* format, ...)
{
    if (!format) {
        free(data);
        data = nullptr;
        length = 0;
        return;
    }
    // vsnprintf here is the C99 one (mingw's own stdio): it returns the
    // length the text needs, and a negative value only for a real error such
    // as a bad conversion. msvcrt's _vsnprintf returns negative for both, so
    // growing until it succeeds would never end on an error.
    size_t capacity = FORMAT_STEP;
    // The first try learns the length and the second has room for it, so two are enough.
    for (int attempt = 0; attempt < 2; ++attempt) {
        char* text = static_cast<char*>(malloc(capacity + 1));
        if (!text)
            return;
        va_list args;
        // Started anew on each try, because vsnprintf uses the argument list up.
        va_start(args, format);
        int needed = vsnprintf(text, capacity + 1, format, args);
        va_end(args);
        if (needed < 0) {
            free(text);
            return;
        }
        if (static_cast<size_t>(needed) <= capacity) {
            // Freed only after formatting, so the arguments may include this string's own data.
            free(data);
            data = text;
            length = needed;
            return;
        }
        free(text);
        // A need of 2500 gives (2 + 1) * 1000 = 3000, above the need in every case.
        capacity = (static_cast<size_t>(needed) / FORMAT_STEP + 1) * FORMAT_STEP;
    }
}

// atoi skips leading white space and stops at the first character that is no digit: "12px" gives
// 12, and text without a number gives 0.
int KwString::ToInt() const
{
    if (!data || length <= 0)
        return 0;
    return atoi(data);
}

// The pointer belongs to this object and lasts until the next ToWide or its destruction. Later
// changes to the text don't reach it, so call again after one. An empty text gives null, as the
// conversion refuses a length of 0.
const wchar_t* KwString::ToWide()
{
    if (!data)
        return nullptr;
    free(wideData);
    wideData = nullptr;
    int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, data, length, nullptr, 0);
    if (units <= 0)
        return nullptr;
    wchar_t* wide = static_cast<wchar_t*>(malloc((static_cast<size_t>(units) + 1) * sizeof(wchar_t)));
    if (!wide)
        return nullptr;
    units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, data, length, wide, units);
    // The length passed leaves out the NUL, so the conversion doesn't write one; the extra unit
    // allocated above is for this.
    wide[units > 0 ? units : 0] = 0;
    wideData = wide;
    return wideData;
}

// Null or text that can't be converted becomes the empty string.
void KwString::AssignWide(const wchar_t* w)
{
    char* text = nullptr;
    int bytes = 0;
    if (w)
        bytes = WideCharToMultiByte(CP_ACP, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
        text = NewText(static_cast<size_t>(bytes));
        if (!text)
            return;
        if (WideCharToMultiByte(CP_ACP, 0, w, -1, text, bytes, nullptr, nullptr) <= 0)
            bytes = 0;
    }
    if (bytes <= 0) {
        free(text);
        text = NewText(1);
        if (!text)
            return;
        bytes = 1;
    }
    free(data);
    data = text;
    // Passing -1 makes the count include the NUL: "ab" needs 3 bytes and has length 2.
    length = bytes - 1;
}

// Null equals any text of length 0. Lengths are compared first, so memcmp runs only on equal,
// non-zero lengths and doesn't meet null data.
int KwString::operator!=(const char* text) const
{
    if (!text)
        return length != 0;
    size_t n = strlen(text);
    if (n != static_cast<size_t>(length))
        return 1;
    if (n == 0)
        return 0;
    return memcmp(data, text, n) != 0;
}

int KwString::operator!=(const KwString& other) const
{
    if (length != other.length)
        return 1;
    if (length == 0)
        return 0;
    return memcmp(data, other.data, static_cast<size_t>(length)) != 0;
}

int KwString::operator==(const char* text) const
{
    return !(*this != text);
}

int KwString::operator==(const KwString& other) const
{
    return !(*this != other);
}

// Orders by unsigned bytes, so those from 0x80 up sort after ASCII whether char is signed or not.
// Null data sorts before non-null data.
bool KwString::operator<(const KwString& other) const
{
    if (!data)
        return other.data != nullptr;
    if (!other.data)
        return false;
    const unsigned char* a = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(other.data);
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b;
}

} // namespace KwSDK
