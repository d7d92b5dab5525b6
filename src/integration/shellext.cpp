// The registry entries by which the shell finds and approves the shell extension.
#include "integration/integration.h"
#include "base/product.h"
#include "base/system.h"
#include "base/text.h"
#include "registry/registry.h"
#include "uninstall/undone.h"

namespace {

#define EXTENSION_CLASS "{B41DB860-8EE4-11D2-9906-E49FADC173CA}"

const char kClassKey[] = "CLSID\\" EXTENSION_CLASS;
const char kServerKey[] = "CLSID\\" EXTENSION_CLASS "\\InProcServer32";
const char kApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// Handler keys named by the class, default value "": under the product's own types and
// executables.
const char* const kClassNamedHandlers[] = {
    PRODUCT_FILE_TYPE "\\shellex\\ContextMenuHandlers\\" EXTENSION_CLASS,
    PRODUCT_FILE_TYPE "\\shellex\\PropertySheetHandlers\\" EXTENSION_CLASS,
    PRODUCT_ZIP_TYPE "\\shellex\\ContextMenuHandlers\\" EXTENSION_CLASS,
    PRODUCT_ZIP_TYPE "\\shellex\\PropertySheetHandlers\\" EXTENSION_CLASS,
    "exefile\\shellex\\PropertySheetHandlers\\" EXTENSION_CLASS,
};

const char* const kDropHandlers[] = {
    PRODUCT_FILE_TYPE "\\shellex\\DropHandler",
    PRODUCT_ZIP_TYPE "\\shellex\\DropHandler",
};

// Handler keys named "Bramix" under the shell's standard classes, holding the class in
// their default value. Removal deletes the value, and the key when nothing else is in it.
const char* const kNamedHandlers[] = {
    "*\\shellex\\ContextMenuHandlers\\Bramix",
    "Folder\\shellex\\ContextMenuHandlers\\Bramix",
    "Folder\\shellex\\DragDropHandlers\\Bramix",
    "Drive\\shellex\\DragDropHandlers\\Bramix",
    "Directory\\shellex\\ContextMenuHandlers\\Bramix",
    "Directory\\shellex\\DragDropHandlers\\Bramix",
};

// What set-up created on the way to a key it writes, under the machine key: one value a
// key path, so that the removal takes away those keys again (when nothing else is in
// them) and never one that stood there before.
const char kCreatedKey[] = PRODUCT_MACHINE_KEY "\\ShellExtension\\Created";

enum { kHandlerPathCapacity = 128 };

// Calls visit(path) for the key and each key above it, the deepest first.
template <typename Visit>
void ForEachLevel(const char* key, Visit visit)
{
    char path[kHandlerPathCapacity];
    if (!CopyText(path, sizeof path, key)) return;
    for (size_t end = TextLength(path); end > 0; --end) {
        if (path[end] != '\\' && path[end] != '\0') continue;
        path[end] = '\0';
        visit(path);
    }
}

// Notes each key on the way to key that is not there yet; false when one could not be
// noted (the key is then not written: its removal could not know what to take away).
bool NoteCreatedKeys(const char* key)
{
    bool ok = true;
    ForEachLevel(key, [&ok](const char* path) {
        if (!RegKeyPresent(HKEY_CLASSES_ROOT, path)) ok = SetRegDword(HKEY_LOCAL_MACHINE, kCreatedKey, path, 1) && ok;
    });
    return ok;
}

// A default value that set-up replaced in a key that stood there before, by key path:
// it comes back at the removal.
const char kReplacedKey[] = PRODUCT_MACHINE_KEY "\\ShellExtension\\Replaced";

void WriteHandler(const char* key, const char* value)
{
    if (!NoteCreatedKeys(key)) return;
    char present[sizeof EXTENSION_CLASS];
    bool own = GetRegString(HKEY_CLASSES_ROOT, key, "", present, "", sizeof present) && EqualTextNoCaseAscii(present, value);
    if (!own && RegValuePresent(HKEY_CLASSES_ROOT, key, "") && !RegValuePresent(HKEY_LOCAL_MACHINE, kReplacedKey, key) &&
        !(CopyRegValue(HKEY_CLASSES_ROOT, key, "", HKEY_LOCAL_MACHINE, kReplacedKey, key) &&
          SameRegValue(HKEY_CLASSES_ROOT, key, "", HKEY_LOCAL_MACHINE, kReplacedKey, key)))
        return;
    SetRegString(HKEY_CLASSES_ROOT, key, "", value);
}

// The handler's default value goes while it is still set-up's (another program may have
// written its own since), or the value set-up replaced comes back. The key goes with the
// others set-up created.
void RemoveHandler(const char* key, const char* value)
{
    char present[sizeof EXTENSION_CLASS];
    if (!GetRegString(HKEY_CLASSES_ROOT, key, "", present, "", sizeof present) || !EqualTextNoCaseAscii(present, value))
        return;
    bool replaced = RegValuePresent(HKEY_LOCAL_MACHINE, kReplacedKey, key);
    bool ok = replaced ? CopyRegValue(HKEY_LOCAL_MACHINE, kReplacedKey, key, HKEY_CLASSES_ROOT, key, "") &&
                             DeleteRegValue(HKEY_LOCAL_MACHINE, kReplacedKey, key)
                       : DeleteRegValue(HKEY_CLASSES_ROOT, key, "");
    if (!ok) NoteUndone(replaced ? UndoneGiveBack : UndoneRegistry);
}

// Takes away the keys on the way to key that set-up created, while they are empty.
void RemoveCreatedKeys(const char* key)
{
    ForEachLevel(key, [](const char* path) {
        if (!RegValuePresent(HKEY_LOCAL_MACHINE, kCreatedKey, path)) return;
        if (!DeleteEmptyRegKey(HKEY_CLASSES_ROOT, path)) {
            NoteUndone(UndoneRegistry);
            return;
        }
        // Kept while another program holds the key: a later removal may still find it empty.
        if (!RegKeyPresent(HKEY_CLASSES_ROOT, path) && !DeleteRegValue(HKEY_LOCAL_MACHINE, kCreatedKey, path))
            NoteUndone(UndoneRegistry);
    });
}

void RegisterShellExtension()
{
    char modulePath[kPathCapacity];
    ModuleSiblingPath(PRODUCT_SHELL_EXTENSION, modulePath);
    // The class is registered only for a module that is really there; an empty path
    // (one that did not fit) never names a file.
    if (modulePath[0] && GetFileAttributesA(modulePath) != INVALID_FILE_ATTRIBUTES && NoteCreatedKeys(kServerKey)) {
        SetRegString(HKEY_CLASSES_ROOT, kClassKey, "", "Bramix");
        SetRegString(HKEY_CLASSES_ROOT, kServerKey, "", modulePath);
        SetRegString(HKEY_CLASSES_ROOT, kServerKey, "ThreadingModel", "Apartment");
    }
    for (const char* key : kClassNamedHandlers) WriteHandler(key, "");
    for (const char* key : kDropHandlers) WriteHandler(key, EXTENSION_CLASS);
    for (const char* key : kNamedHandlers) WriteHandler(key, EXTENSION_CLASS);
    SetRegString(HKEY_LOCAL_MACHINE, kApprovedKey, EXTENSION_CLASS, "Bramix shell extension");
}

void RemoveShellExtension()
{
    // The server key first: on the NT family a key with subkeys cannot be deleted.
    DeleteRegKey(HKEY_CLASSES_ROOT, kServerKey);
    DeleteRegKey(HKEY_CLASSES_ROOT, kClassKey);
    for (const char* key : kClassNamedHandlers) RemoveHandler(key, "");
    for (const char* key : kDropHandlers) RemoveHandler(key, EXTENSION_CLASS);
    for (const char* key : kNamedHandlers) RemoveHandler(key, EXTENSION_CLASS);
    RemoveCreatedKeys(kServerKey);
    for (const char* key : kClassNamedHandlers) RemoveCreatedKeys(key);
    for (const char* key : kDropHandlers) RemoveCreatedKeys(key);
    for (const char* key : kNamedHandlers) RemoveCreatedKeys(key);
    DeleteRegValue(HKEY_LOCAL_MACHINE, kApprovedKey, EXTENSION_CLASS);
    DeleteEmptyRegKey(HKEY_LOCAL_MACHINE, kCreatedKey);
    DeleteEmptyRegKey(HKEY_LOCAL_MACHINE, kReplacedKey);
    DeleteEmptyRegKey(HKEY_LOCAL_MACHINE, PRODUCT_MACHINE_KEY "\\ShellExtension");
}

} // namespace

void SetShellExtension(const SetupOptions* options)
{
    if (options->Flags[kOptionShellExt])
        RegisterShellExtension();
    else
        RemoveShellExtension();
}
