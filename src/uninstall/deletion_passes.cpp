#include "uninstall/deletion_passes.h"
#include <stdlib.h>
#include <string.h>
#include "base/safe_delete.h"
#include "uninstall/listfile.h"
#include "uninstall/undone.h"

namespace {

// What one attempt at a listed entry came to. An entry that is gone stays gone: deleted,
// not there, or never the program's to delete.
enum EntryOutcome { EntryDeleted, EntryGone, EntryStays };

EntryOutcome DeleteEntry(DeletionScope& scope, SafeFolder& folder, const char* entry)
{
    char full[kPathCapacity];
    DWORD attributes;
    switch (scope.Examine(entry, full, &attributes)) {
    case EntryAbsent: return EntryGone;
    case EntryOffLimits: return EntryGone;
    // Never through it, and not as a link either: what the list names is no link.
    case EntryLink: NoteUndone(UndoneFiles); return EntryGone;
    case EntryFolder:
    case EntryFile: break;
    }
    EntryKindWanted kind = attributes == INVALID_FILE_ATTRIBUTES ? WantEither
                           : (attributes & FILE_ATTRIBUTE_DIRECTORY) ? WantFolder
                                                                       : WantFile;
    switch (folder.Delete(full, kind)) {
    case DeleteDone: return EntryDeleted;
    case DeleteAbsent: return EntryGone;
    case DeleteRefused: NoteUndone(UndoneFiles); return EntryGone;
    case DeleteFailed: break;
    }
    return EntryStays;
}

// The places in the list of the entries that are gone, one bit each, so that later passes
// pass over them: a list of many entries in deep folders takes a pass per folder level, and
// looking again at every entry in every pass would cost more than the deletions. Where the
// memory for the bits runs short, entries are simply looked at again.
class GoneEntries {
public:
    GoneEntries() = default;
    GoneEntries(const GoneEntries&) = delete;
    GoneEntries& operator=(const GoneEntries&) = delete;
    ~GoneEntries() { free(bits_); }

    bool Has(size_t place) const { return place / 8 < bytes_ && (bits_[place / 8] >> (place % 8) & 1); }

    void Add(size_t place)
    {
        if (place / 8 >= bytes_ && !Grow(place / 8 + 1)) return;
        bits_[place / 8] = (unsigned char)(bits_[place / 8] | 1u << (place % 8));
    }

private:
    bool Grow(size_t needed)
    {
        size_t wanted = bytes_ * 2 > needed ? bytes_ * 2 : needed + 1024;
        void* grown = realloc(bits_, wanted);
        if (!grown) return false;
        bits_ = static_cast<unsigned char*>(grown);
        memset(bits_ + bytes_, 0, wanted - bytes_);
        bytes_ = wanted;
        return true;
    }

    unsigned char* bits_ = nullptr;
    size_t bytes_ = 0;
};

} // namespace

void DeleteListedEntries(FILE* list, DeletionScope& scope)
{
    ListReader reader(list);
    char line[kListLineCapacity];
    GoneEntries gone;
    SafeFolder folder(scope.Folder());
    if (!folder.IsOpen()) {
        NoteUndone(UndoneFiles);
        return;
    }
    for (;;) {
        int deleted = 0;
        scope.NewPass();
        for (size_t place = 0; reader.NextEntry(line, sizeof line); ++place) {
            if (gone.Has(place)) continue;
            EntryOutcome outcome = DeleteEntry(scope, folder, line);
            if (outcome == EntryDeleted) ++deleted;
            if (outcome != EntryStays) gone.Add(place);
        }
        if (deleted == 0 || !reader.Rewind()) break;
    }
}
