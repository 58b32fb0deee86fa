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

// Writes "install.txt" (installDir ends with a backslash). Nothing is
// written when the record cannot be opened.
void WriteInstallRecord(KwSDK::KwString record, KwSDK::KwString installDir, KwSDK::KwString uninstallLink,
                        KwSDK::KwString startLink, KwSDK::KwString menuSubFolder, KwSDK::KwString menuFolder,
                        KwSDK::KwString desktopLink);

// Start-menu folder, its sub-folder, the three shortcuts and the record for
// the install folder installDir (with a trailing backslash).
void CreateProductShortcuts(KwSDK::KwString installDir);

// One line with its own line end; 1 when a line (possibly empty) was read.
int ReadLine(KwSDK::KwFileStream* stream, KwSDK::KwString* line);

// Copies the template to output with every token replaced by the install
// path, its backslashes doubled. 1 only when the whole copy was written.
int TranslateRegTemplate(KwSDK::KwString templatePath, KwSDK::KwString outputPath, KwSDK::KwString installPath,
                         KwSDK::KwString token);

// Fills in "setup" + suffix + ".reg" of the setup folder as
// "setup_temp" + suffix + ".reg" and has the registry editor import it.
// A copy that could not be written is not imported.
void ImportRegTemplate(KwSDK::KwString suffix, KwSDK::KwString installPath);

// Registry keys under the classes root and the current user. Each parent is
// opened and the key made in it (an existing one is opened); 1 on success.
int CreateClassesRootKey(const char* parent, const char* name);
// Creates the parent path too: a new profile lacks parts of it.
int CreateCurrentUserKey(const char* parent, const char* name);
int SetClassesRootValue(const char* key, const char* name, const char* data);
// Write data as the key's default value (or its "Progid"); previous gets the
// old value ("" when it had none or it didn't fit). 1 when the write worked.
int ReplaceClassesRootDefault(const char* key, const char* data, KwSDK::KwString* previous);
int ReplaceUserChoiceProgid(const char* key, const char* data, KwSDK::KwString* previous);

// Associates one extension (".JPG") with the viewer installed below
// installPath; appends the old association to programDir + "filelink.txt".
// windowsVersion is a GetWindowsVersion code. Returns 1.
int RegisterFileType(const char* extension, KwSDK::KwString installPath, KwSDK::KwString programDir,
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

// The report of an entry that failed, in the language's built-in texts:
// what failed, the target, the system's reason and the two choices.
KwSDK::KwString CopyFailureCaption(int language);
KwSDK::KwString CopyFailureText(int language, int entryType, KwSDK::KwString target, KwSDK::KwString reason);
// The system's text for an error, without its line end; its number when
// the system has no text.
KwSDK::KwString SystemErrorText(unsigned long error, int language);

// A typed install folder must name its drive ("C:\...") or be a network
// path ("\\server\..."); anything else depends on the current folder.
int IsAbsoluteFolder(KwSDK::KwString folder);
// The folder without its trailing backslashes ("C:\" gives "C:"), so that
// paths joined to it with one backslash have no doubled separators.
KwSDK::KwString WithoutTrailingSeparators(KwSDK::KwString folder);

#endif
