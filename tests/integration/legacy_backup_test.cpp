// What an earlier version's per-user backup may still give back to the machine's classes.
#include <gtest/gtest.h>
#include "integration/legacy_backup.h"

namespace {

TEST(LegacyBackup, ClassNames)
{
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"WinArc.Zip", true},       {"CompressedFolder", true}, {"Old_Type-2", true},
        {"", false},                {".zip", false},            {"exefile", false},
        {"EXEFILE", false},         {"batfile", false},         {"VBSFile", false},
        {"Folder", false},          {"Directory", false},       {"*", false},
        {"CLSID", false},           {"Msi.Package", false},     {"a b", false},
        {"a\\b", false},            {"tab\there", false},       {"caf\xe9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, AcceptableLegacyClass(c.name)) << c.name;
    EXPECT_TRUE(AcceptableLegacyClass(std::string(200, 'a').c_str()));
    EXPECT_FALSE(AcceptableLegacyClass(std::string(201, 'a').c_str()));
}

TEST(LegacyBackup, ContentTypes)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"application/zip", true}, {"application/x-7z-compressed", true}, {"a/b", true},
        {"", false},               {"zip", false},                        {"/zip", false},
        {"application/", false},   {"a/b/c", false},                      {"text/plain; x", false},
        {"a\\b/c", false},         {"a/\x01", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, AcceptableLegacyContentType(c.text)) << c.text;
    EXPECT_TRUE(AcceptableLegacyContentType(("a/" + std::string(125, 'b')).c_str()));
    EXPECT_FALSE(AcceptableLegacyContentType(("a/" + std::string(126, 'b')).c_str()));
}

TEST(LegacyBackup, Templates)
{
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"*", true},
        {"template.zip", true},
        {"C:\\Program Files\\WinArc\\new.zip", true},
        {"d:\\t.arc", true},
        {"C:\\Gr\xfcn\\t.zip", true},  // a letter of the ANSI code page
        {"", false},
        {"**", false},
        {"\\\\server\\share\\t.zip", false},
        {"//server/share/t.zip", false},
        {"\\t.zip", false},
        {"C:t.zip", false},
        {"C:/t.zip", false},
        {"C:\\a\\..\\..\\t.zip", false},
        {"..\\t.zip", false},
        {"C:\\a:stream", false},
        {"sub\\t.zip", false},
        {"C:\\t.zip\n", false},
        {"C:\\\"t\".zip", false},
        {"1:\\t.zip", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, AcceptableLegacyTemplate(c.text)) << c.text;
    EXPECT_TRUE(AcceptableLegacyTemplate(("C:\\" + std::string(256, 'a')).c_str()));
    EXPECT_FALSE(AcceptableLegacyTemplate(("C:\\" + std::string(257, 'a')).c_str()));
}

} // namespace
