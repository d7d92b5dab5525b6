// Links to the main program on the desktop and in the start menu, and the program
// groups, made through the shell's link object.
#include "integration/integration.h"
#include <shlobj.h>
#include "base/path.h"
#include "base/product.h"
#include "base/safe_delete.h"
#include "base/system.h"
#include "base/text.h"
#include "lang/resources.h"
#include "registry/registry.h"
#include "resources/resource.h"
#include "uninstall/undone.h"

namespace {

const char kLinkName[] = "Bramix.lnk";
const char kGroupName[] = "Bramix";
const char kDescription[] = "Bramix";
enum { kLinkPathCapacity = 260 };

// What set-up made, by full path, one value a slot: the removal takes it from there, never
// from where the user's shell folders point now (a user can point them anywhere). Under
// HKEY_LOCAL_MACHINE, which only administrators can write.
const char kLinksKey[] = PRODUCT_MACHINE_KEY "\\Links";
const char kDesktopSlot[] = "DesktopLink";
const char kStartMenuSlot[] = "StartMenuLink";
// A group's slot names its folder; "<slot>Link<n>" its links.
const char kGroupSlot[] = "Group";
const char kCommonGroupSlot[] = "CommonGroup";

// The group's links, in the order they are made: each target in the program folder
// and the link's name, fixed or (for the help file and the manual) in the language of
// the run.
const struct GroupEntry {
    const char* target;
    const char* fixedName;  // null: the name is the string nameId
    UINT nameId;
} kGroupEntries[] = {
    {PRODUCT_MAIN_PROGRAM, "Bramix", 0},
    {"Bramix.hlp", nullptr, IDS_HELP_LINK},
    {"Qyx.txt", nullptr, IDS_MANUAL_LINK},
};
enum { kGroupEntryCount = sizeof kGroupEntries / sizeof kGroupEntries[0] };

// The path of a special folder into out (kPathCapacity bytes); false when the shell
// does not know it, in which case the step that needs it is skipped.
bool SpecialFolderPath(IMalloc* allocator, int csidl, char* out)
{
    out[0] = '\0';
    if (!allocator) return false;
    LPITEMIDLIST list = NULL;
    if (FAILED(SHGetSpecialFolderLocation(NULL, csidl, &list)) || !list) return false;
    BOOL found = SHGetPathFromIDListA(list, out);
    allocator->Free(list);
    if (!found) out[0] = '\0';
    return found && out[0];
}

// folder + '\' + name + extension into out (kPathCapacity bytes); false when it does
// not fit, so that no cut path is ever created or deleted.
bool FileInFolder(char* out, const char* folder, const char* name, const char* extension)
{
    char fileName[kPathCapacity];
    char folderPath[kPathCapacity];
    return CopyText(fileName, sizeof fileName, name) && AppendText(fileName, sizeof fileName, extension) &&
           CopyText(folderPath, sizeof folderPath, folder) && AppendBackslash(folderPath, sizeof folderPath) &&
           JoinPath(out, kPathCapacity, folderPath, fileName);
}

bool RecordedPath(const char* slot, char* path)
{
    return GetRegString(HKEY_LOCAL_MACHINE, kLinksKey, slot, path, "", kPathCapacity) && path[0];
}

void Record(const char* slot, const char* path) { SetRegString(HKEY_LOCAL_MACHINE, kLinksKey, slot, path); }

// Removes what the slot records: a link only while it is a plain file, a group only while
// it is an empty folder, and neither through a link on the way. The record goes with it; a
// link or group that stays keeps its record and is noted as work left undone.
void RemoveRecorded(const char* slot, EntryKindWanted kind)
{
    char path[kPathCapacity];
    if (!RecordedPath(slot, path)) return;
    switch (DeleteWhereItSays(path, kind)) {
    case DeleteDone:
    case DeleteAbsent: DeleteRegValue(HKEY_LOCAL_MACHINE, kLinksKey, slot); break;
    case DeleteRefused:
    case DeleteFailed: NoteUndone(UndoneFiles); break;
    }
}

bool GroupLinkSlot(char* out, size_t capacity, const char* groupSlot, int index)
{
    return FormatText(out, capacity, "%sLink%d", groupSlot, index);
}

void SetSingleLink(IMalloc* allocator, int csidl, bool wanted, const char* programPath, const char* slot)
{
    if (!wanted) {
        RemoveRecorded(slot, WantFile);
        return;
    }
    char folder[kPathCapacity];
    char linkPath[kPathCapacity];
    char recorded[kPathCapacity];
    if (!programPath[0] || !SpecialFolderPath(allocator, csidl, folder)) return;
    if (!FileInFolder(linkPath, folder, kLinkName, "")) return;
    // One made elsewhere by an earlier set-up goes first: its record is about to be replaced.
    if (RecordedPath(slot, recorded) && CompareTextNoCase(recorded, linkPath) != 0) RemoveRecorded(slot, WantFile);
    if (CreateShortcut(programPath, linkPath, kDescription, nullptr, nullptr)) Record(slot, linkPath);
}

void RemoveGroup(const char* groupSlot)
{
    for (int i = 0; i < kGroupEntryCount; ++i) {
        char slot[64];
        if (GroupLinkSlot(slot, sizeof slot, groupSlot, i)) RemoveRecorded(slot, WantFile);
    }
    RemoveRecorded(groupSlot, WantFolder);
}

// linkNames holds the name of each entry of kGroupEntries.
void MakeGroup(const char* groupPath, const char* groupSlot, const char* programPath,
               const char (*linkNames)[kStringCapacity])
{
    // Recorded only when made here: a folder of that name that was there already is not
    // set-up's to remove (unless an earlier set-up made it and recorded it so).
    if (CreateDirectoryA(groupPath, NULL)) Record(groupSlot, groupPath);
    if (!programPath[0]) return;
    for (int i = 0; i < kGroupEntryCount; ++i) {
        const char* target = kGroupEntries[i].target;
        if (!target[0]) continue;
        // A link name comes from a translation: it must not lead out of the group.
        if (!IsPlainFileName(linkNames[i])) continue;
        char linkPath[kPathCapacity];
        char targetPath[kPathCapacity];
        char slot[64];
        if (!FileInFolder(linkPath, groupPath, linkNames[i], ".lnk")) continue;
        if (!CopyText(targetPath, sizeof targetPath, programPath) ||
            !ReplaceNameOfPath(targetPath, sizeof targetPath, target))
            continue;
        if (CreateShortcut(targetPath, linkPath, kDescription, nullptr, nullptr) &&
            GroupLinkSlot(slot, sizeof slot, groupSlot, i))
            Record(slot, linkPath);
    }
}

} // namespace

void SetShortcuts(const SetupOptions* options, char* groupPathOut)
{
    IMalloc* allocator = NULL;
    if (FAILED(SHGetMalloc(&allocator))) allocator = NULL;

    char programPath[kPathCapacity];
    ModuleSiblingPath(PRODUCT_MAIN_PROGRAM, programPath);

    SetSingleLink(allocator, CSIDL_DESKTOPDIRECTORY, options->Flags[kOptionDesktop] != 0, programPath, kDesktopSlot);
    SetSingleLink(allocator, CSIDL_STARTMENU, options->Flags[kOptionStartMenu] != 0, programPath, kStartMenuSlot);

    if (!options->Flags[kOptionProgramGroup]) {
        RemoveGroup(kGroupSlot);
        RemoveGroup(kCommonGroupSlot);
        DeleteEmptyRegKey(HKEY_LOCAL_MACHINE, kLinksKey);
        // Made for the record alone, it goes with it; other records keep it.
        DeleteEmptyRegKey(HKEY_LOCAL_MACHINE, PRODUCT_MACHINE_KEY);
        if (allocator) allocator->Release();
        return;
    }

    // Copied: GetString's results last only for a few further calls.
    char linkNames[kGroupEntryCount][kStringCapacity];
    for (int i = 0; i < kGroupEntryCount; ++i) {
        const GroupEntry& entry = kGroupEntries[i];
        CopyText(linkNames[i], kStringCapacity, entry.fixedName ? entry.fixedName : GetString(entry.nameId));
    }

    char folder[kPathCapacity];
    char groupPath[kPathCapacity];
    if (SpecialFolderPath(allocator, CSIDL_PROGRAMS, folder) && FileInFolder(groupPath, folder, kGroupName, "")) {
        if (groupPathOut) CopyText(groupPathOut, kPathCapacity, groupPath);
        MakeGroup(groupPath, kGroupSlot, programPath, linkNames);
    }
    // The 9x family has no programs folder shared by all users.
    if (WinNtMajorVersion() != 0 && SpecialFolderPath(allocator, CSIDL_COMMON_PROGRAMS, folder) &&
        FileInFolder(groupPath, folder, kGroupName, ""))
        MakeGroup(groupPath, kCommonGroupSlot, programPath, linkNames);

    if (allocator) allocator->Release();
}

bool CreateShortcut(const char* target, const char* linkFile, const char* description, const char* iconFile,
                    const char* arguments)
{
    IShellLinkA* link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)) ||
        !link)
        return false;
    link->SetPath(target);
    link->SetDescription(description);
    if (iconFile) link->SetIconLocation(iconFile, 0);
    if (arguments) link->SetArguments(arguments);
    IPersistFile* file = NULL;
    if (FAILED(link->QueryInterface(IID_IPersistFile, (void**)&file)) || !file) {
        link->Release();
        return false;
    }
    bool saved = false;
    WCHAR widePath[kLinkPathCapacity];
    // A path that does not fit is not saved under a cut name.
    if (MultiByteToWideChar(CP_ACP, 0, linkFile, -1, widePath, kLinkPathCapacity) != 0)
        saved = SUCCEEDED(file->Save(widePath, TRUE));
    file->Release();
    link->Release();
    return saved;
}
