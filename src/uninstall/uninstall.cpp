#include "uninstall/uninstall.h"
#include <shlobj.h>
#include <stdio.h>
#include "base/path.h"
#include "base/product.h"
#include "base/safe_delete.h"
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
#include "uninstall/running_programs.h"
#include "uninstall/steps.h"
#include "uninstall/undone.h"
#include "uninstall/undone_report.h"

namespace {

const char kListFileName[] = PRODUCT_LIST_FILE;
const char* const kHelpIndexFiles[] = {"bramix.gid", "bramix.fts"};

enum { kMessageCapacity = 200, kReportCapacity = 2048 };

// Everything set-up applied except the records that let an uninstall be run again: the
// uninstall entry and the machine key stay until the files are gone.
void UndoIntegration()
{
    SetupOptions none;
    ZeroMemory(&none, sizeof none);
    RemoveDefaultApps(&none);
    UninstallStepReached();
    SetAssociations(&none);
    SetRecoveryAssociation(false);
    UninstallStepReached();
    RemoveTemplateFiles();
    UninstallStepReached();
    SetShellExtension(&none);
    UninstallStepReached();
    SetShortcuts(&none, nullptr);
    UninstallStepReached();
    // The program's own keys: one that stays is work left undone.
    const struct {
        HKEY root;
        const char* key;
    } ownKeys[] = {
        {HKEY_CLASSES_ROOT, PRODUCT_FILE_TYPE},
        {HKEY_CLASSES_ROOT, PRODUCT_ZIP_TYPE},
        {HKEY_CLASSES_ROOT, PRODUCT_REV_TYPE},
        {HKEY_LOCAL_MACHINE, PRODUCT_APP_PATHS_KEY},
    };
    for (const auto& own : ownKeys)
        if (!DeleteRegTree(own.root, own.key)) NoteUndone(UndoneRegistry);
    UninstallStepReached();
}

// The records go last: while the entry is there the uninstall can be started again, and
// the machine key holds what a second run needs to finish work left undone. True when there
// was an entry.
bool ForgetInstallation()
{
    bool hadEntry = RegKeyPresent(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY);
    if (!DeleteRegTree(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY)) NoteUndone(UndoneRegistry);
    UninstallStepReached();
    // Only when nothing is left undone: a second uninstall finishes the work from the
    // records in the machine key and the choices in the settings key.
    if ((UndoneSoFar() & kUndoneForASecondRun) == 0 &&
        (!DeleteRegTree(HKEY_CURRENT_USER, "") || !DeleteRegTree(HKEY_LOCAL_MACHINE, PRODUCT_MACHINE_KEY)))
        NoteUndone(UndoneRegistry);
    UninstallStepReached();
    return hadEntry;
}

// Once, when everything is removed: a shell told earlier may keep stale icons and verbs.
void NotifyShell() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, NULL, NULL); }

void FetchReportTexts(UndoneReportTexts* texts, char* caption)
{
    static const UINT kKindIds[kUndoneKinds] = {IDS_LEFT_GIVE_BACK, IDS_LEFT_REGISTRY, IDS_LEFT_FILES,
                                                IDS_LEFT_RESTART,   IDS_LEFT_SCRIPT,   IDS_LEFT_RUNNING};
    CopyText(texts->heading, sizeof texts->heading, GetString(IDS_WORK_LEFT));
    for (int kind = 0; kind < kUndoneKinds; ++kind)
        CopyText(texts->kinds[kind], sizeof texts->kinds[kind], GetString(kKindIds[kind]));
    CopyText(texts->closing, sizeof texts->closing, GetString(IDS_RUN_AGAIN));
    CopyText(caption, kStringCapacity, GetString(IDS_UNINSTALL_CAPTION));
}

// A listed folder that is still there and empty was neither removed nor left for the next
// restart. One that still holds something holds what the list does not name (another
// program's or the user's, which stays) or a file that waits for the next restart.
void NoteFoldersLeft(FILE* list, DeletionScope& scope)
{
    ListReader reader(list);
    if (!reader.Rewind()) return;
    char line[kListLineCapacity];
    char full[kPathCapacity];
    char pattern[kPathCapacity];
    DWORD attributes;
    scope.NewPass();
    while (reader.NextEntry(line, sizeof line)) {
        if (scope.Examine(line, full, &attributes) != EntryFolder || !JoinPath(pattern, sizeof pattern, full, "\\*"))
            continue;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern, &found);
        bool empty = true;
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const char* name = found.cFileName;
                if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))) empty = false;
            } while (empty && FindNextFileA(search, &found));
            FindClose(search);
        }
        if (empty) {
            // In use (a process's current folder): a second run removes it once it is free.
            NoteUndone(UndoneFiles | UndoneInUse);
            return;
        }
    }
}

void ReportUndone(const UndoneReportTexts& texts, const char* caption)
{
    char report[kReportCapacity];
    ComposeUndoneReport(report, sizeof report, UndoneSoFar(), texts);
    MessageBoxA(NULL, report, caption, MB_ICONWARNING | MB_SETFOREGROUND);
}

} // namespace

void RemoveIntegration()
{
    UndoIntegration();
    ForgetInstallation();
    NotifyShell();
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

    // Before anything changes: a program of the folder still running keeps its files, and
    // the user who cancels here keeps Bramix as it was.
    if (!CloseRunningPrograms(folder)) {
        fclose(list);
        return true;
    }
    UninstallStepReached();

    // The report's texts come from the language module, which goes with the files.
    UndoneReportTexts texts;
    char caption[kStringCapacity];
    if (!SilentMode) FetchReportTexts(&texts, caption);

    UndoIntegration();
    TheExtResource.Unload();
    UninstallStepReached();

    char path[kPathCapacity];
    for (const char* name : kHelpIndexFiles) {
        if (!JoinPath(path, sizeof path, folder, name)) continue;
        DeleteInItsFolder(path, WantFile);
    }
    UninstallStepReached();

    {
        DeletionScope scope(folder, programPath, listPath);
        DeleteListedEntries(list, scope);
        UninstallStepReached();
        // The folders of the files moved aside are empty now.
        if (ScheduleLeftovers(list, scope) && ListReader(list).Rewind()) DeleteListedEntries(list, scope);
        NoteFoldersLeft(list, scope);
        UninstallStepReached();
    }
    fclose(list);

    // The list stays until the self-removal script has deleted the program: an uninstall
    // that ends before then is finished by running it again. Work that a second run can
    // finish keeps the program, its list, its entry and the machine key for that run.
    if ((UndoneSoFar() & kUndoneForASecondRun) == 0) {
        bool hadEntry = ForgetInstallation();
        NotifyShell();
        // The script ends this process: what stays is said before it starts.
        if (!SilentMode && UndoneSoFar() != 0) ReportUndone(texts, caption);
        WriteSelfRemovalScript(programPath);
        // Only when the script could not be written or started: the uninstaller stays, and
        // so does its entry.
        if (hadEntry) RegisterUninstall();
    } else {
        NotifyShell();
    }
    if (!SilentMode) ReportUndone(texts, caption);
    return true;
}
