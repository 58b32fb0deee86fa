// The install steps that need no window: shortcuts and the uninstaller's
// record, the registry template, and the file-type associations. The wizard
// calls them with the install folder its field holds.
#ifndef SETUP_SETUPSTEPS_H
#define SETUP_SETUPSTEPS_H

#include "foundation/KwFile.h"
#include "foundation/KwStream.h"
#include "foundation/KwString.h"

// One shell link, on the calling thread's COM (initialised by the caller);
// failures are silent.
void CreateShellLink(KwSDK::KwString target, KwSDK::KwString link, KwSDK::KwString description,
                     KwSDK::KwString icon);

// Writes "install.txt" (installDir ends with a backslash): 0 when the whole
// record was written, else the system's error; a record that could not be
// written whole is removed, so that no cut record is left for the uninstaller.
unsigned long WriteInstallRecord(KwSDK::KwString record, KwSDK::KwString installDir, KwSDK::KwString uninstallLink,
                                 KwSDK::KwString startLink, KwSDK::KwString menuSubFolder,
                                 KwSDK::KwString menuFolder, KwSDK::KwString desktopLink);

// Where the shortcuts of an install went, as the uninstaller's record lists them.
struct ProductShortcuts {
    KwSDK::KwString record;
    KwSDK::KwString uninstallLink;
    KwSDK::KwString startLink;
    KwSDK::KwString menuSubFolder;
    KwSDK::KwString menuFolder;
    KwSDK::KwString desktopLink;
};

// Start-menu folder, its sub-folder and the three shortcuts for the install
// folder installDir (with a trailing backslash); failures are silent.
ProductShortcuts CreateProductShortcuts(KwSDK::KwString installDir);

// One line with its own line end; 1 when a line (possibly empty) was read.
int ReadLine(KwSDK::KwFileStream* stream, KwSDK::KwString* line);

enum TemplateCopyResult {
    TEMPLATE_COPIED = 1,
    TEMPLATE_UNREADABLE = 2,     // the template could not be read whole
    TEMPLATE_COPY_UNWRITABLE = 3 // the copy could not be written whole
};

// Copies the template to output with every token replaced by the install
// path, its backslashes doubled; a TemplateCopyResult, with the system's
// error in *error when the copy failed.
int TranslateRegTemplate(KwSDK::KwString templatePath, KwSDK::KwString outputPath, KwSDK::KwString installPath,
                         KwSDK::KwString token, unsigned long* error);

// Fills in "setup" + suffix + ".reg" of the setup folder as
// "setup_temp" + suffix + ".reg", there or, where it can't be written, in
// the user's temporary folder, and has the registry editor import it.
// 0 when the import was started; else the system's error, with the
// FailureReport that tells it and the file it names.
unsigned long ImportRegTemplate(KwSDK::KwString suffix, KwSDK::KwString installPath, int* report,
                                KwSDK::KwString* file);

// Registry keys under the classes root and the current user. Each parent is
// opened and the key made in it (an existing one is opened); 1 on success.
int CreateClassesRootKey(const char* parent, const char* name);
// Creates the parent path too: a new profile lacks parts of it.
int CreateCurrentUserKey(const char* parent, const char* name);
int SetClassesRootValue(const char* key, const char* name, const char* data);
// The association an extension has now: the classes root's default value
// of key, or the "Progid" of the current user's key; "" when it has none or
// it is longer than 255 bytes.
KwSDK::KwString ReadClassesRootDefault(const char* key);
KwSDK::KwString ReadUserChoiceProgid(const char* key);
int SetUserChoiceProgid(const char* key, const char* data);

// Associates one extension (".JPG") with the viewer installed below
// installPath. The association it had is first appended to programDir +
// "filelink.txt"; when that fails the extension keeps it, the rest of its
// keys are written all the same, and the result is the system's error.
// windowsVersion is a GetWindowsVersion code. 0 otherwise.
unsigned long RegisterFileType(const char* extension, KwSDK::KwString installPath, KwSDK::KwString programDir,
                               int windowsVersion);

// The extensions of file-type box i (0 to 15, the wizard's order), ending
// in a null; null for any other i.
const char* const* FileTypeExtensions(int box);
const int FILE_TYPE_BOX_COUNT = 16;

// One row of the drive list: the properties' format with its "%s" places
// filled by the root, the total and the free whole gigabytes (each
// right-aligned to three characters); other conversions stay as written.
KwSDK::KwString FormatDriveRow(KwSDK::KwString format, const KwSDK::LOGICDRIVERS& drive);

// The maker's page opened at the finish.
KwSDK::KwString FinishPageAddress();

// One entry of the product tree into the install folder: 0 when done, else
// the system's error code. A folder that is already there counts as made.
unsigned long CopyProductFile(KwSDK::KwString source, KwSDK::KwString target);
unsigned long CreateProductFolder(KwSDK::KwString target);

// The error says another program holds the file open (a sharing or lock
// violation): only then can stopping Explorer free the shell extension.
int IsFileInUse(unsigned long error);

// The thread's last system error, or fallback where a failed call set none.
unsigned long LastSystemError(unsigned long fallback);

// Writes text to the file opened in mode (a stream mode: written anew, or
// appended to): 0 when all of it reached the file, else the system's error.
unsigned long WriteText(KwSDK::KwString path, int mode, KwSDK::KwString text);

// A typed install folder must name its drive ("C:\...") or be a network
// path ("\\server\..."); anything else depends on the current folder.
int IsAbsoluteFolder(KwSDK::KwString folder);
// The folder without its trailing backslashes, so that paths joined to it
// have no doubled separators; a drive's root keeps its own ("C:\").
KwSDK::KwString WithoutTrailingSeparators(KwSDK::KwString folder);
// The folder with a separator at its end, added only where it has none
// (whole characters: a GBK trail byte of 0x5C is no separator).
KwSDK::KwString WithSeparator(KwSDK::KwString folder);
// name inside folder, with one separator between them.
KwSDK::KwString JoinPath(KwSDK::KwString folder, KwSDK::KwString name);

#endif
