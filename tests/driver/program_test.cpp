// The real uninstall.exe, run in an installation folder of the test's own.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "lang/textkey.h"
#include "support/process.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"
#include "support/uidriver.h"
#include "uninstall/uninstall.h"

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), program_.c_str(), FALSE)) << BuiltProgram();
        // An installation whose list would be deleted if an uninstall ran.
        WriteFile(folder_ / "Uninstall.lst", "keep.txt\r\n");
        WriteFile(folder_ / "keep.txt", "data");
        ASSERT_TRUE(WatchMessageBoxes());
    }

    void UseModule(const char* name)
    {
        std::string from = ProgramFolder() + "\\" + name + "\\qyxlng.dll";
        ASSERT_TRUE(CopyFileA(from.c_str(), (folder_ / "qyxlng.dll").c_str(), FALSE)) << from;
    }

    HANDLE Start(const std::string& arguments)
    {
        return StartProcess("\"" + program_ + "\" " + arguments, folder_.Path());
    }

    // Runs the program and checks that it ends with 0 without showing any window.
    void ExpectQuietRun(const std::string& arguments)
    {
        HANDLE process = Start(arguments);
        ASSERT_TRUE(process) << arguments;
        DWORD pid = GetProcessId(process);
        HWND shown = NULL;
        DWORD start = GetTickCount();
        while (WaitForSingleObject(process, 20) == WAIT_TIMEOUT && GetTickCount() - start < 5000)
            if (!shown) shown = FindAnyDialogOf(pid);
        EXPECT_EQ(NULL, shown) << "\"" << arguments << "\" showed \"" << WindowText(shown) << "\"";
        if (shown) PressButton(shown, IDCANCEL);
        ProcessResult r = FinishProcess(process, 10000);
        EXPECT_TRUE(r.finished) << arguments;
        EXPECT_EQ(0u, r.exitCode) << arguments;
        EXPECT_TRUE(PathExists(folder_ / "keep.txt")) << "\"" << arguments << "\" uninstalled";
    }

    // Runs "/warning", answers its box and returns caption, text and icon.
    void Warning(std::string* caption, std::string* text, IconStyle* icon)
    {
        HANDLE process = Start("/warning");
        ASSERT_TRUE(process);
        HWND box = NULL;
        DWORD start = GetTickCount();
        while (!box && GetTickCount() - start < 10000) {
            box = FindAnyDialogOf(GetProcessId(process));
            if (!box) Sleep(20);
        }
        ASSERT_TRUE(box) << "no message box";
        *caption = WindowText(box);
        *text = MessageBoxText(box);
        *icon = MessageBoxIcon(box);
        PressButton(box, IDOK);
        ProcessResult r = FinishProcess(process, 10000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(0u, r.exitCode);
    }

    ScopedWindowsVersion family_{"uninstall.exe", nullptr};
    TempFolder folder_;
    std::string program_ = folder_ / "uninstall.exe";
};

TEST_F(ProgramTest, WaitSleepsTwoSeconds)
{
    HANDLE process = Start("/wait");
    ASSERT_TRUE(process);
    DWORD pid = GetProcessId(process);
    ProcessResult r = FinishProcess(process, 10000);
    EXPECT_TRUE(r.finished);
    EXPECT_GE(r.elapsedMs, 1900u);
    EXPECT_LT(r.elapsedMs, 6000u);
    EXPECT_EQ(0u, r.exitCode);
    EXPECT_EQ(NULL, FindAnyDialogOf(pid));
}

TEST_F(ProgramTest, WaitOutlastsASlowUninstall)
{
    // The uninstalling instance is still ending after the two seconds.
    HANDLE running = CreateMutexA(NULL, TRUE, kUninstallRunningName);
    ASSERT_TRUE(running);
    HANDLE process = Start("/wait");
    ASSERT_TRUE(process);
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(process, 4000));
    ReleaseMutex(running);
    ProcessResult r = FinishProcess(process, 10000);
    EXPECT_TRUE(r.finished);
    EXPECT_LT(r.elapsedMs, 5000u);
    EXPECT_EQ(0u, r.exitCode);
    CloseHandle(running);
}

TEST_F(ProgramTest, SwitchesThatDoNothing)
{
    const char* lines[] = {"/s", "/clean", "/warn", "/s ", "/CLEAN /s", "/unknown", "/setup /wai"};
    for (const char* line : lines) ExpectQuietRun(line);
}

TEST_F(ProgramTest, WarningNamesTheProgram)
{
    std::string caption, text;
    IconStyle icon;
    Warning(&caption, &text, &icon);
    EXPECT_EQ("Uninstall Bramix", caption);
    EXPECT_EQ("Uninstall completed\nYou should delete " + program_ + " manually", text);
    EXPECT_STREQ("information", IconStyleName(icon));
}

// The script runs "/wait" and "/warning" after the program's files were deleted: a
// module in the program folder then is someone else's, and neither loads it, not even as
// data. The warning's texts come from the program.
TEST_F(ProgramTest, WaitAndWarningLoadNoModuleFromTheProgramFolder)
{
    UseModule("marking_module");
    std::string caption, text;
    IconStyle icon;
    Warning(&caption, &text, &icon);
    EXPECT_EQ("Uninstall Bramix", caption);
    EXPECT_EQ("Uninstall completed\nYou should delete " + program_ + " manually", text);
    ExpectQuietRun("/wait");
    EXPECT_FALSE(PathExists(folder_ / "qyxlng.dll.loaded"));
}

// A language module is read as data: its texts and dialogs are shown, in a set-up run and
// in an uninstall, and its code never runs.
TEST_F(ProgramTest, LanguageModuleIsReadAndItsCodeNeverRuns)
{
    UseModule("marking_module");
    {
        HANDLE process = Start("/setup");
        ASSERT_TRUE(process);
        HWND setup = WaitForDialog("Bramix einrichten", 20000, GetProcessId(process));
        EXPECT_TRUE(setup) << "no set-up dialog from the module";
        if (setup) PressButton(setup, IDCANCEL);
        EXPECT_TRUE(FinishProcess(process, 20000).finished);
    }
    {
        HANDLE process = Start("");
        ASSERT_TRUE(process);
        HWND box = WaitForDialog("Bramix entfernen", 20000, GetProcessId(process));
        EXPECT_TRUE(box) << "no confirmation with the module's caption";
        if (box) PressButton(box, IDNO);
        ProcessResult r = FinishProcess(process, 20000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(0u, r.exitCode);
    }
    EXPECT_TRUE(PathExists(folder_ / "keep.txt")) << "answered No, yet uninstalled";
    EXPECT_FALSE(PathExists(folder_ / "qyxlng.dll.loaded")) << "the module's entry point ran";
}

// The mark works: the module's entry point leaves it once the module is loaded as code.
TEST_F(ProgramTest, MarkingModuleMarksWhenItsCodeRuns)
{
    UseModule("marking_module");
    HMODULE module = LoadLibraryA((folder_ / "qyxlng.dll").c_str());
    ASSERT_TRUE(module);
    FreeLibrary(module);
    EXPECT_TRUE(PathExists(folder_ / "qyxlng.dll.loaded"));
}

TEST_F(ProgramTest, WarningTreatsTranslatedTextsAsData)
{
    // Texts that try to act as formats and overflow the message buffer, from the language
    // file (the warning reads no module).
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123456789"
                               "0123456789012345678901234567890123456789012345678901234567890123456789"
                               "0123456789012345678901234567890123456789012345678901234567890123456789"
                               "0123456789012345678901234567890123456789";
    char caption_[9], done[9], manually[9];
    MakeTextKey(caption_, 's', nullptr, "Uninstall Bramix");
    MakeTextKey(done, 's', nullptr, "Uninstall completed");
    MakeTextKey(manually, 's', nullptr, "You should delete %s manually");
    WriteFile(folder_ / "uninstall.lng", std::string("***messages***\r\n") + caption_ + "=\"%s%s%s%n\"\r\n" + done +
                                             "=\"%d%x%s " + digits + "\"\r\n" + manually + "=\"%s %s %n %d " + digits +
                                             "\"\r\n");
    std::string caption, text;
    IconStyle icon;
    Warning(&caption, &text, &icon);
    EXPECT_EQ("%s%s%s%n", caption);
    // The path goes in for the first "%s" only, and the message is cut at 511 bytes.
    std::string first = text.substr(0, text.find('\n'));
    EXPECT_EQ(0u, first.find("%d%x%s 0123"));
    std::string second = text.substr(text.find('\n') + 1);
    EXPECT_EQ(0u, second.find(program_ + " %s %n %d 0123")) << second;
    EXPECT_EQ(511u, text.size());
}

// Copies the test DLL of that name into each folder; true once loading it by its path in
// a process of its own (rundll32) leaves the mark, which is then removed.
::testing::AssertionResult Plant(const char* dll, const std::vector<std::string>& folders)
{
    const std::string planted = ProgramFolder() + "\\planted\\" + dll;
    for (const std::string& folder : folders)
        if (!CopyFileA(planted.c_str(), (folder + "\\" + dll).c_str(), FALSE))
            return ::testing::AssertionFailure() << "cannot copy " << planted << " to " << folder;
    const std::string probe = folders.front() + "\\" + dll;
    // The short name: rundll32 takes no quotes around the file's name.
    char shortPath[MAX_PATH];
    DWORD n = GetShortPathNameA(probe.c_str(), shortPath, sizeof shortPath);
    if (n == 0 || n >= sizeof shortPath) return ::testing::AssertionFailure() << "no short name for " << probe;
    ProcessResult r = RunProcess(std::string("rundll32.exe ") + shortPath + ",Mark", "", 10000);
    if (!r.finished) return ::testing::AssertionFailure() << "rundll32 did not end";
    if (!PathExists(probe + ".loaded"))
        return ::testing::AssertionFailure() << "loaded by its path, " << probe << " left no mark";
    DeleteFileA((probe + ".loaded").c_str());
    return ::testing::AssertionSuccess();
}

// A riched32.dll planted in the program folder or in the current directory is never
// loaded: the rich-edit library comes from the system folder, by its full path.
TEST_F(ProgramTest, PlantedRichEditIsNotLoaded)
{
    ScopedNativeDll probe("rundll32.exe", "riched32"), program("uninstall.exe", "riched32");
    TempFolder current;
    ASSERT_TRUE(Plant("riched32.dll", {folder_.Path(), current.Path()}));

    for (const char* arguments : {"/clean", "/setup /wai"}) {
        ProcessResult r = FinishProcess(StartProcess("\"" + program_ + "\" " + arguments, current.Path()), 10000);
        EXPECT_TRUE(r.finished);
        EXPECT_FALSE(PathExists(folder_ / "riched32.dll.loaded")) << "loaded from the program folder";
        EXPECT_FALSE(PathExists(current / "riched32.dll.loaded")) << "loaded from the current directory";
    }
    // And with the program folder as the current directory, as the installer starts it.
    ExpectQuietRun("/clean");
    EXPECT_FALSE(PathExists(folder_ / "riched32.dll.loaded")) << "loaded from the program folder";
}

// A version.dll planted in the program folder is never loaded: were the program to import
// it (it is no known DLL of the system), the loader would look there first. The import
// check (tools/imports) refuses such an import on every host; this is the run itself.
TEST_F(ProgramTest, PlantedVersionLibraryIsNotLoaded)
{
    ScopedNativeDll probe("rundll32.exe", "version"), program("uninstall.exe", "version");
    ASSERT_TRUE(Plant("version.dll", {folder_.Path()}));
    ExpectQuietRun("/clean");
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) {
        // A limitation of Wine: its own user32.dll imports version.dll, so once Wine prefers
        // a file to its built-in library, the one in the program folder is loaded whatever
        // the program imports. Should Wine change, the check below holds here too.
        EXPECT_TRUE(PathExists(folder_ / "version.dll.loaded"))
            << "Wine no longer loads the planted version.dll: check the program itself here as well";
        return;
    }
    EXPECT_FALSE(PathExists(folder_ / "version.dll.loaded")) << "loaded from the program folder";
}

// The copy named "..._9x.exe" runs as the 9x family, the other as the NT family.
TEST(TestFamily, FollowsTheCopysName)
{
    EXPECT_EQ(!IsNineXCopy(), IsNtFamily());
}

} // namespace
