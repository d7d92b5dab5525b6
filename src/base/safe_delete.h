// The one way the program deletes a file or an empty folder: never through a link, never
// outside the folder it must lie in. On the NT family the entry itself is opened (a link as
// the link), its place confirmed through its handle and deleted through that same handle, so
// that nothing put in its place or on its way after the look is reached. The 9x family has no links: path calls there.
#pragma once
#include <windows.h>
#include "base/path.h"

// What became of an entry.
enum DeleteOutcome {
    DeleteDone,     // deleted (or moved, for MoveInto)
    DeleteAbsent,   // not there
    DeleteRefused,  // a link, not of the kind asked for, outside its folder, or it could not
                    // be looked at: left alone, and looking again will not change that
    DeleteFailed,   // the program's to delete, but the system refused (in use, not empty,
                    // a read-only file with further links, no access)
};

// A handle's name in the system's object space, as the system reads it.
struct ObjectName {
    enum { kCapacity = kPathCapacity + 64 };  // the device's name before the path
    WCHAR text[kCapacity];
    size_t length = 0;  // characters, no terminating NUL
};

// What the caller expects to find.
enum EntryKindWanted { WantFile, WantFolder, WantEither };

// A folder within which entries are deleted. It is opened when made and held until the end
// (on the NT family without delete sharing: no one can rename or replace it meanwhile).
class SafeFolder {
public:
    // folder: a full path, with or without a final backslash.
    explicit SafeFolder(const char* folder);
    SafeFolder(const SafeFolder&) = delete;
    SafeFolder& operator=(const SafeFolder&) = delete;
    ~SafeFolder();

    // False when the folder could not be opened as a plain folder: nothing below it is
    // deleted then.
    bool IsOpen() const { return open_; }
    // The folder as given, ending in a backslash.
    const char* Path() const { return path_; }

    // Deletes the entry at path, a full path below the folder.
    DeleteOutcome Delete(const char* path, EntryKindWanted kind);

private:
    friend class HeldEntry;
    char path_[kPathCapacity];
    size_t pathLength_ = 0;
    // Where the system says the folder is (NT family, where it says it), ending in a
    // backslash: every entry's own name must continue it by the entry's path.
    ObjectName name_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool open_ = false;
};

// One entry below a SafeFolder, opened and held. Where the system tells a handle's final
// path, the handle's name must be the folder's followed by the entry's path. Where it cannot
// tell it (the NT family before Vista), every folder between the SafeFolder and the entry
// is opened one by one on the way, checked to be a plain folder, and held without delete
// sharing until the entry is dealt with.
class HeldEntry {
public:
    HeldEntry(SafeFolder& folder, const char* path, EntryKindWanted kind);
    HeldEntry(const HeldEntry&) = delete;
    HeldEntry& operator=(const HeldEntry&) = delete;
    ~HeldEntry();

    // DeleteDone while the entry is open and may be acted on; otherwise why not.
    DeleteOutcome State() const { return state_; }
    // Looks once more where the entry lies now, as Delete does, and changes nothing:
    // DeleteDone when it is the plain entry asked for, inside its folder.
    DeleteOutcome Look() { return Check(); }

    // Looks once more where the entry lies now, then deletes it through its handle. A
    // read-only attribute is cleared through the handle first, and only for an entry with
    // one link: another name of the same file must keep it.
    DeleteOutcome Delete();

    // Moves the entry, as Delete checks it, into the folder held by holding under name:
    // by handle on both ends, so that no path is looked up again. NT family only.
    DeleteOutcome MoveInto(HANDLE holding, const char* name);

private:
    DeleteOutcome Check();
    void ReleaseAll();

    enum { kMaxDepth = 64 };
    SafeFolder& folder_;
    char path_[kPathCapacity];
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE parents_[kMaxDepth];
    int parentCount_ = 0;
    DWORD attributes_ = 0;
    DeleteOutcome state_ = DeleteRefused;
};

// Deletes the entry at path (a full path) within the folder that holds it: for a single
// entry, such as a file beside the program or a folder of the program's own.
DeleteOutcome DeleteInItsFolder(const char* path, EntryKindWanted kind);

// Deletes the entry at path (a full path from a drive's root, "X:\...") where no folder on
// the way is a link either: for what is found by a path recorded earlier.
DeleteOutcome DeleteWhereItSays(const char* path, EntryKindWanted kind);

// True when the handle's final path is path itself, so that no link lies on the way; true
// also where the system does not tell final paths (NT before Vista).
bool IsWhereItSays(HANDLE handle, const char* path);

// For the tests: take the way of the systems that cannot tell a handle's final path.
void SafeDeleteByParentChain(bool on);
