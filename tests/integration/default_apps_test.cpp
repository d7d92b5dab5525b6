// Default apps and "Open with": what set-up registers for the chosen archive types, what
// a later set-up and the uninstall take back, and that other programs' entries in the
// shared keys stay. Runs as the NT family (Windows 7, where the entries are written) and
// as Windows 98 (where nothing may change). No links are chosen, but set-up and the
// uninstall look for them in the prefix's own special folders.
#include <string.h>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>
#include "integration/integration.h"
#include "lang/resources.h"
#include "registry/registry.h"
#include "support/process.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"
#include "uninstall/undone.h"
#include "uninstall/uninstall.h"

namespace {

enum { kQyx = 0, kZip = 1, kCab = 2, kArj = 3, kLzh = 4, kIso = 11 };

const char kCapabilities[] = "Software\\Bramix\\Capabilities";
const char kRegistered[] = "Software\\RegisteredApplications";
const char kSupported[] = "Applications\\Bramix.exe\\SupportedTypes";
const char kUserChoices[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

SetupOptions Chosen(std::initializer_list<int> types)
{
    SetupOptions o;
    memset(o.Flags, 0, sizeof o.Flags);
    for (int t : types) o.Flags[t] = 1;
    return o;
}

// The registry layer's view of a value: "<missing>" or its text. Classes are read through
// the layer, which decides where HKEY_CLASSES_ROOT's writes land.
std::string Value(HKEY root, const std::string& key, const std::string& name)
{
    char text[1024];
    memset(text, 0x5A, sizeof text);
    if (!RegValuePresent(root, key.c_str(), name.c_str())) return "<missing>";
    GetRegString(root, key.c_str(), name.c_str(), text, "<unreadable>", sizeof text - 1);
    EXPECT_EQ(0x5A, (unsigned char)text[sizeof text - 1]);
    return text;
}

// Every key and value of the classes' scratch root and of the machine keys set-up writes
// here. Not the rest of HKEY_LOCAL_MACHINE: the shell's folder lookups fill the scratch
// key with what a real machine already has.
std::vector<std::string> Machine()
{
    std::vector<std::string> all = ListTree(HKEY_CLASSES_ROOT, "");
    for (const char* key : {kRegistered, "Software\\Bramix"}) {
        if (KeyExists(HKEY_LOCAL_MACHINE, key)) all.push_back(std::string("HKLM\\") + key);
        for (const std::string& line : ListTree(HKEY_LOCAL_MACHINE, key))
            all.push_back(std::string("HKLM\\") + key + "\\" + line);
    }
    return all;
}

class DefaultAppsTest : public SandboxedTest {
protected:
    DefaultAppsTest()
    {
        ProgramModule = ResourceModule = GetModuleHandleA(NULL);
        ForgetUndone();
        // Keys that every system from Vista on has, with the system's own entries.
        CreateKey(HKEY_CLASSES_ROOT, "Applications");
        CreateKey(HKEY_LOCAL_MACHINE, "Software");
    }
    // The whole of set-up's registry work and of the uninstall's: the order of the steps
    // decides whether a key that was nobody's can go.
    static void Apply(const SetupOptions& o)
    {
        char group[1024];
        ApplySetup(&o, group);
    }
    static void Uninstall() { RemoveIntegration(); }
    // Other programs' entries in the keys Bramix shares with them.
    static void OtherPrograms()
    {
        WriteString(HKEY_CLASSES_ROOT, ".zip", "", "Other.Zip");
        WriteString(HKEY_CLASSES_ROOT, ".zip\\OpenWithProgids", "Other.Zip", "");
        WriteString(HKEY_CLASSES_ROOT, ".cab\\OpenWithProgids", "Other.Cab", "");
        WriteString(HKEY_LOCAL_MACHINE, kRegistered, "Other", "Software\\Other\\Capabilities");
        // The system's record of a user's "Open with" choice of Bramix.exe.
        WriteString(HKEY_CLASSES_ROOT, "Applications\\Bramix.exe\\shell\\open\\command", "", "x.exe \"%1\"");
        // The user's own default for ".zip", which only the user may change.
        WriteString(HKEY_CURRENT_USER, std::string(kUserChoices) + "\\.zip\\UserChoice", "ProgId", "Other.Zip");
        WriteString(HKEY_CURRENT_USER, std::string(kUserChoices) + "\\.zip\\OpenWithProgids", "Other.Zip", "");
    }
    std::string program_ = ProgramFolder() + "\\Bramix.exe";
};

TEST_F(DefaultAppsTest, SetUpRegistersExactlyTheChosenTypes)
{
    OtherPrograms();
    Apply(Chosen({kZip, kLzh, kIso}));
    const bool written = IsNtFamily();
    const std::string none = "<missing>";

    // Bramix's own key: exactly its description and the chosen extensions.
    std::vector<std::string> capabilities;
    if (written)
        capabilities = {"FileAssociations",
                        "FileAssociations [.iso] = Bramix",
                        "FileAssociations [.lha] = Bramix",
                        "FileAssociations [.lzh] = Bramix",
                        "FileAssociations [.zip] = Bramix.ZIP",
                        "[ApplicationDescription] = Creates and extracts QYX, ZIP and other archives",
                        "[ApplicationIcon] = " + program_ + ",0",
                        "[ApplicationName] = Bramix archiver"};
    std::vector<std::string> listed = ListTree(HKEY_LOCAL_MACHINE, kCapabilities);
    std::sort(capabilities.begin(), capabilities.end());
    EXPECT_EQ(capabilities, listed);
    EXPECT_EQ(written ? kCapabilities : none, Value(HKEY_LOCAL_MACHINE, kRegistered, "Bramix"));
    EXPECT_EQ("Software\\Other\\Capabilities", Value(HKEY_LOCAL_MACHINE, kRegistered, "Other"));

    const struct {
        const char* extension;
        const char* own;     // Bramix's file type for it
        bool chosen;
    } table[] = {
        {".zip", "Bramix.ZIP", true}, {".lzh", "Bramix", true}, {".lha", "Bramix", true},
        {".iso", "Bramix", true},     {".qyx", "Bramix", false}, {".cab", "Bramix", false},
        {".arj", "Bramix", false},    {".tbz", "Bramix", false},
    };
    for (const auto& t : table) {
        const std::string openWith = std::string(t.extension) + "\\OpenWithProgids";
        const bool expect = written && t.chosen;
        EXPECT_EQ(expect ? "" : none, Value(HKEY_CLASSES_ROOT, openWith, t.own)) << t.extension;
        EXPECT_EQ(expect ? "" : none, Value(HKEY_CLASSES_ROOT, kSupported, t.extension)) << t.extension;
        // Never the other file type: "Open with" would offer Bramix twice.
        const char* other = strcmp(t.own, "Bramix") ? "Bramix" : "Bramix.ZIP";
        EXPECT_EQ(none, Value(HKEY_CLASSES_ROOT, openWith, other)) << t.extension;
    }
    EXPECT_EQ("", Value(HKEY_CLASSES_ROOT, ".zip\\OpenWithProgids", "Other.Zip"));
    // The extension's default is still the association's, whatever the family.
    EXPECT_EQ("Bramix.ZIP", Value(HKEY_CLASSES_ROOT, ".zip", ""));
    EXPECT_EQ("x.exe \"%1\"", Value(HKEY_CLASSES_ROOT, "Applications\\Bramix.exe\\shell\\open\\command", ""));
}

TEST_F(DefaultAppsTest, UninstallLeavesTheMachineAsItWas)
{
    OtherPrograms();
    const std::vector<std::string> before = Machine();
    const std::vector<std::string> choices = ListTree(HKEY_CURRENT_USER, kUserChoices);
    SetupOptions all = Chosen({});
    for (int t = 0; t < kArchiveTypeCount; ++t) all.Flags[t] = 1;
    Apply(all);
    if (IsNtFamily()) {
        ASSERT_NE(before, Machine()) << "set-up registered nothing";
    }
    EXPECT_EQ(choices, ListTree(HKEY_CURRENT_USER, kUserChoices));
    Uninstall();
    EXPECT_EQ(choices, ListTree(HKEY_CURRENT_USER, kUserChoices));
    std::vector<std::string> after = Machine();
    // The machine key itself is the uninstall's last deletion, once all else is done.
    after.erase(std::remove(after.begin(), after.end(), "HKLM\\Software\\Bramix"), after.end());
    EXPECT_EQ(before, after);
    EXPECT_EQ(0u, UndoneSoFar());
}

// Keys that were nobody's go with the last entry, even those the association takes back:
// an extension set-up no longer owns, and the shared keys on a machine where Bramix was
// the only program in them.
TEST_F(DefaultAppsTest, FewerTypesTakeBackTheOthers)
{
    Apply(Chosen({kZip, kArj, kQyx}));
    Apply(Chosen({kZip}));
    const bool written = IsNtFamily();
    EXPECT_FALSE(RegKeyPresent(HKEY_CLASSES_ROOT, ".arj"));
    EXPECT_FALSE(RegKeyPresent(HKEY_CLASSES_ROOT, ".qyx"));
    EXPECT_EQ("<missing>", Value(HKEY_LOCAL_MACHINE, std::string(kCapabilities) + "\\FileAssociations", ".arj"));
    EXPECT_EQ("<missing>", Value(HKEY_CLASSES_ROOT, kSupported, ".qyx"));
    EXPECT_EQ(written ? "" : "<missing>", Value(HKEY_CLASSES_ROOT, kSupported, ".zip"));
    EXPECT_EQ(written ? "Bramix.ZIP" : "<missing>",
              Value(HKEY_LOCAL_MACHINE, std::string(kCapabilities) + "\\FileAssociations", ".zip"));

    // No type at all: Bramix has nothing to offer in Default apps, and the shared keys
    // that only Bramix used go.
    Apply(Chosen({}));
    EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, kCapabilities));
    EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, kRegistered));
    EXPECT_FALSE(RegKeyPresent(HKEY_CLASSES_ROOT, "Applications\\Bramix.exe"));
    EXPECT_FALSE(RegKeyPresent(HKEY_CLASSES_ROOT, ".zip"));
    EXPECT_TRUE(RegKeyPresent(HKEY_CLASSES_ROOT, "Applications"));
    EXPECT_EQ(0u, UndoneSoFar());
}

// The list of registered applications that was there before set-up, empty (a system where
// no program registered yet), is the system's: it stays when Bramix's entry goes, and so
// does nothing of set-up's record of it.
TEST_F(DefaultAppsTest, TheSystemsListOfApplicationsStaysEvenEmpty)
{
    HKEY key = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, kRegistered, &key));
    RegCloseKey(key);
    Apply(Chosen({kZip}));
    EXPECT_EQ(IsNtFamily() ? kCapabilities : "<missing>", Value(HKEY_LOCAL_MACHINE, kRegistered, "Bramix"));
    Apply(Chosen({}));
    EXPECT_TRUE(RegKeyPresent(HKEY_LOCAL_MACHINE, kRegistered));
    EXPECT_EQ("<missing>", Value(HKEY_LOCAL_MACHINE, kRegistered, "Bramix"));
    EXPECT_FALSE(RegKeyPresent(HKEY_LOCAL_MACHINE, "Software\\Bramix\\DefaultApps"));
    EXPECT_EQ(0u, UndoneSoFar());
}

// An entry that cannot be taken back is a failure the uninstall reports, never success.
TEST_F(DefaultAppsTest, AnEntryThatStaysIsNotedUndone)
{
    // As an earlier set-up left it, in a key that another program made read-only.
    const char openWith[] = ".zip\\OpenWithProgids";
    WriteString(HKEY_CLASSES_ROOT, openWith, "Bramix.ZIP", "");
    HKEY key = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CLASSES_ROOT, openWith, 0, WRITE_DAC, &key));
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = NULL;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    BYTE aclBytes[128];
    PACL acl = (PACL)aclBytes;
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(InitializeAcl(acl, sizeof aclBytes, ACL_REVISION) &&
                AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone) &&
                InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
                SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd));

    Uninstall();
    EXPECT_EQ("", Value(HKEY_CLASSES_ROOT, openWith, "Bramix.ZIP")) << "the key was not read-only";
    EXPECT_NE(0u, UndoneSoFar() & UndoneRegistry);

    // Open again, for the sandbox to remove it.
    SetSecurityDescriptorDacl(&sd, TRUE, NULL, FALSE);
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd));
    RegCloseKey(key);
    FreeSid(everyone);
}

} // namespace
