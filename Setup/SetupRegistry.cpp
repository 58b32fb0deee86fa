/*
 * Fills the install folder into a registry template and has the registry editor import the result.
 * ImportRegTemplate chooses where the filled-in copy goes and starts the editor, while
 * TranslateRegTemplate writes the copy line by line, putting the escaped folder in place of a
 * token. Failures come back as a system error together with the report and file to show, so that
 * the caller can tell the user.
 */
#include "SetupSteps.h"
#include "SetupState.h"
#include "SetupReports.h"
#include "SetupSystem.h"

#include <windows.h>

#include <cstdlib>
#include <new>

using namespace KwSDK;

namespace {

// The path as the registry editor's files write it: every separator doubled.
// A GBK trail byte of 0x5C is part of its character, not a separator.
KwString EscapeBackslashes(const KwString& path)
{
    // "C:\Pix" becomes "C:\\Pix", because a single backslash in a quoted value of such a file
    // starts an escape.
    KwString escaped;
    const char* text = path.data ? path.data : "";
    for (int n; (n = KwString::CharBytes(text)) > 0; text += n) {
        char character[3] = {text[0], n == 2 ? text[1] : '\0', '\0'};
        escaped.Append(character);
        if (n == 1 && text[0] == '\\')
            escaped.Append("\\");
    }
    return escaped;
}

} // namespace

// Finds the end of the line byte by byte, then goes back and reads it in one piece. The line keeps
// its line break, so it can be written out as it is: "a=b" with CR and LF starting at 10 ends at
// 15 and gives 5 bytes.
int ReadLine(KwFileStream* stream, KwString* line)
{
    const int start = stream->Tell();
    if (start < 0)
        return 0;
    char byte = 0;
    // The end of the file stops the loop too, so a last line without a line break is still
    // returned.
    while (stream->Read(&byte, 1) == 1 && byte != '\n') {
    }
    const int end = stream->Tell();
    if (end < start)
        return 0;
    const int n = end - start;
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!bytes)
        return 0;
    if (!stream->Seek(start, SEEK_SET) || stream->Read(bytes, n) != n) {
        std::free(bytes);
        return 0;
    }
    bytes[n] = 0;
    *line = bytes;
    std::free(bytes);
    return 1;
}

int TranslateRegTemplate(KwString templatePath, KwString outputPath, KwString installPath, KwString token,
                         unsigned long* error)
{
    const KwString root = EscapeBackslashes(installPath);
    // Clears any older error, so that LastSystemError falls back to the given code instead of
    // reporting something unrelated.
    SetLastError(ERROR_SUCCESS);

    KwFileStream input;
    if (!input.Open(templatePath, STREAM_MODE_READ)) {
        *error = LastSystemError(ERROR_READ_FAULT);
        return TEMPLATE_UNREADABLE;
    }
    KwFileStream output;
    if (!output.Open(outputPath, STREAM_MODE_WRITE)) {
        *error = LastSystemError(ERROR_WRITE_FAULT);
        input.Close();
        return TEMPLATE_COPY_UNWRITABLE;
    }
    int result = TEMPLATE_COPIED;
    KwString line;
    while (result == TEMPLATE_COPIED && input.Available() != -1) {
        if (!ReadLine(&input, &line)) {
            *error = LastSystemError(ERROR_READ_FAULT);
            result = TEMPLATE_UNREADABLE;
        } else {
            // With an empty token there is nothing to look for and the lines are copied unchanged.
            if (token.length > 0)
                line.Replace(token.data, root.data);
            if (line.length > 0 && output.Write(line.data, line.length) != line.length) {
                *error = LastSystemError(ERROR_WRITE_FAULT);
                result = TEMPLATE_COPY_UNWRITABLE;
            }
        }
    }
    input.Close();
    // Buffered text may fail to reach the disk only now, so a failed close spoils the copy. An
    // error found earlier is kept, as it is the cause.
    if (!output.Close() && result == TEMPLATE_COPIED) {
        *error = LastSystemError(ERROR_WRITE_FAULT);
        result = TEMPLATE_COPY_UNWRITABLE;
    }
    if (result == TEMPLATE_COPIED)
        *error = ERROR_SUCCESS;
    return result;
}

unsigned long ImportRegTemplate(KwString suffix, KwString installPath, int* report, KwString* file)
{
    const KwString templatePath = GetSetupDir() + "setup" + suffix + ".reg";
    const KwString name = "setup_temp" + suffix + ".reg";
    // Setup may run from read-only media: then the copy goes to the user's
    // temporary folder. A copy left by an earlier run names another install
    // folder and is never imported.
    KwString places[2] = {GetSetupDir() + name, KwString()};
    int count = 1;
    const KwString temporary = TemporaryFolder();
    if (temporary.length > 0)
        places[count++] = temporary + name;
    unsigned long error = ERROR_SUCCESS;
    for (int i = 0; i < count; ++i) {
        const KwString& output = places[i];
        *file = output;
        const int copied = TranslateRegTemplate(templatePath, output, installPath, GetProperty("regist_root"), &error);
        // Another output folder would not help against an unreadable template, so the search ends
        // here. Only a copy that can't be written leads on to the next place.
        if (copied == TEMPLATE_UNREADABLE) {
            *report = REPORT_REGISTRY_TEMPLATE;
            *file = templatePath;
            return error;
        }
        if (copied == TEMPLATE_COPIED) {
            KwString path = ShortPath(output);
            if (path.length == 0)
                path = output;
            *report = REPORT_REGISTRY_COPY;
            if (!RunCommand(WindowsFolderProgram("regedit.exe"), "/s " + QuoteArgument(path)))
                return LastSystemError(ERROR_FILE_NOT_FOUND);
            return ERROR_SUCCESS;
        }
    }
    *report = REPORT_REGISTRY_COPY;
    // Reached when no place accepted the copy; the error and the file name are those of the last
    // place tried.
    return error;
}
