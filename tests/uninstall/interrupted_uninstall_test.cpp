// An uninstall ended at any moment between its steps (a crash, a power cut, a forced end)
// is finished by running the uninstaller again from its folder: the registry ends as an
// uninterrupted uninstall leaves it, with the earlier owners back, and the program and its
// folder are gone. The test build of the uninstaller ends itself at the moment given.
#include <gtest/gtest.h>
#include "base/product.h"
#include "support/sandbox.h"
#include "uninstall/whole_run.h"

namespace {

const char kList[] =
    "Bramix.exe\r\n"
    "qyxlng.dll\r\n"
    "qyxext.dll\r\n"
    "docs\\manual.txt\r\n"
    "docs\r\n"
    "uninstall.exe\r\n";
const std::vector<std::string> kFiles = {"Bramix.exe", "qyxlng.dll", "qyxext.dll", "docs\\manual.txt", "bramix.gid"};

// Another program's extensions, which set-up takes over and the uninstall must give back.
struct ForeignOwners {
    ForeignOwners()
    {
        // The prefix's own would be lost at the end.
        planted = !KeyExists(HKEY_CLASSES_ROOT, ".zip") && !KeyExists(HKEY_CLASSES_ROOT, ".arc");
        if (!planted) {
            ADD_FAILURE() << "the prefix has a .zip or .arc of its own";
            return;
        }
        WriteString(HKEY_CLASSES_ROOT, ".zip", "", "OtherZip");
        WriteString(HKEY_CLASSES_ROOT, ".zip", "Content Type", "application/zip");
        WriteString(HKEY_CLASSES_ROOT, ".arc", "", "OtherArc");
    }
    ~ForeignOwners()
    {
        if (planted)
            for (const char* key : {".zip", ".arc"}) RegDeleteTreeA(HKEY_CLASSES_ROOT, key);
    }
    bool planted;
};

std::string ProgramToRun() { return ProgramFolder() + "\\uninstall_stoppable.exe"; }

// What an uninterrupted quiet uninstall leaves in the registry.
std::set<std::string> UninterruptedResult(const std::set<std::string>& before)
{
    WholeRun run;
    std::string folder = run.Temp() / "Bramix";
    if (!run.Install(folder, kList, kFiles, ProgramToRun())) return {};
    EXPECT_NE(before, RegistrySnapshot());
    EXPECT_EQ(0u, run.RunQuietly(folder));
    EXPECT_TRUE(WaitUntilGone({folder}) && run.ScriptEnded()) << ::testing::PrintToString(Files(folder));
    return RegistrySnapshot();
}

TEST(InterruptedUninstall, RunningItAgainFinishesTheWorkFromEveryMoment)
{
    ForeignOwners owners;
    const std::set<std::string> before = RegistrySnapshot();
    const std::set<std::string> finished = UninterruptedResult(before);
    ASSERT_FALSE(finished.empty());
    // The earlier owners are back.
    EXPECT_EQ("OtherZip", ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ("application/zip", ReadString(HKEY_CLASSES_ROOT, ".zip", "Content Type"));
    EXPECT_EQ("OtherArc", ReadString(HKEY_CLASSES_ROOT, ".arc", ""));

    int moments = 0;
    for (int step = 1; step < 40; ++step) {
        SCOPED_TRACE("ended at moment " + std::to_string(step));
        WholeRun run;
        std::string folder = run.Temp() / "Bramix";
        ASSERT_TRUE(run.Install(folder, kList, kFiles, ProgramToRun()));
        DWORD first;
        {
            ScopedEnvironment stop("BRAMIX_STOP_AT_STEP", std::to_string(step));
            first = run.RunQuietly(folder);
        }
        if (first != 99) {
            // Past the last moment: the run was whole.
            EXPECT_EQ(0u, first);
            EXPECT_TRUE(WaitUntilGone({folder}) && run.ScriptEnded());
            break;
        }
        ++moments;
        // Ended before its script: the folder can start the uninstall again, and while
        // the product's files are there, so can the uninstall entry.
        ASSERT_TRUE(PathExists(folder + "\\uninstall.exe"));
        ASSERT_TRUE(PathExists(folder + "\\" PRODUCT_LIST_FILE));
        EXPECT_TRUE(!PathExists(folder + "\\Bramix.exe") || KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));
        EXPECT_EQ(0u, run.RunQuietly(folder));
        EXPECT_TRUE(WaitUntilGone({folder}) && run.ScriptEnded()) << ::testing::PrintToString(Files(folder));
        EXPECT_EQ(finished, RegistrySnapshot());
        EXPECT_EQ("OtherZip", ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    }
    // Between every two steps, from the closing of running programs to the machine key.
    EXPECT_GE(moments, 13);
}

} // namespace
