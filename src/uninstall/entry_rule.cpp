#include "uninstall/entry_rule.h"
#include <string.h>
#include "base/system.h"
#include "base/text.h"
#include "uninstall/listfile.h"

namespace {

// Equal names, or a comparison the system could not make: then the name is taken as one
// of the protected ones.
bool MaySame(const char* a, const char* b)
{
    int order = CompareTextNoCase(a, b);
    return order == 0 || order == -2;
}

} // namespace

bool PassesThroughLink(char* fullPath, size_t folderLength)
{
    for (char* p = fullPath + folderLength; *p; p = NextChar(p)) {
        if (*p != '\\' && *p != '/') continue;
        char separator = *p;
        *p = '\0';
        DWORD attributes = GetFileAttributesA(fullPath);
        *p = separator;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    }
    return false;
}

DeletionScope::DeletionScope(const char* folder, const char* programPath, const char* listPath)
{
    char* namePart;
    DWORD n = GetFullPathNameA(folder, kPathCapacity, folder_, &namePart);
    if (n == 0 || n >= kPathCapacity || !AppendBackslash(folder_, kPathCapacity)) CopyText(folder_, kPathCapacity, folder);
    folderLength_ = TextLength(folder_);
    const char* paths[2] = {programPath, listPath};
    for (int i = 0; i < 2; ++i) {
        Protected& p = protected_[i];
        // Its long name, whatever path it was given by ("UNINST~1.EXE" is "uninstall.exe").
        char longPath[kPathCapacity];
        CopyText(p.name, sizeof p.name, NameOfPath(LongPathOf(paths[i], longPath) ? longPath : paths[i]));
        ShortPathOf(paths[i], p.shortPath);
        CopyText(p.shortName, sizeof p.shortName, NameOfPath(p.shortPath));
    }
    missing_[0] = '\0';
}

// Whether full names the running program or the list file, by whichever of their names.
// A file's last name is either its long or its short name, so only entries of those names
// need the costlier look at their short path.
bool DeletionScope::IsProtected(const char* full) const
{
    const char* name = NameOfPath(full);
    char shortPath[kPathCapacity];
    bool shortKnown = false;
    bool shortLooked = false;
    for (const Protected& p : protected_) {
        if (!MaySame(name, p.name) && (!p.shortName[0] || !MaySame(name, p.shortName)))
            continue;
        if (!p.shortPath[0]) return true;
        if (!shortLooked) {
            shortKnown = ShortPathOf(full, shortPath);
            shortLooked = true;
        }
        if (!shortKnown || MaySame(shortPath, p.shortPath)) return true;
    }
    return false;
}

bool DeletionScope::LiesBelowMissing(const char* full) const
{
    return missingLength_ > 0 && strncmp(full, missing_, missingLength_) == 0 && full[missingLength_] == '\\';
}

void DeletionScope::NoteMissingParent(const char* full)
{
    const char* lastBackslash = nullptr;
    for (const char* p = full; *p; p = NextChar(p))
        if (*p == '\\') lastBackslash = p;
    missingLength_ = 0;
    if (lastBackslash && CopyTextPart(missing_, sizeof missing_, full, (size_t)(lastBackslash - full)))
        missingLength_ = (size_t)(lastBackslash - full);
}

EntryKind DeletionScope::Examine(const char* entry, char* full, DWORD* attributes)
{
    *attributes = INVALID_FILE_ATTRIBUTES;
    full[0] = '\0';
    if (!IsRelativeEntry(entry)) return EntryOffLimits;
    char joined[kPathCapacity];
    if (!JoinPath(joined, sizeof joined, folder_, entry)) return EntryOffLimits;
    // The system's own reading of the path decides where it lies, not its text.
    char* namePart;
    DWORD n = GetFullPathNameA(joined, kPathCapacity, full, &namePart);
    if (n == 0 || n >= kPathCapacity || !LiesBelowFolder(full, folder_)) return EntryOffLimits;
    if (LiesBelowMissing(full)) return EntryAbsent;
    // Its own attributes first: most entries that are not there end here, with one look-up.
    *attributes = GetFileAttributesA(full);
    if (*attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_PATH_NOT_FOUND) NoteMissingParent(full);
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return EntryAbsent;
    }
    // The NT family's deletions look at the way through the entry's own handle; the 9x
    // family has no links, except the ones Wine shows it.
    if (WinNtMajorVersion() == 0 && PassesThroughLink(full, folderLength_)) return EntryOffLimits;
    if (*attributes != INVALID_FILE_ATTRIBUTES) {
        if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryLink;
        if (*attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryFolder;
    }
    return IsProtected(full) ? EntryOffLimits : EntryFile;
}
