// A file-system path and the operations on it, and the record of one fixed
// drive.
#ifndef KWSDK_FOUNDATION_KWFILE_H
#define KWSDK_FOUNDATION_KWFILE_H

#include <stdint.h>

#include "foundation/KwObject.h"
#include "foundation/KwString.h"
#include "foundation/KwList.h"

namespace KwSDK {

class KwTime;
class KwFileStream;

// One fixed drive as the drive list reports it; stored byte for byte.
#pragma pack(push, 1)
struct LOGICDRIVERS {
    char root[10];        // "C:\", NUL-padded
    int32_t driveType;    // always 3 (fixed)
    uint64_t totalBytes;
    uint64_t freeBytes;   // available to the calling user
};
#pragma pack(pop)

#ifndef KWSDK_ERR_SUCCESS_DEFINED
#define KWSDK_ERR_SUCCESS_DEFINED
const int ERR_SUCCESS = 0;
#endif

enum KwFileError {
    FILE_ERR_EXISTS = (int)0xF0000001,
    FILE_ERR_BAD_PARAMETER = (int)0xF0000002,
    FILE_ERR_PERMISSION_DENIED = (int)0xF0000003,
    FILE_ERR_NOT_FOUND = (int)0xF0000004,
    FILE_ERR_NO_DESCRIPTORS = (int)0xF0000005,
    FILE_ERR_NAME = (int)0xF0000006,
    FILE_ERR_OPEN = (int)0xF0000007,
    FILE_ERR_CLOSE = (int)0xF0000008
};

// Chooses the entries of a folder listing; callers implement it.
class IKwFileFilter {
public:
    virtual ~IKwFileFilter() {}
    // Nonzero keeps the entry; name is the bare entry name.
    virtual int Accept(KwString name) = 0;
};

// Holds only the path (ANSI, backslash-separated, never normalised); nothing
// is opened or cached between calls. Every operation clears the error code
// first; failures set a code and return 0 or null.
class KwFile : public virtual KwObject {
public:
    KwFile(KwString path);
    virtual ~KwFile();

    virtual int SetPath(KwString path);
    virtual int CanRead();
    virtual int CanWrite();
    // 0 with FILE_ERR_EXISTS when the path exists.
    virtual int CreateNewFile();
    // An empty folder or a file.
    virtual int Delete();
    virtual int Exists();
    virtual KwString GetPath();
    // After the last backslash; FILE_ERR_NAME without one.
    virtual KwString GetName();
    // Before the last backslash, a bare drive keeping its backslash.
    virtual KwString GetParent();
    // One reference added for the caller.
    virtual KwFile* GetParentFile();
    // Tolerates one trailing backslash and a bare drive ("C:").
    virtual int IsDirectory();
    virtual int IsFile();
    virtual int CanExecute();
    // UTC; one reference added for the caller.
    virtual KwTime* LastModified();
    virtual int Length();
    // Appends a new KwFile per entry (files and folders, unsorted, no
    // recursion), each with one reference the list's owner must release.
    virtual int ListFiles(TKwList<KwFile*>* list, IKwFileFilter* filter);
    virtual int ListFiles(TKwList<KwFile*>* list);
    // As ListFiles, with the entries' full paths.
    virtual int List(TKwList<KwString>* list, IKwFileFilter* filter);
    virtual int List(TKwList<KwString>* list);
    // One level: the parent must exist.
    virtual int Mkdir();
    // The object keeps its old path.
    virtual int RenameTo(KwString newPath);
    // time is borrowed and taken as UTC.
    virtual int SetLastModified(KwTime* time);
    virtual int SetReadable(int readable);
    virtual int SetWritable(int writable);
    // Mode 0 read, 1 write, 2 append, other read and write; null for a
    // folder or when the file cannot be opened. One reference added.
    virtual KwFileStream* OpenStream(int mode);

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;

    // The running executable's folder, without a trailing backslash.
    static KwFile* GetModuleDirectory();
    // The long form of %ProgramFiles%; null when it is not set.
    static KwFile* GetProgramFilesDirectory();

private:
    KwFile(const KwFile&) = delete;
    KwFile& operator=(const KwFile&) = delete;

    // Walks the folder; adds each accepted entry's long path to one list.
    int Walk(TKwList<KwFile*>* files, TKwList<KwString>* names, IKwFileFilter* filter);
    int SetModeBit(int bit, int on);

    KwString path;
    int errorCode;
    KwString errorText;
};

} // namespace KwSDK

#endif
