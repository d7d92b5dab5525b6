// The Windows family as the program sees it, with GetVersionExA answering as a
// compatibility layer set by a user does: Windows 98, whatever the system is.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "base/system.h"
#include "setup_ui/import_hook.h"
#include "support/sandbox.h"
#include "uninstall/script_folder.h"

namespace {

BOOL WINAPI AnswerWindows98(OSVERSIONINFOA* info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) return FALSE;
    DWORD size = info->dwOSVersionInfoSize;
    ZeroMemory(info, size);
    info->dwOSVersionInfoSize = size;
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    info->dwMajorVersion = 4;
    info->dwMinorVersion = 10;
    info->dwBuildNumber = 2222;
    return TRUE;
}

// What ntdll says: the platform and major version, or platform 0 where it says nothing.
OSVERSIONINFOW SystemsOwnAnswer()
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    typedef LONG(WINAPI * RtlGetVersionFn)(OSVERSIONINFOW*);
    RtlGetVersionFn get = (RtlGetVersionFn)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    if (!get || get(&info) < 0) info.dwPlatformId = 0;
    return info;
}

TEST(Family, ACompatibilityLayerDoesNotMakeTheNtFamilyOfNineX)
{
    ImportHook layer("kernel32.dll", "GetVersionExA", (void*)AnswerWindows98);
    ASSERT_TRUE(layer.Installed());
    OSVERSIONINFOA faked = {};
    faked.dwOSVersionInfoSize = sizeof faked;
    ASSERT_TRUE(GetVersionExA(&faked));
    ASSERT_EQ((DWORD)VER_PLATFORM_WIN32_WINDOWS, faked.dwPlatformId) << "the layer is not in place";

    const OSVERSIONINFOW system = SystemsOwnAnswer();
    char parent[MAX_PATH * 4];
    ASSERT_TRUE(ScriptParentFolder(parent));
    if (IsNineXCopy()) {
        // Wine's version setting still chooses the family: its ntdll answers as the 9x
        // family would, which has no such answer at all.
        EXPECT_EQ((DWORD)VER_PLATFORM_WIN32_WINDOWS, system.dwPlatformId);
        EXPECT_EQ(0, WinNtMajorVersion());
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        EXPECT_STREQ(temp, parent);
    } else {
        ASSERT_EQ((DWORD)VER_PLATFORM_WIN32_NT, system.dwPlatformId);
        EXPECT_EQ((int)system.dwMajorVersion, WinNtMajorVersion());
        EXPECT_GE(WinNtMajorVersion(), 5);
        // An NT path: the script goes where only administrators may change it.
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, sizeof windows);
        EXPECT_EQ(std::string(windows) + "\\Temp\\", parent);
    }
}

} // namespace
