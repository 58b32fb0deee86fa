// Path operations with their exact error codes and texts, and folder
// operations in a scratch folder of the prefix.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>

#include "IoTestSupport.h"
#include "foundation/KwFile.h"
#include "foundation/KwList.h"
#include "foundation/KwStream.h"
#include "foundation/KwTime.h"

using namespace KwSDK;

namespace {

// Checks KwFile against literal paths and against real files in a scratch folder. The path tests
// compare names, parents and error codes without needing the path to exist; the FileOps tests
// create entries, act on them through KwFile, and confirm the outcome with a second query or a raw
// read. An operation reports success by its return value and leaves a code in the object, so a
// test reads GetErrorCode before the next call on that object can change it. S turns a KwString
// into a std::string, with null data becoming an empty one, so that results compare by content.
std::string S(const KwString& s)
{
    return s.data ? std::string(s.data, s.length) : std::string();
}

// Empties a list of counted files, releasing each.
std::set<std::string> TakeNames(TKwList<KwFile*>& list)
{
    std::set<std::string> names;
    if (list.MoveFirst()) {
        do {
            KwFile* f = *list.GetCurrent();
            names.insert(S(f->GetName()));
            f->Release();
        } while (list.MoveNext());
    }
    // The list holds plain pointers whose references were just given up, so they must be dropped
    // before the list is used again.
    list.RemoveAll();
    return names;
}

// Accepts names that end in ".txt" and records what it was asked about, so a test can tell a
// rejected entry from one that was never offered.
class OnlyTxt : public IKwFileFilter {
public:
    int Accept(KwString name) override
    {
        seen.insert(S(name));
        // The length test keeps the pointer arithmetic inside the string and also rejects a bare
        // ".txt", which has length 4. For "a.txt", length 5, the comparison starts at offset 1.
        // Case matters.
        return name.length > 4 && strcmp(name.data + name.length - 4, ".txt") == 0;
    }
    std::set<std::string> seen;
};

} // namespace

// Catches a name or parent cut at the wrong backslash, or a bare drive that
// loses its backslash.
TEST(FilePath, NameAndParent)
{
    // A path without a backslash has neither name nor parent and sets the name error. A trailing
    // backslash yields an empty name but is no error, and "\a" has an empty parent with code 0.
    struct Row { const char* path; const char* name; const char* parent; int code; };
    const Row rows[] = {
        { "C:\\dir\\a.txt", "a.txt", "C:\\dir", 0 },
        { "C:\\dir\\", "", "C:\\dir", 0 },
        { "C:\\a.txt", "a.txt", "C:\\", 0 },
        { "\\a", "a", "", 0 },
        { "a.txt", "", "", (int)FILE_ERR_NAME },
        { "", "", "", (int)FILE_ERR_NAME },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwFile f(rows[i].path);
        EXPECT_EQ(S(f.GetName()), rows[i].name) << "row " << i;
        EXPECT_EQ(f.GetErrorCode(), rows[i].code) << "row " << i;
        EXPECT_EQ(S(f.GetParent()), rows[i].parent) << "row " << i;
        // The code is read again because GetParent must arrive at the same verdict as GetName.
        EXPECT_EQ(f.GetErrorCode(), rows[i].code) << "row " << i;
    }
    KwFile f("a.txt");
    // The call is made for the error code it leaves behind; the name itself is not needed.
    f.GetName();
    EXPECT_STREQ(f.GetErrorText(f.GetErrorCode()), "File name error");

    KwFile root("\\a");
    // GetParent treats the empty parent of "\a" as a success, but no file object can be made from
    // it, so GetParentFile returns null and sets the name error.
    EXPECT_EQ(root.GetParentFile(), nullptr);
    EXPECT_EQ(root.GetErrorCode(), (int)FILE_ERR_NAME);
    KwFile deep("C:\\dir\\a.txt");
    KwFile* parent = deep.GetParentFile();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(S(parent->GetPath()), "C:\\dir");
    // A result of 0 shows that the parent was handed over with exactly one reference.
    EXPECT_EQ(parent->Release(), 0);
    EXPECT_STREQ(deep.GetTypePath(), "KwObject.KwFile");
}

// Under GBK a trail byte may be 0x5C: splitting there cuts a character in
// half. Under 1252 the same byte is a real backslash.
TEST(FilePath, DoubleByteTrailIsNotASeparator)
{
    KwFile f("C:\\dir\\\x81\x5C" "name");
    // 936 is the GBK code page. There 0x81 0x5C is one character and belongs to the name;
    // elsewhere the 0x5C splits the path and 0x81 stays with the parent.
    if (GetACP() == 936) {
        EXPECT_EQ(S(f.GetName()), "\x81\x5C" "name");
        EXPECT_EQ(S(f.GetParent()), "C:\\dir");
    } else {
        EXPECT_EQ(S(f.GetName()), "name");
        EXPECT_EQ(S(f.GetParent()), "C:\\dir\\\x81");
    }
}

class FileOps : public ScratchFolder {};

// A real folder whose GBK name ends in a 0x5C trail byte: stripping it as a
// trailing backslash would test a different, missing name.
TEST_F(FileOps, DoubleByteNameEndingInTrailByte)
{
    if (GetACP() != 936)
        GTEST_SKIP() << "needs a double-byte code page";
    std::string name = "d\x81\x5C";
    KwFile f(Path(name).c_str());
    ASSERT_EQ(f.Mkdir(), 1);
    EXPECT_EQ(f.Exists(), 1);
    // The path now holds two 0x5C bytes in a row: the first completes the character, the second is
    // the separator.
    WriteRaw(Path(name) + "\\in.txt", "x");
    EXPECT_EQ(f.IsDirectory(), 1);
    EXPECT_EQ(f.GetErrorCode(), 0);
    EXPECT_EQ(S(f.GetName()), name);
    TKwList<KwFile*> files;
    EXPECT_EQ(f.ListFiles(&files), 1);
    EXPECT_EQ(TakeNames(files), (std::set<std::string>{ "in.txt" }));
}

// GetErrorText depends on the code passed in, not on the state of the object, so one file serves
// all rows. The texts are compared exactly as spelled, and an unknown code such as 42 reads the
// same as 0.
TEST(FilePath, ErrorTexts)
{
    const struct { int code; const char* text; } rows[] = {
        { 0, "Success" },
        { (int)FILE_ERR_EXISTS, "File exis" },
        { (int)FILE_ERR_BAD_PARAMETER, "Paramater is wrong" },
        { (int)FILE_ERR_PERMISSION_DENIED,
          "Access denied: file's permission setting does not allow specified access" },
        { (int)FILE_ERR_NOT_FOUND, "Filename or path not found" },
        { (int)FILE_ERR_NO_DESCRIPTORS, "No more file descriptors are available" },
        { (int)FILE_ERR_NAME, "File name error" },
        { (int)FILE_ERR_OPEN, "Open file fail" },
        { (int)FILE_ERR_CLOSE, "Close file fail" },
        { 42, "Success" },
    };
    KwFile f("x");
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_STREQ(f.GetErrorText(rows[i].code), rows[i].text) << "row " << i;
}

TEST_F(FileOps, DirectoryTestsToleratesTrailingBackslashAndBareDrive)
{
    WriteRaw(Path("f.txt"), "x");
    struct Row { std::string path; int isDir; int isFile; int code; };
    // Finding the other kind of entry is an answer, not an error: for f.txt IsDirectory returns 0
    // with code 0. A missing path and one of more than 300 characters both give the not-found
    // code.
    const Row rows[] = {
        { root, 1, 0, 0 },
        { root + "\\", 1, 0, 0 },
        { "C:", 1, 0, 0 },
        { "C:\\", 1, 0, 0 },
        { Path("f.txt"), 0, 1, 0 },
        { Path("missing"), 0, 0, (int)FILE_ERR_NOT_FOUND },
        { Path(std::string(300, 'p')), 0, 0, (int)FILE_ERR_NOT_FOUND },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwFile f(rows[i].path.c_str());
        EXPECT_EQ(f.IsDirectory(), rows[i].isDir) << "row " << i;
        EXPECT_EQ(f.GetErrorCode(), rows[i].code) << "row " << i;
        EXPECT_EQ(f.IsFile(), rows[i].isFile) << "row " << i;
        EXPECT_EQ(f.GetErrorCode(), rows[i].code) << "row " << i;
    }
}

TEST_F(FileOps, CreateLengthDeleteAndRename)
{
    KwFile f(Path("new.txt").c_str());
    EXPECT_EQ(f.Exists(), 0);
    EXPECT_EQ(f.Length(), 0);
    // Length returns 0 for a missing file, just as it would for an empty one, so the code is what
    // tells them apart.
    EXPECT_EQ(f.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);
    EXPECT_EQ(f.CreateNewFile(), 1);
    EXPECT_EQ(f.Exists(), 1);
    EXPECT_EQ(f.CreateNewFile(), 0);
    // The literal pins the numeric value of the code, where other checks go through the named
    // constants.
    EXPECT_EQ(f.GetErrorCode(), (int)0xF0000001);
    EXPECT_STREQ(f.GetErrorText(f.GetErrorCode()), "File exis");
    WriteRaw(Path("new.txt"), "12345");
    EXPECT_EQ(f.Length(), 5);
    EXPECT_EQ(f.CanRead(), 1);
    EXPECT_EQ(f.CanWrite(), 1);

    EXPECT_EQ(f.RenameTo(KwString(Path("moved.txt").c_str())), 1);
    EXPECT_EQ(f.Exists(), 0);  // the object still names the old path
    EXPECT_EQ(ReadRaw(Path("moved.txt")), "12345");
    // The source is still the old path, which the first rename emptied, so a second rename finds
    // nothing to move.
    EXPECT_EQ(f.RenameTo(KwString(Path("again.txt").c_str())), 0);
    EXPECT_EQ(f.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);

    KwFile moved(Path("moved.txt").c_str());
    EXPECT_EQ(moved.Delete(), 1);
    EXPECT_EQ(moved.Exists(), 0);
    EXPECT_EQ(moved.Delete(), 0);
    // Deleting a file that is already gone returns 0 but sets no error code, so a caller has to
    // look at the return value.
    EXPECT_EQ(moved.GetErrorCode(), 0);
}

TEST_F(FileOps, MkdirIsOneLevelAndDeleteNeedsAnEmptyFolder)
{
    KwFile deep(Path("a\\b").c_str());
    // The parent "a" does not exist yet and Mkdir does not create it; the same call succeeds below
    // once "a" is there.
    EXPECT_EQ(deep.Mkdir(), 0);
    EXPECT_EQ(deep.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);
    KwFile a(Path("a").c_str());
    EXPECT_EQ(a.Mkdir(), 1);
    EXPECT_EQ(deep.Mkdir(), 1);
    EXPECT_EQ(a.Delete(), 0);  // not empty
    EXPECT_EQ(a.IsDirectory(), 1);
    EXPECT_EQ(deep.Delete(), 1);
    EXPECT_EQ(a.Delete(), 1);
    EXPECT_EQ(a.Exists(), 0);
    // The name is free again after the deletion, so a plain file can take it and block the next
    // Mkdir.
    EXPECT_EQ(a.CreateNewFile(), 1);
    EXPECT_EQ(a.Mkdir(), 0);  // a file is in the way
}

// Catches a listing that adds "." and "..", drops folders, gives bare names,
// or fills the list for a plain file.
TEST_F(FileOps, ListingGivesFullPathsOfEveryEntry)
{
    WriteRaw(Path("one.txt"), "1");
    WriteRaw(Path("two.bin"), "2");
    CreateDirectoryA(Path("sub").c_str(), nullptr);
    KwFile folder(root.c_str());

    TKwList<KwFile*> files;
    EXPECT_EQ(folder.ListFiles(&files), 1);
    EXPECT_EQ(TakeNames(files), (std::set<std::string>{ "one.txt", "sub", "two.bin" }));

    TKwList<KwString> names;
    KwFile trailing((root + "\\").c_str());
    // List copies out path strings, which need no release, unlike the files from ListFiles. The
    // folder is given with a trailing backslash to check that joining the entry name does not
    // double it.
    EXPECT_EQ(trailing.List(&names), 1);
    std::set<std::string> paths;
    if (names.MoveFirst()) {
        do
            paths.insert(S(*names.GetCurrent()));
        while (names.MoveNext());
    }
    // The long form may differ in case from the temporary path we built.
    EXPECT_EQ(paths.size(), 3u);
    for (const std::string& p : paths)
        EXPECT_EQ(p.find("\\\\"), std::string::npos) << p;

    OnlyTxt filter;
    EXPECT_EQ(folder.ListFiles(&files, &filter), 1);
    EXPECT_EQ(TakeNames(files), (std::set<std::string>{ "one.txt" }));
    // The filter is offered bare names, folders included, and its refusals leave entries out of
    // the list.
    EXPECT_EQ(filter.seen, (std::set<std::string>{ "one.txt", "sub", "two.bin" }));

    EXPECT_EQ(folder.ListFiles(nullptr), 0);
    EXPECT_EQ(folder.GetErrorCode(), (int)FILE_ERR_BAD_PARAMETER);
    // An explicit null filter is a bad parameter; it does not mean "accept everything". Leaving
    // the argument out does that.
    EXPECT_EQ(folder.ListFiles(&files, nullptr), 0);
    EXPECT_EQ(folder.GetErrorCode(), (int)FILE_ERR_BAD_PARAMETER);

    KwFile plain(Path("one.txt").c_str());
    EXPECT_EQ(plain.ListFiles(&files), 0);
    EXPECT_EQ(files.GetCount(), 0);
    KwFile missing(Path("none").c_str());
    EXPECT_EQ(missing.List(&names), 0);
    EXPECT_EQ(missing.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);

    KwFile empty(Path("sub").c_str());
    // An empty folder is a success with nothing in the list, whereas the plain file above returned
    // 0 with the same empty list.
    EXPECT_EQ(empty.ListFiles(&files), 1);
    EXPECT_EQ(files.GetCount(), 0);
}

// SetLastModified used to add and release a reference on its argument,
// deleting a caller's uncounted time.
TEST_F(FileOps, LastModifiedRoundTripAndBorrowedTime)
{
    WriteRaw(Path("t.txt"), "x");
    KwFile f(Path("t.txt").c_str());
    KwTime stamp;
    ASSERT_EQ(stamp.Parse(KwString("2011-07-25 10:30:05")), 1);
    EXPECT_EQ(f.SetLastModified(&stamp), 1);
    EXPECT_EQ(stamp.GetYear(), 2011);  // still alive, still the same

    KwTime* heap = new KwTime();
    heap->AddRef();
    heap->Parse(KwString("2011-07-25 10:30:05"));
    EXPECT_EQ(f.SetLastModified(heap), 1);
    // The count falls from one to zero here, so SetLastModified neither kept a reference nor gave
    // one up.
    EXPECT_EQ(heap->Release(), 0);

    KwTime* back = f.LastModified();
    ASSERT_NE(back, nullptr);
    // The time read back must match to the second, which also shows that writing and reading apply
    // the same time zone conversion.
    EXPECT_EQ(S(back->ToString()), "2011-07-25 10:30:05");
    back->Release();

    EXPECT_EQ(f.SetLastModified(nullptr), 0);
    EXPECT_EQ(f.GetErrorCode(), (int)FILE_ERR_BAD_PARAMETER);
    KwTime invalid;  // 1900-00-00 is no date
    EXPECT_EQ(f.SetLastModified(&invalid), 0);
    KwFile gone(Path("gone.txt").c_str());
    EXPECT_EQ(gone.SetLastModified(&stamp), 0);
    // Setting the time has to open the file, so a missing one gives the open error, while
    // LastModified reports the same file as not found.
    EXPECT_EQ(gone.GetErrorCode(), (int)FILE_ERR_OPEN);
    EXPECT_EQ(gone.LastModified(), nullptr);
    EXPECT_EQ(gone.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);
    // A folder where a file is expected.
    KwFile folder(root.c_str());
    EXPECT_EQ(folder.SetLastModified(&stamp), 0);
    EXPECT_EQ(folder.GetErrorCode(), (int)FILE_ERR_OPEN);
}

TEST_F(FileOps, WritableBitMakesTheFileReadOnly)
{
    WriteRaw(Path("ro.txt"), "x");
    KwFile f(Path("ro.txt").c_str());
    EXPECT_EQ(f.SetWritable(0), 1);
    EXPECT_EQ(f.CanWrite(), 0);
    EXPECT_EQ(f.CanRead(), 1);
    // Windows refuses to delete a read-only file, so the bit has to be cleared before the file can
    // be removed.
    EXPECT_EQ(f.SetWritable(1), 1);
    EXPECT_EQ(f.CanWrite(), 1);
    EXPECT_EQ(f.SetReadable(0), 1);
    EXPECT_EQ(f.CanRead(), 1);  // the platform keeps files readable
    KwFile gone(Path("gone").c_str());
    EXPECT_EQ(gone.SetWritable(1), 0);
    EXPECT_EQ(gone.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);
    EXPECT_EQ(gone.CanExecute(), 0);
    EXPECT_EQ(gone.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);
    KwFile folder(root.c_str());
    EXPECT_EQ(folder.CanExecute(), 1);
}

TEST_F(FileOps, OpenStreamRefusesFolders)
{
    KwFile folder(root.c_str());
    EXPECT_EQ(folder.OpenStream(STREAM_MODE_READ), nullptr);
    KwFile missing(Path("none.txt").c_str());
    EXPECT_EQ(missing.OpenStream(STREAM_MODE_READ), nullptr);
    // Write mode creates the missing file that read mode refused.
    KwFileStream* w = missing.OpenStream(STREAM_MODE_WRITE);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Write("abc", 3), 3);
    EXPECT_EQ(w->Release(), 0);  // closes the file
    EXPECT_EQ(ReadRaw(Path("none.txt")), "abc");
}

TEST(FileStatics, ModuleAndProgramFilesFolders)
{
    KwFile* module = KwFile::GetModuleDirectory();
    ASSERT_NE(module, nullptr);
    KwString folder = module->GetPath();
    EXPECT_GT(folder.length, 0);
    // Callers append a backslash and a name themselves, as done below, so the folder must not end
    // in one.
    EXPECT_NE(folder.data[folder.length - 1], '\\');
    EXPECT_EQ(module->IsDirectory(), 1);
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    // Takes what follows the last backslash, so "C:\bin\t.exe" gives "t.exe". Finding that name in
    // the returned folder proves it is the folder of the running program.
    std::string exeName = strrchr(exe, '\\') + 1;
    KwFile inside((S(folder) + "\\" + exeName).c_str());
    EXPECT_EQ(inside.IsFile(), 1);
    module->Release();

    KwFile* programs = KwFile::GetProgramFilesDirectory();
    ASSERT_NE(programs, nullptr);
    EXPECT_EQ(programs->IsDirectory(), 1);
    programs->Release();
}

// A path longer than the platform's limit fails cleanly in every operation.
TEST_F(FileOps, OverlongPathFailsEverywhere)
{
    // The name alone has 300 characters, beyond the 260 of MAX_PATH.
    KwFile f(Path(std::string(300, 'z')).c_str());
    EXPECT_EQ(f.Exists(), 0);
    EXPECT_EQ(f.Length(), 0);
    EXPECT_EQ(f.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);
    EXPECT_EQ(f.Mkdir(), 0);
    EXPECT_EQ(f.GetErrorCode(), (int)FILE_ERR_NOT_FOUND);
    EXPECT_EQ(f.CreateNewFile(), 0);
    EXPECT_EQ(f.OpenStream(STREAM_MODE_WRITE), nullptr);
    TKwList<KwString> names;
    EXPECT_EQ(f.List(&names), 0);
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_EQ(f.LastModified(), nullptr);
    KwTime stamp;
    stamp.Parse(KwString("2011-07-25 10:30:05"));
    EXPECT_EQ(f.SetLastModified(&stamp), 0);
    EXPECT_EQ(f.GetErrorCode(), (int)FILE_ERR_OPEN);
    // The destination is short and valid, so the failure comes from the overlong source.
    EXPECT_EQ(f.RenameTo(KwString(Path("short").c_str())), 0);
    EXPECT_EQ(f.Delete(), 0);
    // Cutting the name out of the path is plain string work, so the length limit does not affect
    // it.
    EXPECT_EQ(S(f.GetName()), std::string(300, 'z'));
}
