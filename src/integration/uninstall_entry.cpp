// The system's uninstall entry: the program that removes Bramix, with what the list of
// installed programs shows of it.
#include "integration/integration.h"
#include <stdio.h>
#include "base/path.h"
#include "base/product.h"
#include "base/system.h"
#include "base/text.h"
#include "lang/resources.h"
#include "registry/registry.h"
#include "resources/resource.h"
#include "uninstall/entry_rule.h"
#include "uninstall/listfile.h"

namespace {

// The size of the file a listed entry names; 0 for a folder, a link, something missing,
// and for an entry that could name anything outside the program folder.
unsigned long long ListedFileSize(const char* folder, const char* entry)
{
    char path[kPathCapacity];
    // Wildcards would let the system pick some other file.
    for (const char* p = entry; *p; ++p)
        if (*p == '*' || *p == '?') return 0;
    if (!IsRelativeEntry(entry) || !JoinPath(path, sizeof path, folder, entry) ||
        PassesThroughLink(path, TextLength(folder)))
        return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
    return ((unsigned long long)found.nFileSizeHigh << 32) | found.nFileSizeLow;
}

// The total size of the files that the list file in folder (ending in a backslash)
// names: what the installation put there, wherever the folder is, a drive root included.
bool ListedFilesSize(const char* folder, unsigned long long* total)
{
    *total = 0;
    char listPath[kPathCapacity];
    if (!JoinPath(listPath, sizeof listPath, folder, PRODUCT_LIST_FILE)) return false;
    FILE* list = fopen(listPath, "rb");
    if (!list) return false;
    ListReader reader(list);
    char entry[kListLineCapacity];
    while (reader.NextEntry(entry, sizeof entry)) *total += ListedFileSize(folder, entry);
    fclose(list);
    return true;
}

} // namespace

void RegisterUninstall()
{
    SetRegString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "DisplayName", GetString(IDS_DISPLAY_NAME));
    char selfPath[kPathCapacity];
    // A cut path would name another file: nothing of the entry that needs it is written.
    if (!ProgramPath(selfPath)) return;
    // Started by that path alone, the program runs in uninstall mode. In quotes: the system
    // runs the entry as a command line, where an unquoted "C:\Program Files\..." would
    // start "C:\Program.exe" first.
    char text[kPathCapacity + 32];
    if (FormatText(text, sizeof text, "\"%s\"", selfPath))
        SetRegString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "UninstallString", text);

    // What the system's list of installed programs and package managers read.
    if (FormatText(text, sizeof text, "\"%s\" /uninstall /s", selfPath))
        SetRegString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "QuietUninstallString", text);
    if (FormatText(text, sizeof text, "%s,0", selfPath))
        SetRegString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "DisplayIcon", text);
    // As the version resource says them. Not read from it: that takes VERSION.dll, which
    // is no known system DLL, so the loader would take a copy planted in the program folder.
    SetRegString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "DisplayVersion", PRODUCT_VERSION_TEXT);
    SetRegString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "Publisher", PRODUCT_PUBLISHER);
    // The folder without its final backslash, except for a drive root.
    char folder[kPathCapacity];
    if (ProgramFolderOf(selfPath, folder, sizeof folder)) {
        SetRegString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "InstallLocation", folder);
        unsigned long long bytes;
        if (AppendBackslash(folder, sizeof folder) && ListedFilesSize(folder, &bytes)) {
            unsigned long long kib = (bytes + 1023) / 1024;
            SetRegDword(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "EstimatedSize",
                        kib > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)kib);
        } else {
            // Without the list there is nothing to estimate; an earlier figure would be wrong.
            DeleteRegValue(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "EstimatedSize");
        }
    }
    SetRegDword(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "NoModify", 1);
    SetRegDword(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "NoRepair", 1);
    SetRegString(HKEY_LOCAL_MACHINE, PRODUCT_UNINSTALL_KEY, "URLInfoAbout", GetString(IDS_HOME_PAGE));
}
