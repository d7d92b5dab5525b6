#include <gtest/gtest.h>
#include <shlobj.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include "base/path.h"
#include "integration/integration.h"
#include "lang/resources.h"
#include "uninstall/undone.h"
#include "support/drives.h"
#include "support/sandbox.h"
#include "support/shellfolders.h"
#include "support/tempfolder.h"

namespace {

const std::vector<std::string> kGroupLinks = {"Bramix help.lnk", "Bramix.lnk", "Console QYX manual.lnk"};

std::string InProgramFolder(const std::string& name) { return ProgramFolder() + "\\" + name; }

SetupOptions Links(bool desktop, bool startMenu, bool group)
{
    SetupOptions o;
    memset(o.Flags, 0, sizeof o.Flags);
    o.Flags[kOptionDesktop] = desktop;
    o.Flags[kOptionStartMenu] = startMenu;
    o.Flags[kOptionProgramGroup] = group;
    return o;
}

void ExpectLink(const std::string& linkFile, const std::string& target)
{
    LinkContents link = ReadLink(linkFile);
    ASSERT_TRUE(link.loaded) << linkFile;
    EXPECT_EQ(target, link.path) << linkFile;
    EXPECT_EQ("Bramix", link.description) << linkFile;
    EXPECT_EQ("", link.arguments) << linkFile;
    EXPECT_EQ("", link.iconFile) << linkFile;
}

// The group's three links, each to its file in the program folder.
void ExpectGroup(const std::string& group, const std::string& help = "Bramix help",
                 const std::string& manual = "Console QYX manual")
{
    std::vector<std::string> names = {"Bramix.lnk", help + ".lnk", manual + ".lnk"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, FolderNames(group));
    ExpectLink(group + "\\Bramix.lnk", InProgramFolder("Bramix.exe"));
    ExpectLink(group + "\\" + help + ".lnk", InProgramFolder("Bramix.hlp"));
    ExpectLink(group + "\\" + manual + ".lnk", InProgramFolder("Qyx.txt"));
}

class ShortcutsTest : public ::testing::Test {
protected:
    ShortcutsTest()
    {
        ProgramModule = ResourceModule = GetModuleHandleA(NULL);
        memset(groupOut_, 0x5A, sizeof groupOut_);
    }
    std::string DesktopLink() const { return box_.desktop + "\\Bramix.lnk"; }
    std::string StartMenuLink() const { return box_.startMenu + "\\Bramix.lnk"; }
    std::string Group() const { return box_.programs + "\\Bramix"; }
    std::string CommonGroup() const { return box_.commonPrograms + "\\Bramix"; }
    // What set-up recorded of the links and groups it made.
    std::vector<std::string> Records() const
    {
        std::vector<std::string> out;
        for (const std::string& line : box_.Tree(HKEY_LOCAL_MACHINE, false)) out.push_back(line);
        return out;
    }
    bool Untouched(const char* buffer, size_t size) const
    {
        for (size_t i = 0; i < size; ++i)
            if ((unsigned char)buffer[i] != 0x5A) return false;
        return true;
    }

    LinkSandbox box_;
    char groupOut_[kPathCapacity + 8];
};

TEST_F(ShortcutsTest, AllOnMakesBothLinksAndTheGroups)
{
    SetupOptions o = Links(true, true, true);
    SetShortcuts(&o, groupOut_);
    ExpectLink(DesktopLink(), InProgramFolder("Bramix.exe"));
    ExpectLink(StartMenuLink(), InProgramFolder("Bramix.exe"));
    ExpectGroup(Group());
    EXPECT_STREQ(Group().c_str(), groupOut_);
    EXPECT_EQ(0x5A, (unsigned char)groupOut_[Group().size() + 1]) << "written past the path";
    if (IsNtFamily())
        ExpectGroup(CommonGroup());
    else
        EXPECT_FALSE(PathExists(CommonGroup())) << "no group for all users on the 9x family";
}

// All off removes what set-up made, by what it recorded: the links, and each group once it
// is empty. A user's files keep their group, and that is work left undone; a group of that
// name that set-up never made is not looked at.
TEST_F(ShortcutsTest, AllOffRemovesWhatSetUpMadeAndLeavesTheUsersFiles)
{
    SetupOptions on = Links(true, true, true);
    SetShortcuts(&on, nullptr);
    WriteFile(Group() + "\\My notes.txt", "mine");
    MakeFolder(Group() + "\\More\\Deeper");
    WriteFile(Group() + "\\More\\Deeper\\file.txt", "mine too");
    if (!IsNtFamily()) {
        // Made by someone else: the 9x family records no group for all users.
        MakeFolder(CommonGroup());
        WriteFile(CommonGroup() + "\\Bramix.lnk", "x");
    }

    ForgetUndone();
    SetupOptions off = Links(false, false, false);
    SetShortcuts(&off, groupOut_);
    EXPECT_FALSE(PathExists(DesktopLink()));
    EXPECT_FALSE(PathExists(StartMenuLink()));
    EXPECT_EQ((std::vector<std::string>{"More", "My notes.txt"}), FolderNames(Group()));
    EXPECT_EQ("mine too", ReadFile(Group() + "\\More\\Deeper\\file.txt"));
    EXPECT_EQ(!IsNtFamily(), PathExists(CommonGroup()));
    EXPECT_EQ((unsigned)UndoneFiles, UndoneSoFar());
    EXPECT_TRUE(Untouched(groupOut_, sizeof groupOut_)) << "the group path is reported only when made";
    // Only the group that stays is still recorded.
    EXPECT_EQ(std::vector<std::string>{"Software\\Bramix\\Links [Group] = " + Group()}, Records());

    // Once the user's files are gone, the next removal takes the group too.
    DeleteTree(Group() + "\\More");
    DeleteFileA((Group() + "\\My notes.txt").c_str());
    ForgetUndone();
    SetShortcuts(&off, nullptr);
    EXPECT_FALSE(PathExists(Group()));
    EXPECT_EQ(0u, UndoneSoFar());
    EXPECT_EQ(std::vector<std::string>{}, Records());
    ForgetUndone();
}

// The user's shell folders pointed elsewhere after set-up, at folders holding a "Bramix"
// group and links of someone else: nothing there is touched, and what set-up made goes.
TEST_F(ShortcutsTest, ShellFoldersPointedElsewhereLeadNowhere)
{
    SetupOptions on = Links(true, true, true);
    SetShortcuts(&on, nullptr);
    TempFolder other;
    MakeFolder(other / "Bramix");
    WriteFile(other / "Bramix\\precious.txt", "precious");
    WriteFile(other / "Bramix\\Bramix.lnk", "theirs");
    WriteFile(other / "Bramix.lnk", "theirs");
    const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    for (const char* setting : {"Programs", "Desktop", "Start Menu"})
        WriteString(HKEY_CURRENT_USER, kShellFolders, setting, other.Path());
    ASSERT_EQ(other.Path(), SpecialFolder(CSIDL_PROGRAMS));

    SetupOptions off = Links(false, false, false);
    SetShortcuts(&off, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Bramix", "Bramix.lnk"}), FolderNames(other.Path()));
    EXPECT_EQ((std::vector<std::string>{"Bramix.lnk", "precious.txt"}), FolderNames(other / "Bramix"));
    EXPECT_EQ("theirs", ReadFile(other / "Bramix.lnk"));
    EXPECT_FALSE(PathExists(DesktopLink()));
    EXPECT_FALSE(PathExists(StartMenuLink()));
    EXPECT_FALSE(PathExists(Group()));
}

// A recorded link that is no plain file any more (a folder, a link to someone else's file)
// and a group replaced by a link to another folder stay as they are, and so does what
// they lead to; that is work left undone.
TEST_F(ShortcutsTest, WhatIsNoLongerWhatSetUpMadeStays)
{
    if (!IsNtFamily()) GTEST_SKIP() << "no links on the 9x family";
    SetupOptions on = Links(true, true, true);
    SetShortcuts(&on, nullptr);
    TempFolder other;
    MakeFolder(other / "group");
    for (const std::string& name : kGroupLinks) WriteFile(other / "group\\" + name, "theirs");
    WriteFile(other / "file.txt", "theirs");
    ASSERT_TRUE(DeleteFileA(DesktopLink().c_str()));
    MakeFolder(DesktopLink());
    ASSERT_TRUE(DeleteFileA(StartMenuLink().c_str()));
    UnixSymlink fileLink(StartMenuLink(), other / "file.txt");
    DeleteTree(Group());
    UnixSymlink groupLink(Group(), other / "group");
    ASSERT_TRUE(fileLink.Made() && groupLink.Made());

    ForgetUndone();
    SetupOptions off = Links(false, false, false);
    SetShortcuts(&off, nullptr);
    EXPECT_TRUE(PathExists(DesktopLink()));
    EXPECT_EQ("theirs", ReadFile(other / "file.txt"));
    std::vector<std::string> names = kGroupLinks;
    EXPECT_EQ(names, FolderNames(other / "group"));
    EXPECT_EQ((unsigned)UndoneFiles, UndoneSoFar());
    ForgetUndone();
    RemoveDirectoryA(DesktopLink().c_str());
}

TEST_F(ShortcutsTest, AllOffWithNothingThereChangesNothing)
{
    const std::vector<std::string> before[4] = {FolderNames(box_.desktop), FolderNames(box_.startMenu),
                                                FolderNames(box_.programs), FolderNames(box_.commonPrograms)};
    SetupOptions off = Links(false, false, false);
    SetShortcuts(&off, groupOut_);
    EXPECT_EQ(before[0], FolderNames(box_.desktop));
    EXPECT_EQ(before[1], FolderNames(box_.startMenu));
    EXPECT_EQ(before[2], FolderNames(box_.programs));
    EXPECT_EQ(before[3], FolderNames(box_.commonPrograms));
    EXPECT_TRUE(Untouched(groupOut_, sizeof groupOut_));
}

TEST_F(ShortcutsTest, RunningTwiceOverwritesTheLinksAndReusesTheGroup)
{
    SetupOptions on = Links(true, true, true);
    SetShortcuts(&on, nullptr);
    WriteFile(Group() + "\\My notes.txt", "mine");
    WriteFile(DesktopLink(), "not a link any more");
    SetShortcuts(&on, nullptr);
    ExpectLink(DesktopLink(), InProgramFolder("Bramix.exe"));
    std::vector<std::string> names = kGroupLinks;
    names.push_back("My notes.txt");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, FolderNames(Group()));
    EXPECT_EQ("mine", ReadFile(Group() + "\\My notes.txt"));
}

TEST_F(ShortcutsTest, EachFlagGovernsItsOwnLinksOnly)
{
    const struct {
        bool desktop, startMenu, group;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "desktop " << c.desktop << " start menu " << c.startMenu << " group "
                                        << c.group);
        // From nothing, and from everything: the same result.
        for (bool fromAll : {false, true}) {
            box_.RemoveProductLinks();
            if (fromAll) {
                SetupOptions all = Links(true, true, true);
                SetShortcuts(&all, nullptr);
            }
            SetupOptions o = Links(c.desktop, c.startMenu, c.group);
            SetShortcuts(&o, nullptr);
            EXPECT_EQ(c.desktop, PathExists(DesktopLink()));
            EXPECT_EQ(c.startMenu, PathExists(StartMenuLink()));
            EXPECT_EQ(c.group, PathExists(Group()));
            EXPECT_EQ(c.group && IsNtFamily(), PathExists(CommonGroup()));
        }
    }
}

TEST_F(ShortcutsTest, GroupLinksAreNamedInTheLanguageOfTheRun)
{
    ExtResource language;
    language.Load(GetModuleHandleA(NULL), InProgramFolder("integration_language\\any").c_str());
    ASSERT_TRUE(language.Loaded);
    SetupOptions o = Links(false, false, true);
    SetShortcuts(&o, nullptr);
    ExpectGroup(Group(), "Bramix Hilfe & Tipps", "Handbuch f\xFCr QYX (100%)");
}

// Translated link names that would lead out of the group ("..\\name") make no link.
TEST_F(ShortcutsTest, LinkNamesThatLeaveTheGroupAreNotMade)
{
    ExtResource language;
    language.Load(GetModuleHandleA(NULL), InProgramFolder("hostile_module\\any").c_str());
    ASSERT_TRUE(language.Loaded);
    const std::string escaped[] = {box_.programs + "\\Escaped help.lnk", box_.startMenu + "\\Escaped manual.lnk",
                                   box_.commonPrograms + "\\Escaped help.lnk"};
    SetupOptions o = Links(false, false, true);
    SetShortcuts(&o, nullptr);
    bool left[3];
    for (int i = 0; i < 3; ++i) {
        left[i] = PathExists(escaped[i]);
        DeleteFileA(escaped[i].c_str());
    }
    EXPECT_EQ(std::vector<std::string>{"Bramix.lnk"}, FolderNames(Group()));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(left[i]) << escaped[i];
}

TEST_F(ShortcutsTest, AFolderThatCannotBeLookedUpSkipsOnlyItsStep)
{
    // The per-user programs folder unknown: no group and no group path; the rest is made.
    box_.BreakFolder(HKEY_CURRENT_USER, "Programs");
    ASSERT_EQ("", SpecialFolder(CSIDL_PROGRAMS));
    SetupOptions on = Links(true, true, true);
    SetShortcuts(&on, groupOut_);
    EXPECT_FALSE(PathExists(Group()));
    EXPECT_TRUE(Untouched(groupOut_, sizeof groupOut_));
    ExpectLink(DesktopLink(), InProgramFolder("Bramix.exe"));
    ExpectLink(StartMenuLink(), InProgramFolder("Bramix.exe"));
    if (IsNtFamily()) ExpectGroup(CommonGroup());
}

TEST_F(ShortcutsTest, UnknownStartMenuAndSharedProgramsSkipThoseSteps)
{
    box_.BreakFolder(HKEY_CURRENT_USER, "Start Menu");
    box_.BreakFolder(HKEY_LOCAL_MACHINE, "Common Programs");
    ASSERT_EQ("", SpecialFolder(CSIDL_STARTMENU));
    ASSERT_EQ("", SpecialFolder(CSIDL_COMMON_PROGRAMS));
    SetupOptions on = Links(true, true, true);
    SetShortcuts(&on, groupOut_);
    EXPECT_FALSE(PathExists(StartMenuLink()));
    EXPECT_FALSE(PathExists(CommonGroup()));
    ExpectLink(DesktopLink(), InProgramFolder("Bramix.exe"));
    ExpectGroup(Group());
    EXPECT_STREQ(Group().c_str(), groupOut_);
}

class CreateShortcutTest : public ::testing::Test {
protected:
    LinkSandbox box_;  // COM and a sandbox; the links go to a folder of the test
    TempFolder folder_;
};

TEST_F(CreateShortcutTest, IconAndArgumentsOnlyWhenGiven)
{
    const std::string target = folder_ / "Bramix.exe";
    ASSERT_TRUE(CreateShortcut(target.c_str(), (folder_ / "plain.lnk").c_str(), "Plain", nullptr, nullptr));
    LinkContents plain = ReadLink(folder_ / "plain.lnk");
    ASSERT_TRUE(plain.loaded);
    EXPECT_EQ(target, plain.path);
    EXPECT_EQ("Plain", plain.description);
    EXPECT_EQ("", plain.arguments);
    EXPECT_EQ("", plain.iconFile);

    const std::string icon = folder_ / "icons.dll";
    ASSERT_TRUE(CreateShortcut(target.c_str(), (folder_ / "full.lnk").c_str(), "Full", icon.c_str(), "-x \"a b\""));
    LinkContents full = ReadLink(folder_ / "full.lnk");
    ASSERT_TRUE(full.loaded);
    EXPECT_EQ("-x \"a b\"", full.arguments);
    EXPECT_EQ(icon, full.iconFile);
    EXPECT_EQ(0, full.iconIndex);
}

TEST_F(CreateShortcutTest, OddCharactersInPathsAreKept)
{
    // Blanks, '&', '%' and a letter of the ANSI code page beyond ASCII.
    const std::string odd = folder_ / "Program Files & Co 100% f\xFCr dich";
    MakeFolder(odd);
    const std::string target = odd + "\\Bramix %1 & more.exe";
    const std::string link = odd + "\\Gr\xFC\xDF & 50%.lnk";
    ASSERT_TRUE(CreateShortcut(target.c_str(), link.c_str(), "Bramix", nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"Gr\xFC\xDF & 50%.lnk"}), FolderNames(odd));
    LinkContents c = ReadLink(link);
    ASSERT_TRUE(c.loaded);
    EXPECT_EQ(target, c.path);
}

TEST_F(CreateShortcutTest, ALinkPathOf260CharactersOrMoreIsNotSaved)
{
    const std::string target = folder_ / "Bramix.exe";
    const std::string base = folder_.Path() + "\\";
    for (size_t length : {259u, 260u, 261u, 1000u}) {
        SCOPED_TRACE(length);
        std::string link = base + std::string(length - base.size() - 4, 'n') + ".lnk";
        if (length == 1000) link = base + std::string(200, 'a') + "\\" + std::string(length - base.size() - 205, 'b') + ".lnk";
        ASSERT_EQ(length, link.size());
        bool saved = CreateShortcut(target.c_str(), link.c_str(), "Bramix", nullptr, nullptr);
        EXPECT_EQ(length < 260, saved);
        EXPECT_EQ(length < 260, PathExists(link));
    }
    // Only the link that fitted exists: nothing was saved under a cut name.
    EXPECT_EQ(1u, FolderNames(folder_.Path()).size());
}

} // namespace
