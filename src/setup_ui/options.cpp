#include "setup_ui/options.h"
#include "base/product.h"
#include "base/text.h"
#include "registry/registry.h"
#include "resources/resource.h"

const ArchiveType ArchiveTypes[kArchiveTypeCount] = {
    {".qyx", ".qyx", true},
    {".zip", ".zip", true},
    {".cab", ".cab", true},
    {".arj", ".arj", true},
    {".lzh.lha", ".lzh", true},
    {".ace", ".ace", true},
    {".tar", ".tar", true},
    {".gz.tgz", ".gz", true},
    {".uue.xxe.uu", ".uue", true},
    {".bz2.tbz2.bz.tbz", ".bz2", true},
    {".jar", ".jar", true},
    {".iso", ".iso", false},
};

const ContextMenuItem ContextMenuItems[kContextMenuItemCount] = {
    {101, "ExtrTo"},
    {102, "ExtrHere"},
    {103, "Extr"},
    {104, "ExtrSep"},
    {105, "OpenSFX"},
    {106, "AddTo"},
    {107, "AddArc"},
    {108, "EmailArc"},
    {109, "EmailOpt"},
};

const char ContextMenuItemsKey[] = "Setup\\MenuItems";

namespace {

// The interface choices, slots 20 to 25, in the order they are loaded and saved.
const struct {
    int slot;
    const char* key;
    const char* name;
    DWORD def;
} kInterfaceOptions[] = {
    {kOptionDesktop, "Setup\\Links", "Desktop", 0},
    {kOptionStartMenu, "Setup\\Links", "StartMenu", 0},
    {kOptionProgramGroup, "Setup\\Links", "Programs", 1},
    {kOptionShellExt, "Setup", "ShellExt", 1},
    {kOptionCascadedMenu, "Setup", "CascadedMenu", 0},
    {kOptionMenuIcons, "Setup", "MenuIcons", 1},
};

enum { kTypeNameCapacity = 80 };

} // namespace

bool ExtensionSettingsKey(char* out, size_t capacity, const char* extension)
{
    if (FormatText(out, capacity, "Setup\\%s", extension)) return true;
    if (capacity) out[0] = '\0';
    return false;
}

bool IsProductType(const char* text)
{
    return EqualTextNoCaseAscii(text, PRODUCT_FILE_TYPE) || EqualTextNoCaseAscii(text, PRODUCT_ZIP_TYPE);
}

bool IsOwnAssociation(const char* extension)
{
    char type[kTypeNameCapacity];
    GetRegString(HKEY_CLASSES_ROOT, extension, "", type, "", sizeof type);
    return IsProductType(type);
}

void LoadSetupOptions(SetupOptions* options)
{
    char key[64];
    for (int i = 0; i < kArchiveTypeCount; ++i) {
        ExtensionSettingsKey(key, sizeof key, ArchiveTypes[i].FirstExtension);
        options->Flags[i] = GetRegDword(key, "Set", 1) != 0;
    }
    // ISO starts unchecked when another program owns ".iso".
    if (!IsOwnAssociation(".iso")) {
        char type[kTypeNameCapacity];
        GetRegString(HKEY_CLASSES_ROOT, ".iso", "", type, "", sizeof type);
        if (type[0]) options->Flags[11] = 0;
    }
    for (const auto& o : kInterfaceOptions) options->Flags[o.slot] = GetRegDword(o.key, o.name, o.def) != 0;
}

void SaveSetupOptions(const SetupOptions* options)
{
    char key[64];
    for (int i = 0; i < kArchiveTypeCount; ++i) {
        if (!ArchiveTypes[i].SetSaved) continue;
        ExtensionSettingsKey(key, sizeof key, ArchiveTypes[i].FirstExtension);
        SetRegDword(key, "Set", options->Flags[i] ? 1 : 0);
    }
    for (const auto& o : kInterfaceOptions) SetRegDword(o.key, o.name, options->Flags[o.slot] ? 1 : 0);
}

void SetupOptionsFromDialog(HWND dialog, SetupOptions* options)
{
    for (int i = 0; i < kArchiveTypeCount; ++i)
        options->Flags[i] = IsDlgButtonChecked(dialog, IDC_SETUP_TYPE_FIRST + i) != BST_UNCHECKED;
    for (int k = 0; k < 6; ++k)
        options->Flags[kOptionDesktop + k] = IsDlgButtonChecked(dialog, IDC_SETUP_DESKTOP + k) != BST_UNCHECKED;
}

void SetupOptionsToDialog(HWND dialog, const SetupOptions* options)
{
    for (int i = 0; i < kArchiveTypeCount; ++i)
        CheckDlgButton(dialog, IDC_SETUP_TYPE_FIRST + i, options->Flags[i] ? BST_CHECKED : BST_UNCHECKED);
    for (int k = 0; k < 6; ++k)
        CheckDlgButton(dialog, IDC_SETUP_DESKTOP + k,
                       options->Flags[kOptionDesktop + k] ? BST_CHECKED : BST_UNCHECKED);
    BOOL shell = options->Flags[kOptionShellExt] != 0;
    EnableWindow(GetDlgItem(dialog, IDC_SETUP_CASCADED), shell);
    EnableWindow(GetDlgItem(dialog, IDC_SETUP_MENUICONS), shell);
}

void CheckAllArchiveTypes(HWND dialog)
{
    for (int i = 0; i < kArchiveTypeCount; ++i) CheckDlgButton(dialog, IDC_SETUP_TYPE_FIRST + i, BST_CHECKED);
}
