// The 9x family's restart list: lines added to wininit.ini's [rename] section, every other
// byte kept.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "uninstall/wininit_text.h"

namespace {

const char kPoison = '\xCC';
const std::string kOurs = "NUL=C:\\PROGRA~1\\BRAMIX\\HELD.TXT\r\n";

std::string Add(const std::string& text, const std::string& addition = kOurs)
{
    std::vector<char> out(text.size() + addition.size() + kRenameSectionExtra + 1, kPoison);
    size_t n = AddToRenameSection(text.data(), text.size(), addition.data(), addition.size(), out.data(),
                                  out.size() - 1);
    EXPECT_EQ(kPoison, out.back());
    return std::string(out.data(), n);
}

TEST(WininitTextTest, LinesGoAtTheEndOfTheRenameSection)
{
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"no file", "", "[rename]\r\n" + kOurs},
        {"no section", "[boot]\r\nx=1\r\n", "[boot]\r\nx=1\r\n[rename]\r\n" + kOurs},
        {"no section, no last line end", "[boot]\nx=1", "[boot]\nx=1\r\n[rename]\r\n" + kOurs},
        {"last section", "[rename]\r\nNUL=C:\\A.TMP\r\n", "[rename]\r\nNUL=C:\\A.TMP\r\n" + kOurs},
        {"last line without its end", "[rename]\r\nNUL=C:\\A.TMP", "[rename]\r\nNUL=C:\\A.TMP\r\n" + kOurs},
        {"between sections, blank lines stay after ours",
         "[a]\r\n[Rename]\r\nC:\\NEW=C:\\OLD\r\nNUL=C:\\B\r\n\r\n  \r\n[c]\r\nk=v\r\n",
         "[a]\r\n[Rename]\r\nC:\\NEW=C:\\OLD\r\nNUL=C:\\B\r\n" + kOurs + "\r\n  \r\n[c]\r\nk=v\r\n"},
        {"empty section", "[ rename ]\n[c]\n", "[ rename ]\n" + kOurs + "[c]\n"},
        {"only the first of two", "[rename]\nNUL=1\n[x]\n[rename]\nNUL=2\n",
         "[rename]\nNUL=1\n" + kOurs + "[x]\n[rename]\nNUL=2\n"},
        {"a look-alike is another section", "[renamed]\nNUL=1\n", "[renamed]\nNUL=1\n[rename]\r\n" + kOurs},
        {"NUL bytes are kept", std::string("[rename]\nA=\0B\n[x]\n", 18),
         std::string("[rename]\nA=\0B\n", 14) + kOurs + "[x]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.after, Add(c.before));
    }
}

TEST(WininitTextTest, ThousandsOfOtherLinesAllStayInOrder)
{
    std::string lines;
    for (int i = 0; i < 5000; ++i) lines += "NUL=C:\\WINDOWS\\TEMP\\OTHER" + std::to_string(i) + ".TMP\r\n";
    std::string before = "[boot]\r\nshell=x\r\n[rename]\r\n" + lines + "[tail]\r\nk=v\r\n";
    EXPECT_EQ("[boot]\r\nshell=x\r\n[rename]\r\n" + lines + kOurs + "[tail]\r\nk=v\r\n", Add(before));
}

TEST(WininitTextTest, TooSmallAnOutputIsRefusedUntouched)
{
    std::string before = "[rename]\r\nNUL=C:\\A\r\n";
    size_t need = before.size() + kOurs.size() + kRenameSectionExtra;
    std::vector<char> out(need, kPoison);
    EXPECT_EQ(0u, AddToRenameSection(before.data(), before.size(), kOurs.data(), kOurs.size(), out.data(), need - 1));
    for (char c : out) EXPECT_EQ(kPoison, c);
    EXPECT_EQ(0u, AddToRenameSection(before.data(), before.size(), kOurs.data(), kOurs.size(), out.data(), 3));
    EXPECT_EQ(before.size() + kOurs.size(),
              AddToRenameSection(before.data(), before.size(), kOurs.data(), kOurs.size(), out.data(), need));
}

} // namespace
