#include "uninstall/restart_deletions.h"
#include <stdlib.h>
#include <string.h>
#include "base/system.h"
#include "base/text.h"
#include "base/safe_delete.h"
#include "uninstall/holding_folder.h"
#include "uninstall/listfile.h"
#include "uninstall/undone.h"
#include "uninstall/wininit_text.h"

namespace {

const char kWininitName[] = "wininit.ini";

// A file read whole into memory; empty when missing.
struct WholeFile {
    char* data = nullptr;
    size_t length = 0;
    bool existed = false;
    ~WholeFile() { free(data); }
};

// False when the file is there but cannot be read whole.
bool ReadWholeFile(const char* path, WholeFile& file)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    file.existed = true;
    DWORD high = 0;
    DWORD size = GetFileSize(h, &high);
    bool ok = size != INVALID_FILE_SIZE && high == 0 && (file.data = (char*)malloc(size ? size : 1)) != nullptr;
    while (ok && file.length < size) {
        DWORD got = 0;
        ok = ReadFile(h, file.data + file.length, size - (DWORD)file.length, &got, NULL) && got > 0;
        file.length += got;
    }
    CloseHandle(h);
    return ok;
}

bool WriteNewFile(const char* path, const char* data, size_t length)
{
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(h, data, (DWORD)length, &written, NULL) && written == length;
    if (!CloseHandle(h)) ok = false;
    return ok;
}

// wininit.ini with addition added to its [rename] section, every line already there kept
// in its order. The file is replaced only by a complete new one: written beside it first,
// then moved into its place, and the old one back should that fail. False when the lines
// did not go in.
bool AddToWininit(const char* addition, size_t additionLength)
{
    char windows[kPathCapacity];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    char ini[kPathCapacity];
    if (n == 0 || n >= sizeof windows || !AppendBackslash(windows, sizeof windows) ||
        !JoinPath(ini, sizeof ini, windows, kWininitName))
        return false;
    WholeFile old;
    if (!ReadWholeFile(ini, old)) return false;
    size_t capacity = old.length + additionLength + kRenameSectionExtra;
    char* text = (char*)malloc(capacity);
    if (!text) return false;
    size_t length = AddToRenameSection(old.data, old.length, addition, additionLength, text, capacity);
    char fresh[MAX_PATH];
    char backup[MAX_PATH];
    bool ok = length > 0 && GetTempFileNameA(windows, "qyx", 0, fresh) != 0;
    if (ok && !WriteNewFile(fresh, text, length)) {
        DeleteFileA(fresh);
        ok = false;
    }
    free(text);
    if (!ok) return false;
    if (old.existed) {
        if (!GetTempFileNameA(windows, "qyx", 0, backup) || !DeleteFileA(backup) || !MoveFileA(ini, backup)) {
            DeleteFileA(fresh);
            return false;
        }
    }
    if (!MoveFileA(fresh, ini)) {
        if (old.existed) MoveFileA(backup, ini);
        DeleteFileA(fresh);
        return false;
    }
    if (old.existed) DeleteFileA(backup);
    return true;
}

// The 9x family's deletions at the next restart: the "[rename]" section of wininit.ini,
// where "NUL=" deletes a file by its short name (folders it cannot remove). The 9x family
// has no links and no access control: a path there is what it says.
class WininitDeletions {
public:
    WininitDeletions() = default;
    WininitDeletions(const WininitDeletions&) = delete;
    WininitDeletions& operator=(const WininitDeletions&) = delete;
    ~WininitDeletions() { free(lines_); }

    void Add(const char* path)
    {
        char line[kPathCapacity + 8];
        char shortPath[kPathCapacity];
        if (!ShortPathOf(path, shortPath) || !FormatText(line, sizeof line, "NUL=%s\r\n", shortPath)) {
            NoteUndone(UndoneRestart);
            return;
        }
        size_t length = TextLength(line);
        if (used_ + length > capacity_) {
            size_t wanted = capacity_ * 2 + length + 4096;
            char* grown = (char*)realloc(lines_, wanted);
            if (!grown) {
                NoteUndone(UndoneRestart);
                return;
            }
            lines_ = grown;
            capacity_ = wanted;
        }
        memcpy(lines_ + used_, line, length);
        used_ += length;
    }

    // The lines go into wininit.ini together.
    void Flush()
    {
        if (used_ && !AddToWininit(lines_, used_)) NoteUndone(UndoneRestart);
        used_ = 0;
    }

private:
    char* lines_ = nullptr;
    size_t used_ = 0;
    size_t capacity_ = 0;
};

// The NT family's: each file that stays in use is moved, by its handle, into a holding
// folder of the uninstaller's own on the same volume, and deleted from there at the next
// restart, the holding folder after it. Nothing is left pending by a path in a folder a
// user can change: such a path could lead, by the next restart, through a link into any
// folder. A file that cannot be moved (held without delete sharing) stays where it is.
class HeldAside {
public:
    explicit HeldAside(const char* programFolder) : folder_(programFolder) {}
    HeldAside(const HeldAside&) = delete;
    HeldAside& operator=(const HeldAside&) = delete;

    void Add(const char* path)
    {
        if (!holding_.Made() && (tried_ || !(tried_ = true, holding_.Make(path)))) {
            NoteUndone(UndoneRestart);
            return;
        }
        char name[32];
        char moved[kPathCapacity];
        HeldEntry entry(folder_, path, WantFile);
        if (!holding_.NextName(name, sizeof name) || !JoinPath(moved, sizeof moved, holding_.Path(), name)) {
            NoteUndone(UndoneRestart);
            return;
        }
        switch (entry.MoveInto(holding_.Handle(), name)) {
        case DeleteDone:
            ++moved_;
            if (!MoveFileExA(moved, NULL, MOVEFILE_DELAY_UNTIL_REBOOT)) NoteUndone(UndoneRestart);
            break;
        case DeleteAbsent: break;
        case DeleteRefused: NoteUndone(UndoneRestart); break;
        // Held without delete sharing: where it is, for a second run once it is free.
        case DeleteFailed: NoteUndone(UndoneRestart | UndoneInUse); break;
        }
    }

    // The number of files moved aside.
    int Finish()
    {
        if (!holding_.Finish(moved_)) NoteUndone(UndoneRestart);
        return moved_;
    }

private:
    SafeFolder folder_;
    HoldingFolder holding_;
    bool tried_ = false;
    int moved_ = 0;
};

// Calls visit(full path) for each listed file that is still there.
template <typename Visit>
void ForEachFileLeft(ListReader& reader, DeletionScope& scope, Visit visit)
{
    char line[kListLineCapacity];
    char full[kPathCapacity];
    DWORD attributes;
    scope.NewPass();
    while (reader.NextEntry(line, sizeof line))
        if (scope.Examine(line, full, &attributes) == EntryFile && attributes != INVALID_FILE_ATTRIBUTES)
            visit(full);
}

// The 9x family: the files that stayed (wininit.ini removes no folders).
bool ScheduleInWininit(ListReader& reader, DeletionScope& scope)
{
    WininitDeletions pending;
    ForEachFileLeft(reader, scope, [&pending](const char* full) { pending.Add(full); });
    pending.Flush();
    return false;
}

bool MoveAside(ListReader& reader, DeletionScope& scope)
{
    HeldAside aside(scope.Folder());
    ForEachFileLeft(reader, scope, [&aside](const char* full) { aside.Add(full); });
    return aside.Finish() > 0;
}

} // namespace

// The running program and the list are off limits: the self-removal script deletes the one
// in a moment and the uninstall the other, and a deletion still pending at the next restart
// would hit a program installed there anew.
bool ScheduleLeftovers(FILE* list, DeletionScope& scope)
{
    ListReader reader(list);
    if (!reader.Rewind()) return false;
    return WinNtMajorVersion() != 0 ? MoveAside(reader, scope) : ScheduleInWininit(reader, scope);
}
