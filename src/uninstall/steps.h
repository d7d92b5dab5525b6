// The moments between the uninstall's steps. A test build's entry sets the hook to end the
// process at one of them, showing that running the uninstaller again finishes the work
// from there; the program's own entry never sets it.
#pragma once

extern void (*UninstallStepHook)();

inline void UninstallStepReached()
{
    if (UninstallStepHook) UninstallStepHook();
}
