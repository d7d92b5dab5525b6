#include "support/drives.h"
#include <windows.h>
#include <vector>

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

} // namespace

std::string UnixPath(const std::string& windowsPath)
{
    typedef char*(CDECL * UnixNameFn)(const WCHAR*);
    UnixNameFn unixName =
        (UnixNameFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (!unixName) return "";
    WCHAR wide[MAX_PATH * 2];
    if (!MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2)) return "";
    char* name = unixName(wide);
    if (!name) return "";
    std::string out = name;
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

bool RunUnix(const std::string& commandLine, const std::function<bool()>& done, unsigned long timeoutMs)
{
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info)) return false;
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

MappedDrive::MappedDrive(const std::string& folder)
{
    std::string c = UnixPath("C:\\");  // ".../dosdevices/c:/"
    size_t at = c.rfind("/c:");
    if (at == std::string::npos) return;
    DWORD used = GetLogicalDrives();
    for (char letter = 'y'; letter >= 'm'; --letter) {
        if (used & (1u << (letter - 'a'))) continue;
        // A letter the system does not report is free; a stale link of it is replaced.
        std::string link = c.substr(0, at + 1) + letter + ":";
        std::string root = std::string(1, (char)(letter - 'a' + 'A')) + ":\\";
        if (RunUnix("Z:\\bin\\ln -sfn \"" + UnixPath(folder) + "\" \"" + link + "\"", [&] { return Exists(root); })) {
            link_ = link;
            root_ = root;
        }
        return;
    }
}

MappedDrive::~MappedDrive()
{
    if (!link_.empty()) RunUnix("Z:\\bin\\rm -f \"" + link_ + "\"", [&] { return !Exists(root_); });
}

UnixSymlink::UnixSymlink(const std::string& link, const std::string& target) : link_(link), unixLink_(UnixPath(link))
{
    std::string to = UnixPath(target);
    made_ = !unixLink_.empty() && !to.empty() &&
            RunUnix("Z:\\bin\\ln -s \"" + to + "\" \"" + unixLink_ + "\"", [&] { return Exists(link_); });
}

UnixSymlink::~UnixSymlink()
{
    if (made_) RunUnix("Z:\\bin\\rm -f \"" + unixLink_ + "\"", [&] { return !Exists(link_); });
}
