// The DPI awareness that the built program's manifest declares. Windows stretches the
// windows of a program without the declaration as pictures (blurred at 150 % and 200 %);
// Wine never does, so only the declaration itself can be checked here.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "support/process.h"

namespace {

std::string Manifest()
{
    HMODULE module = LoadLibraryExA(BuiltProgram().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(nullptr, module) << BuiltProgram();
    if (!module) return "";
    std::string text;
    // The manifest the loader applies to an executable: type 24, name 1.
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)))
        text.assign((const char*)LockResource(LoadResource(module, found)), SizeofResource(module, found));
    FreeLibrary(module);
    return text;
}

// The text of the one element of that name within windowsSettings, with the namespace
// Windows reads it in; "<missing>" otherwise.
std::string Setting(const std::string& manifest, const std::string& name, const std::string& space)
{
    size_t settings = manifest.find("<windowsSettings>");
    size_t end = manifest.find("</windowsSettings>");
    if (settings == std::string::npos || end == std::string::npos) return "<missing>";
    const std::string open = "<" + name + " xmlns=\"" + space + "\">";
    size_t at = manifest.find(open, settings);
    if (at == std::string::npos || at > end || manifest.find(open, at + 1) < end) return "<missing>";
    at += open.size();
    size_t close = manifest.find("</" + name + ">", at);
    return close < end ? manifest.substr(at, close - at) : "<missing>";
}

TEST(Manifest, DeclaresTheProgramSystemAware)
{
    const std::string manifest = Manifest();
    ASSERT_NE("", manifest);
    // Vista to Windows 10 1511 read the first, later systems the second.
    EXPECT_EQ("true", Setting(manifest, "dpiAware", "http://schemas.microsoft.com/SMI/2005/WindowsSettings"));
    EXPECT_EQ("system", Setting(manifest, "dpiAwareness", "http://schemas.microsoft.com/SMI/2016/WindowsSettings"));
}

// Wine takes every process for aware of each screen's resolution, declared or not: should
// that change, this test fails, and the declaration can be tested by its effect.
TEST(Manifest, WineTakesEveryProcessForPerMonitorAware)
{
    typedef HANDLE(WINAPI * GetContext)();
    typedef int(WINAPI * AwarenessOf)(HANDLE);
    HMODULE user = GetModuleHandleA("user32.dll");
    auto context = (GetContext)(void*)GetProcAddress(user, "GetThreadDpiAwarenessContext");
    auto awareness = (AwarenessOf)(void*)GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext");
    ASSERT_TRUE(context && awareness);
    const int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE; this program declares nothing
    EXPECT_EQ(kPerMonitorAware, awareness(context()));
}

} // namespace
