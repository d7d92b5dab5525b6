// What set-up adds to an installation goes with the uninstall: the real uninstall.exe in
// an installation folder of the test's own, set up and removed quietly, leaves no folder
// behind when the list names only what the installer copied.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "base/product.h"
#include "support/process.h"
#include "support/product_traces.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"

namespace {

class Leftovers : public ::testing::Test {
protected:
    // The prefix holds nothing of the program's before a test, and what a test made goes
    // by the tests' own list after it.
    void SetUp() override
    {
        std::vector<std::string> left = ProductTraces();
        RemoveProductTraces();
        ASSERT_EQ(std::vector<std::string>(), left) << "left by an earlier test or run";
    }
    void TearDown() override { RemoveProductTraces(); }

    ScopedWindowsVersion family_{"uninstall.exe", nullptr};
    ScopedWindowsVersion helperFamily_{"install_helper.exe", nullptr};
    TempFolder temp_;
};

TEST_F(Leftovers, AnUninstallOfTheListedFilesLeavesNoFolder)
{
    const std::string folder = temp_ / "Bramix";
    MakeFolder(folder + "\\docs");
    ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder + "\\uninstall.exe").c_str(), FALSE));
    for (const char* name : {"Bramix.exe", "qyxext.dll", "bramix.hlp", "docs\\manual.txt"})
        WriteFile(folder + "\\" + name, name);
    WriteFile(folder + "\\" PRODUCT_LIST_FILE,
              "Bramix.exe\r\nqyxext.dll\r\nbramix.hlp\r\ndocs\r\ndocs\\manual.txt\r\nuninstall.exe\r\n");

    // The set-up run, with every choice on, from the installation folder.
    const std::string helper = folder + "\\install_helper.exe";
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\install_helper.exe").c_str(), helper.c_str(), FALSE));
    ProcessResult setup = RunProcess("\"" + helper + "\"", folder, 60000);
    DeleteFileA(helper.c_str());
    ASSERT_TRUE(setup.finished);
    ASSERT_EQ(0u, setup.exitCode);
    // Systems after 4.10 name template files in the program folder.
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    const bool templateFiles = info.dwMajorVersion > 4 || info.dwMinorVersion > 10;
    EXPECT_EQ(templateFiles, PathExists(folder + "\\qyxnew.dat"));
    EXPECT_EQ(templateFiles, PathExists(folder + "\\zipnew.dat"));

    ProcessResult uninstall = RunProcess("\"" + folder + "\\uninstall.exe\" /uninstall /s", temp_.Path(), 60000);
    ASSERT_TRUE(uninstall.finished);
    EXPECT_EQ(0u, uninstall.exitCode);
    EXPECT_TRUE(WaitUntilGone({folder})) << (PathExists(folder + "\\qyxnew.dat") ? "qyxnew.dat is left" : "");
}

// A template file that the installer changed is its own: without a list entry it stays.
TEST_F(Leftovers, AChangedTemplateFileIsTheInstallers)
{
    const std::string folder = temp_ / "Bramix";
    MakeFolder(folder);
    ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder + "\\uninstall.exe").c_str(), FALSE));
    WriteFile(folder + "\\zipnew.dat", "the installer's own");
    WriteFile(folder + "\\" PRODUCT_LIST_FILE, "uninstall.exe\r\n");
    ProcessResult uninstall = RunProcess("\"" + folder + "\\uninstall.exe\" /uninstall /s", temp_.Path(), 60000);
    ASSERT_TRUE(uninstall.finished);
    EXPECT_EQ(0u, uninstall.exitCode);
    EXPECT_TRUE(WaitUntilGone({folder + "\\uninstall.exe"}));
    EXPECT_EQ("the installer's own", ReadFile(folder + "\\zipnew.dat"));
}

} // namespace
