// The whole uninstaller under faults of its surroundings: a temporary folder it cannot
// write to, a listed file another program holds open, a list of many deep entries. Each
// run is quiet ("/uninstall /s"): it must show nothing, end with 0 (3 where it says work is
// left undone) and harm nothing else.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "driver/driver.h"
#include "support/drives.h"
#include "support/process.h"
#include "support/sandbox.h"
#include "support/script_traces.h"
#include "support/tempfolder.h"
#include "support/uidriver.h"

namespace {


const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
const char kRestartDeletions[] = "PendingFileRenameOperations";

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hadRestartDeletions_ = ReadValue(HKEY_LOCAL_MACHINE, kSessionManager, kRestartDeletions, &restartType_,
                                         &restartDeletions_);
        ASSERT_TRUE(WatchMessageBoxes());
        ASSERT_EQ(std::vector<std::string>(), ScriptTraces()) << "left by an earlier run";
        folder_ = temp_ / "Bramix";
        MakeFolder(folder_);
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder_ + "\\uninstall.exe").c_str(), FALSE));
    }
    void TearDown() override
    {
        // Every run's script has ended and taken itself and its folder along.
        EXPECT_EQ(std::vector<std::string>(), ScriptTracesLeft());
        // What a run left for the next restart must not reach the prefix's next start.
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        if (hadRestartDeletions_)
            RegSetValueExA(key, kRestartDeletions, 0, restartType_, (const BYTE*)restartDeletions_.data(),
                           (DWORD)restartDeletions_.size());
        else
            RegDeleteValueA(key, kRestartDeletions);
        RegCloseKey(key);
    }

    // Runs the installed uninstaller quietly, for at most limitMs; returns how long it ran,
    // from its start to its end.
    DWORD RunQuietly(DWORD limitMs = 120000, DWORD exitCode = 0)
    {
        const DWORD started = GetTickCount();
        HANDLE process = StartProcess("\"" + folder_ + "\\uninstall.exe\" /uninstall /s", temp_.Path());
        EXPECT_TRUE(process);
        if (!process) return 0;
        DWORD pid = GetProcessId(process);
        HWND shown = NULL;
        DWORD start = GetTickCount();
        while (WaitForSingleObject(process, 20) == WAIT_TIMEOUT && GetTickCount() - start < limitMs)
            if (!shown) shown = FindAnyDialogOf(pid);
        EXPECT_EQ(NULL, shown) << WindowText(shown) << ": " << MessageBoxText(shown);
        if (shown) PressButton(shown, IDOK);
        ProcessResult r = FinishProcess(process, 30000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(exitCode, r.exitCode);
        return GetTickCount() - started;
    }

    TempFolder temp_;
    std::string folder_;
    bool hadRestartDeletions_ = false;
    DWORD restartType_ = 0;
    std::string restartDeletions_;
};

// The user's temporary folder is the user's to change: the NT family's script lies in the
// machine's own, so a user's TEMP that cannot be written stops nothing.
TEST_F(FaultTest, UnwritableUserTemporaryFolderStopsNothing)
{
    // A missing folder, and a file where the folder should be.
    std::string blocker = temp_ / "not-a-folder";
    WriteFile(blocker, "x");
    for (const std::string& temp : {temp_ / "missing\\deeper", blocker}) {
        SCOPED_TRACE(temp);
        MakeFolder(folder_);
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder_ + "\\uninstall.exe").c_str(), FALSE));
        WriteFile(folder_ + "\\Uninstall.lst", "Bramix.exe\r\n");
        WriteFile(folder_ + "\\Bramix.exe", "program");
        {
            ScopedEnvironment tmp("TMP", temp), tempVariable("TEMP", temp);
            RunQuietly();
        }
        EXPECT_TRUE(WaitUntilGone({folder_})) << "the program and its folder stay";
        EXPECT_EQ(std::vector<std::string>(), ScriptTracesLeft());
        EXPECT_FALSE(PathExists(temp_ / "missing"));
        EXPECT_EQ("x", ReadFile(blocker));
    }
}

// Where no script can be made, the list is still worked off, and the program, its folder
// and its list stay for the run that finishes; the exit code says so.
TEST_F(FaultTest, NoPlaceForTheScriptLeavesTheProgramAndItsList)
{
    WriteFile(folder_ + "\\Uninstall.lst", "Bramix.exe\r\n");
    WriteFile(folder_ + "\\Bramix.exe", "program");
    {
        MachineTempBlocked blocked;
        ASSERT_TRUE(blocked.Blocked());
        RunQuietly(120000, 3);
    }
    EXPECT_EQ(std::vector<std::string>(), ScriptTraces());
    EXPECT_FALSE(PathExists(folder_ + "\\Bramix.exe"));  // the list was still worked off
    EXPECT_TRUE(PathExists(folder_ + "\\uninstall.exe"));
    EXPECT_TRUE(PathExists(folder_ + "\\Uninstall.lst"));
}

// Held without delete sharing, a listed file can be neither deleted nor moved aside for the
// next restart: the rest goes, the caller hears of it, and the uninstaller and its list
// stay for a second run, which finishes once the file is free.
TEST_F(FaultTest, AListedFileHeldOpenStaysForASecondRun)
{
    WriteFile(folder_ + "\\Uninstall.lst", "held.dat\r\nfree.dat\r\nuninstall.exe\r\n");
    WriteFile(folder_ + "\\held.dat", "held");
    WriteFile(folder_ + "\\free.dat", "free");
    HANDLE held = CreateFileA((folder_ + "\\held.dat").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    DWORD elapsed = RunQuietly(120000, kExitWorkLeftUndone);
    EXPECT_LT(elapsed, 30000u);
    EXPECT_FALSE(PathExists(folder_ + "\\free.dat"));
    EXPECT_TRUE(PathExists(folder_ + "\\held.dat"));
    EXPECT_TRUE(PathExists(folder_ + "\\uninstall.exe"));
    EXPECT_TRUE(PathExists(folder_ + "\\Uninstall.lst"));
    EXPECT_EQ(std::vector<std::string>(), ScriptTraces()) << "a script was started";

    CloseHandle(held);
    RunQuietly();
    EXPECT_TRUE(WaitUntilGone({folder_}));
}

TEST_F(FaultTest, ManyDeepEntriesListedParentsFirstAllGo)
{
    // Twenty-five folders one inside the other, five files in each, every folder listed before
    // what it holds: each pass can remove one folder level only.
    const int depth = 25;
    std::string list, relative;
    std::vector<std::string> files;
    for (int level = 0; level < depth; ++level) {
        relative += (level ? "\\d" : "d") + std::to_string(level % 10);
        MakeFolder(folder_ + "\\" + relative);
        list += relative + "\r\n";
    }
    std::string walk;
    for (int level = 0; level < depth; ++level) {
        walk += (level ? "\\d" : "d") + std::to_string(level % 10);
        for (int i = 0; i < 5; ++i) {
            std::string file = walk + "\\f" + std::to_string(i) + ".txt";
            WriteFile(folder_ + "\\" + file, "x");
            list += file + "\r\n";
        }
    }
    list += "uninstall.exe\r\n";
    WriteFile(folder_ + "\\Uninstall.lst", list);
    DWORD elapsed = RunQuietly();
    EXPECT_LT(elapsed, 90000u);  // one pass per level, not one per entry and level
    EXPECT_FALSE(PathExists(folder_ + "\\d0"));
    EXPECT_TRUE(WaitUntilGone({folder_}));
}

TEST_F(FaultTest, AHundredThousandEntriesTwentyDeepAllGo)
{
    // Fifty branches of twenty folders one inside the other, 99 files in each folder: 100,000
    // entries with the program, each folder listed before what it holds. Each pass removes
    // one folder level, so the run takes twenty-odd passes over the whole list.
    // The tree is made on the Unix side, by one shell script: file by file through Wine
    // it took most of the test's time, and how it is made is not what is tested here.
    const int branches = 50, depth = 20, filesPerFolder = 99;
    std::string list, script = "cd \"$1\" || exit 1\n";
    list.reserve(4 * 1024 * 1024);
    for (int b = 0; b < branches; ++b) {
        std::string relative = "b" + std::to_string(b), unixRelative = relative;
        for (int level = 0; level < depth; ++level) {
            if (level) {
                relative += "\\l" + std::to_string(level);
                unixRelative += "/l" + std::to_string(level);
            }
            list += relative + "\r\n";
            script += "mkdir " + unixRelative + " && cd " + unixRelative + " && touch";
            for (int f = 0; f < filesPerFolder; ++f) {
                list += relative + "\\f" + std::to_string(f) + "\r\n";
                script += " f" + std::to_string(f);
            }
            script += " && cd \"$1\" || exit 1\n";
        }
    }
    list += "uninstall.exe\r\n";
    WriteFile(folder_ + "\\Uninstall.lst", list);
    const std::string made = temp_ / "tree.made";
    script += "touch \"$2\"\n";
    WriteFile(temp_ / "tree.sh", script);
    ASSERT_TRUE(RunUnix("Z:\\bin\\sh \"" + UnixPath(temp_ / "tree.sh") + "\" \"" + UnixPath(folder_) + "\" \"" +
                            UnixPath(made) + "\"",
                        [&] { return PathExists(made); }, 120000));
    // A sample of what the script made, as the program will see it.
    for (const char* entry : {"b0\\f0", "b0\\l1\\l2\\f98", "b49\\l1\\l2\\l3\\l4\\l5\\l6\\l7\\l8\\l9\\l10\\l11\\l12\\l13\\l14\\l15\\l16\\l17\\l18\\l19\\f98"})
        ASSERT_TRUE(PathExists(folder_ + "\\" + entry)) << entry;

    // A bound far above the passes' need, and far below what one pass per entry would take.
    RunQuietly(600000);
    for (int b = 0; b < branches; ++b) EXPECT_FALSE(PathExists(folder_ + "\\b" + std::to_string(b))) << b;
    EXPECT_TRUE(WaitUntilGone({folder_}));  // the list, too, once the script has run
}

} // namespace
