#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "base/path.h"
#include "base/system.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"

namespace {

// Shift-JIS characters whose trail byte has the value of '\' (0x5C).
#define SJIS_HYO "\x95\x5C"
#define SJIS_SO "\x83\x5C"

// Runs a test with LeadByteTable built for a given code page, then restores the
// process's own table.
class LeadBytes {
public:
    explicit LeadBytes(UINT codePage)
    {
        memcpy(saved_, LeadByteTable, sizeof saved_);
        CPINFO info;
        LeadByteTable[256] = (GetCPInfo(codePage, &info) && info.MaxCharSize > 1) ? 1 : 0;
        for (int v = 0; v < 256; ++v) LeadByteTable[v] = IsDBCSLeadByteEx(codePage, (BYTE)v) ? 1 : 0;
    }
    ~LeadBytes() { memcpy(LeadByteTable, saved_, sizeof saved_); }

private:
    unsigned char saved_[257];
};

struct NameCase {
    const char* path;
    const char* name;  // expected name part
};

void CheckNames(const NameCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const char* p = cases[i].path;
        const char* name = NameOfPath(p);
        ASSERT_TRUE(name >= p && name <= p + strlen(p)) << "outside the path: " << p;
        EXPECT_STREQ(cases[i].name, name) << "path " << p;
    }
}

TEST(NameOfPath, SingleByte)
{
    LeadBytes sbcs(1252);
    const NameCase cases[] = {
        {"C:\\dir\\file.txt", "file.txt"}, {"dir/sub/file", "file"}, {"C:file", "file"},
        {"C:", ""},                        {"file", "file"},         {"dir\\", ""},
        {"", ""},                          {"a\\b/c", "c"},          {"\\\\server\\share", "share"},
    };
    CheckNames(cases, sizeof cases / sizeof cases[0]);
    const char* empty = "";
    EXPECT_EQ(empty, NameOfPath(empty));
    const char* driveOnly = "C:";
    EXPECT_EQ(driveOnly + 2, NameOfPath(driveOnly));
}

TEST(NameOfPath, DoubleByteTrailByteIsNoSeparator)
{
    LeadBytes sjis(932);
    ASSERT_EQ(1, LeadByteTable[256]);
    const NameCase cases[] = {
        {"C:\\" SJIS_HYO "dir\\name", "name"},
        {"C:\\dir\\" SJIS_HYO, SJIS_HYO},
        {"C:\\" SJIS_SO SJIS_HYO, SJIS_SO SJIS_HYO},
        {SJIS_HYO, SJIS_HYO},
        // A drive designator counts only after a single-byte first character.
        {"\x95:x", "\x95:x"},
        // A lead byte right before the terminator does not step over it.
        {"a\\\x95", "\x95"},
    };
    CheckNames(cases, sizeof cases / sizeof cases[0]);
}

TEST(LastCharOfPath, Cases)
{
    LeadBytes sjis(932);
    const char* empty = "";
    EXPECT_EQ(empty, LastCharOfPath(empty));
    const char* ab = "ab";
    EXPECT_EQ(ab + 1, LastCharOfPath(ab));
    const char* dbcs = "a" SJIS_HYO;
    EXPECT_EQ(dbcs + 1, LastCharOfPath(dbcs)) << "the lead byte of the last character";
    const char* cut = "ab\x95";
    EXPECT_EQ(cut + 2, LastCharOfPath(cut));
}

TEST(AppendBackslash, Cases)
{
    LeadBytes sjis(932);
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"C:\\", "C:\\"},
        {"C:\\dir", "C:\\dir\\"},
        {"C:/dir/", "C:/dir/\\"},
        {"C:\\" SJIS_HYO, "C:\\" SJIS_HYO "\\"},  // the trail byte is not a backslash
    };
    for (const auto& c : cases) {
        char buffer[kPathCapacity + 1];
        memset(buffer, 0x5A, sizeof buffer);
        strcpy(buffer, c.in);  // test set-up into a buffer known to be large enough
        EXPECT_TRUE(AppendBackslash(buffer));
        EXPECT_STREQ(c.out, buffer) << "in " << c.in;
        EXPECT_EQ(0x5A, (unsigned char)buffer[kPathCapacity]);
    }
}

TEST(AppendBackslash, RefusesWhenFull)
{
    char buffer[6];
    memset(buffer, 0x5A, sizeof buffer);
    memcpy(buffer, "abcd", 5);
    EXPECT_FALSE(AppendBackslash(buffer, 5));
    EXPECT_STREQ("abcd", buffer);
    EXPECT_EQ(0x5A, (unsigned char)buffer[5]);
    EXPECT_TRUE(AppendBackslash(buffer, 6));
    EXPECT_STREQ("abcd\\", buffer);
}

TEST(JoinPath, JoinsOrRefusesWhole)
{
    const struct {
        size_t capacity;
        const char* folder;
        const char* name;
        bool fits;
        const char* out;
    } cases[] = {
        {16, "C:\\dir\\", "a.txt", true, "C:\\dir\\a.txt"},
        {13, "C:\\dir\\", "a.txt", true, "C:\\dir\\a.txt"},  // exactly full
        {12, "C:\\dir\\", "a.txt", false, ""},               // one short: never cut
        {4, "C:\\dir\\", "a.txt", false, ""},                // the folder alone does not fit
        {8, "", "name", true, "name"},
    };
    for (const auto& c : cases) {
        char buffer[17];
        memset(buffer, 0x5A, sizeof buffer);
        EXPECT_EQ(c.fits, JoinPath(buffer, c.capacity, c.folder, c.name)) << c.folder << c.name << " in " << c.capacity;
        EXPECT_STREQ(c.out, buffer) << c.folder << c.name << " in " << c.capacity;
        EXPECT_EQ(0x5A, (unsigned char)buffer[c.capacity]) << "written past " << c.capacity;
    }
}

TEST(TrimTrailingBlanks, Cases)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"line\r\n", "line"}, {" \t \r\n", ""}, {"a b", "a b"}, {"  lead", "  lead"},
        {"", ""},             {"x\t", "x"},     {"\n", ""},
    };
    for (const auto& c : cases) {
        char buffer[32];
        strcpy(buffer, c.in);
        EXPECT_EQ(buffer, TrimTrailingBlanks(buffer));
        EXPECT_STREQ(c.out, buffer) << "in \"" << c.in << "\"";
    }
}

TEST(CompareTextNoCase, Results)
{
    EXPECT_EQ(0, CompareTextNoCase("combobox", "COMBOBOX"));
    EXPECT_EQ(-1, CompareTextNoCase("a", "b"));
    EXPECT_EQ(1, CompareTextNoCase("b", "A"));
}

TEST(WinNtMajorVersion, FollowsTheFamily)
{
    int major = WinNtMajorVersion();
    if (IsNtFamily())
        EXPECT_GE(major, 4);
    else
        EXPECT_EQ(0, major);
    EXPECT_EQ(major, WinNtMajorVersion());
}

TEST(ModuleSiblingPath, NamesAFileInTheProgramFolder)
{
    char out[kPathCapacity + 1];
    memset(out, 0x5A, sizeof out);
    ASSERT_TRUE(ModuleSiblingPath("qyxlng.dll", out));
    EXPECT_EQ(ProgramFolder() + "\\qyxlng.dll", std::string(out));
    EXPECT_EQ(0x5A, (unsigned char)out[kPathCapacity]);

    std::string longName(kPathCapacity, 'n');
    EXPECT_FALSE(ModuleSiblingPath(longName.c_str(), out));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0x5A, (unsigned char)out[kPathCapacity]);
}

TEST(ProgramPath, IsTheRunningProgram)
{
    char out[kPathCapacity + 1];
    memset(out, 0x5A, sizeof out);
    ASSERT_TRUE(ProgramPath(out));
    char expected[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameA(NULL, expected, sizeof expected));
    EXPECT_STREQ(expected, out);
    EXPECT_EQ(0x5A, (unsigned char)out[kPathCapacity]);
}

TEST(ShortPathOf, SameForEveryNameOfAFile)
{
    TempFolder folder;
    std::string longName = folder / "A long file name.text";
    WriteFile(longName, "x");
    char viaLong[kPathCapacity + 1];
    char viaShort[kPathCapacity + 1];
    memset(viaLong, 0x5A, sizeof viaLong);
    memset(viaShort, 0x5A, sizeof viaShort);
    ASSERT_TRUE(ShortPathOf(longName.c_str(), viaLong));
    EXPECT_EQ(0x5A, (unsigned char)viaLong[kPathCapacity]);
    ASSERT_TRUE(ShortPathOf(viaLong, viaShort));
    EXPECT_STREQ(viaLong, viaShort);
    EXPECT_FALSE(ShortPathOf((folder / "missing.txt").c_str(), viaShort));
    EXPECT_STREQ("", viaShort);
}

// The long form of a short path, by the system's call and built name by name (the way of
// Windows 95 and NT 4.0), on a drive path and on the same place reached as a share.
TEST(LongPathOf, FromTheShortFormBothWays)
{
    TempFolder folder;
    MakeFolder(folder / "A long folder name");
    const std::string longName = folder / "A long folder name\\uninstall program.exe";
    WriteFile(longName, "x");
    char shortPath[kPathCapacity];
    ASSERT_TRUE(ShortPathOf(longName.c_str(), shortPath));
    ASSERT_STRNE(longName.c_str(), shortPath) << "no short names to show it with";
    typedef bool (*LongCall)(const char*, char*);
    const struct {
        const char* name;
        LongCall call;
    } ways[] = {{"system", LongPathOf}, {"by names", LongPathByNames}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        char out[kPathCapacity + 1];
        memset(out, 0x5A, sizeof out);
        ASSERT_TRUE(way.call(shortPath, out));
        EXPECT_EQ(longName, out);
        EXPECT_EQ(0x5A, (unsigned char)out[kPathCapacity]);
        EXPECT_FALSE(way.call((folder / "missing\\file.txt").c_str(), out));
        EXPECT_STREQ("", out);
    }
    // What the names cannot make a long path of: a pattern, dots, a path without a root.
    const std::string bad[] = {folder / "A long*", folder / "A long folder name\\..\\x", "relative\\name",
                               folder.Path() + "\\\\double"};
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        char out[kPathCapacity];
        EXPECT_FALSE(LongPathByNames(path.c_str(), out));
        EXPECT_STREQ("", out);
    }
}

// The process's open handles, counted by probing each handle value: the system's own
// count is not kept everywhere (Wine reports 0 before and after).
int CountOpenHandles()
{
    int count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        if (GetHandleInformation((HANDLE)value, &flags)) ++count;
    }
    return count;
}

// A CreateProcessA that fails opens no process or thread handle: here the count only
// catches a handle LaunchProcess itself would open on its failure path. A process or
// thread handle left open shows in StartsAndWaits.
TEST(LaunchProcess, MissingProgram)
{
    int before = CountOpenHandles();
    ASSERT_GT(before, 0) << "the probe sees no handle at all";
    char line[] = "C:\\no\\such\\program.exe";
    EXPECT_FALSE(LaunchProcess(line, NULL, 0));
    EXPECT_EQ(before, CountOpenHandles()) << "a handle was left open";
}

TEST(LaunchProcess, StartsAndWaits)
{
    TempFolder folder;
    char line[kPathCapacity];
    std::string command = "cmd.exe /c echo started> \"" + (folder / "mark.txt") + "\"";
    ASSERT_LT(command.size(), sizeof line);
    strcpy(line, command.c_str());
    int before = CountOpenHandles();
    EXPECT_TRUE(LaunchProcess(line, folder.Path().c_str(), 10000));
    EXPECT_EQ("started\r\n", ReadFile(folder / "mark.txt"));
    EXPECT_EQ(before, CountOpenHandles()) << "the process or thread handle was left open";
}

// The copy named "..._9x.exe" runs as the 9x family, the other as the NT family.
TEST(TestFamily, FollowsTheCopysName)
{
    EXPECT_EQ(!IsNineXCopy(), IsNtFamily());
}

// Under code page 932 the table built at start-up is a double-byte one. The copy of the
// tests meant to run under a code page is told which (BRAMIX_EXPECTED_CODE_PAGE) and
// fails when it runs under another.
TEST(LeadByteTable, BuiltFromTheProcessCodePage)
{
    char expected[16];
    DWORD n = GetEnvironmentVariableA("BRAMIX_EXPECTED_CODE_PAGE", expected, sizeof expected);
    if (n && n < sizeof expected) {
        ASSERT_EQ(strtoul(expected, NULL, 10), GetACP()) << "the locale did not give the code page";
    }
    if (GetACP() != 932) {
        EXPECT_EQ(0, LeadByteTable[256]) << "code page " << GetACP();
        return;
    }
    EXPECT_EQ(1, LeadByteTable[256]);
    EXPECT_EQ(1, LeadByteTable[0x95]);
    EXPECT_EQ(0, LeadByteTable['\\']);
    EXPECT_STREQ("name", NameOfPath("C:\\" SJIS_HYO "\\name"));
    EXPECT_STREQ(SJIS_HYO "dir", NameOfPath("C:\\" SJIS_HYO "dir"));
}

} // namespace
