// The NT family's folder for the self-removal script: made fresh for each run in the
// machine's temporary folder, owned by the Administrators group, with an access list that
// lets only SYSTEM and Administrators write, remove or replace anything in it. A process of
// the same user without elevation can then neither rewrite the script while it waits nor
// put another in its place.
#pragma once
#include <windows.h>
#include <stddef.h>
#include "base/path.h"

class ScriptFolder {
public:
    ScriptFolder();
    ~ScriptFolder();
    ScriptFolder(const ScriptFolder&) = delete;
    ScriptFolder& operator=(const ScriptFolder&) = delete;

    // Makes the folder under parent (ending in a backslash), with the event that the
    // script's "/wait" instance sets (StartedEvent). False when either cannot be made
    // safely: nothing of them is left then.
    bool Make(const char* parent);
    const char* Path() const { return path_; }  // without a final backslash
    const char* Name() const { return name_; }
    // The same access list, for the files made in the folder.
    SECURITY_ATTRIBUTES* Security() { return &security_; }
    // Set once the interpreter runs the script.
    HANDLE StartedEvent() const { return started_; }
    // Lets go of the folder: until then it is held open, so that it cannot be renamed and
    // replaced (renaming needs delete sharing, which the hold does not grant).
    void Release();
    // Removes the folder when empty, for a run that gives up.
    void Remove();

private:
    bool PrepareSecurity();
    bool HeldFolderIsPlain();

    DWORD adminsSid_[SECURITY_MAX_SID_SIZE / sizeof(DWORD) + 1];
    DWORD systemSid_[SECURITY_MAX_SID_SIZE / sizeof(DWORD) + 1];
    DWORD acl_[96];
    SECURITY_DESCRIPTOR descriptor_;
    SECURITY_ATTRIBUTES security_;
    char path_[kPathCapacity];
    char name_[16];
    HANDLE held_ = INVALID_HANDLE_VALUE;
    HANDLE started_ = NULL;
    bool made_ = false;
};

// The machine's temporary folder (the system's Windows folder's "Temp", ending in a
// backslash) into out (kPathCapacity bytes), where only administrators may remove or
// replace what another made. False, leaving out empty, when it is not a plain folder on a
// local drive.
bool MachineTempFolder(char* out);

// Where the self-removal script goes (ending in a backslash): the machine's temporary
// folder on the NT family, the user's on the 9x family. False, leaving out empty, if none.
bool ScriptParentFolder(char* out);

// The name of the event that tells the uninstaller that its script runs, for the script's
// folder of that name, into out (capacity bytes). False for a folder name that is not of
// the form the uninstaller gives its script folders ("Qyx" and eight hex digits).
bool ScriptStartedEventName(const char* folderName, char* out, size_t capacity);
