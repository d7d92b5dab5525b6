// A program running from the program folder is found, whatever names its path is given by,
// and asked to close before its files go: in a quiet uninstall by itself, in an interactive
// one through a Retry / Cancel box. It is never ended by force.
#include <gtest/gtest.h>
#include "base/product.h"
#include "support/product_traces.h"
#include "support/sandbox.h"
#include "support/uidriver.h"
#include "uninstall/running_programs.h"
#include "uninstall/whole_run.h"

namespace {

const char kCaption[] = "Uninstall Bramix";
const char kList[] = "Bramix.exe\r\nreadme.txt\r\nuninstall.exe\r\n";

std::string ShortPath(const std::string& path)
{
    char out[MAX_PATH * 4];
    DWORD n = GetShortPathNameA(path.c_str(), out, sizeof out);
    return n && n < sizeof out ? std::string(out, n) : std::string();
}

std::string Lower(std::string text)
{
    CharLowerBuffA(&text[0], (DWORD)text.size());
    return text;
}

std::string Upper(std::string text)
{
    CharUpperBuffA(&text[0], (DWORD)text.size());
    return text;
}

// The stand-in program as "Bramix.exe" in folder, to be started by the short form of its
// path in lower case, so that only a comparison that sees through both finds it; the
// command line that starts it.
std::string BramixCopyIn(const std::string& folder)
{
    std::string program = folder + "\\Bramix.exe";
    if (!CopyFileA((ProgramFolder() + "\\windowed_program.exe").c_str(), program.c_str(), FALSE)) {
        ADD_FAILURE() << "no windowed_program.exe";
        return "";
    }
    std::string shortForm = ShortPath(program);
    EXPECT_NE(Upper(shortForm), Upper(program)) << "the folder has no short name to test with";
    return "\"" + Lower(shortForm) + "\"";
}

// The stand-in program running from folder. Its log lies beside the folder: the uninstall
// would keep a folder holding it.
class RunningProgram : public WindowedProgram {
public:
    RunningProgram(const std::string& folder, bool stays) : WindowedProgram(BramixCopyIn(folder), "", folder + ".log", stays)
    {
    }
};

// Found under its own name, with nothing but terminated names.
bool Found(const RunningPrograms& found, DWORD id)
{
    EXPECT_GE(found.count, 0);
    EXPECT_LE(found.count, (int)kMaxRunningPrograms);
    bool seen = false;
    for (int i = 0; i < found.count; ++i) {
        EXPECT_NE(nullptr, memchr(found.names[i], '\0', sizeof found.names[i]));
        if (found.ids[i] != id) continue;
        EXPECT_STREQ("Bramix.exe", found.names[i]);
        seen = true;
    }
    return seen;
}

TEST(RunningPrograms, FoundByEveryWayUnderEveryNameOfTheFolder)
{
    TempFolder temp;
    std::string folder = temp / "Program Files\\Bramix";
    MakeFolder(folder);
    MakeFolder(temp / "Program Files\\Bramix2");
    RunningProgram program(folder, true);
    ASSERT_TRUE(program.Running());

    struct Spelling {
        std::string folder;
        bool finds;
    } spellings[] = {
        {folder + "\\", true},
        {Upper(folder) + "\\", true},
        {ShortPath(folder) + "\\", true},
        {Lower(ShortPath(folder)) + "\\", true},
        {folder, true},                                // without its final backslash
        {temp / "Program Files\\Bramix2\\", false},  // a neighbour
        {temp / "Program Files\\Bram", false},        // a folder whose name begins the same
        {ShortPath(temp / "Program Files") + "\\Bram", false},
    };
    for (ProcessSource source : {ProcessSourceAuto, ProcessSourceToolHelp, ProcessSourcePsapi}) {
        for (const Spelling& s : spellings) {
            SCOPED_TRACE("source " + std::to_string(source) + ", folder " + s.folder);
            RunningPrograms found;
            memset(&found, 0xA5, sizeof found);
            FindRunningPrograms(s.folder.c_str(), &found, source);
            EXPECT_EQ(s.finds, Found(found, program.Id()));
            EXPECT_FALSE(found.more);
            for (int i = 0; i < found.count; ++i) EXPECT_NE(GetCurrentProcessId(), found.ids[i]);
        }
    }
    // This process is never among them, though its own program lies in its folder.
    RunningPrograms own;
    FindRunningPrograms((ProgramFolder() + "\\").c_str(), &own);
    for (int i = 0; i < own.count; ++i) EXPECT_NE(GetCurrentProcessId(), own.ids[i]);
}

class RunningProgramsUninstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = run_.Temp() / "Program Files\\Bramix";
        ASSERT_TRUE(run_.Install(folder_, kList, {"readme.txt"}));
    }

    // Gone at once: no deletion left for the next restart, the folder removed by the script.
    void ExpectGoneAtOnce()
    {
        EXPECT_EQ(std::vector<std::string>{}, RestartDeletions());
        EXPECT_TRUE(WaitUntilGone({folder_}) && run_.ScriptEnded()) << ::testing::PrintToString(Files(folder_));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));
    }

    WholeRun run_;
    std::string folder_;
};

TEST_F(RunningProgramsUninstall, QuietAsksItToCloseAndDeletesItsFileAtOnce)
{
    RunningProgram program(folder_, false);
    EXPECT_EQ(0u, run_.RunQuietly(folder_));
    EXPECT_TRUE(program.Ended(0));
    EXPECT_EQ("shown\nasked to close\nclosed\n", program.Log());
    ExpectGoneAtOnce();
}

// A program that does not close keeps its file until the next restart; the uninstaller,
// its list and its entry stay, and a second run once the program has ended finishes. The
// NT family moves the file into a holding folder, from which the restart deletes it; the 9x
// family leaves it where it is, named in wininit.ini.
TEST_F(RunningProgramsUninstall, QuietLeavesAProgramThatStaysForTheNextRestartAndSaysSo)
{
    RunningProgram program(folder_, true);
    EXPECT_EQ(3u, run_.RunQuietly(folder_));
    EXPECT_TRUE(program.Running());
    EXPECT_EQ("shown\nasked to close\n", program.Log());
    EXPECT_EQ(!IsNtFamily(), PathExists(folder_ + "\\Bramix.exe"));
    EXPECT_TRUE(PathExists(folder_ + "\\" PRODUCT_LIST_FILE));
    EXPECT_FALSE(PathExists(folder_ + "\\readme.txt"));
    EXPECT_TRUE(PathExists(folder_ + "\\uninstall.exe"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));
    const std::vector<std::string> holdings = HoldingFolders();
    EXPECT_EQ(IsNtFamily() ? 1u : 0u, holdings.size());
    const std::string pendingName = IsNtFamily() && !holdings.empty() ? Upper(holdings[0]) : "BRAMIX.EXE";
    bool scheduled = false;
    for (const std::string& pending : RestartDeletions())
        scheduled = scheduled || Upper(pending).find(pendingName) != std::string::npos;
    EXPECT_TRUE(scheduled) << ::testing::PrintToString(RestartDeletions());

    program.End();
    EXPECT_EQ(0u, run_.RunQuietly(folder_));
    EXPECT_TRUE(WaitUntilGone({folder_}) && run_.ScriptEnded()) << ::testing::PrintToString(Files(folder_));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY));
}

enum Answer { RetryOnceEnded, RetryClosesIt, Cancel };

class RunningProgramsInteractive : public RunningProgramsUninstall, public ::testing::WithParamInterface<Answer> {};

TEST_P(RunningProgramsInteractive, BoxNamesItAndOffersRetryOrCancel)
{
    const Answer answer = GetParam();
    RunningProgram program(folder_, answer != RetryClosesIt);
    std::set<std::string> registry = RegistrySnapshot();

    HANDLE uninstaller = StartProcess("\"" + folder_ + "\\uninstall.exe\"", run_.Temp().Path());
    ASSERT_TRUE(uninstaller);
    HWND confirmation = WaitForBoxOf(uninstaller, 20000);
    ASSERT_TRUE(confirmation);
    PressButton(confirmation, IDYES);
    WaitForWindowGone(confirmation, 5000);
    HWND box = WaitForBoxOf(uninstaller, 20000);
    ASSERT_TRUE(box);
    EXPECT_EQ(kCaption, WindowText(box));
    EXPECT_EQ("These programs are running from the Bramix folder:\n\nBramix.exe\n\n"
              "Retry asks them to close and goes on once they have. Cancel leaves Bramix as it is.",
              MessageBoxText(box));
    EXPECT_STREQ("warning", IconStyleName(MessageBoxIcon(box)));
    // Nothing has changed while the box waits.
    EXPECT_EQ(registry, RegistrySnapshot());
    EXPECT_EQ("shown\n", program.Log());

    if (answer == RetryOnceEnded) program.End();
    PressButton(box, answer == Cancel ? IDCANCEL : IDRETRY);
    WaitForWindowGone(box, 5000);
    HWND next = WaitForBoxOf(uninstaller, 3000);
    EXPECT_EQ(NULL, next) << WindowText(next) << ": " << MessageBoxText(next);
    if (next) PressButton(next, IDCANCEL);
    ProcessResult r = FinishProcess(uninstaller, 60000);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(0u, r.exitCode);

    if (answer == Cancel) {
        EXPECT_TRUE(program.Running());
        EXPECT_EQ("shown\n", program.Log());
        EXPECT_EQ(registry, RegistrySnapshot());
        EXPECT_TRUE(PathExists(folder_ + "\\Bramix.exe"));
        EXPECT_TRUE(PathExists(folder_ + "\\readme.txt"));
        EXPECT_TRUE(PathExists(folder_ + "\\" PRODUCT_LIST_FILE));
        return;
    }
    if (answer == RetryClosesIt) {
        EXPECT_TRUE(program.Ended(0));
    }
    ExpectGoneAtOnce();
}

INSTANTIATE_TEST_SUITE_P(Answers, RunningProgramsInteractive, ::testing::Values(RetryOnceEnded, RetryClosesIt, Cancel));

} // namespace
