// An uninstall that could not finish says so: a quiet one by its exit code, an interactive
// one by a box naming what is left. Either keeps the uninstaller, its list and its entry,
// and running it again once the obstacle is gone finishes the work.
#include <gtest/gtest.h>
#include <algorithm>
#include "base/product.h"
#include "support/script_traces.h"
#include "support/sandbox.h"
#include "support/uidriver.h"
#include "uninstall/whole_run.h"

namespace {

const char kList[] = "Bramix.exe\r\ndocs\\manual.txt\r\ndocs\r\nuninstall.exe\r\n";

class WorkLeftUndone : public ::testing::TestWithParam<bool> {};

TEST_P(WorkLeftUndone, IsReportedAndFinishedByASecondRun)
{
    const bool quiet = GetParam();
    WholeRun run;
    const std::string folder = run.Temp() / "Bramix";
    ASSERT_TRUE(run.Install(folder, kList, {"Bramix.exe", "docs\\manual.txt"}));
    // Another program whose current directory is the listed folder "docs": the folder
    // cannot be removed while it runs, and it runs from elsewhere, so the uninstall does
    // not ask it to close.
    WindowedProgram holder("\"" + ProgramFolder() + "\\windowed_program.exe\"", folder + "\\docs",
                           run.Temp() / "holder.log", true);
    // An empty folder cannot be removed while it is in use: the fact this test rests on.
    DeleteFileA((folder + "\\docs\\manual.txt").c_str());
    ASSERT_FALSE(RemoveDirectoryA((folder + "\\docs").c_str()) || !PathExists(folder + "\\docs"))
        << "an empty folder in use was removed";
    MakeFolder(folder + "\\docs");
    WriteFile(folder + "\\docs\\manual.txt", "docs\\manual.txt");

    if (quiet) {
        EXPECT_EQ(3u, run.RunQuietly(folder));
    } else {
        HANDLE uninstaller = StartProcess("\"" + folder + "\\uninstall.exe\"", run.Temp().Path());
        ASSERT_TRUE(uninstaller);
        HWND confirmation = WaitForBoxOf(uninstaller, 20000);
        ASSERT_TRUE(confirmation);
        PressButton(confirmation, IDYES);
        WaitForWindowGone(confirmation, 5000);
        HWND report = WaitForBoxOf(uninstaller, 20000);
        ASSERT_TRUE(report);
        EXPECT_EQ("Uninstall Bramix", WindowText(report));
        EXPECT_EQ("Bramix could not be removed completely. Left:\n\n- files or folders of Bramix\n\n"
                  "Run the uninstall again to finish it.",
                  MessageBoxText(report));
        EXPECT_STREQ("warning", IconStyleName(MessageBoxIcon(report)));
        PressButton(report, IDOK);
        ProcessResult r = FinishProcess(uninstaller, 60000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(0u, r.exitCode);
    }
    // Everything else went; what a second run needs stayed, and no script runs.
    EXPECT_EQ((std::vector<std::string>{PRODUCT_LIST_FILE " = " + std::string(kList), "docs\\"}),
              [&] {
                  std::vector<std::string> files = Files(folder);
                  files.erase(std::remove_if(files.begin(), files.end(),
                                             [](const std::string& f) { return f.compare(0, 16, "uninstall.exe = ") == 0; }),
                              files.end());
                  return files;
              }());
    EXPECT_TRUE(PathExists(folder + "\\uninstall.exe"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));
    EXPECT_TRUE(run.ScriptEnded()) << "a script was started";

    holder.End();
    EXPECT_EQ(0u, run.RunQuietly(folder));
    EXPECT_TRUE(WaitUntilGone({folder}) && run.ScriptEnded()) << ::testing::PrintToString(Files(folder));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));
}

INSTANTIATE_TEST_SUITE_P(QuietAndInteractive, WorkLeftUndone, ::testing::Values(true, false));

// The self-removal script cannot be written (the temporary folder it goes to is a file:
// the machine's on the NT family, the user's on the 9x family): the uninstaller stays, and
// so does its entry, from which a second run finishes.
TEST(WorkLeftUndoneByTheScript, KeepsTheEntryForASecondRun)
{
    WholeRun run;
    const std::string folder = run.Temp() / "Bramix";
    ASSERT_TRUE(run.Install(folder, kList, {"Bramix.exe", "docs\\manual.txt"}));
    const std::string blocked = run.Temp() / "not-a-folder";
    WriteFile(blocked, "x");
    if (IsNtFamily()) {
        MachineTempBlocked machineTemp;
        ASSERT_TRUE(machineTemp.Blocked());
        EXPECT_EQ(3u, run.RunQuietly(folder));
    } else {
        ScopedEnvironment tmp("TMP", blocked), temp("TEMP", blocked);
        EXPECT_EQ(3u, run.RunQuietly(folder));
    }
    EXPECT_EQ("x", ReadFile(blocked));
    EXPECT_FALSE(PathExists(folder + "\\Bramix.exe"));
    for (const char* name : {"uninstall.exe", PRODUCT_LIST_FILE}) EXPECT_TRUE(PathExists(folder + "\\" + name)) << name;
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));

    EXPECT_EQ(0u, run.RunQuietly(folder));
    EXPECT_TRUE(WaitUntilGone({folder}) && run.ScriptEnded()) << ::testing::PrintToString(Files(folder));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));
}

} // namespace
