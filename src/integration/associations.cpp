// File associations: each extension of a chosen archive type (and ".rev", always) is taken
// over for Bramix once its previous owner is recorded; each extension of an unchosen type
// is given back from that record.
//
// The record lies under HKEY_LOCAL_MACHINE, in the machine key's "Backup\<extension>",
// which only administrators can write: "Exist" (whether the extension's key was there),
// "Type" and "Content" (copies of its default value and "Content Type", with their types
// and every byte; absent where the key had none), for the two types with a "New" menu
// entry "ShellNewExist" and the subkey "ShellNew" (a copy of every value of the ShellNew
// key but set-up's own), and last "Complete"; once set-up has written its ShellNew value,
// "ShellNewValue" names it ("FileName" or "Data") and "ShellNewWritten" is a copy of it.
// The volume keys ".q00" to ".q99" get records
// of their own. The user's choices ("Set") stay in the user's settings.
//
// The give-back works from the record, whoever owns the extension now: the default and
// "Content Type" come back while the default still names Bramix's type (another program's
// take-over stands); set-up's own ShellNew value goes while it holds what set-up wrote,
// and the earlier ShellNew values come back where the key holds nothing else. Backups of
// earlier versions, kept in the user's settings, are read once into a record (see
// legacy_backup.h for what of them is believed).
#include "integration/integration.h"
#include <stdio.h>
#include <initializer_list>
#include <string.h>
#include "base/product.h"
#include "base/safe_delete.h"
#include "base/system.h"
#include "base/text.h"
#include "integration/assocdata.h"
#include "integration/legacy_backup.h"
#include "registry/registry.h"
#include "uninstall/undone.h"

namespace {

enum {
    kOwnFormat = 0,  // archive type index of the product's own format
    kZipFormat = 1,
    kPlainKey = -1,  // ".rev" and the volume keys: no archive type, no "New" menu entry
    kExtensionCapacity = 32,
    kKeyCapacity = 80,
    kTextCapacity = 256,       // a legacy "Type" or "Content"
    kShellNewCapacity = 1024,  // a ShellNew file name
    kValueNameCapacity = 16,   // "ShellNewValue": "FileName" or "Data"
    kVolumeCount = 100,
    kVolumeCountNt = 30,
    kVersionInfoSize = 148,
};

const char kBackupKey[] = PRODUCT_MACHINE_KEY "\\Backup";

// The values of an earlier version's backup, in the user's "Setup\<extension>".
const char* const kLegacyValues[] = {"Exist", "NoDefault", "Type", "Content", "ShellNew", "ShellNewExist", "ShellNewValue"};
const char kLegacyShellNewCopy[] = "ShellNewKey";

// Extensions whose files run as programs or scripts: an earlier backup that names their
// class is not believed.
const char* const kProgramExtensions[] = {".exe", ".com", ".bat", ".cmd", ".pif", ".scr", ".lnk", ".reg", ".vbs",
                                          ".vbe", ".js",  ".jse", ".wsf", ".wsh", ".hta", ".msi", ".msc", ".cpl",
                                          ".inf", ".ps1", ".url", ".scf", ".application"};

struct Extension {
    int type;                           // index in ArchiveTypes, or kPlainKey
    const char* ownType;                // the default set-up writes
    char name[kExtensionCapacity];      // ".lha"
    char shellNew[kKeyCapacity];        // ".lha\ShellNew"
    char record[kKeyCapacity];          // "Software\Bramix\Backup\.lha" under HKEY_LOCAL_MACHINE
    char recordShellNew[kKeyCapacity];  // "...\Backup\.lha\ShellNew"
    char legacy[kKeyCapacity];          // "Setup\.lha" under the user's settings key
};

bool HasShellNew(int type) { return type == kOwnFormat || type == kZipFormat; }

bool MakeExtension(Extension* e, int type, const char* ownType, const char* name)
{
    e->type = type;
    e->ownType = ownType;
    return name[0] && CopyText(e->name, sizeof e->name, name) &&
           FormatText(e->shellNew, sizeof e->shellNew, "%s\\ShellNew", name) &&
           FormatText(e->record, sizeof e->record, "%s\\%s", kBackupKey, name) &&
           FormatText(e->recordShellNew, sizeof e->recordShellNew, "%s\\ShellNew", e->record) &&
           ExtensionSettingsKey(e->legacy, sizeof e->legacy, name);
}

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

// A default that names one of Bramix's archive types or the extension's own: not an
// earlier owner's.
bool NamesOwnType(const Extension& e, const char* type)
{
    return IsProductType(type) || EqualTextNoCaseAscii(type, e.ownType);
}

bool Owned(const Extension& e)
{
    char type[kTextCapacity];
    GetRegString(HKEY_CLASSES_ROOT, e.name, "", type, "", sizeof type);
    return NamesOwnType(e, type);
}

bool RecordComplete(const Extension& e) { return GetRegDword(HKEY_LOCAL_MACHINE, e.record, "Complete", 0) == 1; }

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

// Whether a ShellNew value holds what set-up wrote there: the copy the record keeps of
// it (written by set-up of this version), else set-up's template file in the program
// folder or the template's bytes.
bool HoldsSetUpsValue(int type, HKEY root, const char* key, const char* name, const char* record)
{
    if (record && RegValuePresent(HKEY_LOCAL_MACHINE, record, "ShellNewWritten"))
        return SameRegValue(root, key, name, HKEY_LOCAL_MACHINE, record, "ShellNewWritten");
    if (EqualTextNoCaseAscii(name, "FileName")) {
        char path[kPathCapacity], stored[kShellNewCapacity];
        return ModuleSiblingPath(TemplateFileName(type), path) && GetRegString(root, key, name, stored, "", sizeof stored) &&
               CompareTextNoCase(stored, path) == 0;
    }
    DWORD size;
    const unsigned char* data = TemplateOf(type, &size);
    unsigned char bytes[kEmptyZipSize + 1];
    DWORD got = sizeof bytes;
    return GetRegBinary(root, key, name, bytes, &got) && got == size && memcmp(bytes, data, size) == 0;
}

// Deletes set-up's own values from a ShellNew key (of the classes or of a record) while
// they still hold what set-up wrote: "FileName" and "Data", or only the one named by
// written when it is not null. record: the record that may keep a copy of it. *removed
// tells whether there was one; false when one stays.
bool RemoveOwnShellNewValues(int type, HKEY root, const char* key, const char* written, const char* record,
                             bool* removed)
{
    bool ok = true;
    *removed = false;
    for (const char* name : {"FileName", "Data"}) {
        if ((written && !EqualTextNoCaseAscii(written, name)) || !HoldsSetUpsValue(type, root, key, name, record))
            continue;
        *removed = true;
        ok = DeleteRegValue(root, key, name) && ok;
    }
    return ok;
}

// Copies one value into the record and reads it back. True also when there is none to copy.
bool RecordValue(const Extension& e, const char* name, const char* recordName)
{
    if (!RegValuePresent(HKEY_CLASSES_ROOT, e.name, name)) return true;
    return CopyRegValue(HKEY_CLASSES_ROOT, e.name, name, HKEY_LOCAL_MACHINE, e.record, recordName) &&
           SameRegValue(HKEY_CLASSES_ROOT, e.name, name, HKEY_LOCAL_MACHINE, e.record, recordName);
}

// A fresh record of the extension's present owner, written and read back; "Complete"
// comes last. False, with no record left, when any part failed: the extension must then
// stay as it is.
bool WriteRecord(const Extension& e)
{
    if (!DeleteRegTree(HKEY_LOCAL_MACHINE, e.record)) return false;
    bool exist = RegKeyPresent(HKEY_CLASSES_ROOT, e.name);
    char type[kTextCapacity];
    GetRegString(HKEY_CLASSES_ROOT, e.name, "", type, "", sizeof type);
    // A default that names Bramix's type is no earlier owner's: it is not recorded.
    bool ok = SetRegDword(HKEY_LOCAL_MACHINE, e.record, "Exist", exist ? 1 : 0) &&
              (NamesOwnType(e, type) || RecordValue(e, "", "Type")) && RecordValue(e, "Content Type", "Content");
    if (ok && HasShellNew(e.type)) {
        bool shellNew = RegKeyPresent(HKEY_CLASSES_ROOT, e.shellNew);
        ok = SetRegDword(HKEY_LOCAL_MACHINE, e.record, "ShellNewExist", shellNew ? 1 : 0);
        if (ok && shellNew)
            ok = CopyRegValues(HKEY_CLASSES_ROOT, e.shellNew, HKEY_LOCAL_MACHINE, e.recordShellNew) &&
                 SameRegValues(HKEY_CLASSES_ROOT, e.shellNew, HKEY_LOCAL_MACHINE, e.recordShellNew) &&
                 (!NamesOwnType(e, type) ||
                  RemoveOwnShellNewValues(e.type, HKEY_LOCAL_MACHINE, e.recordShellNew, nullptr, nullptr, &shellNew));
    }
    ok = ok && SetRegDword(HKEY_LOCAL_MACHINE, e.record, "Complete", 1) && RecordComplete(e);
    if (!ok) DeleteRegTree(HKEY_LOCAL_MACHINE, e.record);
    return ok;
}

bool ProgramClass(const char* type)
{
    for (const char* extension : kProgramExtensions) {
        char owner[kTextCapacity];
        if (GetRegString(HKEY_CLASSES_ROOT, extension, "", owner, "", sizeof owner) && owner[0] &&
            EqualTextNoCaseAscii(owner, type))
            return true;
    }
    return false;
}

// Drops the backup an earlier version kept in the user's settings, leaving the user's
// "Set" choice. Once read, it is never read again.
void ForgetLegacyBackup(const Extension& e)
{
    for (const char* name : kLegacyValues) DeleteRegValue(HKEY_CURRENT_USER, e.legacy, name);
    char copy[kKeyCapacity];
    if (FormatText(copy, sizeof copy, "%s\\%s", e.legacy, kLegacyShellNewCopy)) DeleteRegTree(HKEY_CURRENT_USER, copy);
    DeleteEmptyRegKey(HKEY_CURRENT_USER, e.legacy);
}

// An earlier version's backup becomes the record of an extension that is still Bramix's
// and has none: its default value, "Content Type" and ShellNew file name, each only as
// far as legacy_backup.h believes it, and a class only where the machine's classes hold
// it and it is no program's. Anything else of it is dropped.
void MigrateLegacyBackup(const Extension& e)
{
    // Where a record exists it is the only one read; an extension that is no longer
    // Bramix's has nothing to give back.
    if (!RegValuePresent(HKEY_CURRENT_USER, e.legacy, "Type") || RecordComplete(e) || !Owned(e)) return;
    if (!DeleteRegTree(HKEY_LOCAL_MACHINE, e.record)) return;
    char type[kTextCapacity], content[kTextCapacity], shellNew[kShellNewCapacity];
    // A key that was not there, or had no default value, has no class to get back.
    bool haveType = GetRegDword(HKEY_CURRENT_USER, e.legacy, "Exist", 1) != 0 &&
                    GetRegDword(HKEY_CURRENT_USER, e.legacy, "NoDefault", 0) == 0 &&
                    GetRegString(HKEY_CURRENT_USER, e.legacy, "Type", type, "", sizeof type) &&
                    AcceptableLegacyClass(type) && !NamesOwnType(e, type) && RegKeyPresent(HKEY_CLASSES_ROOT, type) &&
                    !ProgramClass(type);
    bool haveContent = GetRegString(HKEY_CURRENT_USER, e.legacy, "Content", content, "", sizeof content) &&
                       AcceptableLegacyContentType(content);
    bool haveShellNew = HasShellNew(e.type) &&
                        GetRegString(HKEY_CURRENT_USER, e.legacy, "ShellNew", shellNew, "", sizeof shellNew) &&
                        AcceptableLegacyTemplate(shellNew);
    // Without a believable class the key goes back to nobody: it goes when nothing else is in it.
    bool ok = SetRegDword(HKEY_LOCAL_MACHINE, e.record, "Exist", haveType ? 1 : 0) &&
              (!haveType || SetRegString(HKEY_LOCAL_MACHINE, e.record, "Type", type)) &&
              (!haveContent || SetRegString(HKEY_LOCAL_MACHINE, e.record, "Content", content));
    if (ok && HasShellNew(e.type)) {
        ok = SetRegDword(HKEY_LOCAL_MACHINE, e.record, "ShellNewExist", haveShellNew ? 1 : 0);
        if (ok && haveShellNew)
            ok = shellNew[0] == '*' ? SetRegString(HKEY_LOCAL_MACHINE, e.recordShellNew, "NullFile", "")
                                    : SetRegString(HKEY_LOCAL_MACHINE, e.recordShellNew, "FileName", shellNew);
    }
    ok = ok && SetRegDword(HKEY_LOCAL_MACHINE, e.record, "Complete", 1) && RecordComplete(e);
    if (!ok) {
        // The old backup stays for the next run to try again.
        DeleteRegTree(HKEY_LOCAL_MACHINE, e.record);
        return;
    }
    ForgetLegacyBackup(e);
}

// Set-up's own entry replaces the values of the ShellNew key, whose copy the record holds.
void InstallShellNew(const Extension& e)
{
    DWORD size;
    const unsigned char* data = TemplateOf(e.type, &size);
    char path[kPathCapacity];
    // A program folder too long to name the file leaves no entry rather than a wrong one.
    if (ShellNewUsesFile() && !ModuleSiblingPath(TemplateFileName(e.type), path)) return;
    if (!DeleteRegValues(HKEY_CLASSES_ROOT, e.shellNew)) return;
    // Which of the two set-up wrote on this system: the give-back removes that one alone
    // (a record without this note, from an earlier version, either).
    SetRegString(HKEY_LOCAL_MACHINE, e.record, "ShellNewValue", ShellNewUsesFile() ? "FileName" : "Data");
    if (!ShellNewUsesFile()) {
        SetRegBinary(HKEY_CLASSES_ROOT, e.shellNew, "Data", data, size);
    } else {
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
            FILE* file = fopen(path, "wb");
            if (file) {
                fwrite(data, 1, size, file);
                fclose(file);
            }
        }
        SetRegString(HKEY_CLASSES_ROOT, e.shellNew, "FileName", path);
    }
    // What was written, for the give-back to know it whatever folder it runs from.
    CopyRegValue(HKEY_CLASSES_ROOT, e.shellNew, ShellNewUsesFile() ? "FileName" : "Data", HKEY_LOCAL_MACHINE, e.record,
                 "ShellNewWritten");
}

// Records the present owner unless the record of the real previous owner is already
// there (the extension is Bramix's since an earlier set-up), then writes Bramix's
// default. An extension whose record could not be written is left untouched.
bool TakeOverKey(const Extension& e)
{
    MigrateLegacyBackup(e);
    if (!(RecordComplete(e) && Owned(e)) && !WriteRecord(e)) return false;
    SetRegString(HKEY_CLASSES_ROOT, e.name, "", e.ownType);
    DeleteRegValue(HKEY_CLASSES_ROOT, e.name, "Content Type");
    return true;
}

// Gives one key back from its record. False when something could not be written: the
// record then stays for the next run.
bool GiveBackKey(const Extension& e, const char* fallbackRecord)
{
    MigrateLegacyBackup(e);
    bool record = RecordComplete(e);
    // A record left incomplete by an interrupted set-up: that take-over never happened.
    if (!record && !DeleteRegTree(HKEY_LOCAL_MACHINE, e.record)) NoteUndone(UndoneRegistry);
    bool ok = true;
    bool own = Owned(e);
    if (own) {
        if (record && RegValuePresent(HKEY_LOCAL_MACHINE, e.record, "Type"))
            ok = CopyRegValue(HKEY_LOCAL_MACHINE, e.record, "Type", HKEY_CLASSES_ROOT, e.name, "");
        else if (!record && fallbackRecord && RegValuePresent(HKEY_LOCAL_MACHINE, fallbackRecord, "Type"))
            ok = CopyRegValue(HKEY_LOCAL_MACHINE, fallbackRecord, "Type", HKEY_CLASSES_ROOT, e.name, "");
        else
            ok = DeleteRegValue(HKEY_CLASSES_ROOT, e.name, "");
        // A "Content Type" written since set-up is another program's.
        if (ok && record && RegValuePresent(HKEY_LOCAL_MACHINE, e.record, "Content") &&
            !RegValuePresent(HKEY_CLASSES_ROOT, e.name, "Content Type"))
            ok = CopyRegValue(HKEY_LOCAL_MACHINE, e.record, "Content", HKEY_CLASSES_ROOT, e.name, "Content Type");
    }
    // Without a record, an extension that is not Bramix's holds nothing of set-up's.
    if (ok && HasShellNew(e.type) && (record || own)) {
        bool removed;
        char written[kValueNameCapacity];
        // Without a record only what set-up writes on this system can be its own.
        if (!record) CopyText(written, sizeof written, ShellNewUsesFile() ? "FileName" : "Data");
        bool noted = !record || GetRegString(HKEY_LOCAL_MACHINE, e.record, "ShellNewValue", written, "", sizeof written);
        ok = RemoveOwnShellNewValues(e.type, HKEY_CLASSES_ROOT, e.shellNew, noted ? written : nullptr,
                                     record ? e.record : nullptr, &removed);
        // An empty key of another program's, where set-up had no part, stays.
        if (ok && record && GetRegDword(HKEY_LOCAL_MACHINE, e.record, "ShellNewExist", 0)) {
            if (!RegKeyHasValues(HKEY_CLASSES_ROOT, e.shellNew))
                ok = CopyRegValues(HKEY_LOCAL_MACHINE, e.recordShellNew, HKEY_CLASSES_ROOT, e.shellNew);
        } else if (ok && (record || removed)) {
            ok = DeleteEmptyRegKey(HKEY_CLASSES_ROOT, e.shellNew);
        }
    }
    if (ok && (record ? !GetRegDword(HKEY_LOCAL_MACHINE, e.record, "Exist", 1) : own))
        ok = DeleteEmptyRegKey(HKEY_CLASSES_ROOT, e.name);
    return ok;
}

void FinishGiveBack(const Extension& e, bool ok)
{
    if (!ok)
        NoteUndone(RecordComplete(e) ? UndoneGiveBack : UndoneRegistry);
    else if (!DeleteRegTree(HKEY_LOCAL_MACHINE, e.record))
        NoteUndone(UndoneRegistry);
}

// Each volume key gets a record of its own, like an extension, so that another
// program's comes back and one that was not there goes again.
void TakeOverVolumes()
{
    ForEachVolume(WinNtMajorVersion() ? kVolumeCountNt : kVolumeCount, [](const char* name) {
        Extension volume;
        if (MakeExtension(&volume, kPlainKey, PRODUCT_FILE_TYPE, name)) TakeOverKey(volume);
    });
}

// All 100, whatever the system took: an earlier set-up may have run on the other family.
// A volume key without a record of its own (an earlier version made none) gets the
// default of the own format's record.
void GiveBackVolumes(const Extension& own)
{
    ForEachVolume(kVolumeCount, [&own](const char* name) {
        Extension volume;
        if (MakeExtension(&volume, kPlainKey, PRODUCT_FILE_TYPE, name))
            FinishGiveBack(volume, GiveBackKey(volume, RecordComplete(own) ? own.record : nullptr));
    });
}

void TakeOver(const Extension& e, bool shellIntegration)
{
    if (!TakeOverKey(e)) return;
    if (e.type == kOwnFormat) TakeOverVolumes();
    if (HasShellNew(e.type) && shellIntegration) InstallShellNew(e);
}

void GiveBack(const Extension& e)
{
    bool ok = GiveBackKey(e, nullptr);
    if (e.type == kOwnFormat) GiveBackVolumes(e);
    FinishGiveBack(e, ok);
}

} // namespace

void SetAssociations(const SetupOptions* options)
{
    CompleteTemplateSignatures();
    bool shellIntegration = options->Flags[kOptionShellExt] != 0;
    for (int t = 0; t < kArchiveTypeCount; ++t) {
        const char* cursor = ArchiveTypes[t].Extensions;
        char name[kExtensionCapacity];
        while (NextExtension(&cursor, name, sizeof name)) {
            Extension e;
            if (!MakeExtension(&e, t, t == kZipFormat ? PRODUCT_ZIP_TYPE : PRODUCT_FILE_TYPE, name)) continue;
            if (options->Flags[t])
                TakeOver(e, shellIntegration);
            else
                GiveBack(e);
        }
    }
    DeleteEmptyRegKey(HKEY_LOCAL_MACHINE, kBackupKey);
}

void SetRecoveryAssociation(bool own)
{
    Extension e;
    if (!MakeExtension(&e, kPlainKey, PRODUCT_REV_TYPE, ".rev")) return;
    if (own)
        TakeOverKey(e);
    else
        FinishGiveBack(e, GiveBackKey(e, nullptr));
    DeleteEmptyRegKey(HKEY_LOCAL_MACHINE, kBackupKey);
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
