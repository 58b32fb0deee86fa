#include "SetupState.h"

#include <windows.h>
#include <cstdio>

// Start-up only, until the wizard window stands: loads the installer's folder
// and prints what it found.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (!LoadSetupData())
        return 0;
    std::printf("%s\n", GetProperty("caption").data);
    if (SourceFileList.MoveFirst()) {
        do {
            const FILENODE* node = SourceFileList.GetCurrent();
            std::printf("%s %s %d\n", node->type == FILENODE_FOLDER ? "folder" : "file", node->name.data,
                        node->size);
        } while (SourceFileList.MoveNext());
    }
    return 0;
}
