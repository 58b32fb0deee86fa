/*
 * Keeps string pairs in the inherited map and reads or writes them as key=value text. The
 * overloads taking C strings wrap them in KwString and end in the KwString versions, which do the
 * work on the map. Loading measures each line byte by byte, seeks back to read it whole, and
 * collects the pairs in a temporary set that replaces the contents at the end, so the stream must
 * be seekable. Saving, copying and removal all use the map's single built-in cursor, so they
 * disturb a walk in progress on the same set.
 */
#include "foundation/KwParam.h"

#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "foundation/KwStream.h"

namespace KwSDK {

namespace {

typedef TKwMap<KwString, KwString> StringMap;

} // namespace

// ---- KwParam ----

KwParam::KwParam()
{
    AppendTypeName("KwParam");
}

// The bases are built empty, so the type path is made as for a new object. The entries then come
// across through the map's assignment, named explicitly because KwParam's own is deleted.
KwParam::KwParam(const KwParam& other) : KwObject(), StringMap()
{
    AppendTypeName("KwParam");
    StringMap::operator=(other);
}

KwParam::~KwParam() {}

int KwParam::Set(const KwString& key, const char* value)
{
    return Set(key, KwString(value));
}

int KwParam::Set(const char* key, const char* value)
{
    return Set(KwString(key), KwString(value));
}

int KwParam::Set(const char* key, const KwString& value)
{
    return Set(KwString(key), value);
}

int KwParam::Set(const KwString& key, const KwString& value)
{
    // Put keeps the old value of a present key, so the entry has to go first. Remove also marks a
    // removal and may move the cursor, which affects the next MoveNext.
    Remove(key);
    return Put(key, value);
}

int KwParam::Get(const char* key, char* buffer, int size)
{
    return Get(KwString(key), buffer, size);
}

int KwParam::Get(const KwString& key, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    KwString value;
    if (!StringMap::Get(key, value))
        return 0;
    // One byte is reserved for the NUL: "hello" with size 4 gives n = 3 and stores "hel". A value
    // of 4 bytes is cut to 3 as well, since it would leave no room.
    int n = value.length < size ? value.length : size - 1;
    if (n > 0)
        memcpy(buffer, value.data, (size_t)n);
    buffer[n] = 0;
    return 1;
}

int KwParam::Get(const char* key, KwString& value)
{
    return Get(KwString(key), value);
}

int KwParam::Get(const KwString& key, KwString& value)
{
    return StringMap::Get(key, value);
}

KwString KwParam::GetString(const KwString& key, const char* defaultValue)
{
    return GetString(key, KwString(defaultValue));
}

KwString KwParam::GetString(const char* key, const KwString& defaultValue)
{
    return GetString(KwString(key), defaultValue);
}

KwString KwParam::GetString(const char* key, const char* defaultValue)
{
    return GetString(KwString(key), KwString(defaultValue));
}

KwString KwParam::GetString(const KwString& key, const KwString& defaultValue)
{
    KwString value;
    if (StringMap::Get(key, value))
        return value;
    return defaultValue;
}

int KwParam::GetInt(const char* key)
{
    return GetInt(KwString(key));
}

int KwParam::GetInt(const KwString& key)
{
    // Remove hands back an empty string for an absent key, which the length test turns into 0. A
    // second GetInt of the same key therefore gives 0, so a caller needing the number again must
    // keep it.
    KwString value = Remove(key);
    if (value.length <= 0 || !value.data)
        return 0;
    return atoi(value.data);
}

void KwParam::Clear()
{
    RemoveAll();
}

KwObject* KwParam::Clone()
{
    try {
        // KwProperties does not override this, so cloning one gives a plain KwParam with its
        // entries.
        KwParam* copy = new KwParam(*this);
        copy->AddRef();
        return copy;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// ---- KwProperties ----

KwProperties::KwProperties()
{
    AppendTypeName("KwProperties");
}

KwProperties::~KwProperties() {}

int KwProperties::NextLine(IKwIOStream* stream, KwString& line)
{
    if (stream->Available() == -1)
        return 0;
    int start = stream->Tell();
    if (start < 0)
        return -1;
    char c;
    // The first pass only finds where the line ends. It stops after the LF, or at a failed read
    // for a last line without one; "a=1\r\n" at position 0 ends at 5, so 5 bytes are read again
    // below.
    while (stream->Read(&c, 1) == 1 && c != '\n') {
    }
    int end = stream->Tell();
    // Bytes were reported available, so an empty line here is a failed read.
    if (end <= start)
        return -1;
    int length = end - start;
    char* text = new (std::nothrow) char[(size_t)length + 1];
    if (!text)
        return -1;
    if (stream->Seek(start, 0) != 1 || stream->Read(text, length) != length) {
        delete[] text;
        return -1;
    }
    text[length] = 0;
    line = text;
    delete[] text;
    return 1;
}

int KwProperties::ReadLine(IKwIOStream* stream, KwString& line)
{
    return stream && NextLine(stream, line) == 1;
}

int KwProperties::Load(IKwIOStream* stream)
{
    if (!stream)
        return 0;
    try {
        // Parsed aside so that a failed read leaves the set as it was.
        KwParam parsed;
        if (stream->Seek(0, 0) != 1)
            return 0;
        KwString line;
        for (;;) {
            int got = NextLine(stream, line);
            if (got < 0)
                return 0;
            if (got == 0)
                break;
            // Trimming comes before the "#" test, so an indented "#" line is skipped too. Blanks
            // next to the "=" survive: " key = v \r\n" gives the key "key " and the value " v".
            line.TrimLeft();
            line.TrimRight();
            if (!line.data || line.length == 0 || line.data[0] == '#')
                continue;
            int equals = line.Find('=');
            if (equals < 0) {
                parsed.Set(line, "");
                continue;
            }
            KwString key;
            KwString value;
            key.Assign(line.data, equals);
            value.Assign(line.data + equals + 1, line.length - equals - 1);
            // Set replaces, so the last of several lines with the same key wins.
            parsed.Set(key, value);
        }
        // The old entries are dropped, not merged with the loaded ones. The cursor is left at the
        // end, so a walk has to begin with MoveFirst.
        StringMap::operator=(parsed);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int KwProperties::Load(KwString path)
{
    KwFileStream file;
    if (!file.Open(path, STREAM_MODE_READ))
        return 0;
    int loaded = Load(&file);
    file.Close();
    return loaded;
}

int KwProperties::Save(IKwIOStream* stream)
{
    if (!stream)
        return 0;
    // The whole text is built in memory first, so running out of memory here leaves the stream
    // unwritten. An empty set writes nothing and counts as success.
    std::string text;
    try {
        if (MoveFirst()) {
            do {
                KwString key = GetCurrentKey();
                KwString value = GetCurrentValue();
                text.append(key.data ? key.data : "", (size_t)key.length);
                text.push_back('=');
                text.append(value.data ? value.data : "", (size_t)value.length);
                text.append("\r\n");
            } while (MoveNext());
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (text.empty())
        return 1;
    int n = (int)text.size();
    return stream->Write(text.data(), n) == n;
}

int KwProperties::Save(KwString path)
{
    KwFileStream file;
    if (!file.Open(path, STREAM_MODE_WRITE))
        return 0;
    int written = Save(&file);
    // Closing flushes: a full disk shows only here.
    int closed = file.Close();
    return written && closed;
}

} // namespace KwSDK
