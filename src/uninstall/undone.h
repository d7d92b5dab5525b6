// What an uninstall could not finish. Every step that leaves part of its work undone
// notes it here; the driver turns the record into the exit code of a quiet uninstall and
// the interactive end says what is left. Byte-level: no windows.h here.
#pragma once

enum UndoneWork : unsigned {
    UndoneGiveBack = 1u << 0,  // an earlier owner not given back: its backup is kept
    UndoneRegistry = 1u << 1,  // a key or value of the program's own that stays
    UndoneFiles = 1u << 2,     // a listed file or folder, a link or a template that stays
    UndoneRestart = 1u << 3,   // a deletion for the next restart that could not be scheduled
    UndoneScript = 1u << 4,    // the self-removal script could not be written or started
    UndoneRunning = 1u << 5,   // a program from the program folder would not close
    // Not a line of the report but a mark on UndoneFiles or UndoneRestart: what stays is in
    // use, and a second run finishes it once it is free.
    UndoneInUse = 1u << 6,
};

// The kinds that a second uninstall finishes from the records: they keep the uninstaller,
// its list, its entry and the machine key. A listed link that stays is reported but keeps
// nothing: no later run will delete it either.
const unsigned kUndoneForASecondRun = UndoneGiveBack | UndoneRegistry | UndoneRunning | UndoneInUse;

void NoteUndone(unsigned work);
// Every kind noted since the start (or the last ForgetUndone), or 0.
unsigned UndoneSoFar();
void ForgetUndone();
