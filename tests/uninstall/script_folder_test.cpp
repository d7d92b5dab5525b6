// The NT family's folder for the self-removal script: where it goes and the security it is
// made with (Wine shows a file's security from its Unix owner and mode instead, so the
// descriptor is read here as the program hands it to the system).
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>
#include <string>
#include <vector>
#include "support/tempfolder.h"
#include "uninstall/script_folder.h"

namespace {

std::string SidText(PSID sid)
{
    char* text = NULL;
    std::string out;
    if (sid && ConvertSidToStringSidA(sid, &text)) {
        out = text;
        LocalFree(text);
    }
    return out;
}

TEST(ScriptFolder, MadeForSystemAndAdministratorsOnly)
{
    TempFolder parent;
    ScriptFolder own;
    ASSERT_TRUE(own.Make((parent.Path() + "\\").c_str()));
    std::string name = own.Name();
    char event[64];
    EXPECT_TRUE(ScriptStartedEventName(name.c_str(), event, sizeof event)) << name;
    EXPECT_EQ(parent / name, std::string(own.Path()));
    EXPECT_TRUE(PathExists(own.Path()));
    EXPECT_TRUE(own.StartedEvent() != NULL);

    PSECURITY_DESCRIPTOR descriptor = own.Security()->lpSecurityDescriptor;
    ASSERT_TRUE(descriptor);
    EXPECT_FALSE(own.Security()->bInheritHandle);
    PSID owner = NULL;
    BOOL defaulted = TRUE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
    EXPECT_EQ("S-1-5-32-544", SidText(owner));
    EXPECT_FALSE(defaulted);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "takes over what the folder above allows";
    BOOL present = FALSE;
    PACL acl = NULL;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl);
    std::vector<std::string> sids;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = NULL;
        ASSERT_TRUE(GetAce(acl, i, &ace));
        ACCESS_ALLOWED_ACE* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, allowed->Header.AceType);
        EXPECT_EQ(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, allowed->Header.AceFlags);
        EXPECT_EQ((DWORD)FILE_ALL_ACCESS, allowed->Mask);
        sids.push_back(SidText(&allowed->SidStart));
    }
    EXPECT_EQ((std::vector<std::string>{"S-1-5-18", "S-1-5-32-544"}), sids);

    // Held until released: neither renamed nor removed meanwhile.
    EXPECT_FALSE(MoveFileA(own.Path(), (parent / "moved").c_str()));
    own.Remove();
    EXPECT_FALSE(PathExists(parent / name));
}

TEST(ScriptFolder, TheMachinesTemporaryFolder)
{
    char out[kPathCapacity + 1];
    memset(out, 0x5A, sizeof out);
    ASSERT_TRUE(MachineTempFolder(out));
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    EXPECT_EQ(std::string(windows) + "\\Temp\\", out);
    EXPECT_EQ(0x5A, (unsigned char)out[kPathCapacity]);
}

} // namespace
