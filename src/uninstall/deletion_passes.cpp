#include "uninstall/deletion_passes.h"
#include <stdlib.h>
#include <string.h>
#include "uninstall/listfile.h"

namespace {

// A listed entry that is itself a link goes as a link. That is only safe where the system
// opens the link itself rather than its target; where it would follow the link (as Wine
// does), the link is left alone, and so is everything behind it. Its attributes are not
// cleared either: that, too, could reach the target.
bool RemoveLink(const char* path, DWORD attributes)
{
    HANDLE link = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (link == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool isLink = GetFileInformationByHandle(link, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    CloseHandle(link);
    if (!isLink) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryA(path) != FALSE;
    return DeleteFileA(path) != FALSE;
}

// What one attempt at a listed entry came to. An entry that is gone stays gone: deleted,
// not there, or never the program's to delete.
enum EntryOutcome { EntryDeleted, EntryGone, EntryStays };

EntryOutcome DeleteEntry(DeletionScope& scope, const char* entry)
{
    char full[kPathCapacity];
    DWORD attributes;
    switch (scope.Examine(entry, full, &attributes)) {
    case EntryOffLimits:
    case EntryAbsent: return EntryGone;
    case EntryLink: return RemoveLink(full, attributes) ? EntryDeleted : EntryGone;
    case EntryFolder:
    case EntryFile: break;
    }
    // Read-only, hidden and system entries go too. Clearing costs about as much as the
    // deletion itself, so it is left out where no attribute stands in the way.
    const DWORD kInTheWay = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & kInTheWay)) SetFileAttributesA(full, 0);
    bool deleted = (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                       ? RemoveDirectoryA(full) != FALSE
                       : DeleteFileA(full) != FALSE;
    return deleted ? EntryDeleted : EntryStays;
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
    for (;;) {
        int deleted = 0;
        scope.NewPass();
        for (size_t place = 0; reader.NextEntry(line, sizeof line); ++place) {
            if (gone.Has(place)) continue;
            EntryOutcome outcome = DeleteEntry(scope, line);
            if (outcome == EntryDeleted) ++deleted;
            if (outcome != EntryStays) gone.Add(place);
        }
        if (deleted == 0 || !reader.Rewind()) break;
    }
}
