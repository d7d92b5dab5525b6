// Default apps and "Open with" (Windows Vista on): Bramix's Capabilities with the
// extensions it was chosen for, its entry under RegisteredApplications, its file type
// under each chosen extension's OpenWithProgids, and the extensions it supports under
// Applications\Bramix.exe. The system then lists Bramix among the programs for those
// types even where the user has made another program the default, a per-user choice
// that set-up never touches.
//
// Only Bramix's own values are removed; a key that held them goes only when nothing else
// is left in it, since OpenWithProgids and RegisteredApplications are shared with other
// programs.
#include "integration/integration.h"
#include "base/path.h"
#include "base/product.h"
#include "base/system.h"
#include "base/text.h"
#include "integration/assocdata.h"
#include "lang/resources.h"
#include "registry/registry.h"
#include "resources/resource.h"
#include "uninstall/undone.h"

namespace {

enum {
    kZipFormat = 1,  // archive type index of ZIP, whose extensions point at "Bramix.ZIP"
    kExtensionCapacity = 32,
    kKeyCapacity = 96,
    kFirstVersionWithDefaultApps = 6,  // Vista: Default Programs
};

const char kCapabilities[] = PRODUCT_MACHINE_KEY "\\Capabilities";
const char kFileAssociations[] = PRODUCT_MACHINE_KEY "\\Capabilities\\FileAssociations";
const char kRegisteredApplications[] = "Software\\RegisteredApplications";
const char kRegisteredName[] = "Bramix";
// Where set-up notes that it made the list of registered applications, which every system
// that reads it has (Windows 8 on), but a system that never had a program in it may lack.
const char kCreatedRecord[] = PRODUCT_MACHINE_KEY "\\DefaultApps";
const char kCreatedName[] = "RegisteredApplicationsCreated";
// Named by the main program's file name, as the system looks it up for "Open with".
const char kApplication[] = "Applications\\" PRODUCT_MAIN_PROGRAM;
const char kSupportedTypes[] = "Applications\\" PRODUCT_MAIN_PROGRAM "\\SupportedTypes";

const char* FileTypeOf(int type) { return type == kZipFormat ? PRODUCT_ZIP_TYPE : PRODUCT_FILE_TYPE; }

// Calls visit(type, extension) for every extension of every archive type.
template <typename Visit>
void ForEachExtension(Visit visit)
{
    for (int t = 0; t < kArchiveTypeCount; ++t) {
        const char* cursor = ArchiveTypes[t].Extensions;
        char extension[kExtensionCapacity];
        while (NextExtension(&cursor, extension, sizeof extension))
            if (extension[0]) visit(t, extension);
    }
}

bool AnyTypeChosen(const SetupOptions* options)
{
    for (int t = 0; t < kArchiveTypeCount; ++t)
        if (options->Flags[t]) return true;
    return false;
}

// Removes one of Bramix's values from a shared key, and the key when that value was the
// last thing in it and keepKey is false. True when the value is gone.
bool RemoveSharedValue(HKEY root, const char* key, const char* name, bool keepKey = false)
{
    if (!RegValuePresent(root, key, name)) return true;
    DeleteRegValue(root, key, name);
    if (!keepKey) DeleteEmptyRegKey(root, key);
    return !RegValuePresent(root, key, name);
}

bool RemoveExtension(int type, const char* extension)
{
    char openWith[kKeyCapacity];
    if (!FormatText(openWith, sizeof openWith, "%s\\OpenWithProgids", extension)) return true;
    bool removed = RemoveSharedValue(HKEY_CLASSES_ROOT, openWith, FileTypeOf(type));
    removed = RemoveSharedValue(HKEY_CLASSES_ROOT, kSupportedTypes, extension) && removed;
    // Bramix's own key: its values are Bramix's alone.
    DeleteRegValue(HKEY_LOCAL_MACHINE, kFileAssociations, extension);
    return removed && !RegValuePresent(HKEY_LOCAL_MACHINE, kFileAssociations, extension);
}

void RegisterExtension(int type, const char* extension)
{
    char openWith[kKeyCapacity];
    // An extension that set-up could not take over (its owner's record could not be
    // written) and nobody has: no key of its is made, which nothing would take away.
    if (!RegKeyPresent(HKEY_CLASSES_ROOT, extension) ||
        !FormatText(openWith, sizeof openWith, "%s\\OpenWithProgids", extension))
        return;
    SetRegString(HKEY_CLASSES_ROOT, openWith, FileTypeOf(type), "");
    SetRegString(HKEY_CLASSES_ROOT, kSupportedTypes, extension, "");
    SetRegString(HKEY_LOCAL_MACHINE, kFileAssociations, extension, FileTypeOf(type));
}

} // namespace

void RemoveDefaultApps(const SetupOptions* options)
{
    // Whatever the system: a set-up on a later system may have written them.
    bool hadApplication = RegKeyPresent(HKEY_CLASSES_ROOT, kSupportedTypes);
    bool removed = true;
    ForEachExtension([&](int type, const char* extension) {
        if (!options->Flags[type]) removed = RemoveExtension(type, extension) && removed;
    });
    if (!AnyTypeChosen(options)) {
        // The list of registered applications goes, when empty, only where set-up made it:
        // elsewhere it is the system's, empty or not.
        bool madeBySetUp = RegValuePresent(HKEY_LOCAL_MACHINE, kCreatedRecord, kCreatedName);
        bool gone = RemoveSharedValue(HKEY_LOCAL_MACHINE, kRegisteredApplications, kRegisteredName, !madeBySetUp);
        if (gone && !DeleteRegTree(HKEY_LOCAL_MACHINE, kCreatedRecord)) gone = false;
        removed = gone && removed;
        DeleteRegTree(HKEY_LOCAL_MACHINE, kCapabilities);
        removed = !RegKeyPresent(HKEY_LOCAL_MACHINE, kCapabilities) && removed;
        // Whatever else the system keeps there for Bramix.exe (a user's "Open with" choice) stays.
        if (hadApplication) DeleteEmptyRegKey(HKEY_CLASSES_ROOT, kApplication);
    }
    if (!removed) NoteUndone(UndoneRegistry);
}

void RegisterDefaultApps(const SetupOptions* options)
{
    if (WinNtMajorVersion() < kFirstVersionWithDefaultApps || !AnyTypeChosen(options)) return;
    char programPath[kPathCapacity];
    char icon[kPathCapacity];
    // A cut path would name another program.
    if (!ModuleSiblingPath(PRODUCT_MAIN_PROGRAM, programPath) ||
        !FormatText(icon, sizeof icon, "%s,0", programPath))
        return;
    SetRegString(HKEY_LOCAL_MACHINE, kCapabilities, "ApplicationName", GetString(IDS_DISPLAY_NAME));
    SetRegString(HKEY_LOCAL_MACHINE, kCapabilities, "ApplicationDescription", GetString(IDS_APP_DESCRIPTION));
    SetRegString(HKEY_LOCAL_MACHINE, kCapabilities, "ApplicationIcon", icon);
    ForEachExtension([&](int type, const char* extension) {
        if (options->Flags[type]) RegisterExtension(type, extension);
    });
    // Noted before it is made, so that no run leaves it made and unnoted.
    if (!RegKeyPresent(HKEY_LOCAL_MACHINE, kRegisteredApplications) &&
        !SetRegDword(HKEY_LOCAL_MACHINE, kCreatedRecord, kCreatedName, 1))
        return;
    SetRegString(HKEY_LOCAL_MACHINE, kRegisteredApplications, kRegisteredName, kCapabilities);
}
