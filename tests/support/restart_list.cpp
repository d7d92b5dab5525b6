#include "support/restart_list.h"
#include <windows.h>
#include <sstream>
#include "support/sandbox.h"
#include "support/tempfolder.h"

namespace {
const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
} // namespace

std::string WininitPath()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows) + "\\wininit.ini";
}

std::vector<std::pair<std::string, std::string>> PendingOperations()
{
    std::vector<std::pair<std::string, std::string>> out;
    DWORD type = 0;
    std::string data;
    if (!ReadValue(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations", &type, &data)) return out;
    std::vector<std::string> strings;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == '\0') {
            strings.push_back(data.substr(start, i - start));
            start = i + 1;
        }
    for (size_t i = 0; i + 1 < strings.size(); i += 2) {
        const std::string& source = strings[i];
        out.emplace_back(source.compare(0, 4, "\\??\\") == 0 ? source.substr(4) : source, strings[i + 1]);
    }
    return out;
}

std::vector<std::string> RestartDeletions()
{
    std::vector<std::string> out;
    if (IsNtFamily()) {
        for (const auto& operation : PendingOperations())
            if (operation.second.empty() && !operation.first.empty()) out.push_back(operation.first);
    } else {
        std::istringstream lines(ReadFile(WininitPath()));
        std::string line;
        bool inRename = false;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[') inRename = line == "[rename]";
            else if (inRename && line.compare(0, 4, "NUL=") == 0) out.push_back(line.substr(4));
        }
    }
    return out;
}

void ForgetRestartDeletions()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "PendingFileRenameOperations");
        RegCloseKey(key);
    }
    DeleteFileA(WininitPath().c_str());
}
