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
    DWORD n = GetModuleFileNameA(NULL, out, kPathCapacity);
    // A path that filled the whole buffer was cut by the system (no terminator on NT).
    if (n == 0 || n >= kPathCapacity) {
        out[0] = '\0';
        return false;
    }
    return true;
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
