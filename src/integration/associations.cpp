// File associations: each extension of a chosen archive type is taken over for Bramix
// after its previous owner has been saved under "Setup\<extension>"; each extension of
// an unchosen type that is Bramix's is given back from that backup.
//
// A backup holds "Exist", "Type", "Content" and "ShellNew" (the ShellNew file name, "*"
// for a NullFile); in backups of this version also "NoDefault" (1: the key had no default
// value) and, for the two types with a ShellNew entry, "ShellNewExist" (whether the
// ShellNew key was there), the subkey "ShellNewKey" (a copy of every value it held) and
// "ShellNewValue" (the value set-up wrote there, once it has). Backups without these
// records are given back as before. The volume keys ".q00" to ".q99" get backups of the
// first kind, under "Setup\.q00" and so on.
#include "integration/integration.h"
#include <stdio.h>
#include <string.h>
#include "base/product.h"
#include "base/safe_delete.h"
#include "base/system.h"
#include "base/text.h"
#include "integration/assocdata.h"
#include "registry/registry.h"
#include "uninstall/undone.h"

namespace {

enum {
    kOwnFormat = 0,  // archive type index of the product's own format
    kZipFormat = 1,
    kExtensionCapacity = 32,
    kKeyCapacity = 64,
    kTextCapacity = 512,       // "Type" and "Content"
    kShellNewCapacity = 1024,  // the ShellNew file name
    kNullFileCapacity = 10,
    kValueNameCapacity = 16,   // "ShellNewValue": "FileName" or "Data"
    kVolumeCount = 100,
    kVolumeCountNt = 30,
    kVersionInfoSize = 148,
};

const char kShellNewCopy[] = "ShellNewKey";

struct Extension {
    int type;                         // index in ArchiveTypes
    char name[kExtensionCapacity];    // ".lha"
    char shellNew[kKeyCapacity];      // ".lha\ShellNew"
    char backup[kKeyCapacity];        // "Setup\.lha" under the settings key
    char shellNewCopy[kKeyCapacity];  // "Setup\.lha\ShellNewKey"
};

bool HasShellNew(int type) { return type == kOwnFormat || type == kZipFormat; }

const unsigned char* TemplateOf(int type, DWORD* size)
{
    *size = type == kOwnFormat ? kEmptyQyxSize : kEmptyZipSize;
    return type == kOwnFormat ? EmptyQyxTemplate : EmptyZipTemplate;
}

const char* TemplateFileName(int type) { return type == kOwnFormat ? "qyxnew.dat" : "zipnew.dat"; }

// Calls visit(volume) for the volume extensions ".q00" up to count - 1.
template <typename Visit>
void ForEachVolume(int count, Visit visit)
{
    char volume[kExtensionCapacity];
    for (int n = 0; n < count; ++n)
        if (FormatText(volume, sizeof volume, ".q%02d", n)) visit(volume);
}

// The previous owner of a key, as a backup keeps it.
struct Owner {
    bool exist;
    bool noDefault;
    char type[kTextCapacity];
    char content[kTextCapacity];
};

void BackUpKeyOwner(const char* key, const char* backup)
{
    char type[kTextCapacity], content[kTextCapacity];
    GetRegString(HKEY_CLASSES_ROOT, key, "", type, "", sizeof type);
    GetRegString(HKEY_CLASSES_ROOT, key, "Content Type", content, "", sizeof content);
    bool exist = RegKeyPresent(HKEY_CLASSES_ROOT, key);
    SetRegDword(backup, "Exist", exist ? 1 : 0);
    SetRegString(backup, "Type", type);
    SetRegString(backup, "Content", content);
    SetRegDword(backup, "NoDefault", exist && !RegValuePresent(HKEY_CLASSES_ROOT, key, "") ? 1 : 0);
}

void ReadOwner(const char* backup, Owner* owner)
{
    owner->exist = GetRegDword(backup, "Exist", 1) != 0;
    // Older backups have no such record: their default value comes back, if empty.
    owner->noDefault = GetRegDword(backup, "NoDefault", 0) != 0;
    GetRegString(backup, "Type", owner->type, "", sizeof owner->type);
    GetRegString(backup, "Content", owner->content, "", sizeof owner->content);
    if (IsProductType(owner->type)) owner->type[0] = '\0';
}

void RestoreKeyOwner(const char* key, const Owner& owner)
{
    if (owner.noDefault)
        DeleteRegValue(HKEY_CLASSES_ROOT, key, "");
    else
        SetRegString(HKEY_CLASSES_ROOT, key, "", owner.type);
    if (owner.content[0])
        SetRegString(HKEY_CLASSES_ROOT, key, "Content Type", owner.content);
    else
        DeleteRegValue(HKEY_CLASSES_ROOT, key, "Content Type");
}

// A key that was nobody's before set-up: Bramix's values go, and the key with them unless
// another program has put something into it since.
void RemoveOwnKey(const char* key)
{
    DeleteRegValue(HKEY_CLASSES_ROOT, key, "");
    DeleteRegValue(HKEY_CLASSES_ROOT, key, "Content Type");
    DeleteEmptyRegKey(HKEY_CLASSES_ROOT, key);
}

void BackUpOwner(const Extension& e)
{
    BackUpKeyOwner(e.name, e.backup);
    char fileName[kShellNewCapacity], probe[kNullFileCapacity];
    GetRegString(HKEY_CLASSES_ROOT, e.shellNew, "FileName", fileName, "", sizeof fileName);
    bool nullFile = GetRegString(HKEY_CLASSES_ROOT, e.shellNew, "NullFile", probe, "", sizeof probe);
    SetRegString(e.backup, "ShellNew", !fileName[0] && nullFile ? "*" : fileName);
    if (!HasShellNew(e.type)) return;
    // The whole ShellNew key, whatever another program keeps there ("Data", "ItemName").
    DeleteRegTree(HKEY_CURRENT_USER, e.shellNewCopy);
    DeleteRegValue(HKEY_CURRENT_USER, e.backup, "ShellNewValue");
    bool exist = RegKeyPresent(HKEY_CLASSES_ROOT, e.shellNew);
    if (exist) CopyRegValues(HKEY_CLASSES_ROOT, e.shellNew, HKEY_CURRENT_USER, e.shellNewCopy);
    SetRegDword(e.backup, "ShellNewExist", exist ? 1 : 0);
}

// Systems after 4.10 (Windows Me, the NT family from 5.0) name a template file; 4.0 and
// 4.10 take the template itself as a binary value.
bool ShellNewUsesFile()
{
    OSVERSIONINFOA info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = kVersionInfoSize;
    GetVersionExA(&info);
    return info.dwMajorVersion > 4 || info.dwMinorVersion > 10;
}

// What the give-back may remove is what set-up wrote, recorded beside a backup that
// keeps the previous ShellNew key.
void NoteShellNewValue(const Extension& e, const char* name)
{
    if (RegValuePresent(HKEY_CURRENT_USER, e.backup, "ShellNewExist")) SetRegString(e.backup, "ShellNewValue", name);
}

void InstallShellNew(const Extension& e)
{
    DeleteRegKey(HKEY_CLASSES_ROOT, e.shellNew);
    DWORD size;
    const unsigned char* data = TemplateOf(e.type, &size);
    if (!ShellNewUsesFile()) {
        SetRegBinary(HKEY_CLASSES_ROOT, e.shellNew, "Data", data, size);
        NoteShellNewValue(e, "Data");
        return;
    }
    char path[kPathCapacity];
    // A program folder too long to name the file leaves no entry rather than a wrong one.
    if (!ModuleSiblingPath(TemplateFileName(e.type), path)) return;
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        FILE* file = fopen(path, "wb");
        if (file) {
            fwrite(data, 1, size, file);
            fclose(file);
        }
    }
    SetRegString(HKEY_CLASSES_ROOT, e.shellNew, "FileName", path);
    NoteShellNewValue(e, "FileName");
}

// Each volume key that is not Bramix's yet gets a backup of its own, like an extension,
// so that another program's comes back and one that was not there goes again.
void TakeOverVolumes()
{
    ForEachVolume(WinNtMajorVersion() ? kVolumeCountNt : kVolumeCount, [](const char* volume) {
        char backup[kKeyCapacity];
        if (!IsOwnAssociation(volume) && ExtensionSettingsKey(backup, sizeof backup, volume))
            BackUpKeyOwner(volume, backup);
        SetRegString(HKEY_CLASSES_ROOT, volume, "", PRODUCT_FILE_TYPE);
        DeleteRegValue(HKEY_CLASSES_ROOT, volume, "Content Type");
    });
}

void TakeOver(const Extension& e, bool shellIntegration)
{
    // An extension that is already Bramix's keeps the backup of its real previous owner.
    if (!IsOwnAssociation(e.name)) BackUpOwner(e);
    SetRegString(HKEY_CLASSES_ROOT, e.name, "", e.type == kZipFormat ? PRODUCT_ZIP_TYPE : PRODUCT_FILE_TYPE);
    DeleteRegValue(HKEY_CLASSES_ROOT, e.name, "Content Type");
    if (e.type == kOwnFormat) TakeOverVolumes();
    if (HasShellNew(e.type) && shellIntegration) InstallShellNew(e);
}

// The "Data" value that a take-over wrote on 4.0 and 4.10 is Bramix's own entry: it must
// not outlive the association, nor sit beside the previous owner's restored entry.
// Only for backups that do not record what set-up wrote.
void RemoveOwnTemplateData(const Extension& e)
{
    if (!HasShellNew(e.type)) return;
    DWORD size;
    const unsigned char* data = TemplateOf(e.type, &size);
    unsigned char stored[kEmptyZipSize + 1];
    DWORD got = sizeof stored;
    if (GetRegBinary(HKEY_CLASSES_ROOT, e.shellNew, "Data", stored, &got) && got == size &&
        memcmp(stored, data, size) == 0)
        DeleteRegValue(HKEY_CLASSES_ROOT, e.shellNew, "Data");
}

// The ShellNew entry from a backup of an earlier version.
void GiveBackShellNewValue(const Extension& e, bool exist)
{
    if (!exist) {
        DeleteRegKey(HKEY_CLASSES_ROOT, e.shellNew);
        return;
    }
    char shellNew[kShellNewCapacity];
    GetRegString(e.backup, "ShellNew", shellNew, "", sizeof shellNew);
    DeleteRegValue(HKEY_CLASSES_ROOT, e.shellNew, "FileName");
    RemoveOwnTemplateData(e);
    if (shellNew[0] == '*')
        SetRegString(HKEY_CLASSES_ROOT, e.shellNew, "NullFile", "");
    else if (shellNew[0])
        SetRegString(HKEY_CLASSES_ROOT, e.shellNew, "FileName", shellNew);
}

// The ShellNew key as it was before set-up wrote its value there; untouched when set-up
// never did.
void GiveBackShellNewKey(const Extension& e)
{
    char written[kValueNameCapacity];
    if (!GetRegString(e.backup, "ShellNewValue", written, "", sizeof written) || !written[0]) return;
    DeleteRegValue(HKEY_CLASSES_ROOT, e.shellNew, written);
    if (GetRegDword(e.backup, "ShellNewExist", 0))
        CopyRegValues(HKEY_CURRENT_USER, e.shellNewCopy, HKEY_CLASSES_ROOT, e.shellNew);
    else
        DeleteEmptyRegKey(HKEY_CLASSES_ROOT, e.shellNew);
}

// A volume key that is still Bramix's goes back to its own previous owner; one without a
// backup (from an earlier version) to that of ".qyx". Another program's is left alone.
void GiveBackVolumes(const Owner& qyx)
{
    ForEachVolume(kVolumeCount, [&qyx](const char* volume) {
        if (!IsOwnAssociation(volume)) return;
        char backup[kKeyCapacity];
        if (ExtensionSettingsKey(backup, sizeof backup, volume) && RegKeyPresent(HKEY_CURRENT_USER, backup)) {
            Owner owner;
            ReadOwner(backup, &owner);
            if (owner.exist)
                RestoreKeyOwner(volume, owner);
            else
                RemoveOwnKey(volume);
        } else if (qyx.exist && qyx.type[0]) {
            SetRegString(HKEY_CLASSES_ROOT, volume, "", qyx.type);
            if (qyx.content[0]) SetRegString(HKEY_CLASSES_ROOT, volume, "Content Type", qyx.content);
        } else {
            RemoveOwnKey(volume);
        }
    });
}

void GiveBack(const Extension& e)
{
    if (!IsOwnAssociation(e.name)) return;
    Owner owner;
    ReadOwner(e.backup, &owner);
    // A backup of this version says what set-up did to the ShellNew key: nothing, for
    // the types without a template.
    if (!RegValuePresent(HKEY_CURRENT_USER, e.backup, "NoDefault"))
        GiveBackShellNewValue(e, owner.exist);
    else if (HasShellNew(e.type))
        GiveBackShellNewKey(e);
    if (owner.exist)
        RestoreKeyOwner(e.name, owner);
    else
        RemoveOwnKey(e.name);
    // All of them, whatever the system took over: an earlier set-up may have run on the
    // other family.
    if (e.type == kOwnFormat) GiveBackVolumes(owner);
}

} // namespace

void SetAssociations(const SetupOptions* options)
{
    CompleteTemplateSignatures();
    bool shellIntegration = options->Flags[kOptionShellExt] != 0;
    for (int t = 0; t < kArchiveTypeCount; ++t) {
        const char* cursor = ArchiveTypes[t].Extensions;
        Extension e;
        e.type = t;
        while (NextExtension(&cursor, e.name, sizeof e.name)) {
            if (!e.name[0] || !FormatText(e.shellNew, sizeof e.shellNew, "%s\\ShellNew", e.name) ||
                !ExtensionSettingsKey(e.backup, sizeof e.backup, e.name) ||
                !FormatText(e.shellNewCopy, sizeof e.shellNewCopy, "%s\\%s", e.backup, kShellNewCopy))
                continue;
            if (options->Flags[t])
                TakeOver(e, shellIntegration);
            else
                GiveBack(e);
        }
    }
}

void RemoveTemplateFiles()
{
    CompleteTemplateSignatures();
    const int types[] = {kOwnFormat, kZipFormat};
    for (int type : types) {
        char path[kPathCapacity];
        if (!ModuleSiblingPath(TemplateFileName(type), path)) continue;
        // A folder or a link of that name is not a template file set-up made.
        DWORD attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        DWORD size;
        const unsigned char* data = TemplateOf(type, &size);
        unsigned char stored[kEmptyZipSize + 1];
        FILE* file = fopen(path, "rb");
        if (!file) continue;
        size_t got = fread(stored, 1, sizeof stored, file);
        fclose(file);
        // Other bytes are the installer's file, which its list names if it is to go.
        if (got == size && memcmp(stored, data, size) == 0 && DeleteInItsFolder(path, WantFile) != DeleteDone)
            NoteUndone(UndoneFiles);
    }
}
