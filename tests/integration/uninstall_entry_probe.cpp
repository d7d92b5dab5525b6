// Registers the uninstall entry for the program folder it is started from, as set-up does,
// with the registry redirected into the calling test's scratch keys. Arguments: the scratch
// key paths for HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each relative
// to the real HKEY_CURRENT_USER.
#include <windows.h>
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
    RegisterUninstall();
    return 0;
}
