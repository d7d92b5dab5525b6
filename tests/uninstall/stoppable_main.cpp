// The uninstaller as a test build: the same program, except that it ends itself (exit code
// 99) at the moment between two steps that BRAMIX_STOP_AT_STEP counts to (1 = the first),
// as a crash or a power cut would end it there.
#include <stdlib.h>
#include "driver/driver.h"
#include "uninstall/steps.h"

namespace {

int g_stopAt;
int g_reached;

void CountStep()
{
    if (++g_reached == g_stopAt) TerminateProcess(GetCurrentProcess(), 99);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int)
{
    char value[16];
    DWORD n = GetEnvironmentVariableA("BRAMIX_STOP_AT_STEP", value, sizeof value);
    if (n > 0 && n < sizeof value && (g_stopAt = atoi(value)) > 0) UninstallStepHook = CountStep;
    return RunProgram(instance, commandTail);
}
