// The program: start-up, the chosen mode, teardown.
#pragma once
#include <windows.h>

// Exit codes of a quiet uninstall: no list file (nothing was done), or work left undone
// (uninstall/undone.h); running the uninstaller again finishes it.
enum { kExitNothingUninstalled = 2, kExitWorkLeftUndone = 3 };

// Start-up, in this order: restricts the DLL search, selects the resource module (the
// language module "qyxlng.dll", or the program itself), loads the language file (whose
// direction test looks into the resource module, so it comes second), initialises OLE,
// loads the rich-edit library, the dialog icon from the resource module and the heading
// font. Both language files are looked for in languageFolder (ending in a backslash),
// or beside the program when it is null. Returns the rich-edit library for ShutDown.
HMODULE StartUp(HINSTANCE instance, const char* languageFolder);
// Releases what StartUp acquired, in reverse order.
void ShutDown(HMODULE richEdit);

// The "/setup" run: the set-up dialog; once it is confirmed, the completion dialog and
// the new program group's folder.
void RunSetup();

// Everything WinMain does; returns the process exit code.
int RunProgram(HINSTANCE instance, const char* commandTail);

// The "/warning" message, composed into message (capacity bytes).
void ComposeWarningMessage(char* message, size_t capacity, const char* programPath);
