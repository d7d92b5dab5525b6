// The self-removal script: written, started, and the process ends.
#include <windows.h>
#include "base/path.h"
#include "base/system.h"
#include "base/text.h"
#include "driver/driver.h"
#include "driver/globals.h"
#include "uninstall/listfile.h"
#include "uninstall/script_folder.h"
#include "uninstall/script_text.h"
#include "uninstall/uninstall.h"
#include "uninstall/undone.h"

const char kUninstallRunningName[] = "Bramix uninstall running";

namespace {

// How long the uninstaller stays, at most, for its script to start: the folder it holds
// must not be free to be replaced before the interpreter has made it its own.
const DWORD kScriptStartWaitMs = 30000;

// Two wide strings, compared code unit by code unit.
bool SameWideText(const WCHAR* a, const WCHAR* b)
{
    for (; *a || *b; ++a, ++b)
        if (*a != *b) return false;
    return true;
}

// The path as a batch file must hold it: in the OEM code page, which the interpreter reads
// it in. A path with a character that code page lacks is given by its short name.
bool ToOemExactly(const char* path, char* out, size_t capacity)
{
    WCHAR wide[kPathCapacity];
    WCHAR back[kPathCapacity];
    if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, kPathCapacity)) return false;
    BOOL usedDefault = FALSE;
    if (!WideCharToMultiByte(CP_OEMCP, 0, wide, -1, out, (int)capacity, NULL, &usedDefault) || usedDefault)
        return false;
    // A best-fit replacement ("S" for "Š") is no default character, but it names another file.
    if (!MultiByteToWideChar(CP_OEMCP, 0, out, -1, back, kPathCapacity)) return false;
    return SameWideText(wide, back);
}

bool ToBatchPath(const char* path, char* out, size_t capacity)
{
    if (ToOemExactly(path, out, capacity)) return true;
    char shortPath[kPathCapacity];
    return ShortPathOf(path, shortPath) && ToOemExactly(shortPath, out, capacity);
}

// The NT family's interpreter: the system folder's own cmd.exe, whatever the environment
// says (a user's COMSPEC would choose what runs with the uninstaller's rights).
bool SystemInterpreter(char* out)
{
    char system[kPathCapacity];
    UINT n = GetSystemDirectoryA(system, sizeof system);
    return n > 0 && n < sizeof system && AppendBackslash(system, sizeof system) &&
           JoinPath(out, kPathCapacity, system, "cmd.exe");
}

// The 9x family's script: a new file in the temporary folder, under the usual name or,
// where something stands there, a numbered one. Never written through what was there.
HANDLE CreateScriptIn(const char* folder, char* name, size_t nameCapacity, char* path)
{
    for (int attempt = 0; attempt < kScriptNameAttempts; ++attempt) {
        if (!ScriptFileName(attempt, name, nameCapacity) || !JoinPath(path, kPathCapacity, folder, name))
            return INVALID_HANDLE_VALUE;
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool WritePiece(HANDLE file, const char* piece)
{
    DWORD length = (DWORD)TextLength(piece);
    DWORD written = 0;
    return WriteFile(file, piece, length, &written, NULL) && written == length;
}

} // namespace

void WriteSelfRemovalScript(const char* programPath)
{
    // Every piece that does not depend on the script's own name is composed before any file
    // is made: a script cut short could name another file than the one meant.
    char tempFolder[kPathCapacity];
    DWORD n = GetTempPathA(sizeof tempFolder, tempFolder);
    if (n == 0 || n >= sizeof tempFolder || !AppendBackslash(tempFolder, sizeof tempFolder)) return;

    // The folder the "rd" line removes is the program's own, whatever the current
    // directory has become.
    char folder[kPathCapacity];
    if (!ProgramFolderOf(programPath, folder, sizeof folder)) return;

    bool ntFamily = WinNtMajorVersion() != 0;
    char interpreter[kPathCapacity];
    interpreter[0] = '\0';
    if (ntFamily) {
        if (!SystemInterpreter(interpreter)) return;
    } else {
        // No privilege boundary on the 9x family: its interpreter is the one the user chose.
        n = GetEnvironmentVariableA("COMSPEC", interpreter, sizeof interpreter);
        if (n >= sizeof interpreter) interpreter[0] = '\0';
    }
    // The script is written for the interpreter that runs it: cmd also where the system
    // reports the 9x family.
    bool cmdDialect = ntFamily || IsCmdInterpreter(interpreter);

    char batchProgram[kPathCapacity];
    char batchFolder[kPathCapacity];
    if (!ToBatchPath(programPath, batchProgram, sizeof batchProgram) ||
        !ToBatchPath(folder, batchFolder, sizeof batchFolder))
        return;
    char firstLine[kScriptPieceCapacity];
    char block[kScriptPieceCapacity];
    if (!ComposeScriptFirstLine(firstLine, sizeof firstLine, cmdDialect, batchProgram) ||
        !ComposeDeletionBlock(block, sizeof block, batchProgram, batchFolder))
        return;

    // The interpreter starts in the script's folder and names the script without a path:
    // no character of the temporary folder's path reaches its command line or the script.
    ScriptFolder own;
    char scriptFolder[kPathCapacity];
    char scriptName[64];
    char scriptPath[kPathCapacity];
    HANDLE file;
    if (ntFamily) {
        if (!own.Make(tempFolder)) return;
        if (!CopyText(scriptFolder, sizeof scriptFolder, own.Path()) ||
            !CopyText(scriptName, sizeof scriptName, SELF_REMOVAL_SCRIPT_NAME) ||
            !JoinPath(scriptPath, sizeof scriptPath, scriptFolder, "\\" SELF_REMOVAL_SCRIPT_NAME)) {
            own.Remove();
            return;
        }
        file = CreateFileA(scriptPath, GENERIC_WRITE, 0, own.Security(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    } else {
        if (!CopyText(scriptFolder, sizeof scriptFolder, tempFolder)) return;
        file = CreateScriptIn(tempFolder, scriptName, sizeof scriptName, scriptPath);
    }
    if (file == INVALID_HANDLE_VALUE) {
        own.Remove();
        return;
    }

    char tail[kScriptPieceCapacity];
    char commandLine[kScriptCommandCapacity];
    bool written = ComposeScriptTail(tail, sizeof tail, batchProgram, scriptName) &&
                   ComposeInterpreterCommand(commandLine, sizeof commandLine, cmdDialect, interpreter, scriptName,
                                             ntFamily, ntFamily ? own.Name() : nullptr) &&
                   WritePiece(file, firstLine);
    for (int i = 0; i < kScriptDeletionAttempts; ++i) written = written && WritePiece(file, block);
    written = written && WritePiece(file, tail);
    if (!CloseHandle(file)) written = false;
    if (!written) {
        DeleteFileA(scriptPath);
        own.Remove();
        return;
    }

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    HANDLE nullDevice = INVALID_HANDLE_VALUE;
    if (ntFamily) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    } else {
        // Inheritable, or the interpreter could not use it as its standard handles.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
        nullDevice = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, NULL);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullDevice;
        startup.hStdOutput = nullDevice;
        startup.hStdError = nullDevice;
    }

    // Owned until this process ends; the script's pause waits for that (not inherited).
    CreateMutexA(NULL, TRUE, kUninstallRunningName);

    // Neither this process nor the interpreter may hold the program folder.
    SetCurrentDirectoryA("..");
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessA(ntFamily ? interpreter : NULL, commandLine, NULL, NULL, TRUE,
                                  ntFamily ? 0 : DETACHED_PROCESS, NULL, scriptFolder, &startup, &process);
    if (nullDevice != INVALID_HANDLE_VALUE) CloseHandle(nullDevice);
    if (ntFamily) {
        if (started) {
            // The interpreter holds the folder as its current directory once it runs the
            // script; until then this process holds it.
            HANDLE waitFor[2] = {own.StartedEvent(), process.hProcess};
            WaitForMultipleObjects(2, waitFor, FALSE, kScriptStartWaitMs);
        } else {
            DeleteFileA(scriptPath);
            own.Remove();
        }
    }
    // The process ends here: a quiet uninstall's caller learns of work left undone.
    ExitProcess(SilentMode && UndoneSoFar() != 0 ? kExitWorkLeftUndone : 0);
}

void WaitForUninstallToEnd()
{
    // Started by the uninstaller's script from its own folder: the uninstaller waits for
    // this sign before it lets go of the folder.
    char current[kPathCapacity];
    char eventName[64];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    if (n > 0 && n < sizeof current && ScriptStartedEventName(NameOfPath(current), eventName, sizeof eventName)) {
        if (HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName)) {
            SetEvent(started);
            CloseHandle(started);
        }
    }
    Sleep(2000);
    HANDLE running = OpenMutexA(SYNCHRONIZE, FALSE, kUninstallRunningName);
    if (!running) return;
    // A bound, so that a script started some other way still goes on.
    DWORD waited = WaitForSingleObject(running, 30000);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        ReleaseMutex(running);
        // The system lets go of the program's file just after the process's last thread.
        Sleep(250);
    }
    CloseHandle(running);
}
