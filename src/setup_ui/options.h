// The set-up choices, the archive types and the context-menu items, and their
// persistence under the settings key.
#pragma once
#include <windows.h>

enum {
    kArchiveTypeCount = 12,
    kOptionDesktop = 20,
    kOptionStartMenu = 21,
    kOptionProgramGroup = 22,
    kOptionShellExt = 23,
    kOptionCascadedMenu = 24,
    kOptionMenuIcons = 25,
    kOptionCount = 26,
    kContextMenuItemCount = 9,
};

// 26 one-byte flags, 0 or 1: slots 0..11 archive types, 12..19 reserved, 20..25 interface.
struct SetupOptions {
    unsigned char Flags[kOptionCount];
};

// Type i has the set-up dialog's check box IDC_SETUP_TYPE_FIRST + i; its label lives in
// the dialog template.
struct ArchiveType {
    const char* Extensions;      // ".lzh.lha": each extension with its dot
    const char* FirstExtension;  // names the settings key of "Set"
    bool SetSaved;
};
extern const ArchiveType ArchiveTypes[kArchiveTypeCount];

// The check box ControlId of "CONTEXTITEMS" (labelled in the template) and its value.
struct ContextMenuItem {
    int ControlId;
    const char* ValueName;
};
extern const ContextMenuItem ContextMenuItems[kContextMenuItemCount];
// Each item is a REG_DWORD under this settings key, 1 shown and 0 hidden.
extern const char ContextMenuItemsKey[];
enum { kContextMenuItemDefault = 1 };

// True for a name of one of the program's archive types ("Bramix", "Bramix.ZIP"), in any case.
bool IsProductType(const char* text);
bool IsOwnAssociation(const char* extension);
// The settings key of an extension, "Setup\<extension>": its "Set" choice (and, from
// earlier versions, a backup of its previous owner). False, leaving out empty, when it
// does not fit.
bool ExtensionSettingsKey(char* out, size_t capacity, const char* extension);
void LoadSetupOptions(SetupOptions* options);
void SaveSetupOptions(const SetupOptions* options);
void SetupOptionsToDialog(HWND dialog, const SetupOptions* options);
void SetupOptionsFromDialog(HWND dialog, SetupOptions* options);
void CheckAllArchiveTypes(HWND dialog);
