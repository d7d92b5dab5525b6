// A set-up run from another program folder, for the tests: applies every choice and
// registers the uninstaller, as the set-up dialog does on OK, with the registry
// redirected into the calling test's scratch keys. Arguments: the scratch key paths
// for HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each relative to
// the real HKEY_CURRENT_USER.
#include <windows.h>
#include <ole2.h>
#include <string.h>
#include "base/path.h"
#include "base/system.h"
#include "integration/integration.h"
#include "lang/resources.h"
#include "probe_roots.h"

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    RedirectedRoots roots(argv + 1);
    if (!roots.Redirected()) return 3;

    BuildLeadByteTable();
    ProgramModule = ResourceModule = GetModuleHandleA(NULL);
    if (FAILED(OleInitialize(NULL))) return 4;
    SetupOptions options;
    memset(options.Flags, 1, sizeof options.Flags);
    char group[kPathCapacity] = "";
    ApplySetup(&options, group);
    RegisterUninstall();
    OleUninitialize();
    return group[0] ? 0 : 5;
}
