#include "uninstall/uninstall.h"
#include <shlobj.h>
#include <stdio.h>
#include "base/path.h"
#include "base/product.h"
#include "base/system.h"
#include "base/text.h"
#include "driver/globals.h"
#include "integration/integration.h"
#include "lang/resources.h"
#include "registry/registry.h"
#include "resources/resource.h"
#include "setup_ui/options.h"
#include "uninstall/deletion_passes.h"
#include "uninstall/entry_rule.h"
#include "uninstall/listfile.h"
#include "uninstall/restart_deletions.h"

namespace {

const char kListFileName[] = "Uninstall.lst";
const char* const kHelpIndexFiles[] = {"bramix.gid", "bramix.fts"};

enum { kMessageCapacity = 200 };

} // namespace

void RemoveIntegration()
{
    SetupOptions none;
    ZeroMemory(&none, sizeof none);
    RemoveDefaultApps(&none);
    SetAssociations(&none);
    RemoveTemplateFiles();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, NULL, NULL);
    SetShellExtension(&none);
    SetShortcuts(&none, nullptr);
    DeleteRegTree(HKEY_CLASSES_ROOT, PRODUCT_FILE_TYPE);
    DeleteRegTree(HKEY_CLASSES_ROOT, PRODUCT_ZIP_TYPE);
    DeleteRegTree(HKEY_CLASSES_ROOT, PRODUCT_REV_TYPE);
    DeleteRegTree(HKEY_CLASSES_ROOT, ".rev");
    DeleteRegKey(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY);
    DeleteRegKey(HKEY_LOCAL_MACHINE, PRODUCT_APP_PATHS_KEY);
    // Last: the give-back above read its backups from the settings key.
    DeleteRegTree(HKEY_CURRENT_USER, "");
}

bool RunUninstall()
{
    // A cut path would name another file.
    char programPath[kPathCapacity];
    if (!ProgramPath(programPath)) return false;
    char folder[kPathCapacity];
    if (!ProgramFolderOf(programPath, folder, sizeof folder)) return false;
    SetCurrentDirectoryA(folder);
    if (!AppendBackslash(folder, sizeof folder)) return false;

    // A quiet uninstall ("/uninstall /s", the entry's quiet command) asks nothing and shows
    // nothing: no one may be there to answer.
    if (!SilentMode && MessageBoxA(NULL, GetString(IDS_CONFIRM_UNINSTALL), GetString(IDS_UNINSTALL_CAPTION),
                                   MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) != IDYES)
        return true;

    // Named with the program folder, so that a current directory the system refused to
    // change cannot put another folder's files in their place.
    char listPath[kPathCapacity];
    FILE* list = JoinPath(listPath, sizeof listPath, folder, kListFileName) ? fopen(listPath, "rb") : nullptr;
    if (!list) {
        if (SilentMode) return false;
        // The text may come from a translation: data, never a format.
        char message[kMessageCapacity];
        InsertArgument(message, sizeof message, GetString(IDS_NO_LIST_FILE), kListFileName);
        MessageBoxA(NULL, message, GetString(IDS_UNINSTALL_CAPTION), MB_ICONERROR | MB_SETFOREGROUND);
        return false;
    }

    RemoveIntegration();
    TheExtResource.Unload();

    char path[kPathCapacity];
    for (const char* name : kHelpIndexFiles) {
        if (!JoinPath(path, sizeof path, folder, name)) continue;
        SetFileAttributesA(path, 0);
        DeleteFileA(path);
    }

    {
        DeletionScope scope(folder, programPath, listPath);
        DeleteListedEntries(list, scope);
        ScheduleLeftovers(list, scope);
    }
    fclose(list);
    DeleteFileA(listPath);

    WriteSelfRemovalScript(programPath);
    return true;
}
