// The program group and the links at uninstall, with the real set-up and uninstall.exe in an
// installation folder of the test's own, on the prefix's real registry and shell folders:
// what set-up made goes, by the place set-up recorded, and nothing where the user's shell
// folders point now.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <string>
#include <vector>
#include "support/process.h"
#include "support/sandbox.h"
#include "support/shellfolders.h"
#include "support/tempfolder.h"

namespace {

const char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// A per-user shell folder pointed at another folder while the object lives.
class ScopedShellFolder {
public:
    ScopedShellFolder(const char* name, const std::string& folder) : name_(name)
    {
        had_ = ReadValue(HKEY_CURRENT_USER, kUserShellFolders, name_, &type_, &data_);
        WriteString(HKEY_CURRENT_USER, kUserShellFolders, name_, folder);
    }
    ~ScopedShellFolder()
    {
        if (had_) {
            WriteRaw(HKEY_CURRENT_USER, kUserShellFolders, name_, type_, data_.data(), (DWORD)data_.size());
        } else {
            HKEY key;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
                RegDeleteValueA(key, name_.c_str());
                RegCloseKey(key);
            }
        }
    }
    ScopedShellFolder(const ScopedShellFolder&) = delete;
    ScopedShellFolder& operator=(const ScopedShellFolder&) = delete;

private:
    std::string name_;
    bool had_ = false;
    DWORD type_ = 0;
    std::string data_;
};

class GroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeFolder(folder_);
        MakeFolder(tmp_);
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder_ + "\\uninstall.exe").c_str(), FALSE));
        WriteFile(folder_ + "\\Uninstall.lst", "uninstall.exe\r\n");
    }

    // The set-up run: every choice applied from the installation folder.
    void Integrate()
    {
        std::string helper = folder_ + "\\install_helper.exe";
        ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\install_helper.exe").c_str(), helper.c_str(), FALSE));
        ProcessResult r = RunProcess("\"" + helper + "\"", folder_, 60000);
        DeleteFileA(helper.c_str());
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(0u, r.exitCode);
    }

    void RunQuietly()
    {
        ProcessResult r = RunProcess("\"" + folder_ + "\\uninstall.exe\" /uninstall /s", temp_.Path(), 60000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(0u, r.exitCode);
        EXPECT_TRUE(WaitUntilGone({folder_}));
    }

    ScopedWindowsVersion family_{"uninstall.exe", nullptr};
    ScopedWindowsVersion helperFamily_{"install_helper.exe", nullptr};
    TempFolder temp_;
    const std::string folder_ = temp_ / "Bramix";
    const std::string tmp_ = temp_ / "tmp";
    ScopedEnvironment tmpVariable_{"TMP", tmp_};
    ScopedEnvironment tempVariable_{"TEMP", tmp_};
};

// The per-user Programs, Desktop and Start Menu folders pointed, after set-up, at a folder
// holding someone else's "Bramix" group with a file in it and a "Bramix.lnk": all of that
// stays, and the group and links that set-up made are gone.
TEST_F(GroupTest, ShellFoldersPointedElsewhereAfterSetUpAreNotTouched)
{
    const std::vector<std::string> made = {SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Bramix.lnk",
                                           SpecialFolder(CSIDL_STARTMENU) + "\\Bramix.lnk",
                                           SpecialFolder(CSIDL_PROGRAMS) + "\\Bramix"};
    Integrate();
    for (const std::string& path : made) ASSERT_TRUE(PathExists(path)) << path;
    const std::string elsewhere = temp_ / "Elsewhere";
    MakeFolder(elsewhere + "\\Bramix");
    WriteFile(elsewhere + "\\Bramix\\precious.txt", "precious");
    WriteFile(elsewhere + "\\Bramix\\Bramix.lnk", "theirs");
    WriteFile(elsewhere + "\\Bramix.lnk", "theirs too");
    {
        ScopedShellFolder programs("Programs", elsewhere);
        ScopedShellFolder desktop("Desktop", elsewhere);
        ScopedShellFolder startMenu("Start Menu", elsewhere);
        RunQuietly();
    }
    EXPECT_EQ("precious", ReadFile(elsewhere + "\\Bramix\\precious.txt"));
    EXPECT_EQ("theirs", ReadFile(elsewhere + "\\Bramix\\Bramix.lnk"));
    EXPECT_EQ("theirs too", ReadFile(elsewhere + "\\Bramix.lnk"));
    for (const std::string& path : made) EXPECT_FALSE(PathExists(path)) << path;
    if (IsNtFamily()) {
        EXPECT_FALSE(PathExists(SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\Bramix"));
    }
}

} // namespace
