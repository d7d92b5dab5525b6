// Files that stay in use at an uninstall (NT family): moved by handle into a holding folder
// of the uninstaller's own at the volume's root and deleted from there at the next restart,
// so that nothing pending names a path a user can change. The real uninstall.exe in
// installation folders of the tests' own, on the prefix's real restart list.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "driver/driver.h"
#include "support/drives.h"
#include "support/process.h"
#include "support/product_traces.h"
#include "support/restart_list.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"
#include "uninstall/entry_rule.h"
#include "uninstall/restart_deletions.h"
#include "uninstall/undone.h"

namespace {

// The deletions pending for the next restart, in their order, without the "\??\" prefix.
std::vector<std::string> PendingDeletions()
{
    std::vector<std::string> out;
    for (const auto& operation : PendingOperations()) {
        // Only deletions (an empty target) are expected here.
        EXPECT_EQ("", operation.second) << operation.first;
        if (!operation.first.empty()) out.push_back(operation.first);
    }
    return out;
}

// The restart: the pending deletions carried out in their order.
void Restart()
{
    for (const std::string& p : PendingDeletions()) {
        DWORD attributes = GetFileAttributesA(p.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            EXPECT_TRUE(RemoveDirectoryA(p.c_str())) << p;
        else
            EXPECT_TRUE(DeleteFileA(p.c_str())) << p;
    }
    ForgetRestartDeletions();
}

std::string SidText(PSID sid)
{
    typedef BOOL(WINAPI * SidToText)(PSID, LPSTR*);
    SidToText toText = (SidToText)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "ConvertSidToStringSidA");
    char* text = NULL;
    if (!toText || !toText(sid, &text)) return "?";
    std::string out = text;
    LocalFree(text);
    return out;
}

// "owner O; protected; allowed S:mask, ..." of a folder's security as it reads back.
std::string SecurityOf(const std::string& path)
{
    DWORD descriptor[1024];
    DWORD needed = 0;
    if (!GetFileSecurityA(path.c_str(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, descriptor,
                          sizeof descriptor, &needed))
        return "unreadable";
    PSID owner = NULL;
    BOOL defaulted = FALSE;
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    std::string out = "owner " + (owner ? SidText(owner) : std::string("none")) +
                      ((control & SE_DACL_PROTECTED) ? "; protected" : "; inherits") + "; allowed";
    BOOL present = FALSE;
    PACL acl = NULL;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || !acl) return out + " all";
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace;
        if (!GetAce(acl, i, &ace)) continue;
        ACE_HEADER* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            out += " type" + std::to_string(header->AceType);
            continue;
        }
        ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        char mask[16];
        wsprintfA(mask, "%lX", (unsigned long)allowed->Mask);
        out += std::string(" ") + SidText(&allowed->SidStart) + ":" + mask;
    }
    return out;
}

std::string UserSid()
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "?";
    union {
        TOKEN_USER user;
        BYTE bytes[512];
    } info;
    DWORD needed = 0;
    std::string out = GetTokenInformation(token, TokenUser, &info, sizeof info, &needed) ? SidText(info.user.User.Sid) : "?";
    CloseHandle(token);
    return out;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != NULL; }

// Owned by Administrators, changed by no one but SYSTEM and Administrators. A Wine
// limitation: Wine keeps no access lists on the prefix's file system but makes them up from
// the Unix permissions, the user as owner; what shows of the list asked for is that no one
// else (no Everyone entry, as a folder made without one has) may do anything there.
std::string HoldingSecurity()
{
    if (UnderWine())
        return "owner " + UserSid() + "; inherits; allowed S-1-5-18:1F01FF " + UserSid() + ":1F01FF";
    return "owner S-1-5-32-544; protected; allowed S-1-5-18:1F01FF S-1-5-32-544:1F01FF";
}

class RestartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!IsNtFamily()) GTEST_SKIP() << "the 9x family's restart deletions go through wininit.ini";
        ForgetRestartDeletions();
        ASSERT_EQ(std::vector<std::string>{}, HoldingFolders()) << "left by an earlier run";
        MakeFolder(folder_);
        MakeFolder(tmp_);
    }

    void TearDown() override
    {
        ForgetRestartDeletions();
        for (const std::string& holding : HoldingFolders()) DeleteTree(holding);
    }

    // An installation: the real uninstall.exe and the list.
    void Install(const std::string& list)
    {
        ASSERT_TRUE(CopyFileA(BuiltProgram().c_str(), (folder_ + "\\uninstall.exe").c_str(), FALSE));
        WriteFile(folder_ + "\\Uninstall.lst", list);
    }

    // A library loaded from the program folder, as the shell loads an extension: in use,
    // so it cannot be deleted, yet it can be moved.
    HMODULE LoadCopy(const std::string& path)
    {
        MakeFolder(path.substr(0, path.rfind('\\')));
        EXPECT_TRUE(CopyFileA((ProgramFolder() + "\\boxmark.dll").c_str(), path.c_str(), FALSE));
        HMODULE module = LoadLibraryA(path.c_str());
        EXPECT_TRUE(module != NULL);
        EXPECT_FALSE(DeleteFileA(path.c_str())) << "not in use";
        return module;
    }

    // A quiet uninstall, then the self-removal script's end.
    // Runs the uninstaller quietly; unless it stays for a second run, waits for its script
    // to remove it.
    DWORD RunQuietly(bool staysForASecondRun = false)
    {
        ProcessResult r = RunProcess("\"" + folder_ + "\\uninstall.exe\" /uninstall /s", temp_.Path(), 60000);
        EXPECT_TRUE(r.finished);
        if (staysForASecondRun)
            EXPECT_TRUE(PathExists(folder_ + "\\uninstall.exe"));
        else
            EXPECT_TRUE(WaitUntilGone({folder_ + "\\uninstall.exe"}));
        return r.exitCode;
    }

    ScopedWindowsVersion family_{"uninstall.exe", nullptr};
    TempFolder temp_;
    const std::string folder_ = temp_ / "Bramix";
    const std::string outside_ = temp_ / "Outside";
    const std::string tmp_ = temp_ / "tmp";
    ScopedEnvironment tmpVariable_{"TMP", tmp_};
    ScopedEnvironment tempVariable_{"TEMP", tmp_};
};

// The held file goes into the holding folder, which only SYSTEM and Administrators can
// change; the restart list names it and the holding folder, nothing else. A link put in the
// place of the file's folder afterwards leads the restart nowhere: the file of that name
// behind it stays, and the held file itself is gone after the restart.
TEST_F(RestartTest, AFileInUseGoesFromTheHoldingFolderAtTheRestart)
{
    Install("sub\r\nsub\\held.dll\r\nsub\\free.txt\r\nuninstall.exe\r\n");
    HMODULE held = LoadCopy(folder_ + "\\sub\\held.dll");
    WriteFile(folder_ + "\\sub\\free.txt", "free");

    EXPECT_EQ(0u, RunQuietly());
    // Its folder went with the rest: nothing of the program is left in it.
    EXPECT_TRUE(WaitUntilGone({folder_}));

    std::vector<std::string> holdings = HoldingFolders();
    ASSERT_EQ(1u, holdings.size());
    EXPECT_EQ((std::vector<std::string>{holdings[0] + "\\1", holdings[0]}), PendingDeletions());
    EXPECT_EQ(HoldingSecurity(), SecurityOf(holdings[0]));

    // The attacker's turn: the old folder back, as a link to a folder with a file of the
    // same name.
    MakeFolder(outside_);
    WriteFile(outside_ + "\\held.dll", "outside");
    MakeFolder(folder_);
    UnixSymlink link(folder_ + "\\sub", outside_);
    ASSERT_TRUE(link.Made());

    FreeLibrary(held);
    Restart();
    EXPECT_EQ("outside", ReadFile(outside_ + "\\held.dll"));
    EXPECT_EQ(std::vector<std::string>{}, HoldingFolders());
}

// A file held open without delete sharing cannot be moved: it stays where it is, and
// nothing is left pending by its path, nor a holding folder.
TEST_F(RestartTest, AFileThatCannotBeMovedStaysAndIsNotScheduled)
{
    Install("held.txt\r\nfree.txt\r\nuninstall.exe\r\n");
    WriteFile(folder_ + "\\held.txt", "held");
    WriteFile(folder_ + "\\free.txt", "free");
    HANDLE open = CreateFileA((folder_ + "\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0,
                              NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, open);
    // Work left undone, and the uninstaller stays for a second run once the file is free.
    EXPECT_EQ((DWORD)kExitWorkLeftUndone, RunQuietly(true));
    CloseHandle(open);
    EXPECT_EQ("held", ReadFile(folder_ + "\\held.txt"));
    EXPECT_FALSE(PathExists(folder_ + "\\free.txt"));
    EXPECT_EQ(std::vector<std::string>{}, PendingDeletions());
    EXPECT_EQ(std::vector<std::string>{}, HoldingFolders());
}

// The restart step on its own, in this process: what could not be left for the restart is
// noted as undone, and a file moved aside is not.
TEST_F(RestartTest, WhatCannotBeLeftForTheRestartIsNotedUndone)
{
    WriteFile(folder_ + "\\uninstall.exe", "program");
    WriteFile(folder_ + "\\locked.txt", "locked");
    HMODULE held = LoadCopy(folder_ + "\\lib\\held.dll");
    HANDLE locked = CreateFileA((folder_ + "\\locked.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, locked);
    const struct {
        const char* list;
        bool moved;
        unsigned undone;
    } cases[] = {
        {"lib\\held.dll\r\n", true, 0},
        {"locked.txt\r\n", false, UndoneRestart | UndoneInUse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        WriteFile(folder_ + "\\Uninstall.lst", c.list);
        ForgetUndone();
        FILE* list = fopen((folder_ + "\\Uninstall.lst").c_str(), "rb");
        ASSERT_TRUE(list != NULL);
        bool moved;
        {
            DeletionScope scope((folder_ + "\\").c_str(), (folder_ + "\\uninstall.exe").c_str(),
                                (folder_ + "\\Uninstall.lst").c_str());
            moved = ScheduleLeftovers(list, scope);
        }
        fclose(list);
        EXPECT_EQ(c.moved, moved);
        EXPECT_EQ(c.undone, UndoneSoFar());
    }
    ForgetUndone();
    CloseHandle(locked);
    FreeLibrary(held);
    EXPECT_FALSE(PathExists(folder_ + "\\lib\\held.dll"));
    EXPECT_EQ("locked", ReadFile(folder_ + "\\locked.txt"));
}

} // namespace
