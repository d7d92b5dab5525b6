// Programs running from the program folder: found, named, and asked to close before their
// files go. Never terminated: a program asked to close can still save its user's work.
#pragma once
#include <windows.h>

enum { kMaxRunningPrograms = 32 };

struct RunningPrograms {
    int count;
    bool more;  // more were running than the list holds
    DWORD ids[kMaxRunningPrograms];
    char names[kMaxRunningPrograms][MAX_PATH];  // the name part of each program file
};

// Where the processes and their program files are learnt from. Auto takes the ToolHelp
// functions where KERNEL32 has them (the 9x family, Windows 2000 on) and PSAPI where it
// does not (NT 4.0); the others are for tests of each way.
enum ProcessSource { ProcessSourceAuto, ProcessSourceToolHelp, ProcessSourcePsapi };

// The processes other than this one whose program file lies in folder (a full path),
// whichever names (short or long, any case) the two paths are given by.
void FindRunningPrograms(const char* folder, RunningPrograms* found, ProcessSource source = ProcessSourceAuto);

// Posts WM_CLOSE to the visible top-level windows of those processes.
void AskToClose(const RunningPrograms& programs);

// Before the uninstall changes anything: interactive, names the programs running from the
// folder and offers Retry (which asks them to close) or Cancel, until none runs or the user
// cancels; quiet, asks them to close and waits a bounded time, noting UndoneRunning when
// some stay (their files are then left for the next restart). False when the user
// cancelled: nothing may be changed then.
bool CloseRunningPrograms(const char* folder);
