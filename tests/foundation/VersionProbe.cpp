// Exits with the version code of the process it runs in, so a test can give
// it a different Windows version through Wine's per-program settings.
#include "foundation/KwSystem.h"

int main()
{
    return KwSDK::GetWindowsVersion();
}
