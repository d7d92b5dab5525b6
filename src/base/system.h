// The few questions the program asks of the system, and starting a process.
#pragma once
#include <windows.h>
#include "base/path.h"

// Fills LeadByteTable from the ANSI code page (GetCPInfo, IsDBCSLeadByte).
void BuildLeadByteTable();

// Locale-aware case-insensitive comparison: -1, 0 or 1; -2 when the system call fails.
int CompareTextNoCase(const char* a, const char* b);

// Major version on the NT platform, 0 on the 9x family. Asks the system once, in a way
// that a compatibility layer set by a user cannot fake.
int WinNtMajorVersion();

// The full path of the running program into out (kPathCapacity bytes), in its long form
// whatever path it was started by ("UNINST~1.EXE" is known as "uninstall.exe"). False,
// leaving out empty, when the system cut it: a cut path names another file.
bool ProgramPath(char* out);

// The long form of the full path of something that exists, into out (kPathCapacity
// bytes). False, leaving out empty, when there is none or it does not fit.
bool LongPathOf(const char* path, char* out);
// The same, built name by name with FindFirstFileA: Windows 95 and NT 4.0 have no
// GetLongPathNameA. Takes "X:\..." and "\\server\share\..." paths without "." or "..".
bool LongPathByNames(const char* path, char* out);

// The short form of the path of something that exists, into out (kPathCapacity bytes).
// Both families make it the same way for the same file, whichever names lead to it.
// False, leaving out empty, when there is none or it does not fit.
bool ShortPathOf(const char* path, char* out);

// The path of the named file in the program folder, written to out (kPathCapacity
// bytes). Returns false, leaving out empty, when it would not fit.
bool ModuleSiblingPath(const char* name, char* out);

// Starts commandLine (writable, as CreateProcessA wants it) in workingFolder (null: the
// current one), waits waitMs milliseconds when that is not 0. True if it was started.
bool LaunchProcess(char* commandLine, const char* workingFolder, DWORD waitMs);
