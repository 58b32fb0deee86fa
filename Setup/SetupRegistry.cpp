#include "SetupSteps.h"
#include "SetupState.h"
#include "SetupSystem.h"

#include <cstdlib>
#include <new>

using namespace KwSDK;

namespace {

// The path as the registry editor's files write it: every separator doubled.
// A GBK trail byte of 0x5C is part of its character, not a separator.
KwString EscapeBackslashes(const KwString& path)
{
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

int ReadLine(KwFileStream* stream, KwString* line)
{
    const int start = stream->Tell();
    if (start < 0)
        return 0;
    char byte = 0;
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

int TranslateRegTemplate(KwString templatePath, KwString outputPath, KwString installPath, KwString token)
{
    const KwString root = EscapeBackslashes(installPath);

    KwFileStream input;
    if (!input.Open(templatePath, STREAM_MODE_READ))
        return 0;
    KwFileStream output;
    if (!output.Open(outputPath, STREAM_MODE_WRITE)) {
        input.Close();
        return 0;
    }
    int complete = 1;
    KwString line;
    while (input.Available() != -1) {
        if (!ReadLine(&input, &line)) {
            complete = 0;
            break;
        }
        if (token.length > 0)
            line.Replace(token.data, root.data);
        if (line.length > 0 && output.Write(line.data, line.length) != line.length) {
            complete = 0;
            break;
        }
    }
    input.Close();
    if (!output.Close())
        complete = 0;
    return complete;
}

void ImportRegTemplate(KwString suffix, KwString installPath)
{
    const KwString templatePath = GetSetupDir() + "setup" + suffix + ".reg";
    const KwString outputPath = GetSetupDir() + "setup_temp" + suffix + ".reg";
    // A copy left by an earlier run names another install folder.
    if (!TranslateRegTemplate(templatePath, outputPath, installPath, GetProperty("regist_root")))
        return;
    const KwString shortPath = ShortPath(outputPath);
    if (shortPath.length > 0)
        RunCommand(WindowsFolderProgram("regedit.exe"), "/s " + QuoteArgument(shortPath));
}
