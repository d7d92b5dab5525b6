// A folder of the uninstaller's own at the root of a volume, for the files that stay in use:
// they are moved into it and deleted from there at the next restart, so that no deletion is
// ever left pending by a path that a user can change. NT family only.
#pragma once
#include <windows.h>
#include <stddef.h>
#include "base/path.h"

class HoldingFolder {
public:
    HoldingFolder();
    HoldingFolder(const HoldingFolder&) = delete;
    HoldingFolder& operator=(const HoldingFolder&) = delete;
    ~HoldingFolder();

    // Makes the folder fresh at the root of the volume that holds path ("C:\..."): owned by
    // the Administrators group, and only SYSTEM and Administrators may change it or
    // anything in it. False when it cannot be made and checked so; nothing is moved then.
    bool Make(const char* path);
    bool Made() const { return handle_ != INVALID_HANDLE_VALUE; }

    // Held open while files are moved in.
    HANDLE Handle() const { return handle_; }
    // Ends in a backslash.
    const char* Path() const { return path_; }

    // A new name in the folder for the next file, into name (capacity bytes).
    bool NextName(char* name, size_t capacity);

    // Leaves it for the next restart after the files moved in, or, when none was moved,
    // removes it now. False when that could not be done.
    bool Finish(int moved);

private:
    char path_[kPathCapacity];
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    unsigned next_ = 0;
};
