// How the installer reaches other programs: the system's own tools by their
// full paths in the Windows or system folder, command-line arguments quoted,
// and the Explorer processes of the installer's own session.
#ifndef SETUP_SETUPSYSTEM_H
#define SETUP_SETUPSYSTEM_H

#include "foundation/KwString.h"

// Full path of a program in the Windows folder (regedit.exe, explorer.exe)
// or in the system folder (regsvr32.exe); "" when the folder is unknown.
KwSDK::KwString WindowsFolderProgram(const char* name);
KwSDK::KwString SystemFolderProgram(const char* name);

// The installed browser: its App Paths entry, else the program-files copy.
KwSDK::KwString BrowserProgram();

// The argument in double quotes, so that blanks stay inside it.
KwSDK::KwString QuoteArgument(KwSDK::KwString argument);

// The user's temporary folder, with its trailing backslash; "" when unknown.
KwSDK::KwString TemporaryFolder();

// The platform's short form of an existing path; "" when it has none.
KwSDK::KwString ShortPath(KwSDK::KwString path);

// Starts program (a full path) with the arguments and does not wait. 1 when
// the process started; nothing is reported either way.
int RunCommand(KwSDK::KwString program, KwSDK::KwString arguments);

enum ProcessOutcome {
    PROCESS_ENDED = 1,       // *result is its exit code
    PROCESS_NOT_STARTED = 2, // *result is the system's error
    PROCESS_TIMED_OUT = 3    // still running after the wait; left to run
};

// Starts program as RunCommand does and waits at most timeoutMs for it to
// end. The wizard's window does not repaint meanwhile.
int RunAndWait(KwSDK::KwString program, KwSDK::KwString arguments, unsigned long timeoutMs, unsigned long* result);

// Stops every explorer.exe of this session; the number of such processes
// found (also those that could not be stopped).
int StopSessionExplorers();

// Starts the shell again.
void RestartExplorer();

// Opens the address in the installed browser.
void OpenUrl(KwSDK::KwString url);

#endif
