// File associations: take-over with backups, give-back, volume extensions and ShellNew
// entries. Runs as three copies: the NT family, Windows 98 (4.10) and Windows Me (4.90).
#include <string.h>
#include <memory>
#include <string>
#include <vector>
#include "integration/assocdata.h"
#include "integration/integration.h"
#include "registry/registry.h"
#include "support/process.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"
#include "uninstall/undone.h"

namespace {

const unsigned char kQyxBytes[20] = {'Q', 'y', 'x', '!', 0x1A, 0x07, 0x00, 0xCF, 0x90, 0x73,
                                     0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const unsigned char kZipBytes[22] = {'P', 'K', 0x05, 0x06};

const std::string kQyx(reinterpret_cast<const char*>(kQyxBytes), sizeof kQyxBytes);
const std::string kZip(reinterpret_cast<const char*>(kZipBytes), sizeof kZipBytes);

std::string Sz(const std::string& text) { return text + std::string(1, '\0'); }
std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// One value (or, with a null name, just a key) below a base key.
struct Entry {
    std::string sub;  // "" for the base key itself, else "\\ShellNew" and so on
    const char* name;
    DWORD type;
    std::string data;
};
using Entries = std::vector<Entry>;

Entry S(const std::string& sub, const char* name, const std::string& text) { return {sub, name, REG_SZ, Sz(text)}; }
Entry Key(const std::string& sub) { return {sub, nullptr, REG_NONE, ""}; }
Entries operator+(Entries a, const Entries& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Apply(HKEY root, const std::string& base, const Entries& entries)
{
    for (const auto& e : entries) {
        if (e.name)
            WriteRaw(root, base + e.sub, e.name, e.type, e.data.data(), (DWORD)e.data.size());
        else
            CreateKey(root, base + e.sub);
    }
}

// A key tree with its own path taken out, so that trees of different keys compare.
std::string Tree(HKEY root, const std::string& path)
{
    std::string dump = DumpKey(root, path), out;
    size_t pos = 0;
    while (pos < dump.size()) {
        size_t end = dump.find('\n', pos);
        out += "~" + dump.substr(pos + path.size(), end - pos - path.size()) + "\n";
        pos = end + 1;
    }
    return out;
}

// The tree that entries would make, built in a scratch key of the registry.
std::string ExpectedTree(HKEY root, const Entries& entries)
{
    if (entries.empty()) return "";
    const std::string scratch = "ExpectedTreeScratch";
    Apply(root, scratch, entries);
    std::string tree = Tree(root, scratch);
    RegDeleteTreeA(root, scratch.c_str());
    return tree;
}

// The whole classes root but the tree of one key.
std::string AllBut(const std::string& key)
{
    std::string dump = DumpKey(HKEY_CLASSES_ROOT, ""), out;
    const std::string own = "\\" + key;
    size_t pos = 0;
    while (pos < dump.size()) {
        size_t end = dump.find('\n', pos);
        std::string line = dump.substr(pos, end - pos);
        pos = end + 1;
        const bool ofKey = line.compare(0, own.size(), own) == 0 &&
                           (line.size() == own.size() || line[own.size()] == ' ' || line[own.size()] == '\\');
        if (!ofKey) out += line + "\n";
    }
    return out;
}

// The record of an extension's previous owner, under HKEY_LOCAL_MACHINE.
std::string RecordKey(const std::string& extension) { return "Software\\Bramix\\Backup\\" + extension; }
// An earlier version's backup, in the user's settings.
std::string LegacyKey(const std::string& extension) { return "Software\\Bramix\\Setup\\" + extension; }

std::string Everything()
{
    return "HKCR:\n" + DumpKey(HKEY_CLASSES_ROOT, "") + "HKCU:\n" + DumpKey(HKEY_CURRENT_USER, "") + "HKLM:\n" +
           DumpKey(HKEY_LOCAL_MACHINE, "Software\\Bramix");
}

// Takes over (or gives back) one extension: ".rev" on its own, the others by their type.
void Choose(int type, bool own)
{
    if (type < 0) {
        SetRecoveryAssociation(own);
        return;
    }
    SetupOptions o = {};
    if (own) o.Flags[type] = 1;
    o.Flags[kOptionShellExt] = 1;
    SetAssociations(&o);
}

SetupOptions Record(std::initializer_list<int> types, bool shell)
{
    SetupOptions o = {};
    for (int t : types) o.Flags[t] = 1;
    o.Flags[kOptionShellExt] = shell ? 1 : 0;
    return o;
}

SetupOptions AllTypes(bool shell)
{
    SetupOptions o = Record({}, shell);
    for (int t = 0; t < kArchiveTypeCount; ++t) o.Flags[t] = 1;
    return o;
}

// Systems after 4.10 name a template file; 4.0 and 4.10 keep the template in the registry.
bool TemplateFiles()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    return info.dwMajorVersion > 4 || info.dwMinorVersion > 10;
}

std::string TemplatePath(const char* name) { return ProgramFolder() + "\\" + name; }

std::string Volume(int n)
{
    char name[8];
    name[0] = '.';
    name[1] = 'q';
    name[2] = (char)('0' + n / 10);
    name[3] = (char)('0' + n % 10);
    name[4] = '\0';
    return name;
}

int VolumeKeys()
{
    int count = 0;
    for (int n = 0; n < 100; ++n) count += KeyExists(HKEY_CLASSES_ROOT, Volume(n)) ? 1 : 0;
    return count;
}

// Each test gets a fresh registry sandbox, and Reset gives it another; the template files
// that land beside this program are removed before and after.
class Associations : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveTemplates();
        ForgetUndone();
    }
    void TearDown() override { RemoveTemplates(); }
    void Reset()
    {
        sandbox_.reset();
        sandbox_.reset(new RegistrySandbox);
        ForgetUndone();
    }
    static void RemoveTemplates()
    {
        DeleteFileA(TemplatePath("qyxnew.dat").c_str());
        DeleteFileA(TemplatePath("zipnew.dat").c_str());
    }

    std::unique_ptr<RegistrySandbox> sandbox_{new RegistrySandbox};
};

// The copies of this program are told apart by their names; each must see its system.
TEST(TestCopies, RunOnTheirSystems)
{
    const std::string name = ProgramPath();
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    const unsigned version = info.dwMajorVersion * 100 + info.dwMinorVersion;
    if (name.size() > 7 && name.compare(name.size() - 7, 7, "_me.exe") == 0) {
        EXPECT_EQ(490u, version);
        EXPECT_FALSE(IsNtFamily());
    } else if (name.size() > 7 && name.compare(name.size() - 7, 7, "_9x.exe") == 0) {
        EXPECT_EQ(410u, version);
        EXPECT_FALSE(IsNtFamily());
    } else {
        EXPECT_TRUE(IsNtFamily());
    }
}

TEST(EmptyArchiveTemplates, NeitherSignatureIsStoredWholeInTheProgram)
{
    const std::string program = ReadFile(BuiltProgram());
    ASSERT_NE("<missing>", program);
    EXPECT_EQ(std::string::npos, program.find(kQyx.substr(0, 7)));
    EXPECT_EQ(std::string::npos, program.find(kZip.substr(0, 4)));
}

// Each prior state of an extension key, and what a take-over followed by a give-back
// leaves of it.
struct PriorState {
    const char* what;
    Entries key;     // the extension key before set-up
    Entries backup;  // an earlier version's backup, "Setup\<extension>" in the user's settings
    bool foreign;    // another program's: the key comes back byte for byte
    Entries after;   // otherwise, the key after the give-back (empty: no key)
    Entries elsewhere = {};  // other keys of the classes root before set-up
    Entries added = {};      // put into the extension key by another program after set-up
};

std::vector<PriorState> PriorStates(int type)
{
    const bool ownsShellNew = type == 0 || type == 1;  // a take-over installed a ShellNew entry
    const char* own = type == 1 ? "Bramix.ZIP" : type < 0 ? "Bramix.REV" : "Bramix";
    const std::string longContent(600, 'c');
    // The earlier owner's ShellNew entry comes back only where set-up had a part in the key.
    const Entries oldShellNew = ownsShellNew ? Entries{S("\\ShellNew", "FileName", "C:\\Old\\template.old")} : Entries{};
    // Another program's "Data" with the template's very bytes, after set-up: it stays,
    // unless set-up's own "Data" stood in that place.
    const Entries data = {{"\\ShellNew", "Data", REG_BINARY, type == 0 ? kQyx : kZip}};
    const Entries dataAfter = ownsShellNew && !TemplateFiles() ? Entries{} : data;
    const Entries openWith = {{"\\OpenWithProgids", "Other.Type", REG_NONE, ""}};
    return {
        {"no key", {}, {}, false, {}},
        {"a key with no values", {Key("")}, {}, true, {}},
        {"a key with no default value", {S("", "PerceivedType", "compressed")}, {}, true, {}},
        {"a ShellNew with Data and ItemName, of any types",
         {S("", "", "WinArc.Zip"), {"\\ShellNew", "Data", REG_BINARY, kZip}, S("\\ShellNew", "ItemName", "@winarc.dll,-7"),
          {"\\ShellNew", "Flags", REG_DWORD, Dword(4)}, {"\\ShellNew", "Icon", REG_EXPAND_SZ, Sz("%WINARC%\\a.ico")},
          {"\\ShellNew", "Empty", REG_NONE, ""}},
         {}, true, {}},
        {"a ShellNew with FileName and NullFile",
         {S("", "", "Other.Type"), S("\\ShellNew", "FileName", "C:\\t.arc"), S("\\ShellNew", "NullFile", "")}, {}, true, {}},
        {"another program's volume keys", {}, {}, false, {}, {S(".q05", "", "Other.Volume"), S(".q45", "", "Other.Volume"),
          S(".q45", "Content Type", "application/x-other"), S(".q45\\ShellNew", "NullFile", "")}},
        {"no key, and a subkey added after set-up", {}, {}, false, openWith, {}, openWith},
        {"no key, and template data added after set-up", {}, {}, false, dataAfter, {}, data},
        {"no key, and a ShellNew value added after set-up", {}, {}, false, {S("\\ShellNew", "ItemName", "Other")}, {},
         {S("\\ShellNew", "ItemName", "Other")}},
        {"another program's type",
         {S("", "", "WinArc.Archive"), S("", "Content Type", "application/x-winarc"),
          S("", "PerceivedType", "compressed"), {"\\OpenWithProgids", "WinArc.Archive", REG_NONE, ""},
          S("\\ShellNew", "FileName", "C:\\Program Files\\WinArc\\empty.arc")},
         {}, true, {}},
        {"a ShellNew with only NullFile", {S("", "", "Other.Type"), S("\\ShellNew", "NullFile", "")}, {}, true, {}},
        {"Bramix's with an earlier version's backup",
         {S("", "", own)},
         {{"", "Exist", REG_DWORD, Dword(1)}, S("", "Type", "Old.Type"), S("", "Content", "application/x-old"),
          S("", "ShellNew", "C:\\Old\\template.old"), {"", "Set", REG_DWORD, Dword(1)}},
         false,
         Entries{S("", "", "Old.Type"), S("", "Content Type", "application/x-old")} + oldShellNew,
         {Key("Old.Type")}},
        {"Bramix's with an earlier backup naming a class the machine lacks, or a program's",
         {S("", "", own)},
         {S("", "Type", "Gone.Type"), S("", "Content", "application/x-old")},
         false, {S("", "Content Type", "application/x-old")}},
        {"Bramix's with an earlier backup naming the class of programs",
         {S("", "", own)},
         {S("", "Type", "Program.Class")},
         false, {}, {Key("Program.Class"), S(".exe", "", "Program.Class")}},
        {"Bramix's without any backup",
         {S("", "", "bRaMiX"), S("", "Content Type", "application/x-stale"), S("\\ShellNew", "FileName", "C:\\stale.dat")},
         {}, false, {S("", "Content Type", "application/x-stale"), S("\\ShellNew", "FileName", "C:\\stale.dat")}},
        {"values of other types, any length, data past a NUL",
         {{"", "", REG_EXPAND_SZ, Sz("%ProgramFiles%\\Arc")}, S("", "Content Type", longContent),
          {"\\ShellNew", "FileName", REG_SZ, Sz("C:\\a") + Sz("b")}},
         {}, true, {}},
        {"an empty Content Type, a default past a NUL",
         {{"", "", REG_SZ, Sz("Arc.Type") + Sz("tail")}, S("", "Content Type", "")}, {}, true, {}},
        {"another program's type, taken back by another program after set-up",
         {S("", "", "Old.Type"), S("", "Content Type", "application/x-old"), S("\\ShellNew", "NullFile", "")},
         {}, false, {S("", "", "WinArc.Archive"), S("\\ShellNew", "NullFile", "")}, {}, {S("", "", "WinArc.Archive")}},
        {"no key, taken by another program after set-up",
         {}, {}, false, {S("", "", "WinArc.Archive")}, {}, {S("", "", "WinArc.Archive")}},
        {"a Content Type added after set-up",
         {S("", "", "Old.Type"), S("", "Content Type", "application/x-old")},
         {}, false, {S("", "", "Old.Type"), S("", "Content Type", "application/x-new")}, {},
         {S("", "Content Type", "application/x-new")}},
        {"another program's type with OpenWithProgids",
         {S("", "", "Other.Rev"), S("", "Content Type", "application/x-rev"),
          {"\\OpenWithProgids", "Other.Rev", REG_NONE, ""}, S("\\ShellNew", "NullFile", "")},
         {}, true, {}},
    };
}

TEST_F(Associations, TakeOverAndGiveBackRoundTrip)
{
    const struct {
        int type;
        const char* extension;
    } extensions[] = {{0, ".qyx"}, {1, ".zip"}, {4, ".lha"}, {9, ".tbz"}, {-1, ".rev"}};
    for (const auto& x : extensions) {
        for (const auto& state : PriorStates(x.type)) {
            SCOPED_TRACE(std::string(x.extension) + ", " + state.what);
            Reset();
            Apply(HKEY_CLASSES_ROOT, x.extension, state.key);
            Apply(HKEY_CLASSES_ROOT, "", state.elsewhere);
            Apply(HKEY_CURRENT_USER, LegacyKey(x.extension), state.backup);
            const std::string keyBefore = Tree(HKEY_CLASSES_ROOT, x.extension);
            const std::string othersBefore = AllBut(x.extension);

            Choose(x.type, true);
            EXPECT_EQ(x.type == 1 ? "Bramix.ZIP" : x.type < 0 ? "Bramix.REV" : "Bramix",
                      ReadString(HKEY_CLASSES_ROOT, x.extension, ""));
            EXPECT_EQ("<missing>", ReadString(HKEY_CLASSES_ROOT, x.extension, "Content Type"));
            EXPECT_EQ("", Tree(HKEY_CURRENT_USER, LegacyKey(x.extension) + "\\ShellNewKey"));
            EXPECT_EQ("<missing>", ReadString(HKEY_CURRENT_USER, LegacyKey(x.extension), "Type"))
                << "an earlier version's backup is read once";
            EXPECT_EQ(1u, GetRegDword(HKEY_LOCAL_MACHINE, RecordKey(x.extension).c_str(), "Complete", 0));
            std::string snapshot = Everything();
            Choose(x.type, true);
            EXPECT_EQ(snapshot, Everything()) << "a second take-over changed something";

            Apply(HKEY_CLASSES_ROOT, x.extension, state.added);

            Choose(x.type, false);
            const std::string expected = state.foreign ? keyBefore : ExpectedTree(HKEY_CLASSES_ROOT, state.after);
            EXPECT_EQ(expected, Tree(HKEY_CLASSES_ROOT, x.extension));
            EXPECT_EQ(othersBefore, AllBut(x.extension)) << "the rest of the classes root changed";
            EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Bramix\\Backup")) << "a record outlived its give-back";
            EXPECT_EQ(0u, UndoneSoFar());
            snapshot = Everything();
            Choose(x.type, false);
            EXPECT_EQ(snapshot, Everything()) << "a second give-back changed something";
        }
    }
}

// Other programs own ".zip", ".cab", ".iso" and ".tar"; nobody owns the rest. Taking over
// all twelve types and giving them back leaves the classes root as it was.
TEST_F(Associations, AllTwelveTypesComeBackToTheirOwners)
{
    Apply(HKEY_CLASSES_ROOT, "", {
        S(".zip", "", "WinArc.Zip"), S(".zip", "Content Type", "application/zip"),
        S(".zip\\ShellNew", "FileName", "C:\\Program Files\\WinArc\\new.zip"),
        S(".cab", "", "CabTool.Cab"), S(".cab", "Content Type", "application/vnd.ms-cab-compressed"),
        S(".cab\\ShellNew", "NullFile", ""),
        S(".iso", "", "Burner.Image"), S(".iso", "Content Type", "application/x-iso9660-image"),
        S(".iso\\ShellNew", "FileName", "C:\\Burner\\blank.iso"), S(".iso\\ShellNew", "ItemName", "Disc image"),
        S(".tar", "", "TarTool.Tar"), S(".tar", "Content Type", "application/x-tar"),
        S(".tar\\ShellNew", "NullFile", ""),
        S(".txt", "", "txtfile"), S("WinArc.Zip\\shell\\open\\command", "", "winarc.exe \"%1\""),
    });
    const std::string before = DumpKey(HKEY_CLASSES_ROOT, "");
    ASSERT_NE(std::string::npos, before.find("WinArc.Zip\\shell\\open\\command"));
    const char* foreign[] = {".zip", ".cab", ".iso", ".tar"};

    const SetupOptions all = AllTypes(true);
    SetAssociations(&all);
    int extensions = 0;
    for (int t = 0; t < kArchiveTypeCount; ++t) {
        const char* cursor = ArchiveTypes[t].Extensions;
        char e[32];
        while (NextExtension(&cursor, e, sizeof e)) {
            ++extensions;
            EXPECT_TRUE(IsOwnAssociation(e)) << e;
            bool wasForeign = false;
            for (const char* f : foreign) wasForeign |= strcmp(f, e) == 0;
            EXPECT_EQ(wasForeign ? 1u : 0u, GetRegDword(HKEY_LOCAL_MACHINE, RecordKey(e).c_str(), "Exist", 7)) << e;
        }
    }
    EXPECT_EQ(19, extensions);
    EXPECT_EQ("CabTool.Cab", ReadString(HKEY_LOCAL_MACHINE, RecordKey(".cab"), "Type"));
    EXPECT_EQ("C:\\Program Files\\WinArc\\new.zip", ReadString(HKEY_LOCAL_MACHINE, RecordKey(".zip") + "\\ShellNew", "FileName"));
    EXPECT_EQ("", DumpKey(HKEY_CURRENT_USER, "Software\\Bramix")) << "nothing of the machine's in the user's settings";
    EXPECT_EQ(IsNtFamily() ? 30 : 100, VolumeKeys());

    const SetupOptions allClear = {};  // what the uninstall passes
    SetAssociations(&allClear);
    EXPECT_EQ(before, DumpKey(HKEY_CLASSES_ROOT, ""));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Bramix\\Backup"));
}

TEST_F(Associations, UnchosenTypesOfOtherOwnersAreNotTouched)
{
    Apply(HKEY_CLASSES_ROOT, "", {
        S(".zip", "", "WinArc.Zip"), S(".zip", "Content Type", "application/zip"),
        S(".zip\\ShellNew", "FileName", "C:\\new.zip"), S(".qyx", "", "Other.Qyx"), S(".q00", "", "Other.Qyx"),
        Key(".lha"),
    });
    WriteString(HKEY_CURRENT_USER, LegacyKey(".zip"), "Type", "Old.Zip");
    WriteString(HKEY_CLASSES_ROOT, "Old.Zip", "", "an earlier owner");
    const std::string before = Everything();
    const SetupOptions none = Record({}, true);
    SetAssociations(&none);
    EXPECT_EQ(before, Everything());
}

// What the take-over records of the previous owner: its values with their types and
// every byte, whatever their length, and the ShellNew key's values.
TEST_F(Associations, RecordOfThePreviousOwner)
{
    const std::string longType(600, 't');
    const Entry complete = {"", "Complete", REG_DWORD, Dword(1)};
    CompleteTemplateSignatures();
    const Entries written = {S("", "ShellNewValue", TemplateFiles() ? "FileName" : "Data"),
                             TemplateFiles() ? S("", "ShellNewWritten", TemplatePath("zipnew.dat"))
                                             : Entry{"", "ShellNewWritten", REG_BINARY, kZip}};
    const struct {
        const char* what;
        Entries key;
        Entries record;
    } cases[] = {
        {"no key", {}, Entries{{"", "Exist", REG_DWORD, Dword(0)}, {"", "ShellNewExist", REG_DWORD, Dword(0)}, complete} + written},
        {"a key without values", {Key("")},
         Entries{{"", "Exist", REG_DWORD, Dword(1)}, {"", "ShellNewExist", REG_DWORD, Dword(0)}, complete} + written},
        {"type, content and ShellNew",
         {S("", "", "A.Type"), S("", "Content Type", "a/b"), S("\\ShellNew", "FileName", "C:\\t.zip"),
          S("\\ShellNew", "NullFile", ""), {"\\ShellNew", "Data", REG_BINARY, "\x01\x00\x02"}},
         Entries{{"", "Exist", REG_DWORD, Dword(1)}, S("", "Type", "A.Type"), S("", "Content", "a/b"),
          {"", "ShellNewExist", REG_DWORD, Dword(1)}, S("\\ShellNew", "FileName", "C:\\t.zip"),
          S("\\ShellNew", "NullFile", ""), {"\\ShellNew", "Data", REG_BINARY, "\x01\x00\x02"}, complete} + written},
        {"values long, unterminated or of other types",
         {S("", "", longType), {"", "Content Type", REG_DWORD, Dword(0x00636261)},
          {"\\ShellNew", "FileName", REG_SZ, "C:\\open"}},
         Entries{{"", "Exist", REG_DWORD, Dword(1)}, S("", "Type", longType), {"", "Content", REG_DWORD, Dword(0x00636261)},
          {"", "ShellNewExist", REG_DWORD, Dword(1)}, {"\\ShellNew", "FileName", REG_SZ, "C:\\open"}, complete} + written},
        {"an empty ShellNew key",
         {S("", "", "A.Type"), Key("\\ShellNew")},
         Entries{{"", "Exist", REG_DWORD, Dword(1)}, S("", "Type", "A.Type"), {"", "ShellNewExist", REG_DWORD, Dword(1)},
          Key("\\ShellNew"), complete} + written},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Apply(HKEY_CLASSES_ROOT, ".zip", c.key);
        const SetupOptions zip = Record({1}, true);
        SetAssociations(&zip);
        EXPECT_EQ(ExpectedTree(HKEY_LOCAL_MACHINE, c.record), Tree(HKEY_LOCAL_MACHINE, RecordKey(".zip")));
    }
}

TEST_F(Associations, VolumeExtensionsGoWithTheOwnFormat)
{
    WriteString(HKEY_CLASSES_ROOT, ".q07", "", "Other.Volume");
    WriteString(HKEY_CLASSES_ROOT, ".q07", "Content Type", "application/x-other");
    const SetupOptions qyx = Record({0}, false);
    SetAssociations(&qyx);
    const int taken = IsNtFamily() ? 30 : 100;
    EXPECT_EQ(taken, VolumeKeys());
    for (int n = 0; n < taken; ++n) {
        EXPECT_EQ("Bramix", ReadString(HKEY_CLASSES_ROOT, Volume(n), "")) << n;
        EXPECT_EQ("<missing>", ReadString(HKEY_CLASSES_ROOT, Volume(n), "Content Type")) << n;
    }
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, Volume(taken)));

    // The give-back visits all 100, whatever the system took: they get the backup's owner,
    // or go when there is none.
    const struct {
        Entries backup;
        const char* type;  // null: every volume key deleted
        const char* content;
    } cases[] = {
        {{{"", "Exist", REG_DWORD, Dword(0)}}, nullptr, nullptr},
        {{S("", "Type", "Old.Qyx"), S("", "Content", "application/x-old")}, "Old.Qyx", nullptr},
        {{S("", "Type", "Old.Qyx")}, "Old.Qyx", nullptr},
        {{S("", "Type", "BRAMIX")}, nullptr, nullptr},
        {{{"", "Exist", REG_DWORD, Dword(0)}, S("", "Type", "Old.Qyx")}, nullptr, nullptr},
    };
    // Only the volume keys that are still Bramix's: another program's stays as it is.
    for (const auto& c : cases) {
        Reset();
        WriteString(HKEY_CLASSES_ROOT, ".qyx", "", "Bramix");
        for (int n : {0, 29, 30, 99}) WriteString(HKEY_CLASSES_ROOT, Volume(n), "", "Bramix");
        WriteString(HKEY_CLASSES_ROOT, Volume(45), "", "Other.Volume");
        const std::string foreign = Tree(HKEY_CLASSES_ROOT, Volume(45));
        CreateKey(HKEY_CLASSES_ROOT, "Old.Qyx");
        Apply(HKEY_CURRENT_USER, LegacyKey(".qyx"), c.backup);
        const SetupOptions none = Record({}, false);
        SetAssociations(&none);
        EXPECT_EQ(c.type ? 5 : 1, VolumeKeys()) << (c.type ? c.type : "(none)");
        EXPECT_EQ(foreign, Tree(HKEY_CLASSES_ROOT, Volume(45)));
        for (int n : {0, 29, 30, 99}) {
            if (!c.type) continue;
            EXPECT_EQ(c.type, ReadString(HKEY_CLASSES_ROOT, Volume(n), "")) << n;
            EXPECT_EQ(c.content ? c.content : "<missing>", ReadString(HKEY_CLASSES_ROOT, Volume(n), "Content Type")) << n;
        }
    }
}

TEST_F(Associations, ShellNewEntriesByVersion)
{
    WriteString(HKEY_CLASSES_ROOT, ".zip\\ShellNew", "FileName", "C:\\old.zip");
    WriteString(HKEY_CLASSES_ROOT, ".zip\\ShellNew", "Command", "old.exe");
    const SetupOptions own = Record({0, 1, 2}, true);
    SetAssociations(&own);
    if (TemplateFiles()) {
        const std::string qyx = TemplatePath("qyxnew.dat"), zip = TemplatePath("zipnew.dat");
        EXPECT_EQ(ExpectedTree(HKEY_CLASSES_ROOT, {S("", "FileName", qyx)}), Tree(HKEY_CLASSES_ROOT, ".qyx\\ShellNew"));
        EXPECT_EQ(ExpectedTree(HKEY_CLASSES_ROOT, {S("", "FileName", zip)}), Tree(HKEY_CLASSES_ROOT, ".zip\\ShellNew"));
        EXPECT_EQ(kQyx, ReadFile(qyx));
        EXPECT_EQ(kZip, ReadFile(zip));
    } else {
        EXPECT_EQ(ExpectedTree(HKEY_CLASSES_ROOT, {{"", "Data", REG_BINARY, kQyx}}), Tree(HKEY_CLASSES_ROOT, ".qyx\\ShellNew"));
        EXPECT_EQ(ExpectedTree(HKEY_CLASSES_ROOT, {{"", "Data", REG_BINARY, kZip}}), Tree(HKEY_CLASSES_ROOT, ".zip\\ShellNew"));
        EXPECT_FALSE(PathExists(TemplatePath("qyxnew.dat")));
        EXPECT_FALSE(PathExists(TemplatePath("zipnew.dat")));
    }
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".cab\\ShellNew"));
}

TEST_F(Associations, AnExistingTemplateFileIsNotRewritten)
{
    if (!TemplateFiles()) GTEST_SKIP() << "this version keeps the templates in the registry";
    WriteFile(TemplatePath("zipnew.dat"), "kept as it is");
    const SetupOptions own = Record({0, 1}, true);
    SetAssociations(&own);
    EXPECT_EQ("kept as it is", ReadFile(TemplatePath("zipnew.dat")));
    EXPECT_EQ(TemplatePath("zipnew.dat"), ReadString(HKEY_CLASSES_ROOT, ".zip\\ShellNew", "FileName"));
    WriteFile(TemplatePath("qyxnew.dat"), "changed since");
    SetAssociations(&own);
    EXPECT_EQ("changed since", ReadFile(TemplatePath("qyxnew.dat")));
}

TEST_F(Associations, WithoutShellIntegrationShellNewIsLeftAlone)
{
    Apply(HKEY_CLASSES_ROOT, ".zip", {S("", "", "WinArc.Zip"), S("\\ShellNew", "FileName", "C:\\new.zip"),
                                      S("\\ShellNew", "ItemName", "Archive")});
    const std::string shellNew = DumpKey(HKEY_CLASSES_ROOT, ".zip\\ShellNew");
    const SetupOptions own = Record({0, 1}, false);
    SetAssociations(&own);
    EXPECT_EQ(shellNew, DumpKey(HKEY_CLASSES_ROOT, ".zip\\ShellNew"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".qyx\\ShellNew"));
    EXPECT_FALSE(PathExists(TemplatePath("qyxnew.dat")));
    EXPECT_FALSE(PathExists(TemplatePath("zipnew.dat")));
}

// The give-back of an earlier version's backup restores the previous owner's ShellNew
// value where the key holds nothing else and removes Bramix's own entries, the template
// file name and the template data; other values stay.
TEST_F(Associations, GiveBackOfShellNewValues)
{
    CompleteTemplateSignatures();
    const std::string ownFile = TemplatePath("zipnew.dat");
    const struct {
        const char* what;
        Entries shellNew;
        const char* backup;
        Entries after;
    } cases[] = {
        {"own file name", {S("", "FileName", ownFile)}, "", {}},
        {"own data", {{"", "Data", REG_BINARY, kZip}}, "C:\\new.zip", {S("", "FileName", "C:\\new.zip")}},
        {"own data and file name", {{"", "Data", REG_BINARY, kZip}, S("", "FileName", ownFile)}, "*", {S("", "NullFile", "")}},
        {"another program's data", {{"", "Data", REG_BINARY, "\x01\x02"}}, "", {{"", "Data", REG_BINARY, "\x01\x02"}}},
        {"the other format's data", {{"", "Data", REG_BINARY, kQyx}}, "", {{"", "Data", REG_BINARY, kQyx}}},
        {"a longer data value", {{"", "Data", REG_BINARY, kZip + std::string(1, '\0')}}, "",
         {{"", "Data", REG_BINARY, kZip + std::string(1, '\0')}}},
        {"other values: the earlier entry stays out", {S("", "FileName", ownFile), S("", "Command", "x.exe")}, "*",
         {S("", "Command", "x.exe")}},
        {"a network template", {S("", "FileName", ownFile)}, "\\\\server\\share\\t.zip", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        WriteString(HKEY_CLASSES_ROOT, ".zip", "", "Bramix.ZIP");
        Apply(HKEY_CLASSES_ROOT, ".zip\\ShellNew", c.shellNew);
        CreateKey(HKEY_CLASSES_ROOT, "Old.Zip");
        WriteString(HKEY_CURRENT_USER, LegacyKey(".zip"), "Type", "Old.Zip");
        WriteString(HKEY_CURRENT_USER, LegacyKey(".zip"), "ShellNew", c.backup);
        const SetupOptions none = Record({}, true);
        SetAssociations(&none);
        EXPECT_EQ("Old.Zip", ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
        EXPECT_EQ(ExpectedTree(HKEY_CLASSES_ROOT, c.after), Tree(HKEY_CLASSES_ROOT, ".zip\\ShellNew"));
    }
}

// The uninstall removes the template files while they hold exactly what set-up writes;
// anything else of those names is the installer's or the user's.
TEST_F(Associations, TemplateFilesGoOnlyAsSetUpMadeThem)
{
    CompleteTemplateSignatures();
    const std::string qyx = TemplatePath("qyxnew.dat"), zip = TemplatePath("zipnew.dat");
    const struct {
        const char* what;
        std::string qyx, zip;
        bool gone;
    } cases[] = {
        {"the templates", kQyx, kZip, true},
        {"one byte more", kQyx + std::string(1, '\0'), kZip + "x", false},
        {"one byte less", kQyx.substr(0, 19), kZip.substr(0, 21), false},
        {"each other's bytes", kZip, kQyx, false},
        {"empty", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(qyx, c.qyx);
        WriteFile(zip, c.zip);
        RemoveTemplateFiles();
        EXPECT_EQ(c.gone ? "<missing>" : c.qyx, ReadFile(qyx));
        EXPECT_EQ(c.gone ? "<missing>" : c.zip, ReadFile(zip));
        RemoveTemplates();
    }
    RemoveTemplateFiles();  // nothing there: nothing happens
    EXPECT_FALSE(PathExists(qyx));

    if (TemplateFiles()) {
        const SetupOptions own = Record({0, 1}, true);
        SetAssociations(&own);
        ASSERT_TRUE(PathExists(qyx) && PathExists(zip));
        RemoveTemplateFiles();
        EXPECT_FALSE(PathExists(qyx));
        EXPECT_FALSE(PathExists(zip));
    }
}

} // namespace

namespace {

// A key of the sandbox that everyone may read and nobody may change, for as long as the
// object lives. The NT family only: the 9x family has no access lists on keys.
class ReadOnlyKey {
public:
    ReadOnlyKey(HKEY root, const std::string& path) : root_(root), path_(path)
    {
        CreateKey(root, path);
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = NULL;
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        acl_.assign(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone), 0);
        InitializeAcl((PACL)acl_.data(), (DWORD)acl_.size(), ACL_REVISION);
        AddAccessAllowedAce((PACL)acl_.data(), ACL_REVISION, KEY_READ, everyone);
        FreeSid(everyone);
        ready_ = SetList((PACL)acl_.data());
    }
    ~ReadOnlyKey() { Free(); }
    void Free()
    {
        if (ready_) {
            EXPECT_TRUE(SetList(NULL)) << "cannot free " << path_;
        }
        ready_ = false;
    }
    bool Ready() const { return ready_; }

private:
    bool SetList(PACL list)
    {
        HKEY key;
        if (RegOpenKeyExA(root_, path_.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return false;
        SECURITY_DESCRIPTOR sd;
        bool ok = InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
                  SetSecurityDescriptorDacl(&sd, TRUE, list, FALSE) &&
                  RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd) == ERROR_SUCCESS;
        RegCloseKey(key);
        return ok;
    }
    HKEY root_;
    std::string path_;
    std::vector<BYTE> acl_;
    bool ready_ = false;
};

// Values planted in the user's own settings after set-up reach nothing machine-wide:
// where a record exists it is the only one read.
TEST_F(Associations, PerUserValuesPlantedAfterSetUpAreNeverGivenBack)
{
    Apply(HKEY_CLASSES_ROOT, ".zip", {S("", "", "WinArc.Zip"), S("\\ShellNew", "NullFile", "")});
    CreateKey(HKEY_CLASSES_ROOT, "exefile");
    const std::string before = Tree(HKEY_CLASSES_ROOT, ".zip");
    Choose(1, true);
    Apply(HKEY_CURRENT_USER, LegacyKey(".zip"),
          {S("", "Type", "exefile"), S("", "Content", "application/x-msdownload"), S("", "ShellNew", "C:\\evil.zip"),
           {"", "Exist", REG_DWORD, Dword(1)}, S("\\ShellNewKey", "Command", "calc.exe")});
    Choose(1, false);
    EXPECT_EQ(before, Tree(HKEY_CLASSES_ROOT, ".zip"));
}

// A record that cannot be written: the extension stays as it is.
TEST_F(Associations, AnExtensionWhoseRecordCannotBeWrittenIsNotTakenOver)
{
    if (!IsNtFamily()) GTEST_SKIP() << "the 9x family has no access lists on keys";
    Apply(HKEY_CLASSES_ROOT, ".zip", {S("", "", "WinArc.Zip"), S("", "Content Type", "application/zip"),
                                      S("\\ShellNew", "FileName", "C:\\new.zip")});
    ReadOnlyKey machine(HKEY_LOCAL_MACHINE, "Software\\Bramix");
    ASSERT_TRUE(machine.Ready());
    const std::string before = Everything();
    const SetupOptions zip = Record({1}, true);
    SetAssociations(&zip);
    machine.Free();
    EXPECT_EQ(before, Everything());
}

// A give-back that cannot write keeps its record and says so; a second one, once the key
// is free, finishes it.
TEST_F(Associations, AFailedGiveBackKeepsItsRecordForTheNextRun)
{
    if (!IsNtFamily()) GTEST_SKIP() << "the 9x family has no access lists on keys";
    Apply(HKEY_CLASSES_ROOT, ".cab", {S("", "", "CabTool.Cab"), S("", "Content Type", "application/x-cab")});
    const std::string before = Tree(HKEY_CLASSES_ROOT, ".cab");
    Choose(2, true);
    const std::string record = Tree(HKEY_LOCAL_MACHINE, RecordKey(".cab"));
    {
        ReadOnlyKey cab(HKEY_CLASSES_ROOT, ".cab");
        ASSERT_TRUE(cab.Ready());
        Choose(2, false);
        EXPECT_EQ(unsigned(UndoneGiveBack), UndoneSoFar());
        cab.Free();
        EXPECT_EQ(record, Tree(HKEY_LOCAL_MACHINE, RecordKey(".cab")));
        EXPECT_EQ("Bramix", ReadString(HKEY_CLASSES_ROOT, ".cab", ""));
    }
    ForgetUndone();
    Choose(2, false);
    EXPECT_EQ(0u, UndoneSoFar());
    EXPECT_EQ(before, Tree(HKEY_CLASSES_ROOT, ".cab"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Bramix\\Backup"));
}

std::wstring ReadWide(HKEY root, const std::string& path, const wchar_t* name, DWORD* type)
{
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return L"<no key>";
    wchar_t data[256];
    DWORD size = sizeof data;
    LONG rc = RegQueryValueExW(key, name, NULL, type, (BYTE*)data, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::wstring(data, size / sizeof(wchar_t)) : L"<missing>";
}

// Text outside the ANSI code page comes back as it was: the copies go through the wide
// calls on the NT family (the 9x family's registry holds ANSI text alone).
TEST_F(Associations, TextOutsideTheCodePageComesBackUnchanged)
{
    if (!IsNtFamily()) GTEST_SKIP() << "the 9x family's registry holds ANSI text";
    const std::wstring path = L"C:\\\x0395\x03bb\x03bb\\\x65b0.zip";  // Greek and Chinese letters
    const std::wstring type = L"\x0395.Zip";
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CLASSES_ROOT, ".zip\\ShellNew", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL));
    RegSetValueExW(key, L"FileName", 0, REG_SZ, (const BYTE*)path.c_str(), DWORD((path.size() + 1) * 2));
    RegSetValueExW(key, L"\x65b0", 0, REG_SZ, (const BYTE*)L"x", 4);
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, ".zip", 0, KEY_ALL_ACCESS, &key));
    RegSetValueExW(key, L"", 0, REG_SZ, (const BYTE*)type.c_str(), DWORD((type.size() + 1) * 2));
    RegCloseKey(key);
    Choose(1, true);
    ASSERT_EQ("Bramix.ZIP", ReadString(HKEY_CLASSES_ROOT, ".zip", ""));
    Choose(1, false);
    DWORD valueType = 0;
    EXPECT_TRUE(path + L'\0' == ReadWide(HKEY_CLASSES_ROOT, ".zip\\ShellNew", L"FileName", &valueType));
    EXPECT_EQ(DWORD(REG_SZ), valueType);
    EXPECT_TRUE(std::wstring(L"x\0", 2) == ReadWide(HKEY_CLASSES_ROOT, ".zip\\ShellNew", L"\x65b0", &valueType));
    EXPECT_TRUE(type + L'\0' == ReadWide(HKEY_CLASSES_ROOT, ".zip", L"", &valueType));
}

} // namespace
