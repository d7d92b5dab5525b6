#include "support/script_traces.h"
#include <windows.h>
#include <ctype.h>
#include <string.h>
#include <algorithm>

namespace {

bool IsScriptName(const char* name)
{
    // "Uninstall_Qyx" [digits] ".Bat", in any case.
    const char head[] = "uninstall_qyx";
    if (_strnicmp(name, head, sizeof head - 1) != 0) return false;
    const char* p = name + sizeof head - 1;
    while (isdigit((unsigned char)*p)) ++p;
    return _stricmp(p, ".bat") == 0;
}

bool IsScriptFolderName(const char* name)
{
    if (_strnicmp(name, "qyx", 3) != 0 || strlen(name) != 11) return false;
    for (const char* p = name + 3; *p; ++p)
        if (!isxdigit((unsigned char)*p)) return false;
    return true;
}

void Collect(const std::string& folder, std::vector<std::string>& out)
{
    if (folder.empty()) return;
    std::string base = folder.back() == '\\' ? folder : folder + "\\";
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((base + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder ? IsScriptFolderName(found.cFileName) : IsScriptName(found.cFileName))
            out.push_back(base + found.cFileName + (isFolder ? "\\" : ""));
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

std::string Normal(const std::string& folder)
{
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(folder.c_str(), sizeof full, full, NULL);
    std::string out = n && n < sizeof full ? std::string(full, n) : folder;
    if (!out.empty() && out.back() == '\\') out.pop_back();
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return (char)tolower((unsigned char)c); });
    return out;
}

} // namespace

std::vector<std::string> ScriptTraces(const std::vector<std::string>& moreFolders)
{
    std::vector<std::string> folders = moreFolders;
    char path[MAX_PATH];
    DWORD n = GetTempPathA(sizeof path, path);
    if (n && n < sizeof path) folders.push_back(path);
    n = GetWindowsDirectoryA(path, sizeof path);
    if (n && n < sizeof path) {
        folders.push_back(path);
        folders.push_back(std::string(path) + "\\Temp");
    }
    // Each folder once, however it is spelt.
    std::vector<std::string> seen, out;
    for (const std::string& folder : folders) {
        std::string key = Normal(folder);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        Collect(folder, out);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> ScriptTracesLeft(unsigned long timeoutMs, const std::vector<std::string>& moreFolders)
{
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<std::string> left = ScriptTraces(moreFolders);
        if (left.empty() || GetTickCount() - start >= timeoutMs) return left;
        Sleep(50);
    }
}

MachineTempBlocked::MachineTempBlocked()
{
    char windows[MAX_PATH];
    UINT n = GetSystemWindowsDirectoryA(windows, sizeof windows);
    if (n == 0 || n >= sizeof windows) return;
    temp_ = std::string(windows) + "\\Temp";
    aside_ = temp_ + ".bramix-test-aside";
    moved_ = MoveFileA(temp_.c_str(), aside_.c_str()) != FALSE;
    if (!moved_) return;
    HANDLE file = CreateFileA(temp_.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    blocked_ = file != INVALID_HANDLE_VALUE;
    if (blocked_) CloseHandle(file);
}

MachineTempBlocked::~MachineTempBlocked()
{
    if (!moved_) return;
    if (blocked_) DeleteFileA(temp_.c_str());
    MoveFileA(aside_.c_str(), temp_.c_str());
}
