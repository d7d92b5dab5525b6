#include "uninstall/whole_run.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include "base/product.h"
#include "base/text.h"
#include "setup_ui/options.h"
#include "support/product_traces.h"
#include "support/restart_list.h"
#include "support/sandbox.h"
#include "support/script_traces.h"
#include "support/shellfolders.h"
#include "support/uidriver.h"

namespace {

#define kShellExtensionClass "{B41DB860-8EE4-11D2-9906-E49FADC173CA}"

std::string MadeFolder(const std::string& path)
{
    MakeFolder(path);
    return path;
}

} // namespace

std::set<std::string> RegistrySnapshot()
{
    std::vector<std::pair<HKEY, std::string>> keys;
    for (const ArchiveType& type : ArchiveTypes) {
        std::string group = type.Extensions;
        size_t start = 0;
        for (size_t i = 1; i <= group.size(); ++i)
            if (i == group.size() || group[i] == '.') {
                keys.push_back({HKEY_CLASSES_ROOT, group.substr(start, i - start)});
                start = i;
            }
    }
    char volume[8];
    for (int n = 0; n < 100; ++n) {
        FormatText(volume, sizeof volume, ".q%02d", n);
        keys.push_back({HKEY_CLASSES_ROOT, volume});
    }
    for (const char* k : {"Bramix", "Bramix.ZIP", "Bramix.REV", ".rev", "CLSID\\" kShellExtensionClass, "*\\shellex", "Folder\\shellex",
                          "Drive\\shellex", "Directory\\shellex", "exefile\\shellex"})
        keys.push_back({HKEY_CLASSES_ROOT, k});
    for (const char* k : {PRODUCT_UNINSTALL_KEY, PRODUCT_APP_PATHS_KEY, PRODUCT_MACHINE_KEY,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved"})
        keys.push_back({HKEY_LOCAL_MACHINE, k});
    keys.push_back({HKEY_CURRENT_USER, PRODUCT_SETTINGS_KEY});
    std::set<std::string> lines;
    for (const auto& key : keys) {
        const char* root = key.first == HKEY_CLASSES_ROOT ? "HKCR\\" : key.first == HKEY_LOCAL_MACHINE ? "HKLM\\" : "HKCU\\";
        std::istringstream dump(DumpKey(key.first, key.second));
        for (std::string line; std::getline(dump, line);) lines.insert(root + key.second + "\\" + line);
    }
    return lines;
}

HWND WaitForBoxOf(HANDLE process, DWORD timeoutMs)
{
    DWORD pid = GetProcessId(process);
    DWORD start = GetTickCount();
    for (;;) {
        if (HWND box = FindAnyDialogOf(pid)) return box;
        if (WaitForSingleObject(process, 20) != WAIT_TIMEOUT || GetTickCount() - start >= timeoutMs)
            return FindAnyDialogOf(pid);
    }
}

WholeRun::WholeRun() : tmp_(MadeFolder(temp_ / "tmp"))
{
    EXPECT_TRUE(WatchMessageBoxes());
    ForgetRestartDeletions();
    RemoveProductTraces();
}

WholeRun::~WholeRun()
{
    ForgetRestartDeletions();
    // The restart that the tests never make.
    for (const std::string& holding : HoldingFolders()) DeleteTree(holding);
    // By the tests' own list: a fault of the program's removal must not become part of
    // the next test's baseline.
    RemoveProductTraces();
}

bool WholeRun::Install(const std::string& folder, const std::string& list, const std::vector<std::string>& files,
                       const std::string& program)
{
    MakeFolder(folder);
    std::string uninstaller = folder + "\\uninstall.exe";
    if (!CopyFileA(program.c_str(), uninstaller.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot copy " << program;
        return false;
    }
    WriteFile(folder + "\\" PRODUCT_LIST_FILE, list);
    for (const std::string& name : files) {
        std::string path = folder + "\\" + name;
        MakeFolder(path.substr(0, path.rfind('\\')));
        WriteFile(path, name);
    }
    std::string helper = folder + "\\install_helper.exe";
    if (!CopyFileA((ProgramFolder() + "\\install_helper.exe").c_str(), helper.c_str(), FALSE)) {
        ADD_FAILURE() << "no install_helper.exe";
        return false;
    }
    ProcessResult r = RunProcess("\"" + helper + "\"", folder, 60000);
    DeleteFileA(helper.c_str());
    if (!r.finished || r.exitCode != 0 || !KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY)) {
        ADD_FAILURE() << "set-up failed: exit code " << r.exitCode;
        return false;
    }
    return true;
}

HANDLE WholeRun::StartQuietly(const std::string& folder) const
{
    return StartProcess("\"" + folder + "\\uninstall.exe\" /uninstall /s", temp_.Path());
}

DWORD WholeRun::RunQuietly(const std::string& folder) const
{
    HANDLE process = StartQuietly(folder);
    if (!process) {
        ADD_FAILURE() << "cannot start the uninstaller in " << folder;
        return ~0u;
    }
    ProcessResult r = FinishShowingNothing(process, "the quiet uninstall");
    return r.finished ? r.exitCode : ~0u;
}

bool WholeRun::ScriptEnded() const
{
    // By names alone: a file opened to be read could hold the script just when the
    // interpreter deletes it, and so keep its folder.
    DWORD start = GetTickCount();
    for (;;) {
        if (FolderNames(tmp_).empty() && ScriptTraces().empty()) return true;
        if (GetTickCount() - start >= 30000) return false;
        Sleep(50);
    }
}

WindowedProgram::WindowedProgram(const std::string& commandLine, const std::string& folder, const std::string& log,
                                 bool stays)
    : log_(log)
{
    DeleteFileA(log_.c_str());
    ScopedEnvironment logVariable("BRAMIX_WINDOWED_LOG", log_);
    ScopedEnvironment staying("BRAMIX_WINDOWED_STAYS", "1");
    if (!stays) SetEnvironmentVariableA("BRAMIX_WINDOWED_STAYS", NULL);
    process_ = StartProcess(commandLine, folder);
    DWORD start = GetTickCount();
    while (process_ && ReadFile(log_).find("shown") == std::string::npos && GetTickCount() - start < 20000) Sleep(20);
    EXPECT_EQ("shown\n", ReadFile(log_));
}

void WindowedProgram::End()
{
    if (!process_) return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 10000);
    CloseHandle(process_);
    process_ = NULL;
}
