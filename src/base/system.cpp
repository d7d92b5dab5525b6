#include "base/system.h"
#include "base/text.h"

void BuildLeadByteTable()
{
    CPINFO info;
    LeadByteTable[256] = (GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1) ? 1 : 0;
    for (int v = 0; v < 256; ++v) LeadByteTable[v] = IsDBCSLeadByte((BYTE)v) ? 1 : 0;
}

int CompareTextNoCase(const char* a, const char* b)
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a, -1, b, -1) - 2;
}

static int g_platformId = -1;
static int g_majorVersion;

// The system's own answer: ntdll's RtlGetVersion (Windows 2000 on), which a compatibility
// layer that a user sets does not change, unlike GetVersionExA, which such a layer answers
// as Windows 98 would. The 9x family's ntdll has no such export; neither has NT 4.0's, and
// neither family knows compatibility layers, so there GetVersionExA is the system's word.
static bool SystemVersion(int* platformId, int* majorVersion)
{
    typedef LONG(WINAPI * RtlGetVersionFn)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    RtlGetVersionFn getVersion = ntdll ? (RtlGetVersionFn)(void*)GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    if (!getVersion) return false;
    OSVERSIONINFOW info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    if (getVersion(&info) < 0) return false;
    *platformId = (int)info.dwPlatformId;
    *majorVersion = (int)info.dwMajorVersion;
    return true;
}

int WinNtMajorVersion()
{
    if (g_platformId == -1 && !SystemVersion(&g_platformId, &g_majorVersion)) {
        OSVERSIONINFOA info;
        ZeroMemory(&info, sizeof info);
        info.dwOSVersionInfoSize = sizeof info;
        GetVersionExA(&info);
        g_platformId = (int)info.dwPlatformId;
        g_majorVersion = (int)info.dwMajorVersion;
    }
    return g_platformId == VER_PLATFORM_WIN32_NT ? g_majorVersion : 0;
}

bool ProgramPath(char* out)
{
    char started[kPathCapacity];
    DWORD n = GetModuleFileNameA(NULL, started, sizeof started);
    // A path that filled the whole buffer was cut by the system (no terminator on NT).
    if (n == 0 || n >= sizeof started) {
        out[0] = '\0';
        return false;
    }
    // Windows gives the path the process was started by, which may be a short one.
    return LongPathOf(started, out) || CopyText(out, kPathCapacity, started);
}

bool LongPathOf(const char* path, char* out)
{
    // Looked up on each call: a local static's guarded start would bring in the thread
    // runtime, whose imports the oldest systems lack.
    typedef DWORD(WINAPI * LongPathCall)(LPCSTR, LPSTR, DWORD);
    LongPathCall longPath = (LongPathCall)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetLongPathNameA");
    if (!longPath) return LongPathByNames(path, out);
    DWORD n = longPath(path, out, kPathCapacity);
    if (n == 0 || n >= kPathCapacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool LongPathByNames(const char* path, char* out)
{
    out[0] = '\0';
    // The root stays as it is: "X:\" or "\\server\share\".
    const char* rest;
    if (path[0] && path[1] == ':' && path[2] == '\\') {
        rest = path + 3;
    } else if (path[0] == '\\' && path[1] == '\\') {
        rest = path + 2;
        for (int separators = 0; separators < 2; rest = NextChar(rest)) {
            if (!*rest) return false;
            if (*rest == '\\') ++separators;
        }
    } else {
        return false;
    }
    char built[kPathCapacity];
    if (!CopyTextPart(built, sizeof built, path, (size_t)(rest - path))) return false;
    while (*rest) {
        const char* end = rest;
        while (*end && *end != '\\') end = NextChar(end);
        char name[kPathCapacity];
        if (end == rest || !CopyTextPart(name, sizeof name, rest, (size_t)(end - rest))) return false;
        // Each name must be one entry: no pattern, no "." or "..".
        for (const char* p = name; *p; p = NextChar(p))
            if (*p == '*' || *p == '?') return false;
        if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) return false;
        size_t length = TextLength(built);
        WIN32_FIND_DATAA found;
        if (!AppendText(built, sizeof built, name)) return false;
        HANDLE find = FindFirstFileA(built, &found);
        if (find == INVALID_HANDLE_VALUE) return false;
        FindClose(find);
        built[length] = '\0';
        if (!AppendText(built, sizeof built, found.cFileName)) return false;
        rest = end;
        if (*rest) {
            if (!AppendText(built, sizeof built, "\\")) return false;
            rest = NextChar(rest);
        }
    }
    return CopyText(out, kPathCapacity, built) || (out[0] = '\0', false);
}

bool ShortPathOf(const char* path, char* out)
{
    DWORD n = GetShortPathNameA(path, out, kPathCapacity);
    if (n == 0 || n >= kPathCapacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool ModuleSiblingPath(const char* name, char* out)
{
    return ProgramPath(out) && ReplaceNameOfPath(out, kPathCapacity, name);
}

bool LaunchProcess(char* commandLine, const char* workingFolder, DWORD waitMs)
{
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, workingFolder, &startup,
                        &process))
        return false;
    if (waitMs) WaitForSingleObject(process.hProcess, waitMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
