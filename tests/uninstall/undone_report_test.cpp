// The report of what an uninstall left undone: a line for each kind noted, in a fixed
// order, the texts taken as data, and never a byte past the buffer.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "base/text.h"
#include "uninstall/undone.h"
#include "uninstall/undone_report.h"

namespace {

UndoneReportTexts Texts()
{
    UndoneReportTexts texts;
    CopyText(texts.heading, sizeof texts.heading, "Left %s:");
    const char* kinds[kUndoneKinds] = {"give-back", "registry", "files %n", "restart", "script", "running"};
    for (int i = 0; i < kUndoneKinds; ++i) CopyText(texts.kinds[i], sizeof texts.kinds[i], kinds[i]);
    CopyText(texts.closing, sizeof texts.closing, "Again %d.");
    return texts;
}

// The closing line asks for a second run only where the uninstaller stays for one: a file
// that stays keeps it only while in use (a link never will be deleted).
TEST(UndoneReport, OneLineForEachKindNotedInTheirOrder)
{
    struct Case {
        unsigned undone;
        const char* lines;
        bool runAgain;
    } cases[] = {
        {UndoneGiveBack, "\n- give-back", true},
        {UndoneRegistry, "\n- registry", true},
        {UndoneFiles, "\n- files %n", false},
        {UndoneRestart, "\n- restart", false},
        {UndoneFiles | UndoneRestart, "\n- files %n\n- restart", false},
        {UndoneFiles | UndoneInUse, "\n- files %n", true},
        {UndoneRestart | UndoneInUse, "\n- restart", true},
        {UndoneScript, "\n- script", true},
        {UndoneRunning, "\n- running", true},
        {UndoneRunning | UndoneGiveBack | UndoneFiles, "\n- give-back\n- files %n\n- running", true},
        {~0u, "\n- give-back\n- registry\n- files %n\n- restart\n- script\n- running", true},
    };
    UndoneReportTexts texts = Texts();
    for (const Case& c : cases) {
        char out[512];
        memset(out, 0x5A, sizeof out);
        EXPECT_TRUE(ComposeUndoneReport(out, sizeof out - 1, c.undone, texts));
        EXPECT_EQ(std::string("Left %s:\n") + c.lines + (c.runAgain ? "\n\nAgain %d." : ""), out) << c.undone;
        EXPECT_EQ(0x5A, (unsigned char)out[sizeof out - 1]);
    }
}

TEST(UndoneReport, CutToItsBuffer)
{
    UndoneReportTexts texts = Texts();
    const std::string whole = "Left %s:\n\n- give-back\n- running\n\nAgain %d.";
    for (size_t capacity : {1u, 5u, 12u, 30u, 40u}) {
        char out[64];
        memset(out, 0x5A, sizeof out);
        EXPECT_FALSE(ComposeUndoneReport(out, capacity, UndoneGiveBack | UndoneRunning, texts)) << capacity;
        EXPECT_EQ(whole.substr(0, capacity - 1), out);
        EXPECT_EQ(0x5A, (unsigned char)out[capacity]) << capacity;
    }
    char out[64];
    EXPECT_TRUE(ComposeUndoneReport(out, whole.size() + 1, UndoneGiveBack | UndoneRunning, texts));
    EXPECT_EQ(whole, out);
}

} // namespace
