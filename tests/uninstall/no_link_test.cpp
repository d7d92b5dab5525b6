// Nothing the whole uninstall deletes by name is deleted through a link: Wine shows a Unix
// symbolic link to a file as a plain file, and deleting it by path removes its target. The
// real uninstall.exe in an installation folder of the test's own (NT family: the 9x family
// has no links, and its path calls would reach through Wine's).
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "driver/driver.h"
#include "support/drives.h"
#include "support/process.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"

namespace {

TEST(NoLinkTest, FileLinksInTheProgramFolderLeaveTheirTargets)
{
    if (!IsNtFamily()) GTEST_SKIP() << "no links on the 9x family";
    ScopedWindowsVersion family("uninstall.exe", nullptr);
    TempFolder temp;
    const std::string folder = temp / "Bramix";
    const std::string outside = temp / "Outside";
    const std::string tmp = temp / "tmp";
    MakeFolder(folder);
    MakeFolder(outside);
    MakeFolder(tmp);
    ScopedEnvironment tmpVariable("TMP", tmp);
    ScopedEnvironment tempVariable("TEMP", tmp);
    ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder + "\\uninstall.exe").c_str(), FALSE));
    // The list itself a link to someone else's file, which reads as a list; a listed entry
    // and a help index file links to others' files.
    const std::string list = "data.txt\r\ndoc.txt\r\nuninstall.exe\r\n";
    WriteFile(outside + "\\their.lst", list);
    WriteFile(folder + "\\data.txt", "data");
    const char* const targets[] = {"doc.txt", "bramix.gid"};
    for (const char* name : targets) WriteFile(outside + "\\" + name, "theirs");
    UnixSymlink listLink(folder + "\\Uninstall.lst", outside + "\\their.lst");
    UnixSymlink docLink(folder + "\\doc.txt", outside + "\\doc.txt");
    UnixSymlink indexLink(folder + "\\bramix.gid", outside + "\\bramix.gid");
    ASSERT_TRUE(listLink.Made() && docLink.Made() && indexLink.Made());

    // The listed link stays: work left undone, which the caller hears of; no later run can
    // do more for it, so the program goes all the same.
    ProcessResult r = RunProcess("\"" + folder + "\\uninstall.exe\" /uninstall /s", temp.Path(), 60000);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ((DWORD)kExitWorkLeftUndone, r.exitCode);
    EXPECT_TRUE(WaitUntilGone({folder + "\\uninstall.exe"}));
    EXPECT_FALSE(PathExists(folder + "\\data.txt"));
    EXPECT_EQ(list, ReadFile(outside + "\\their.lst"));
    for (const char* name : targets) EXPECT_EQ("theirs", ReadFile(outside + "\\" + name)) << name;
}

} // namespace
