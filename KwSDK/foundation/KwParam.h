// String-to-string parameter sets, and the key=value text files that store
// them.
#ifndef KWSDK_FOUNDATION_KWPARAM_H
#define KWSDK_FOUNDATION_KWPARAM_H

#include "foundation/KwObject.h"
#include "foundation/KwString.h"
#include "foundation/KwMap.h"

namespace KwSDK {

class IKwIOStream;

// Setters replace an existing value. Get and GetString leave the entry in
// place; GetInt takes it out of the set. A null text is taken as "".
class KwParam : public virtual TKwMap<KwString, KwString> {
public:
    KwParam();
    // Walks other's cursor, which ends at the end.
    KwParam(const KwParam& other);
    virtual ~KwParam();

    virtual int Set(const KwString& key, const char* value);
    virtual int Set(const char* key, const char* value);
    virtual int Set(const char* key, const KwString& value);
    virtual int Set(const KwString& key, const KwString& value);
    // Copies the value NUL-terminated, cut to size - 1 bytes; 0 for a null
    // buffer, a size below 1 or an absent key.
    virtual int Get(const char* key, char* buffer, int size);
    virtual int Get(const KwString& key, char* buffer, int size);
    // value is untouched when the key is absent.
    virtual int Get(const char* key, KwString& value);
    int Get(const KwString& key, KwString& value) override;
    virtual KwString GetString(const KwString& key, const char* defaultValue);
    virtual KwString GetString(const char* key, const KwString& defaultValue);
    virtual KwString GetString(const char* key, const char* defaultValue);
    virtual KwString GetString(const KwString& key, const KwString& defaultValue);
    // Removes the entry, then atoi of its value; 0 when absent or empty.
    virtual int GetInt(const char* key);
    virtual int GetInt(const KwString& key);
    virtual void Clear();

    // A KwParam with the same entries, one reference added.
    KwObject* Clone() override;

private:
    KwParam& operator=(const KwParam&) = delete;
};

// The text form: lines split at LF, trimmed of space, tab, CR and LF; empty
// lines and lines starting with "#" are skipped; the key is the text before
// the FIRST "=", the value all after it (blanks kept), a line without "="
// is a key with an empty value; a NUL ends a line. Saved as key=value CRLF
// lines in key order, nothing else.
class KwProperties : public virtual KwParam {
public:
    KwProperties();
    virtual ~KwProperties();

    // Reads the whole stream from its start. 0 for a null stream or when a
    // read fails part-way; the set is then left as it was.
    virtual int Load(IKwIOStream* stream);
    // 0 when the file cannot be opened or read; the set is then unchanged.
    virtual int Load(KwString path);
    // One write of the whole text; the stream stays the caller's.
    virtual int Save(IKwIOStream* stream);
    // Empties or creates the file; 1 only when every byte reached the file.
    virtual int Save(KwString path);
    // The next line, LF included, up to its first NUL; 0 at the end or when
    // the stream fails.
    virtual int ReadLine(IKwIOStream* stream, KwString& line);

private:
    KwProperties(const KwProperties&) = delete;
    KwProperties& operator=(const KwProperties&) = delete;

    // 1 a line, 0 the end, -1 a failed read, seek or allocation.
    int NextLine(IKwIOStream* stream, KwString& line);
};

} // namespace KwSDK

#endif
