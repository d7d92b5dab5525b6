#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include "integration/integration.h"
#include "support/sandbox.h"
#include "support/tempfolder.h"
#include "uninstall/undone.h"

namespace {

#define CLASS_ID "{B41DB860-8EE4-11D2-9906-E49FADC173CA}"
const char kApproved[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

std::string ModulePath() { return ProgramFolder() + "\\qyxext.dll"; }

// The extension module beside the running program for the life of the object.
class ModulePresent {
public:
    ModulePresent() { WriteFile(ModulePath(), "MZ"); }
    ~ModulePresent() { DeleteFileA(ModulePath().c_str()); }
};

SetupOptions Options(bool shellExt, unsigned char others = 0)
{
    SetupOptions o;
    memset(o.Flags, others, sizeof o.Flags);
    o.Flags[kOptionShellExt] = shellExt ? 1 : 0;
    return o;
}

// The values of a registration, as ListTree shows them (HKEY_CLASSES_ROOT).
std::vector<std::string> HandlerValues()
{
    return {
        "*\\shellex\\ContextMenuHandlers\\Bramix [] = " CLASS_ID,
        "Bramix.ZIP\\shellex\\ContextMenuHandlers\\" CLASS_ID " [] = ",
        "Bramix.ZIP\\shellex\\DropHandler [] = " CLASS_ID,
        "Bramix.ZIP\\shellex\\PropertySheetHandlers\\" CLASS_ID " [] = ",
        "Bramix\\shellex\\ContextMenuHandlers\\" CLASS_ID " [] = ",
        "Bramix\\shellex\\DropHandler [] = " CLASS_ID,
        "Bramix\\shellex\\PropertySheetHandlers\\" CLASS_ID " [] = ",
        "Directory\\shellex\\ContextMenuHandlers\\Bramix [] = " CLASS_ID,
        "Directory\\shellex\\DragDropHandlers\\Bramix [] = " CLASS_ID,
        "Drive\\shellex\\DragDropHandlers\\Bramix [] = " CLASS_ID,
        "Folder\\shellex\\ContextMenuHandlers\\Bramix [] = " CLASS_ID,
        "Folder\\shellex\\DragDropHandlers\\Bramix [] = " CLASS_ID,
        "exefile\\shellex\\PropertySheetHandlers\\" CLASS_ID " [] = ",
    };
}

std::vector<std::string> ClassValues()
{
    return {
        "CLSID\\" CLASS_ID " [] = Bramix",
        "CLSID\\" CLASS_ID "\\InProcServer32 [] = " + ModulePath(),
        "CLSID\\" CLASS_ID "\\InProcServer32 [ThreadingModel] = Apartment",
    };
}

std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return Sorted(a);
}

class ShellExtensionTest : public SandboxedTest {
protected:
    std::vector<std::string> ClassesValues() const { return ListTree(sandbox_.Scratch(HKEY_CLASSES_ROOT), "", false); }
    std::vector<std::string> ClassesTree() const { return ListTree(sandbox_.Scratch(HKEY_CLASSES_ROOT), ""); }
    // The machine's keys but the classes and the record of what set-up created.
    std::vector<std::string> MachineTree() const
    {
        std::vector<std::string> out;
        for (const std::string& line : WithoutMachineClasses(ListTree(sandbox_.Scratch(HKEY_LOCAL_MACHINE), "")))
            if (line.compare(0, 15, "Software\\Bramix") != 0) out.push_back(line);
        if (out.size() == 1 && out[0] == "Software") out.clear();
        return out;
    }
};

TEST_F(ShellExtensionTest, RegistersAllEntriesWithTheModulePresent)
{
    ModulePresent module;
    SetupOptions o = Options(true);
    SetShellExtension(&o);
    EXPECT_EQ(Plus(HandlerValues(), ClassValues()), ClassesValues());
    EXPECT_EQ(Sorted({"Software", "Software\\Microsoft", "Software\\Microsoft\\Windows",
                                        "Software\\Microsoft\\Windows\\CurrentVersion",
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions",
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved "
                                        "[" CLASS_ID "] = Bramix shell extension"}),
              MachineTree());
    DWORD type = 0;
    EXPECT_TRUE(ReadValue(HKEY_CLASSES_ROOT, "CLSID\\" CLASS_ID "\\InProcServer32", "", &type, nullptr));
    EXPECT_EQ((DWORD)REG_SZ, type);
}

TEST_F(ShellExtensionTest, WithoutTheModuleWritesNoClassAndKeepsAnEarlierOne)
{
    SetupOptions o = Options(true);
    ASSERT_FALSE(PathExists(ModulePath()));
    SetShellExtension(&o);
    EXPECT_EQ(Sorted(HandlerValues()), ClassesValues());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_EQ("Bramix shell extension", ReadString(HKEY_LOCAL_MACHINE, kApproved, CLASS_ID));

    // A class left by an earlier registration, from another folder, is not touched.
    WriteString(HKEY_CLASSES_ROOT, "CLSID\\" CLASS_ID "\\InProcServer32", "", "D:\\Old\\qyxext.dll");
    SetShellExtension(&o);
    EXPECT_EQ("D:\\Old\\qyxext.dll", ReadString(HKEY_CLASSES_ROOT, "CLSID\\" CLASS_ID "\\InProcServer32", ""));
}

TEST_F(ShellExtensionTest, RegisteringTwiceEqualsOnce)
{
    ModulePresent module;
    SetupOptions o = Options(true);
    SetShellExtension(&o);
    const std::string classes = DumpKey(sandbox_.Scratch(HKEY_CLASSES_ROOT), "");
    const std::string machine = DumpKey(sandbox_.Scratch(HKEY_LOCAL_MACHINE), "");
    SetShellExtension(&o);
    EXPECT_EQ(classes, DumpKey(sandbox_.Scratch(HKEY_CLASSES_ROOT), ""));
    EXPECT_EQ(machine, DumpKey(sandbox_.Scratch(HKEY_LOCAL_MACHINE), ""));
}

TEST_F(ShellExtensionTest, OnlyTheShellIntegrationFlagDecides)
{
    ModulePresent module;
    // Every other flag set, shell integration off: nothing is written.
    SetupOptions off = Options(false, 1);
    SetShellExtension(&off);
    EXPECT_TRUE(ClassesTree().empty());
    EXPECT_TRUE(MachineTree().empty());
    // Shell integration alone, cascaded menus and menu icons clear: the whole registration.
    SetupOptions on = Options(true);
    SetShellExtension(&on);
    const std::string alone = DumpKey(sandbox_.Scratch(HKEY_CLASSES_ROOT), "");
    SetupOptions all = Options(true, 1);
    SetShellExtension(&all);
    EXPECT_EQ(alone, DumpKey(sandbox_.Scratch(HKEY_CLASSES_ROOT), ""));
}

// The removal takes away the handler keys and every key set-up created on the way to
// them, while nothing else is in them; keys and values of others stay as they are.
TEST_F(ShellExtensionTest, RemovalLeavesTheClassesAsTheyWere)
{
    WriteString(HKEY_CLASSES_ROOT, "*\\shellex\\ContextMenuHandlers\\Other", "", "{00000000-1111-2222-3333-444444444444}");
    CreateKey(HKEY_CLASSES_ROOT, "Folder");
    CreateKey(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}");
    // A handler key of that name that another program holds.
    WriteString(HKEY_CLASSES_ROOT, "Directory\\shellex\\DragDropHandlers\\Bramix", "", "{00000000-5555-6666-7777-888888888888}");
    WriteString(HKEY_CLASSES_ROOT, "exefile\\shellex\\PropertySheetHandlers", "Kept", "");
    const std::vector<std::string> before = ClassesTree();
    {
        ModulePresent module;
        SetupOptions on = Options(true);
        SetShellExtension(&on);
    }
    ASSERT_EQ(CLASS_ID, ReadString(HKEY_CLASSES_ROOT, "Drive\\shellex\\DragDropHandlers\\Bramix", ""));
    // Put in by another program after set-up: what holds it stays.
    WriteString(HKEY_CLASSES_ROOT, "Drive\\shellex\\DragDropHandlers\\Later", "", "{0}");
    // Another program's approval stays.
    WriteString(HKEY_LOCAL_MACHINE, kApproved, "{00000000-1111-2222-3333-444444444444}", "Other");
    SetupOptions off = Options(false);
    SetShellExtension(&off);  // the module is gone by now: removal does not care

    EXPECT_EQ(Plus(before, {"Drive", "Drive\\shellex", "Drive\\shellex\\DragDropHandlers",
                            "Drive\\shellex\\DragDropHandlers\\Later", "Drive\\shellex\\DragDropHandlers\\Later [] = {0}"}),
              ClassesTree());
    EXPECT_EQ(Sorted({"[{00000000-1111-2222-3333-444444444444}] = Other"}),
              ListTree(sandbox_.Scratch(HKEY_LOCAL_MACHINE), kApproved));
    EXPECT_EQ(0u, UndoneSoFar());
    // What set-up created and is gone now is no longer recorded; what stays, is, for a
    // later removal that may find it empty.
    EXPECT_EQ(Sorted({"[Drive\\shellex\\DragDropHandlers] type 4: 01 00 00 00", "[Drive\\shellex] type 4: 01 00 00 00",
                      "[Drive] type 4: 01 00 00 00"}),
              ListTree(sandbox_.Scratch(HKEY_LOCAL_MACHINE), "Software\\Bramix\\ShellExtension\\Created", false));
}

TEST_F(ShellExtensionTest, RemovalOfAClassWithFurtherSubkeysDependsOnTheFamily)
{
    WriteString(HKEY_CLASSES_ROOT, "CLSID\\" CLASS_ID "\\InProcServer32", "", "C:\\qyxext.dll");
    CreateKey(HKEY_CLASSES_ROOT, "CLSID\\" CLASS_ID "\\Implemented Categories");
    SetupOptions off = Options(false);
    SetShellExtension(&off);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "CLSID\\" CLASS_ID "\\InProcServer32"));
    // The NT family deletes only keys without subkeys; the 9x family the whole tree.
    EXPECT_EQ(IsNtFamily(), KeyExists(HKEY_CLASSES_ROOT, "CLSID\\" CLASS_ID));
}

TEST_F(ShellExtensionTest, RemovalWhenNothingWasRegisteredCreatesNothing)
{
    SetupOptions off = Options(false);
    SetShellExtension(&off);
    EXPECT_TRUE(ClassesTree().empty());
    EXPECT_TRUE(MachineTree().empty());
    EXPECT_TRUE(ListTree(sandbox_.Scratch(HKEY_CURRENT_USER), "").empty());
}

} // namespace
