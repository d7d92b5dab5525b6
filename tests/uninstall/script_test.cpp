// The self-removal script against what a user without elevation can set: the console's
// code page, the search path, a variable that drops the current folder from it. The real
// uninstall.exe in installation folders of the test's own.
#include <gtest/gtest.h>
#include <windows.h>
#include <set>
#include <string>
#include <vector>
#include "support/process.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"
#include "uninstall/script_folder.h"
#include "uninstall/script_text.h"
#include "uninstall/uninstall.h"

namespace {

std::string MachineTemp()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows) + "\\Temp";
}

// The script folders ("Qyx" and eight hex digits) in the machine's temporary folder.
std::set<std::string> MachineScriptFolders()
{
    std::set<std::string> out;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((MachineTemp() + "\\Qyx*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return out;
    do {
        char event[64];
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            ScriptStartedEventName(found.cFileName, event, sizeof event))
            out.insert(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return out;
}

bool Empty(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") empty = false;
    } while (empty && FindNextFileA(search, &found));
    FindClose(search);
    return empty;
}

class ScriptTest : public ::testing::Test {
protected:
    void Install(const std::string& folder)
    {
        MakeFolder(folder);
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder + "\\uninstall.exe").c_str(), FALSE));
        WriteFile(folder + "\\data.txt", "data");
        WriteFile(folder + "\\Uninstall.lst", "data.txt\r\nuninstall.exe\r\n");
    }

    void RunQuietly(const std::string& folder)
    {
        ProcessResult r = RunProcess("\"" + folder + "\\uninstall.exe\" /uninstall /s", temp_.Path(), 60000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(0u, r.exitCode);
    }

    std::vector<std::string> NewScriptFolders() const
    {
        std::vector<std::string> out;
        for (const std::string& name : MachineScriptFolders())
            if (!before_.count(name)) out.push_back(name);
        return out;
    }

    // The program folder gone, and nothing of the script left in either temporary folder.
    ::testing::AssertionResult Finished(const std::string& folder) const
    {
        if (!WaitUntilGone({folder})) return ::testing::AssertionFailure() << folder << " is still there";
        DWORD start = GetTickCount();
        while (!(Empty(tmp_) && NewScriptFolders().empty())) {
            if (GetTickCount() - start > 30000)
                return ::testing::AssertionFailure() << "the script's files stay: " << NewScriptFolders().size()
                                                     << " folder(s) in the machine's temporary folder";
            Sleep(50);
        }
        return ::testing::AssertionSuccess();
    }

    ScopedWindowsVersion family_{"uninstall.exe", nullptr};
    const std::set<std::string> before_ = MachineScriptFolders();
    TempFolder temp_;
    const std::string tmp_ = [this] {
        MakeFolder(temp_ / "tmp");
        return temp_ / "tmp";
    }();
    ScopedEnvironment tmpVariable_{"TMP", tmp_};
    ScopedEnvironment tempVariable_{"TEMP", tmp_};
};

// The console's code page is the user's to set (here UTF-8): the script is ASCII, so that
// every code page reads the same paths in it, and the program folder with letters beyond
// ASCII goes whole.
TEST_F(ScriptTest, TextIsAsciiForAProgramFolderWithOtherLetters)
{
    if (!IsNtFamily()) GTEST_SKIP() << "the 9x family's script is written in the OEM code page";
    if (GetACP() != 1252) GTEST_SKIP() << "the folder's name needs the Western code page";
    HKEY console;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Console", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &console, NULL));
    DWORD utf8 = 65001;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(console, "CodePage", 0, REG_DWORD, (const BYTE*)&utf8, sizeof utf8));

    const std::string folder = temp_ / "Bramix Pezu\xF1" "ero \xE9t\xE9";
    Install(folder);
    // Held here, the mutex that the script's pause waits for keeps the script waiting.
    HANDLE running = CreateMutexA(NULL, TRUE, kUninstallRunningName);
    ASSERT_TRUE(running);
    RunQuietly(folder);
    std::vector<std::string> made = NewScriptFolders();
    std::string script = made.size() == 1 ? ReadFile(MachineTemp() + "\\" + made[0] + "\\" SELF_REMOVAL_SCRIPT_NAME)
                                          : "<no single script folder>";
    ReleaseMutex(running);
    CloseHandle(running);
    EXPECT_EQ(1u, made.size());
    EXPECT_EQ(0u, script.find("\"%QYXPROGRAM%\" /wait\r\n")) << script;
    for (char c : script) EXPECT_LT((unsigned char)c, 0x80u) << script;
    EXPECT_TRUE(Finished(folder));
    RegDeleteValueA(console, "CodePage");
    RegCloseKey(console);
}

// A script of the same name on the user's search path, with the variable that makes cmd
// skip the current folder for a command named without a path, never runs: the script is
// called by its full path, under a search path of the uninstaller's own.
TEST_F(ScriptTest, AScriptOfTheSameNameOnTheUsersPathDoesNotRun)
{
    const std::string planted = temp_ / "on path";
    MakeFolder(planted);
    const std::string mark = temp_ / "planted-ran.txt";
    WriteFile(planted + "\\" SELF_REMOVAL_SCRIPT_NAME, "echo ran> \"" + mark + "\"\r\n");
    char path[32768];
    DWORD n = GetEnvironmentVariableA("PATH", path, sizeof path);
    ASSERT_TRUE(n > 0 && n < sizeof path);
    ScopedEnvironment searchPath("PATH", planted + ";" + path);
    ScopedEnvironment noCurrent("NoDefaultCurrentDirectoryInExePath", "1");

    const std::string folder = temp_ / "Bramix";
    Install(folder);
    RunQuietly(folder);
    EXPECT_TRUE(Finished(folder));
    EXPECT_FALSE(PathExists(mark)) << "the planted script ran";
    // The mark works: the planted script leaves it when it runs.
    ASSERT_TRUE(RunProcess("cmd.exe /c \"" + planted + "\\" SELF_REMOVAL_SCRIPT_NAME "\"", temp_.Path(), 30000).finished);
    EXPECT_TRUE(PathExists(mark));
}

// Wine's cmd expands a '%' that a variable's value brings into a batch line once more;
// Windows' cmd takes the value as it stands. (So the script names every path that it can
// as it stands, '%' doubled; a path beyond ASCII with a '%' in it is what Wine gets
// wrong.) Should Wine change, this fails.
TEST_F(ScriptTest, WinesCmdExpandsAVariablesValueAgain)
{
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != NULL;
    const std::string batch = temp_ / "show.bat";
    const std::string out = temp_ / "shown.txt";
    WriteFile(batch, "echo [%BRAMIX_OUTER%]> \"" + out + "\"\r\n");
    ScopedEnvironment outer("BRAMIX_OUTER", "a%BRAMIX_INNER%b"), inner("BRAMIX_INNER", "x");
    ASSERT_TRUE(RunProcess("cmd.exe /d /c \"" + batch + "\"", temp_.Path(), 30000).finished);
    EXPECT_EQ(wine ? "[axb]\r\n" : "[a%BRAMIX_INNER%b]\r\n", ReadFile(out));
}

} // namespace
