#include <gtest/gtest.h>
#include <string>
#include "base/product.h"
#include "integration/integration.h"
#include "support/drives.h"
#include "support/process.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"

namespace {

class UninstallEntryTest : public SandboxedTest {
protected:
    // Registers the entry from a copy of the probe in folder (which may be a drive root,
    // ending in a backslash); the size estimate in KiB, or -1 when there is none.
    long long EstimateFrom(const std::string& folder)
    {
        const std::string probe = In(folder, "uninstall_entry_probe.exe");
        EXPECT_TRUE(CopyFileA((ProgramFolder() + "\\uninstall_entry_probe.exe").c_str(), probe.c_str(), FALSE));
        ProcessResult r = RunProcess("\"" + probe + "\" " + sandbox_.ScratchPath(HKEY_CLASSES_ROOT) + " " +
                                         sandbox_.ScratchPath(HKEY_CURRENT_USER) + " " +
                                         sandbox_.ScratchPath(HKEY_LOCAL_MACHINE),
                                     folder, 60000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(0u, r.exitCode);
        elapsedMs_ = r.elapsedMs;
        EXPECT_EQ("\"" + probe + "\"", ReadString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "UninstallString"));
        DWORD type = 0;
        std::string data;
        if (!ReadValue(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "EstimatedSize", &type, &data)) return -1;
        EXPECT_EQ((DWORD)REG_DWORD, type);
        EXPECT_EQ(4u, data.size());
        return data.size() == 4 ? *(const DWORD*)data.data() : -2;
    }

    static std::string In(const std::string& folder, const std::string& name)
    {
        return folder.back() == '\\' ? folder + name : folder + "\\" + name;
    }

    static unsigned long long SizeOf(const std::string& path)
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
        return ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    }

    // An installation of the listed files and of files that the list does not name; the
    // sum of the listed files' sizes in bytes, the probe's included.
    static unsigned long long Install(const std::string& folder)
    {
        WriteFile(In(folder, "Bramix.exe"), std::string(1500000, 'x'));
        WriteFile(In(folder, "a.bin"), std::string(1000, 'a'));
        MakeFolder(In(folder, "sub\\deeper"));
        WriteFile(In(folder, "sub\\b.bin"), std::string(2048, 'b'));
        WriteFile(In(folder, "sub\\deeper\\c.bin"), std::string(1, 'c'));
        WriteFile(In(folder, "empty.bin"), "");
        // Not listed: left by the user, or named in ways that could reach elsewhere.
        WriteFile(In(folder, "unlisted.bin"), std::string(300000, 'u'));
        WriteFile(In(folder, "sub\\unlisted.bin"), std::string(300000, 'u'));
        const std::string list =
            "Bramix.exe\r\n"
            "a.bin\r\n"
            "sub\r\n"
            "sub\\b.bin \t\r\n"
            "sub\\deeper\n"
            "sub\\deeper\\c.bin\r\n"
            "\r\n"
            "empty.bin\r\n"
            "missing.bin\r\n"
            "*.bin\r\n"
            "sub\\..\\unlisted.bin\r\n"
            "\\unlisted.bin\r\n"
            "uninstall_entry_probe.exe";
        WriteFile(In(folder, PRODUCT_LIST_FILE), list + "\r\n" + In(folder, "unlisted.bin"));
        return 1500000 + 1000 + 2048 + 1 + SizeOf(ProgramFolder() + "\\uninstall_entry_probe.exe");
    }

    DWORD elapsedMs_ = 0;
};

TEST_F(UninstallEntryTest, EveryValueOfTheEntry)
{
    RegisterUninstall();
    const std::string key = PRODUCT_UNINSTALL_KEY;
    const std::string self = ProgramPath();
    const struct {
        const char* name;
        DWORD type;
        std::string data;  // without the terminator for strings
    } expected[] = {
        {"DisplayName", REG_SZ, "Bramix archiver"},
        {"UninstallString", REG_SZ, "\"" + self + "\""},
        {"QuietUninstallString", REG_SZ, "\"" + self + "\" /uninstall /s"},
        {"DisplayIcon", REG_SZ, self + ",0"},
        {"DisplayVersion", REG_SZ, "1.0"},
        {"Publisher", REG_SZ, "The Bramix developers"},
        {"InstallLocation", REG_SZ, ProgramFolder()},
        {"NoModify", REG_DWORD, std::string("\x01\0\0\0", 4)},
        {"NoRepair", REG_DWORD, std::string("\x01\0\0\0", 4)},
        {"URLInfoAbout", REG_SZ, "https://www.bramix.example/"},
    };
    for (const auto& e : expected) {
        DWORD type = 0;
        std::string data;
        ASSERT_TRUE(ReadValue(HKEY_LOCAL_MACHINE, key, e.name, &type, &data)) << e.name;
        EXPECT_EQ(e.type, type) << e.name;
        if (type == REG_SZ) {
            ASSERT_FALSE(data.empty());
            EXPECT_EQ('\0', data.back()) << e.name << " stored without its terminator";
            data.pop_back();
        }
        EXPECT_EQ(e.data, data) << e.name;
    }
    // No list file lies beside the test programs: there is nothing to estimate.
    ASSERT_FALSE(PathExists(ProgramFolder() + "\\" PRODUCT_LIST_FILE));
    EXPECT_EQ("<missing>", ReadString(HKEY_LOCAL_MACHINE, key, "EstimatedSize"));
}

// The estimate is the size of the files the list names, in KiB rounded up; folders,
// missing files, wildcards and entries that could name something elsewhere count nothing,
// and neither do files the list does not name.
TEST_F(UninstallEntryTest, SizeOfTheListedFiles)
{
    TempFolder folder;
    const unsigned long long listed = Install(folder.Path());
    long long kib = EstimateFrom(folder.Path());
    EXPECT_EQ((long long)((listed + 1023) / 1024), kib);
    // The program alone is over a megabyte.
    EXPECT_GT(kib, 1000);

    // Set-up run again without the list: the earlier figure goes.
    DeleteFileA((folder / PRODUCT_LIST_FILE).c_str());
    EXPECT_EQ(-1, EstimateFrom(folder.Path()));
}

// The system runs the entry as a command line: from a folder whose path holds blanks it
// starts the program there, never a "Program.exe" planted where the path's first word ends.
TEST_F(UninstallEntryTest, TheCommandStartsTheProgramPastBlanks)
{
    TempFolder temp;
    const std::string folder = temp / "Program Files\\Bramix";
    MakeFolder(folder);
    WriteFile(In(folder, PRODUCT_LIST_FILE), "uninstall_entry_probe.exe\r\n");
    EstimateFrom(folder);
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\uninstall_entry_probe.exe").c_str(), (temp / "Program.exe").c_str(), FALSE));

    std::string command = ReadString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "UninstallString");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ASSERT_TRUE(CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, temp.Path().c_str(),
                               &startup, &process));
    char image[MAX_PATH + 1];
    DWORD size = sizeof image;
    BOOL named = QueryFullProcessImageNameA(process.hProcess, 0, image, &size);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(named);
    EXPECT_EQ(In(folder, "uninstall_entry_probe.exe"), std::string(image, size));
}

// A program in the root of a drive counts its listed files, not the drive.
TEST_F(UninstallEntryTest, ProgramInTheRootOfADrive)
{
    TempFolder temp;
    MakeFolder(temp / "drive");
    MappedDrive drive(temp / "drive");
    ASSERT_FALSE(drive.Root().empty()) << "no drive letter could be mapped";
    const std::string root = drive.Root();
    const unsigned long long listed = Install(root);
    // Much that the list does not name, as on a system drive.
    for (int i = 0; i < 200; ++i) WriteFile(root + "other-" + std::to_string(i) + ".bin", std::string(20000, 'o'));
    EXPECT_EQ((long long)((listed + 1023) / 1024), EstimateFrom(root));
    EXPECT_EQ(root, ReadString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "InstallLocation"));
    const DWORD inRoot = elapsedMs_;

    // The same installation in a folder takes as long.
    MakeFolder(temp / "folder");
    Install(temp / "folder");
    EstimateFrom(temp / "folder");
    EXPECT_LT(inRoot, elapsedMs_ * 3 + 2000) << "in a folder: " << elapsedMs_ << " ms";
}

} // namespace
