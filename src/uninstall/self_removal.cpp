// The self-removal script: written, started, and the process ends.
#include <windows.h>
#include "base/path.h"
#include "base/product.h"
#include "base/safe_delete.h"
#include "base/system.h"
#include "base/text.h"
#include "driver/driver.h"
#include "driver/globals.h"
#include "uninstall/listfile.h"
#include "uninstall/script_folder.h"
#include "uninstall/script_text.h"
#include "uninstall/undone.h"
#include "uninstall/uninstall.h"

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

// The system folder (without a final backslash) and its cmd.exe: the NT family's
// interpreter, whatever the environment says (a user's COMSPEC would choose what runs with
// the uninstaller's rights).
bool SystemInterpreter(char* systemFolder, char* interpreter)
{
    UINT n = GetSystemDirectoryA(systemFolder, kPathCapacity);
    if (n == 0 || n >= kPathCapacity) return false;
    char folder[kPathCapacity];
    return CopyText(folder, sizeof folder, systemFolder) && AppendBackslash(folder, sizeof folder) &&
           JoinPath(interpreter, kPathCapacity, folder, "cmd.exe");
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

// The NT family: a folder of the script's own in the machine's temporary folder, an ASCII
// script that names any other path through the environment composed here, and the
// system's cmd.exe without a console (whose process would hold its current folder),
// started in the system folder.
// Returns only when the script could not be written or started, leaving nothing of it.
void RunScriptOnNt(const char* programPath, const char* folder, const char* parent)
{
    char systemFolder[kPathCapacity];
    char interpreter[kPathCapacity];
    char windowsFolder[kPathCapacity];
    char commandLine[kScriptCommandCapacity];
    char listPath[kPathCapacity];
    char programReference[kScriptPieceCapacity];
    char listReference[kScriptPieceCapacity];
    char folderReference[kScriptPieceCapacity];
    UINT n = GetWindowsDirectoryA(windowsFolder, sizeof windowsFolder);
    if (!SystemInterpreter(systemFolder, interpreter) || n == 0 || n >= sizeof windowsFolder ||
        !CopyText(listPath, sizeof listPath, folder) || !AppendBackslash(listPath, sizeof listPath) ||
        !AppendText(listPath, sizeof listPath, PRODUCT_LIST_FILE) ||
        !BatchPathReference(programReference, sizeof programReference, programPath, SCRIPT_PROGRAM_VARIABLE) ||
        !BatchPathReference(listReference, sizeof listReference, listPath, SCRIPT_LIST_VARIABLE) ||
        !BatchPathReference(folderReference, sizeof folderReference, folder, SCRIPT_FOLDER_VARIABLE) ||
        !ComposeVariableInterpreterCommand(commandLine, sizeof commandLine, interpreter))
        return;

    // The script deletes the list by its path: only while it is the program's own plain
    // file. A link put in its place is left alone, as the deletion passes leave one: some
    // systems (Wine) delete a link's target when the link is deleted by its path.
    {
        SafeFolder programFolder(folder);
        HeldEntry list(programFolder, listPath, WantFile);
        if (list.Look() != DeleteDone) listReference[0] = '\0';
    }

    ScriptFolder own;
    if (!own.Make(parent)) return;
    char scriptPath[kPathCapacity];
    char tempFolder[kPathCapacity];
    static char environment[kScriptEnvironmentCapacity];
    size_t environmentLength = 0;
    ScriptEnvironment values = {systemFolder, windowsFolder, nullptr, programPath, folder, scriptPath, own.Path()};
    bool composed = JoinPath(scriptPath, sizeof scriptPath, own.Path(), "\\" SELF_REMOVAL_SCRIPT_NAME) &&
                    CopyText(tempFolder, sizeof tempFolder, parent);
    values.tempFolder = tempFolder;
    // The temporary folder without its final backslash, as the system gives TEMP.
    if (composed && TextLength(tempFolder) > 3) tempFolder[TextLength(tempFolder) - 1] = '\0';
    char scriptReference[kScriptPieceCapacity];
    static char script[kScriptBlockCapacity * (kScriptDeletionAttempts + 1)];
    composed = composed && ComposeScriptEnvironment(environment, sizeof environment, values, &environmentLength) &&
               BatchPathReference(scriptReference, sizeof scriptReference, scriptPath, SCRIPT_PATH_VARIABLE) &&
               ComposeReferencedScript(script, sizeof script, programReference, listReference, folderReference,
                                       scriptReference);
    HANDLE file = composed ? CreateFileA(scriptPath, GENERIC_WRITE, 0, own.Security(), CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, NULL)
                           : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        own.Remove();
        return;
    }
    bool written = WritePiece(file, script);
    if (!CloseHandle(file)) written = false;
    if (!written) {
        DeleteFileA(scriptPath);
        own.Remove();
        return;
    }

    // Owned until this process ends; the script's pause waits for that (not inherited).
    CreateMutexA(NULL, TRUE, kUninstallRunningName);
    // This process must not hold the program folder either.
    SetCurrentDirectoryA(systemFolder);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(interpreter, commandLine, NULL, NULL, FALSE, DETACHED_PROCESS, environment, systemFolder,
                        &startup, &process)) {
        DeleteFileA(scriptPath);
        own.Remove();
        return;
    }
    // Until the interpreter runs the script, this process holds its folder.
    HANDLE waitFor[2] = {own.StartedEvent(), process.hProcess};
    WaitForMultipleObjects(2, waitFor, FALSE, kScriptStartWaitMs);
    // The process ends here: a quiet uninstall's caller learns of work left undone.
    ExitProcess(SilentMode && UndoneSoFar() != 0 ? kExitWorkLeftUndone : 0);
}

// The 9x family: the script in the user's temporary folder, in the OEM code page, run by
// the interpreter the user chose (there is no privilege boundary to cross). Returns only
// when the script could not be written or started, leaving nothing of it.
void RunScriptOn9x(const char* programPath, const char* folder, const char* tempFolder)
{
    char interpreter[kPathCapacity];
    interpreter[0] = '\0';
    DWORD n = GetEnvironmentVariableA("COMSPEC", interpreter, sizeof interpreter);
    if (n >= sizeof interpreter) interpreter[0] = '\0';
    // The script is written for the interpreter that runs it: cmd also where the system
    // reports the 9x family.
    bool cmdDialect = IsCmdInterpreter(interpreter);

    char batchProgram[kPathCapacity];
    char batchFolder[kPathCapacity];
    char firstLine[kScriptPieceCapacity];
    static char block[kScriptBlockCapacity];
    if (!ToBatchPath(programPath, batchProgram, sizeof batchProgram) ||
        !ToBatchPath(folder, batchFolder, sizeof batchFolder) ||
        !ComposeScriptFirstLine(firstLine, sizeof firstLine, cmdDialect, batchProgram) ||
        !ComposeDeletionBlock(block, sizeof block, batchProgram, batchFolder))
        return;

    // The interpreter starts in the temporary folder and names the script without a path:
    // no character of that folder's path reaches its command line or the script.
    char scriptName[64];
    char scriptPath[kPathCapacity];
    HANDLE file = CreateScriptIn(tempFolder, scriptName, sizeof scriptName, scriptPath);
    if (file == INVALID_HANDLE_VALUE) return;
    char tail[kScriptPieceCapacity];
    char commandLine[kScriptCommandCapacity];
    bool written = ComposeScriptTail(tail, sizeof tail, batchProgram, scriptName) &&
                   ComposeInterpreterCommand(commandLine, sizeof commandLine, cmdDialect, interpreter, scriptName) &&
                   WritePiece(file, firstLine);
    for (int i = 0; i < kScriptDeletionAttempts; ++i) written = written && WritePiece(file, block);
    written = written && WritePiece(file, tail);
    if (!CloseHandle(file)) written = false;
    if (!written) {
        DeleteFileA(scriptPath);
        return;
    }

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    // Inheritable, or the interpreter could not use it as its standard handles.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE nullDevice = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, NULL);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullDevice;
    startup.hStdOutput = nullDevice;
    startup.hStdError = nullDevice;

    CreateMutexA(NULL, TRUE, kUninstallRunningName);
    // Neither this process nor the interpreter may hold the program folder.
    SetCurrentDirectoryA("..");
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessA(NULL, commandLine, NULL, NULL, TRUE, DETACHED_PROCESS, NULL, tempFolder, &startup,
                                  &process);
    if (nullDevice != INVALID_HANDLE_VALUE) CloseHandle(nullDevice);
    if (!started) {
        DeleteFileA(scriptPath);
        return;
    }
    // The process ends here: a quiet uninstall's caller learns of work left undone.
    ExitProcess(SilentMode && UndoneSoFar() != 0 ? kExitWorkLeftUndone : 0);
}

} // namespace

void WriteSelfRemovalScript(const char* programPath)
{
    // The folder the script removes is the program's own, whatever the current directory
    // has become.
    char folder[kPathCapacity];
    char parent[kPathCapacity];
    if (ProgramFolderOf(programPath, folder, sizeof folder) && ScriptParentFolder(parent)) {
        if (WinNtMajorVersion())
            RunScriptOnNt(programPath, folder, parent);
        else
            RunScriptOn9x(programPath, folder, parent);
    }
    // Back here, no script runs: the program, the list and the folder stay.
    NoteUndone(UndoneScript);
}

void WaitForUninstallToEnd()
{
    // Started by the uninstaller's script, whose environment names the script's folder:
    // the uninstaller waits for this sign before it lets go of the folder.
    char scriptFolder[kPathCapacity];
    char eventName[64];
    DWORD n = GetEnvironmentVariableA(SCRIPT_OWN_FOLDER_VARIABLE, scriptFolder, sizeof scriptFolder);
    if (n > 0 && n < sizeof scriptFolder &&
        ScriptStartedEventName(NameOfPath(scriptFolder), eventName, sizeof eventName)) {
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
