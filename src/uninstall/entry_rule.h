// The one rule for what the uninstall may touch among the entries of "Uninstall.lst":
// the deletion passes and the deletions left for the next restart both ask it.
#pragma once
#include <windows.h>
#include <stddef.h>
#include "base/path.h"

// True when some folder between the program folder (the first folderLength bytes of
// fullPath) and the entry's own name is a junction or a symbolic link: whatever lies
// behind it is not the program's. The path is restored before the return.
bool PassesThroughLink(char* fullPath, size_t folderLength);

// What a listed entry is, as far as the uninstall is concerned.
enum EntryKind {
    EntryOffLimits,  // never the program's to delete: outside its folder, behind a link on
                     // the way (9x family: the NT family's deletions find that through the
                     // entry's handle), the running program itself or the list file
    EntryAbsent,     // not there
    EntryLink,       // itself a link: it stays, and so does whatever it leads to
    EntryFolder,
    EntryFile,       // also an entry whose attributes cannot be read for another reason
};

class DeletionScope {
public:
    // folder: the program folder, ending in a backslash; programPath: the running program;
    // listPath: the list file. All three exist when the scope is made.
    DeletionScope(const char* folder, const char* programPath, const char* listPath);
    DeletionScope(const DeletionScope&) = delete;
    DeletionScope& operator=(const DeletionScope&) = delete;

    // Looks at one listed entry: its full path into full (kPathCapacity bytes) and its
    // attributes into *attributes (INVALID_FILE_ATTRIBUTES when they cannot be read).
    EntryKind Examine(const char* entry, char* full, DWORD* attributes);

    // A pass over the list begins: folders found missing are looked for again.
    void NewPass() { missingLength_ = 0; }

    const char* Folder() const { return folder_; }

private:
    bool IsProtected(const char* full) const;
    bool LiesBelowMissing(const char* full) const;
    void NoteMissingParent(const char* full);

    // The program folder as a full path ending in a backslash.
    char folder_[kPathCapacity];
    size_t folderLength_;
    // The running program and the list file: their long and short names, and their short
    // paths (empty when unknown, which makes every entry of that name off limits).
    struct Protected {
        char name[kPathCapacity];
        char shortName[kPathCapacity];
        char shortPath[kPathCapacity];
    };
    Protected protected_[2];
    // A folder that this pass found missing, without its final backslash: nothing below it
    // can be there, and looking again would cost as much as the first time (a name that is
    // not there is sought through the whole folder that should hold it).
    char missing_[kPathCapacity];
    size_t missingLength_ = 0;
};
