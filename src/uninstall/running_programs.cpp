#include "uninstall/running_programs.h"
#include <tlhelp32.h>
#include "base/path.h"
#include "base/system.h"
#include "base/text.h"
#include "driver/globals.h"
#include "lang/resources.h"
#include "resources/resource.h"
#include "uninstall/undone.h"

namespace {

// How long programs asked to close get: after a Retry, and in a quiet uninstall before its
// files are left for the next restart.
const DWORD kRetryWaitMs = 5000;
const DWORD kQuietWaitMs = 10000;
const DWORD kPollMs = 100;

// Windows 95 has the ToolHelp functions and NT 4.0 does not; NT 4.0 has PSAPI, a library
// of its own; QueryFullProcessImageNameA (Vista on) also reads the program file of a
// process of the other architecture. All are looked up at run time.
typedef HANDLE(WINAPI* SnapshotFn)(DWORD, DWORD);
typedef BOOL(WINAPI* ProcessWalkFn)(HANDLE, PROCESSENTRY32*);
typedef BOOL(WINAPI* ModuleWalkFn)(HANDLE, MODULEENTRY32*);
typedef BOOL(WINAPI* QueryImageFn)(HANDLE, DWORD, LPSTR, PDWORD);
typedef BOOL(WINAPI* EnumProcessesFn)(DWORD*, DWORD, DWORD*);
typedef DWORD(WINAPI* ModuleFileNameExFn)(HANDLE, HMODULE, LPSTR, DWORD);

const DWORD kQueryLimitedInformation = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION, Vista on

FARPROC KernelFunction(const char* name)
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}

// PSAPI from the system folder by its full path: never a copy planted beside the program.
class Psapi {
public:
    Psapi()
    {
        char path[kPathCapacity];
        UINT n = GetSystemDirectoryA(path, sizeof path);
        if (n == 0 || n >= sizeof path || !AppendBackslash(path, sizeof path) ||
            !AppendText(path, sizeof path, "psapi.dll"))
            return;
        module_ = LoadLibraryA(path);
        if (!module_) return;
        enumProcesses = (EnumProcessesFn)(void*)GetProcAddress(module_, "EnumProcesses");
        moduleFileName = (ModuleFileNameExFn)(void*)GetProcAddress(module_, "GetModuleFileNameExA");
    }
    ~Psapi()
    {
        if (module_) FreeLibrary(module_);
    }
    Psapi(const Psapi&) = delete;
    Psapi& operator=(const Psapi&) = delete;

    EnumProcessesFn enumProcesses = nullptr;
    ModuleFileNameExFn moduleFileName = nullptr;

private:
    HMODULE module_ = NULL;
};

// The folder in the forms it is compared in: as given, and by its short name.
struct FolderForms {
    char given[kPathCapacity];
    char shortForm[kPathCapacity];
};

bool StartsWithNoCase(const char* path, const char* folder)
{
    size_t length = TextLength(folder);
    return length > 0 && TextLength(path) > length &&
           CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path, (int)length, folder, (int)length) ==
               CSTR_EQUAL;
}

// Short names and case differ between the ways a program can be started; the short form
// of a file that exists is the same whichever names lead to it.
bool LiesIn(const char* image, const FolderForms& folder)
{
    if (StartsWithNoCase(image, folder.given)) return true;
    char shortImage[kPathCapacity];
    return folder.shortForm[0] && ShortPathOf(image, shortImage) && StartsWithNoCase(shortImage, folder.shortForm);
}

// The program file of a process: a full path, or false.
bool ImageByQuery(DWORD id, char* out)
{
    QueryImageFn query = (QueryImageFn)(void*)KernelFunction("QueryFullProcessImageNameA");
    if (!query) return false;
    HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, id);
    if (!process) return false;
    DWORD size = kPathCapacity;
    bool ok = query(process, 0, out, &size) && size > 0 && size < kPathCapacity;
    CloseHandle(process);
    return ok;
}

bool ImageByModuleWalk(DWORD id, char* out)
{
    SnapshotFn snapshot = (SnapshotFn)(void*)KernelFunction("CreateToolhelp32Snapshot");
    ModuleWalkFn first = (ModuleWalkFn)(void*)KernelFunction("Module32First");
    if (!snapshot || !first) return false;
    HANDLE modules = snapshot(TH32CS_SNAPMODULE, id);
    if (modules == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32 module;
    ZeroMemory(&module, sizeof module);
    module.dwSize = sizeof module;
    // The first module of a process is its program.
    bool ok = first(modules, &module) && CopyText(out, kPathCapacity, module.szExePath);
    CloseHandle(modules);
    return ok;
}

bool ImageByPsapi(const Psapi& psapi, DWORD id, char* out)
{
    if (!psapi.moduleFileName) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process) return false;
    DWORD n = psapi.moduleFileName(process, NULL, out, kPathCapacity);
    CloseHandle(process);
    return n > 0 && n < kPathCapacity;
}

bool HasBackslash(const char* path)
{
    for (const char* p = path; *p; p = NextChar(p))
        if (*p == '\\') return true;
    return false;
}

void Consider(DWORD id, const char* image, const FolderForms& folder, RunningPrograms* found)
{
    if (id == GetCurrentProcessId() || !LiesIn(image, folder)) return;
    if (found->count == kMaxRunningPrograms) {
        found->more = true;
        return;
    }
    found->ids[found->count] = id;
    CopyText(found->names[found->count], sizeof found->names[0], NameOfPath(image));
    ++found->count;
}

// Every process of the ToolHelp snapshot. The 9x family names each program file by its
// full path there, the NT family by its name alone: that is read elsewhere.
bool WalkToolHelp(const FolderForms& folder, ProcessSource source, RunningPrograms* found)
{
    SnapshotFn snapshot = (SnapshotFn)(void*)KernelFunction("CreateToolhelp32Snapshot");
    ProcessWalkFn first = (ProcessWalkFn)(void*)KernelFunction("Process32First");
    ProcessWalkFn next = (ProcessWalkFn)(void*)KernelFunction("Process32Next");
    if (!snapshot || !first || !next) return false;
    HANDLE processes = snapshot(TH32CS_SNAPPROCESS, 0);
    if (processes == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry;
    ZeroMemory(&entry, sizeof entry);
    entry.dwSize = sizeof entry;
    char image[kPathCapacity];
    for (BOOL more = first(processes, &entry); more; more = next(processes, &entry)) {
        bool known = (source == ProcessSourceAuto && ImageByQuery(entry.th32ProcessID, image)) ||
                     ImageByModuleWalk(entry.th32ProcessID, image) ||
                     (HasBackslash(entry.szExeFile) && CopyText(image, sizeof image, entry.szExeFile));
        if (known) Consider(entry.th32ProcessID, image, folder, found);
        entry.dwSize = sizeof entry;
    }
    CloseHandle(processes);
    return true;
}

bool WalkPsapi(const FolderForms& folder, RunningPrograms* found)
{
    Psapi psapi;
    if (!psapi.enumProcesses) return false;
    DWORD ids[1024];
    DWORD bytes = 0;
    if (!psapi.enumProcesses(ids, sizeof ids, &bytes)) return false;
    char image[kPathCapacity];
    for (DWORD i = 0; i < bytes / sizeof ids[0]; ++i)
        if (ImageByPsapi(psapi, ids[i], image)) Consider(ids[i], image, folder, found);
    return true;
}

BOOL CALLBACK PostClose(HWND window, LPARAM context)
{
    const RunningPrograms& programs = *reinterpret_cast<const RunningPrograms*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
    for (int i = 0; i < programs.count; ++i)
        if (programs.ids[i] == owner) PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// True once no program runs from the folder; false when some still do after timeoutMs.
bool WaitUntilNoneRuns(const char* folder, DWORD timeoutMs, RunningPrograms* found)
{
    DWORD start = GetTickCount();
    for (;;) {
        FindRunningPrograms(folder, found);
        if (found->count == 0 && !found->more) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(kPollMs);
    }
}

// The question: the programs by name, each on a line of its own. Texts from a translation
// and program names are data.
void ComposeQuestion(const RunningPrograms& found, char* text, size_t capacity)
{
    CopyText(text, capacity, GetString(IDS_PROGRAMS_RUNNING));
    AppendText(text, capacity, "\n");
    for (int i = 0; i < found.count; ++i) {
        bool repeated = false;
        for (int j = 0; j < i; ++j) repeated = repeated || EqualTextNoCaseAscii(found.names[i], found.names[j]);
        if (repeated) continue;
        AppendText(text, capacity, "\n");
        AppendText(text, capacity, found.names[i]);
    }
    if (found.more) AppendText(text, capacity, "\n...");
    AppendText(text, capacity, "\n\n");
    AppendText(text, capacity, GetString(IDS_CLOSE_PROGRAMS));
}

} // namespace

void FindRunningPrograms(const char* folder, RunningPrograms* found, ProcessSource source)
{
    found->count = 0;
    found->more = false;
    // With its final backslash, or "Bramix" would take in "Bramix2".
    FolderForms forms;
    if (!CopyText(forms.given, sizeof forms.given, folder) || !AppendBackslash(forms.given, sizeof forms.given))
        return;
    if (!ShortPathOf(forms.given, forms.shortForm)) forms.shortForm[0] = '\0';
    if (source != ProcessSourcePsapi && WalkToolHelp(forms, source, found)) return;
    if (source != ProcessSourceToolHelp) WalkPsapi(forms, found);
}

void AskToClose(const RunningPrograms& programs)
{
    if (programs.count) EnumWindows(PostClose, reinterpret_cast<LPARAM>(&programs));
}

bool CloseRunningPrograms(const char* folder)
{
    RunningPrograms found;
    FindRunningPrograms(folder, &found);
    if (found.count == 0 && !found.more) return true;
    if (SilentMode) {
        AskToClose(found);
        if (!WaitUntilNoneRuns(folder, kQuietWaitMs, &found)) NoteUndone(UndoneRunning);
        return true;
    }
    for (;;) {
        char question[2048];
        ComposeQuestion(found, question, sizeof question);
        if (MessageBoxA(NULL, question, GetString(IDS_UNINSTALL_CAPTION),
                        MB_RETRYCANCEL | MB_ICONWARNING | MB_SETFOREGROUND) != IDRETRY)
            return false;
        AskToClose(found);
        if (WaitUntilNoneRuns(folder, kRetryWaitMs, &found)) return true;
    }
}
