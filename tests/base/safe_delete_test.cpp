// Deleting without following links: each case on both ways the NT family looks at an entry
// (the handle's final path, and the chain of held parent folders of the systems before
// Vista), and by path on the 9x family.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "base/safe_delete.h"
#include "support/drives.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"

namespace {

const char* OutcomeName(DeleteOutcome outcome)
{
    switch (outcome) {
    case DeleteDone: return "done";
    case DeleteAbsent: return "absent";
    case DeleteRefused: return "refused";
    case DeleteFailed: return "failed";
    }
    return "?";
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// The way of looking is the test's parameter: true for the parent chain.
class SafeDeleteTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam() && !IsNtFamily()) GTEST_SKIP() << "the parent chain is the NT family's";
        SafeDeleteByParentChain(GetParam());
        MakeFolder(folder_);
        MakeFolder(outside_);
    }
    void TearDown() override { SafeDeleteByParentChain(false); }

    DeleteOutcome Delete(const std::string& name, EntryKindWanted kind)
    {
        SafeFolder folder(folder_.c_str());
        EXPECT_TRUE(folder.IsOpen());
        return folder.Delete((folder_ + "\\" + name).c_str(), kind);
    }

    TempFolder temp_;
    const std::string folder_ = temp_ / "Program";
    const std::string outside_ = temp_ / "Outside";
};

// What lies there, what is asked for, and what must come of it.
struct PlainCase {
    const char* name;
    enum { File, ReadOnlyFile, EmptyFolder, FullFolder, Nothing } what;
    EntryKindWanted kind;
    DeleteOutcome outcome;
};

const PlainCase kPlainCases[] = {
    {"file", PlainCase::File, WantFile, DeleteDone},
    {"read-only file", PlainCase::ReadOnlyFile, WantEither, DeleteDone},
    {"empty folder", PlainCase::EmptyFolder, WantFolder, DeleteDone},
    {"folder holding a file", PlainCase::FullFolder, WantFolder, DeleteFailed},
    {"nothing", PlainCase::Nothing, WantEither, DeleteAbsent},
    {"file where a folder is wanted", PlainCase::File, WantFolder, DeleteRefused},
    {"folder where a file is wanted", PlainCase::EmptyFolder, WantFile, DeleteRefused},
};

TEST_P(SafeDeleteTest, PlainEntries)
{
    for (const PlainCase& c : kPlainCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + "\\sub\\entry";
        MakeFolder(folder_ + "\\sub");
        switch (c.what) {
        case PlainCase::File: WriteFile(path, "x"); break;
        case PlainCase::ReadOnlyFile:
            WriteFile(path, "x");
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
            break;
        case PlainCase::EmptyFolder: MakeFolder(path); break;
        case PlainCase::FullFolder:
            MakeFolder(path);
            WriteFile(path + "\\inner.txt", "inner");
            break;
        case PlainCase::Nothing: break;
        }
        const bool existed = PathExists(path);
        const DWORD before = Attributes(path);
        EXPECT_STREQ(OutcomeName(c.outcome), OutcomeName(Delete("sub\\entry", c.kind)));
        if (c.outcome == DeleteDone) {
            EXPECT_FALSE(PathExists(path));
        } else if (existed) {
            EXPECT_EQ(before, Attributes(path)) << "left as it was";
        }
        DeleteTree(folder_ + "\\sub");
    }
}

// The list's text need not match the names' case on the disk, nor be plain ASCII: what the
// system reads as the entry goes.
TEST_P(SafeDeleteTest, EntryNamedInAnotherCaseGoes)
{
    struct {
        const char* made;
        const char* named;
    } const cases[] = {
        {"Sub\\Entry.txt", "SUB\\entry.TXT"},
        {"caf\xE9\\na\xEFve.txt", "caf\xE9\\na\xEFve.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string made = folder_ + "\\" + c.made;
        MakeFolder(made.substr(0, made.rfind('\\')));
        WriteFile(made, "x");
        ASSERT_TRUE(PathExists(made));
        EXPECT_STREQ("done", OutcomeName(Delete(c.named, WantFile)));
        EXPECT_FALSE(PathExists(made));
    }
}

// A second name of a read-only file: the attribute is the other name's too, so it stays
// and so does the entry.
TEST_P(SafeDeleteTest, ReadOnlyFileWithAnotherNameStays)
{
    const std::string other = outside_ + "\\theirs.txt";
    const std::string ours = folder_ + "\\ours.txt";
    WriteFile(other, "theirs");
    ASSERT_TRUE(CreateHardLinkA(ours.c_str(), other.c_str(), NULL));
    ASSERT_TRUE(SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_READONLY));
    DeleteOutcome outcome = Delete("ours.txt", WantFile);
    if (!IsNtFamily()) {
        // No links on the 9x family: the attribute is cleared as for any file.
        EXPECT_STREQ("done", OutcomeName(outcome));
        return;
    }
    EXPECT_STREQ("failed", OutcomeName(outcome));
    EXPECT_EQ((DWORD)FILE_ATTRIBUTE_READONLY, Attributes(other) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ("theirs", ReadFile(ours));
}

// A writable file with a second name goes by its own name only.
TEST_P(SafeDeleteTest, FileWithAnotherNameGoesByItsOwnName)
{
    const std::string other = outside_ + "\\theirs.txt";
    const std::string ours = folder_ + "\\ours.txt";
    WriteFile(other, "theirs");
    ASSERT_TRUE(CreateHardLinkA(ours.c_str(), other.c_str(), NULL));
    // The final path of a handle is the name it was opened by: the deletion goes through.
    EXPECT_STREQ("done", OutcomeName(Delete("ours.txt", WantFile)));
    EXPECT_FALSE(PathExists(ours));
    EXPECT_EQ("theirs", ReadFile(other));
}

INSTANTIATE_TEST_SUITE_P(Ways, SafeDeleteTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ParentChain" : "FinalPath");
                         });

// ---- Links (made under Wine from the Unix side) -------------------------------------------

class SafeDeleteLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeFolder(folder_);
        MakeFolder(outside_ + "\\deep");
        WriteFile(outside_ + "\\victim.txt", "victim");
        WriteFile(outside_ + "\\deep\\victim.txt", "deep victim");
    }
    void ExpectOutsideIntact()
    {
        EXPECT_EQ("victim", ReadFile(outside_ + "\\victim.txt"));
        EXPECT_EQ("deep victim", ReadFile(outside_ + "\\deep\\victim.txt"));
        EXPECT_TRUE(PathExists(outside_ + "\\deep"));
    }
    TempFolder temp_;
    const std::string folder_ = temp_ / "Program";
    const std::string outside_ = temp_ / "Outside";
};

// A link given where a file or a folder is expected, and a path through a linked folder:
// refused, whatever is asked for, and nothing behind the link is touched.
TEST_F(SafeDeleteLinkTest, LinksAreRefused)
{
    UnixSymlink fileLink(folder_ + "\\file link.txt", outside_ + "\\victim.txt");
    UnixSymlink folderLink(folder_ + "\\folder link", outside_ + "\\deep");
    UnixSymlink wayLink(folder_ + "\\way", outside_);
    ASSERT_TRUE(fileLink.Made() && folderLink.Made() && wayLink.Made());
    const struct {
        const char* name;
        EntryKindWanted kind;
    } cases[] = {
        {"file link.txt", WantFile},  {"file link.txt", WantEither}, {"folder link", WantFolder},
        {"folder link", WantEither},  {"way\\victim.txt", WantFile}, {"way\\deep", WantFolder},
        {"way\\deep\\victim.txt", WantEither},
    };
    SafeFolder folder(folder_.c_str());
    ASSERT_TRUE(folder.IsOpen());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteOutcome outcome = folder.Delete((folder_ + "\\" + c.name).c_str(), c.kind);
        // The 9x family has no links: Wine's links are reached there as what they lead to,
        // so the 9x copy shows only the NT family's protection.
        if (IsNtFamily()) {
            EXPECT_STREQ("refused", OutcomeName(outcome));
        }
    }
    if (IsNtFamily()) ExpectOutsideIntact();
}

// A folder of the program moved outside, and a link to it put where it was: what the link
// reaches lies outside and is not deleted.
TEST_F(SafeDeleteLinkTest, EntryReachedThroughAMovedParentIsRefused)
{
    if (!IsNtFamily()) GTEST_SKIP() << "by handle on the NT family only";
    MakeFolder(folder_ + "\\sub");
    WriteFile(folder_ + "\\sub\\mine.txt", "mine");
    SafeFolder folder(folder_.c_str());
    ASSERT_TRUE(MoveFileA((folder_ + "\\sub").c_str(), (outside_ + "\\sub").c_str()));
    UnixSymlink link(folder_ + "\\sub", outside_ + "\\sub");
    ASSERT_TRUE(link.Made());
    for (EntryKindWanted kind : {WantFile, WantEither}) {
        EXPECT_STREQ("refused", OutcomeName(folder.Delete((folder_ + "\\sub\\mine.txt").c_str(), kind)));
    }
    EXPECT_STREQ("refused", OutcomeName(folder.Delete((folder_ + "\\sub").c_str(), WantFolder)));
    EXPECT_EQ("mine", ReadFile(outside_ + "\\sub\\mine.txt"));
}

// A Wine limitation: the folder of an opened file can be moved (Windows refuses that while
// a file in it is open), the file's final path stays the one it had when opened, and its
// deletion goes to that old name, so the moved file stays. The look at the final path right
// after opening is what counts there.
TEST_F(SafeDeleteLinkTest, WineKeepsTheFinalPathOfTheOpening)
{
    if (!IsNtFamily()) GTEST_SKIP() << "by handle on the NT family only";
    MakeFolder(folder_ + "\\sub");
    WriteFile(folder_ + "\\sub\\mine.txt", "mine");
    SafeFolder folder(folder_.c_str());
    HeldEntry entry(folder, (folder_ + "\\sub\\mine.txt").c_str(), WantFile);
    ASSERT_STREQ("done", OutcomeName(entry.State()));
    EXPECT_TRUE(MoveFileA((folder_ + "\\sub").c_str(), (outside_ + "\\sub").c_str()));
    EXPECT_STREQ("done", OutcomeName(entry.Delete()));
    EXPECT_EQ("mine", ReadFile(outside_ + "\\sub\\mine.txt"));
}

// The parent chain holds every folder on the way: none can be moved away meanwhile, and
// neither can the folder itself.
TEST_F(SafeDeleteLinkTest, ParentChainHoldsTheWay)
{
    if (!IsNtFamily()) GTEST_SKIP() << "by handle on the NT family only";
    SafeDeleteByParentChain(true);
    MakeFolder(folder_ + "\\sub\\deeper");
    WriteFile(folder_ + "\\sub\\deeper\\mine.txt", "mine");
    {
        SafeFolder folder(folder_.c_str());
        EXPECT_FALSE(MoveFileA(folder_.c_str(), (temp_ / "Renamed").c_str()));
        HeldEntry entry(folder, (folder_ + "\\sub\\deeper\\mine.txt").c_str(), WantFile);
        ASSERT_STREQ("done", OutcomeName(entry.State()));
        EXPECT_FALSE(MoveFileA((folder_ + "\\sub").c_str(), (outside_ + "\\sub").c_str()));
        EXPECT_FALSE(MoveFileA((folder_ + "\\sub\\deeper").c_str(), (outside_ + "\\deeper").c_str()));
        EXPECT_STREQ("done", OutcomeName(entry.Delete()));
    }
    SafeDeleteByParentChain(false);
    EXPECT_FALSE(PathExists(folder_ + "\\sub\\deeper\\mine.txt"));
    // Released again at the end.
    EXPECT_TRUE(MoveFileA((folder_ + "\\sub").c_str(), (outside_ + "\\sub").c_str()));
}

// Wine limitations that the final path covers: through a handle opened on the link itself,
// a link to a folder shows no reparse attribute, and a link to a file none either (on the
// Windows systems before Vista, the only ones that take the parent chain, links do show it).
// Should Wine change, the parent chain could be shown against links here too.
TEST_F(SafeDeleteLinkTest, WineShowsNoLinkThroughItsHandle)
{
    if (!IsNtFamily()) GTEST_SKIP() << "by handle on the NT family only";
    UnixSymlink fileLink(folder_ + "\\file link.txt", outside_ + "\\victim.txt");
    UnixSymlink folderLink(folder_ + "\\folder link", outside_ + "\\deep");
    ASSERT_TRUE(fileLink.Made() && folderLink.Made());
    for (const char* name : {"file link.txt", "folder link"}) {
        SCOPED_TRACE(name);
        HANDLE h = CreateFileA((folder_ + "\\" + name).c_str(), FILE_READ_ATTRIBUTES, 7, NULL, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        BY_HANDLE_FILE_INFORMATION info;
        ASSERT_TRUE(GetFileInformationByHandle(h, &info));
        CloseHandle(h);
        EXPECT_EQ(0u, info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    }
}

} // namespace
