// The rule for what the uninstall may touch, given the program's path in its short form:
// Windows gives a program started by its short name ("UNINST~1.EXE") that short path (Wine
// gives the long one, so the tests hand the rule the short path themselves).
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string>
#include "base/system.h"
#include "support/tempfolder.h"
#include "uninstall/deletion_passes.h"
#include "uninstall/entry_rule.h"

namespace {

std::string ShortPath(const std::string& path)
{
    char out[kPathCapacity];
    return ShortPathOf(path.c_str(), out) ? out : "";
}

// A listed "uninstall.exe", by its long name and by its short one, is the program: the
// passes leave it, while a file of another name goes.
TEST(DeletionScope, KnowsTheProgramByWhicheverPathItIsGiven)
{
    TempFolder temp;
    const std::string folder = temp / "Program folder";
    MakeFolder(folder);
    const std::string program = folder + "\\uninstall.exe";
    const std::string listPath = folder + "\\Uninstall.lst";
    WriteFile(program, "program");
    const std::string shortProgram = ShortPath(program);
    ASSERT_NE("", shortProgram);
    const std::string shortName = shortProgram.substr(shortProgram.rfind('\\') + 1);
    ASSERT_NE("uninstall.exe", shortName) << "no short names to show it with";
    for (const std::string& given : {program, shortProgram}) {
        SCOPED_TRACE(given);
        WriteFile(program, "program");
        WriteFile(folder + "\\other.exe", "other");
        WriteFile(listPath, "uninstall.exe\r\n" + shortName + "\r\nother.exe\r\n");
        FILE* list = fopen(listPath.c_str(), "rb");
        ASSERT_TRUE(list != NULL);
        {
            DeletionScope scope((ShortPath(folder) + "\\").c_str(), given.c_str(), listPath.c_str());
            char full[kPathCapacity];
            DWORD attributes;
            EXPECT_EQ(EntryOffLimits, scope.Examine("uninstall.exe", full, &attributes));
            EXPECT_EQ(EntryOffLimits, scope.Examine(shortName.c_str(), full, &attributes));
            EXPECT_EQ(EntryFile, scope.Examine("other.exe", full, &attributes));
            DeleteListedEntries(list, scope);
        }
        fclose(list);
        EXPECT_EQ("program", ReadFile(program));
        EXPECT_FALSE(PathExists(folder + "\\other.exe"));
    }
}

} // namespace
