// The program's start-up: which module serves the dialogs, the icon and the strings,
// and the order that lets a language module decide the text direction.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "driver/driver.h"
#include "driver/globals.h"
#include "lang/language.h"
#include "lang/resources.h"
#include "lang/textkey.h"
#include "resources/resource.h"
#include "setup_ui/import_hook.h"
#include "support/tempfolder.h"

namespace {

// Every LoadIconA call of start-up: the module asked and the icon's name.
std::vector<std::pair<HINSTANCE, std::string>> g_iconRequests;
HICON WINAPI RecordIconRequest(HINSTANCE module, LPCSTR name)
{
    g_iconRequests.push_back({module, IS_INTRESOURCE(name) ? std::string("#") : std::string(name)});
    // The system's own, not through the hooked import.
    typedef HICON(WINAPI * LoadIconFn)(HINSTANCE, LPCSTR);
    return ((LoadIconFn)(void*)GetProcAddress(GetModuleHandleA("user32.dll"), "LoadIconA"))(module, name);
}

class StartUpTest : public ::testing::Test {
protected:
    void Start(const std::string& folder)
    {
        g_iconRequests.clear();
        ImportHook icons("user32.dll", "LoadIconA", (void*)RecordIconRequest);
        ASSERT_TRUE(icons.Installed());
        richEdit_ = StartUp(GetModuleHandleA(NULL), (folder + "\\").c_str());
    }
    void TearDown() override
    {
        ShutDown(richEdit_);
        TheExtResource.Unload();
        TheLanguage.LoadLanguageFile((folder_ / "none.lng").c_str());
        TheLanguage.RightToLeft = false;
    }
    std::string Module(const char* folder) const { return ProgramFolder() + "\\" + folder + "\\qyxlng.dll"; }

    TempFolder folder_;
    HMODULE richEdit_ = NULL;
};

std::string StringEntry(const char* text, const char* translation)
{
    char key[9];
    MakeTextKey(key, 's', nullptr, text);
    return std::string(key) + "=\"" + translation + "\"\r\n";
}

TEST_F(StartUpTest, WithoutLanguageFilesTheProgramServes)
{
    Start(folder_.Path());
    EXPECT_FALSE(TheExtResource.Loaded);
    EXPECT_EQ(GetModuleHandleA(NULL), ResourceModule);
    EXPECT_EQ(GetModuleHandleA(NULL), ProgramModule);
    EXPECT_FALSE(TheLanguage.IsLoaded());
    EXPECT_EQ(LoadIconA(GetModuleHandleA(NULL), "QYXICON"), DialogIcon);
    EXPECT_TRUE(DialogIcon != NULL);
    EXPECT_TRUE(HeadingFont != NULL);
    EXPECT_TRUE(richEdit_ != NULL) << "no rich-edit library";
    EXPECT_STREQ("Uninstall Bramix", GetString(IDS_UNINSTALL_CAPTION));
}

// A language module and a language file side by side: the strings are the program's
// English ones, translated by the file; the module keeps the dialogs and the icon.
TEST_F(StartUpTest, WithModuleAndFileStringsComeFromTheProgramThroughTheFile)
{
    ASSERT_TRUE(CopyFileA(Module("german_module").c_str(), (folder_ / "qyxlng.dll").c_str(), FALSE));
    WriteFile(folder_ / "uninstall.lng",
              "***messages***\r\n" + StringEntry("Uninstall completed", "Fertig (aus der Datei)"));
    Start(folder_.Path());
    ASSERT_TRUE(TheExtResource.Loaded);
    ASSERT_TRUE(TheLanguage.IsLoaded());
    EXPECT_STREQ("Fertig (aus der Datei)", GetString(IDS_UNINSTALL_DONE));
    EXPECT_STREQ("Uninstall Bramix", GetString(IDS_UNINSTALL_CAPTION)) << "the module was asked";
    EXPECT_STREQ("Bramix archiver", GetString(IDS_DISPLAY_NAME)) << "the module was asked";
    EXPECT_NE(GetModuleHandleA(NULL), ResourceModule);
    // The icon is the module's: asked of the module (a module read as data gives a new
    // handle for each request under Wine, so the handles alone cannot tell).
    ASSERT_EQ(1u, g_iconRequests.size());
    EXPECT_EQ(ResourceModule, g_iconRequests[0].first);
    EXPECT_EQ("QYXICON", g_iconRequests[0].second);
    EXPECT_TRUE(DialogIcon != NULL);
}

// The module's "RTL" dialog decides the direction: the module must be chosen before the
// language file, whose last step looks for it.
TEST_F(StartUpTest, ARightToLeftModuleSwitchesTheLayout)
{
    ASSERT_TRUE(CopyFileA(Module("rtl_module").c_str(), (folder_ / "qyxlng.dll").c_str(), FALSE));
    Start(folder_.Path());
    ASSERT_TRUE(TheExtResource.Loaded);
    EXPECT_TRUE(TheLanguage.RightToLeft);

    // The same with a language file beside it that says nothing of the direction.
    ShutDown(richEdit_);
    TheLanguage.RightToLeft = false;
    WriteFile(folder_ / "uninstall.lng", "***messages***\r\n" + StringEntry("Uninstall completed", "Fertig"));
    Start(folder_.Path());
    ASSERT_TRUE(TheLanguage.IsLoaded());
    EXPECT_TRUE(TheLanguage.RightToLeft);
}

} // namespace
