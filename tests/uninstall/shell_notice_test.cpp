// The shell learns of the removal once, when everything is gone: told earlier, it would
// read the product's file types again and keep their stale icons and verbs.
#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>
#include <string>
#include <vector>
#include "base/product.h"
#include "integration/integration.h"
#include "support/sandbox.h"
#include "uninstall/uninstall.h"

namespace {

const UINT kNotice = WM_APP + 7;

struct Key {
    HKEY root;
    const char* path;
};
const Key kProductKeys[] = {
    {HKEY_CLASSES_ROOT, PRODUCT_FILE_TYPE},       {HKEY_CLASSES_ROOT, PRODUCT_ZIP_TYPE},
    {HKEY_CLASSES_ROOT, PRODUCT_REV_TYPE},        {HKEY_CLASSES_ROOT, ".rev"},
    {HKEY_LOCAL_MACHINE, PRODUCT_APP_PATHS_KEY},  {HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY},
    {HKEY_LOCAL_MACHINE, PRODUCT_MACHINE_KEY},    {HKEY_CURRENT_USER, PRODUCT_SETTINGS_KEY},
};

int g_notices;
std::vector<std::string> g_presentAtNotice;

LRESULT CALLBACK NoticeWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kNotice) return DefWindowProcA(window, message, wParam, lParam);
    ++g_notices;
    for (const Key& key : kProductKeys)
        if (KeyExists(key.root, key.path)) g_presentAtNotice.push_back(key.path);
    return 0;
}

class ShellNotice : public SandboxedTest {};

TEST_F(ShellNotice, OnceWhenEverythingIsRemoved)
{
    // ".rev" taken over as set-up does, with its record: it is given back from that.
    for (const Key& key : kProductKeys)
        if (lstrcmpA(key.path, ".rev") != 0) WriteString(key.root, key.path, "Marker", "Bramix");
    SetRecoveryAssociation(true);
    ASSERT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".rev"));

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = NoticeWindow;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "BramixNoticeTest";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("BramixNoticeTest", "", 0, 0, 0, 0, 0, NULL, NULL, windowClass.hInstance, NULL);
    ASSERT_TRUE(window);
    SHChangeNotifyEntry everywhere = {NULL, TRUE};
    ULONG registration = SHChangeNotifyRegister(window, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                                SHCNE_ASSOCCHANGED, kNotice, 1, &everywhere);
    ASSERT_NE(0u, registration);

    OleInitialize(NULL);
    RemoveIntegration();
    OleUninitialize();
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    SHChangeNotifyDeregister(registration);
    DestroyWindow(window);

    EXPECT_EQ(1, g_notices);
    EXPECT_EQ(std::vector<std::string>{}, g_presentAtNotice);
    for (const Key& key : kProductKeys) EXPECT_FALSE(KeyExists(key.root, key.path)) << key.path;
}

} // namespace
