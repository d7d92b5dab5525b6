// Set-up with every option followed by an uninstall leaves the machine as it was: the
// registry (HKEY_LOCAL_MACHINE\Software in both views, HKEY_CURRENT_USER\Software) and
// drive C: compared whole before and after, apart from the system's own bookkeeping.
// Also the whole program when a machine-wide key may not be written: the work left undone
// is kept for a second uninstall, which finishes it. Each case installs the real
// uninstall.exe in a folder of its own and runs "/setup /s" and "/uninstall /s" on the
// prefix's real registry, links and files.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string.h>
#include <string>
#include <vector>
#include "base/product.h"
#include "driver/driver.h"
#include "setup_ui/options.h"
#include "support/process.h"
#include "support/sandbox.h"
#include "support/shellfolders.h"
#include "support/tempfolder.h"
#include "support/uidriver.h"
#include "uninstall/script_text.h"
#include "uninstall/uninstall.h"

namespace {

const char kSettings[] = "Software\\Bramix";

std::string TempPath()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return temp;
}

// ---- Snapshots ----------------------------------------------------------------------

void ListKey(HKEY key, const std::string& prefix, REGSAM view, std::vector<std::string>& out)
{
    static char name[16384];
    static BYTE data[1 << 20];
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = sizeof name, size = sizeof data, type = 0;
        if (RegEnumValueA(key, i, name, &nameLength, NULL, &type, data, &size) != ERROR_SUCCESS) break;
        std::string line = prefix + " [" + std::string(name, nameLength) + "] " + std::to_string(type) + ":";
        static const char hex[] = "0123456789abcdef";
        for (DWORD j = 0; j < size; ++j) {
            line += hex[data[j] >> 4];
            line += hex[data[j] & 15];
        }
        out.push_back(line);
    }
    std::vector<std::string> subkeys;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameLength, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        subkeys.push_back(std::string(name, nameLength));
    }
    for (const std::string& sub : subkeys) {
        out.push_back(prefix + "\\" + sub);
        HKEY child;
        if (RegOpenKeyExA(key, sub.c_str(), 0, KEY_READ | view, &child) == ERROR_SUCCESS) {
            ListKey(child, prefix + "\\" + sub, view, out);
            RegCloseKey(child);
        }
    }
}

void ListFolder(const std::string& folder, std::vector<std::string>& out)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(path + "\\");
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ListFolder(path, out);
        } else {
            out.push_back(path + " " + std::to_string(found.nFileSizeLow));
        }
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

// One line a key, value, file or folder.
std::vector<std::string> Snapshot()
{
    std::vector<std::string> out;
    const struct {
        HKEY root;
        const char* name;
        const char* path;
        REGSAM view;
    } trees[] = {
        {HKEY_LOCAL_MACHINE, "HKLM64", "Software", KEY_WOW64_64KEY},
        {HKEY_LOCAL_MACHINE, "HKLM32", "Software", KEY_WOW64_32KEY},
        {HKEY_CURRENT_USER, "HKCU", "Software", 0},
    };
    for (const auto& t : trees) {
        HKEY key;
        if (RegOpenKeyExA(t.root, t.path, 0, KEY_READ | t.view, &key) != ERROR_SUCCESS) continue;
        ListKey(key, std::string(t.name) + "\\" + t.path, t.view, out);
        RegCloseKey(key);
    }
    ListFolder("C:", out);
    std::sort(out.begin(), out.end());
    return out;
}

// What the system itself changes while the two runs go on, whatever the program does:
// none of it is the program's. Under Wine 8 (measured in fresh prefixes): the session's
// copy of system parameters that a new desktop process sets (the mouse settings), and the
// shell's own settings of the user, which the group's shell window writes the first time
// one opens ("...\Explorer\Advanced"). The script's interpreter and the test's own version
// setting, made before the first snapshot and removed after the second, leave no line. On
// Windows the shell's caches fall under the same "...\Explorer" key; the MUI cache under
// "Local Settings" and the prefetch folder would join this list.
bool SystemsOwn(const std::string& line)
{
    static const char* const kSystems[] = {
        "HKCU\\Software\\Wine\\Temporary System Parameters",
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    };
    for (const char* prefix : kSystems)
        if (line.compare(0, strlen(prefix), prefix) == 0) return true;
    return false;
}

std::vector<std::string> Difference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> out, filtered;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    for (const std::string& line : out)
        if (!SystemsOwn(line)) filtered.push_back(line);
    return filtered;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size() && i < 60; ++i) out += "  " + lines[i].substr(0, 300) + "\n";
    if (lines.size() > 60) out += "  ... " + std::to_string(lines.size() - 60) + " more\n";
    return out;
}

// ---- The fixture --------------------------------------------------------------------

class WholeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(NULL);
        ASSERT_TRUE(WatchMessageBoxes());
        script_ = TempPath() + SELF_REMOVAL_SCRIPT_NAME;
    }
    void TearDown() override
    {
        // What a failed run may have left.
        if (KeyExists(HKEY_CURRENT_USER, kSettings) || KeyExists(HKEY_LOCAL_MACHINE, kSettings)) RemoveIntegration();
        RegDeleteTreeA(HKEY_CURRENT_USER, kSettings);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSettings);
        CoUninitialize();
    }

    // The program with a few files and their list.
    void Install(const std::string& folder)
    {
        MakeFolder(folder);
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder + "\\uninstall.exe").c_str(), FALSE)) << folder;
        for (const char* f : {"Bramix.exe", "qyxext.dll", "bramix.hlp", "Qyx.txt"})
            WriteFile(folder + "\\" + f, std::string("sample ") + f);
        WriteFile(folder + "\\Uninstall.lst", "Bramix.exe\r\nqyxext.dll\r\nbramix.hlp\r\nQyx.txt\r\nuninstall.exe\r\n");
    }

    // Runs the installed program quietly in its folder: it shows nothing and ends by itself.
    DWORD RunUnattended(const std::string& folder, const std::string& arguments)
    {
        HANDLE process = StartProcess("\"" + folder + "\\uninstall.exe\" " + arguments, folder);
        EXPECT_TRUE(process) << folder;
        if (!process) return 0xFFFFFFFF;
        ProcessResult r = FinishShowingNothing(process, arguments);
        EXPECT_TRUE(r.finished) << arguments << " waited for something";
        return r.exitCode;
    }

    // Every choice on, in the user's settings, for "/setup /s" to apply.
    void ChooseEverything()
    {
        for (const ArchiveType& type : ArchiveTypes)
            WriteDword(HKEY_CURRENT_USER, std::string(kSettings) + "\\Setup\\" + type.FirstExtension, "Set", 1);
        for (const char* links : {"Desktop", "StartMenu", "Programs"})
            WriteDword(HKEY_CURRENT_USER, std::string(kSettings) + "\\Setup\\Links", links, 1);
        for (const char* flag : {"ShellExt", "CascadedMenu", "MenuIcons"})
            WriteDword(HKEY_CURRENT_USER, std::string(kSettings) + "\\Setup", flag, 1);
    }

    void SilentSetup(const std::string& folder)
    {
        EXPECT_EQ(0u, RunUnattended(folder, "/setup /s"));
        CloseFolderWindow(links_.programs, 10000, false);
    }

    ScopedWindowsVersion family_{"uninstall.exe", nullptr};
    TempFolder temp_;
    struct {
        std::string programs = SpecialFolder(CSIDL_PROGRAMS) + "\\Bramix";
    } links_;
    std::string script_;
};

// Others' keys that set-up takes over or passes by, in the machine's classes and in the
// user's own (which the NT family shows over the machine's: neither receives the take-over).
class WholeRunWithOthers : public WholeRun {
protected:
    void SetUp() override
    {
        WholeRun::SetUp();
        for (const char* e : {".zip", ".rev"}) {
            const std::string machine = std::string("Software\\Classes\\") + e;
            WriteRaw(HKEY_LOCAL_MACHINE, machine, "", REG_EXPAND_SZ, "Other.Type\0", 11);
            WriteString(HKEY_LOCAL_MACHINE, machine, "Content Type", std::string(600, 'c'));
            WriteRaw(HKEY_LOCAL_MACHINE, machine + "\\OpenWithProgids", "Other.Type", REG_NONE, "", 0);
            WriteString(HKEY_LOCAL_MACHINE, machine + "\\ShellNew", "NullFile", "");
        }
        WriteString(HKEY_CURRENT_USER, "Software\\Classes\\.zip", "", "User.Zip");
        WriteRaw(HKEY_CURRENT_USER, "Software\\Classes\\.zip\\OpenWithProgids", "User.Zip", REG_NONE, "", 0);
    }
    void TearDown() override
    {
        WholeRun::TearDown();
        for (const char* e : {".zip", ".rev"}) RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string("Software\\Classes\\") + e).c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\.zip");
    }
};

TEST_F(WholeRunWithOthers, SetUpWithEverythingThenUninstallLeavesNoTrace)
{
    const std::string folder = temp_ / "Bramix";
    const std::vector<std::string> before = Snapshot();
    Install(folder);
    ChooseEverything();
    SilentSetup(folder);
    ASSERT_EQ("Bramix.ZIP", ReadString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip", ""));
    ASSERT_EQ("Bramix.REV", ReadString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.rev", ""));
    EXPECT_EQ("User.Zip", ReadString(HKEY_CURRENT_USER, "Software\\Classes\\.zip", ""));
    EXPECT_EQ(0u, RunUnattended(folder, "/uninstall /s"));
    EXPECT_TRUE(WaitUntilGone({folder, script_})) << "the installation folder or the script is still there";
    const std::vector<std::string> after = Snapshot();
    const std::vector<std::string> gone = Difference(before, after), added = Difference(after, before);
    EXPECT_TRUE(gone.empty() && added.empty()) << "gone:\n" << Lines(gone) << "added:\n" << Lines(added);
}

// A key under HKEY_LOCAL_MACHINE that everyone may read and nobody may change while the
// object lives (made when missing); its access list is restored at the end.
class LockedKey {
public:
    explicit LockedKey(const std::string& path) : path_(path)
    {
        HKEY key;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, READ_CONTROL | WRITE_DAC, NULL, &key, NULL) !=
            ERROR_SUCCESS)
            return;
        saved_.resize(4096);
        DWORD size = (DWORD)saved_.size();
        bool read = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_.data(), &size) == ERROR_SUCCESS;
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = NULL;
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        std::vector<BYTE> acl(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone));
        InitializeAcl((PACL)acl.data(), (DWORD)acl.size(), ACL_REVISION);
        AddAccessAllowedAce((PACL)acl.data(), ACL_REVISION, KEY_READ | WRITE_DAC, everyone);
        FreeSid(everyone);
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, (PACL)acl.data(), FALSE);
        locked_ = read && RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
        RegCloseKey(key);
        HKEY probe;
        refused_ = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &probe) == ERROR_ACCESS_DENIED;
        if (!refused_ && probe) RegCloseKey(probe);
    }
    ~LockedKey() { Free(); }
    LockedKey(const LockedKey&) = delete;
    LockedKey& operator=(const LockedKey&) = delete;
    // True when the system really refuses a writer.
    bool Locked() const { return locked_ && refused_; }
    void Free()
    {
        if (!locked_) return;
        HKEY key;
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, WRITE_DAC, &key)) << path_;
        EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, saved_.data())) << path_;
        RegCloseKey(key);
        locked_ = false;
    }

private:
    std::string path_;
    std::vector<BYTE> saved_;
    bool locked_ = false, refused_ = false;
};

class UnwritableMachine : public WholeRun {
protected:
    void SetUp() override
    {
        if (!IsNtFamily()) GTEST_SKIP() << "the 9x family has no access lists on keys";
        WholeRun::SetUp();
        // Another program owns ".zip".
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip");
        WriteString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip", "", "OtherZip.Archive");
        WriteString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip", "Content Type", "application/zip");
        zipBefore_ = DumpKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip");
        qyxBefore_ = DumpKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.qyx");
    }
    void TearDown() override
    {
        if (!IsNtFamily()) return;
        WholeRun::TearDown();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip");
    }
    std::string zipBefore_, qyxBefore_;
};

// A give-back that may not write the machine's key keeps its record, the user's settings,
// the uninstaller with its list and its entry, and ends with a non-zero exit code; running
// the uninstaller again, once the key is free, gives the owner back and leaves nothing of
// the program's.
TEST_F(UnwritableMachine, AGiveBackRefusedIsFinishedByASecondUninstall)
{
    const std::string folder = temp_ / "Bramix";
    Install(folder);
    SilentSetup(folder);
    ASSERT_EQ("Bramix.ZIP", ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    {
        LockedKey zip("Software\\Classes\\.zip");
        ASSERT_TRUE(zip.Locked());
        EXPECT_EQ((DWORD)kExitWorkLeftUndone, RunUnattended(folder, "/uninstall /s"));
        zip.Free();
    }
    EXPECT_EQ("Bramix.ZIP", ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ("OtherZip.Archive", ReadString(HKEY_LOCAL_MACHINE, "Software\\Bramix\\Backup\\.zip", "Type"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSettings)) << "the settings the give-back needs went";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY)) << "the entry that starts the second run went";
    // The files went; the uninstaller and its list stay for the second run.
    EXPECT_EQ(std::vector<std::string>({"Uninstall.lst", "uninstall.exe"}), FolderNames(folder));
    // Everything else was given back or removed.
    EXPECT_NE("Bramix", ReadString(HKEY_CLASSES_ROOT, ".qyx", ""));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Bramix"));

    EXPECT_EQ(0u, RunUnattended(folder, "/uninstall /s"));
    EXPECT_TRUE(WaitUntilGone({folder, script_})) << "the installation folder or the script is still there";
    EXPECT_EQ(zipBefore_, DumpKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip"));
    EXPECT_EQ(qyxBefore_, DumpKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.qyx"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettings));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettings));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));
}

// A record that cannot be written: set-up takes no extension over.
TEST_F(UnwritableMachine, ABackupThatCannotBeWrittenLeavesTheExtensionUntouched)
{
    const std::string folder = temp_ / "Bramix";
    Install(folder);
    {
        LockedKey machine(kSettings);
        ASSERT_TRUE(machine.Locked());
        SilentSetup(folder);
        machine.Free();
    }
    // The extension's own values; Bramix's entry in its "Open with" list is another
    // registration, which records nothing in the machine key.
    std::string zip;
    for (const std::string& line : ListTree(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip"))
        if (line.compare(0, 15, "OpenWithProgids") != 0) zip += line + "\n";
    EXPECT_EQ("[Content Type] = application/zip\n[] = OtherZip.Archive\n", zip);
    EXPECT_NE("Bramix", ReadString(HKEY_CLASSES_ROOT, ".qyx", ""));
    EXPECT_EQ(0u, RunUnattended(folder, "/uninstall /s"));
    EXPECT_TRUE(WaitUntilGone({folder, script_})) << "the installation folder or the script is still there";
    EXPECT_EQ(zipBefore_, DumpKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.zip"));
    EXPECT_EQ(qyxBefore_, DumpKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.qyx"));
}

} // namespace
