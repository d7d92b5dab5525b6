#include "base/safe_delete.h"
#include <stddef.h>
#include <string.h>
#include <winternl.h>
#include "base/system.h"
#include "base/text.h"

namespace {

// Calls that not every system has, resolved at run time: GetFinalPathNameByHandleA and
// SetFileInformationByHandle are Vista's; the native calls are in every NT's ntdll, and
// the 9x family needs none of them.
typedef DWORD(WINAPI* FinalPathCall)(HANDLE, LPSTR, DWORD, DWORD);
typedef BOOL(WINAPI* SetInfoCall)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
typedef NTSTATUS(NTAPI* NtSetInfoCall)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
typedef NtSetInfoCall NtQueryInfoCall;
typedef NTSTATUS(NTAPI* ObjectQueryCall)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
typedef BOOLEAN(NTAPI* EqualNamesCall)(PCUNICODE_STRING, PCUNICODE_STRING, BOOLEAN);

struct Calls {
    bool resolved = false;
    FinalPathCall finalPath = nullptr;
    SetInfoCall setInfo = nullptr;
    NtSetInfoCall ntSetInfo = nullptr;
    NtQueryInfoCall ntQueryInfo = nullptr;
    ObjectQueryCall objectQuery = nullptr;
    EqualNamesCall equalNames = nullptr;
};
Calls TheCalls;
bool ByParentChain = false;

const Calls& Resolved()
{
    if (!TheCalls.resolved) {
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        if (kernel) {
            TheCalls.finalPath = (FinalPathCall)(void*)GetProcAddress(kernel, "GetFinalPathNameByHandleA");
            TheCalls.setInfo = (SetInfoCall)(void*)GetProcAddress(kernel, "SetFileInformationByHandle");
        }
        if (ntdll) {
            TheCalls.ntSetInfo = (NtSetInfoCall)(void*)GetProcAddress(ntdll, "NtSetInformationFile");
            TheCalls.ntQueryInfo = (NtQueryInfoCall)(void*)GetProcAddress(ntdll, "NtQueryInformationFile");
            TheCalls.objectQuery = (ObjectQueryCall)(void*)GetProcAddress(ntdll, "NtQueryObject");
            TheCalls.equalNames = (EqualNamesCall)(void*)GetProcAddress(ntdll, "RtlEqualUnicodeString");
        }
        TheCalls.resolved = true;
    }
    return TheCalls;
}

bool NtFamily() { return WinNtMajorVersion() != 0; }

// Where the system tells final paths (Vista on), an entry's place is read from its handle:
// the handle's name in the system's object space, from which the final path is made.
bool UseFinalPath()
{
    const Calls& calls = Resolved();
    return !ByParentChain && calls.finalPath && calls.objectQuery && calls.equalNames;
}

// Through the handle: Vista's call where it exists, the native one before.
bool SetInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS byHandle, FILE_INFORMATION_CLASS native, void* data,
                    DWORD size)
{
    const Calls& calls = Resolved();
    if (calls.setInfo && !ByParentChain) return calls.setInfo(handle, byHandle, data, size) != FALSE;
    if (!calls.ntSetInfo) return false;
    IO_STATUS_BLOCK status;
    return NT_SUCCESS(calls.ntSetInfo(handle, &status, data, size, native));
}

// The handle's final path as a plain path ("C:\..." or "\\server\share\..."), upper-cased
// for comparison. False when the system does not say.
bool FinalPathOf(HANDLE handle, char* out)
{
    char raw[kPathCapacity];
    DWORD n = Resolved().finalPath(handle, raw, sizeof raw, 0);
    if (n == 0 || n >= sizeof raw) return false;
    const char* plain = raw;
    bool unc = false;
    if (strncmp(raw, "\\\\?\\UNC\\", 8) == 0) {
        plain = raw + 8;
        unc = true;
    } else if (strncmp(raw, "\\\\?\\", 4) == 0) {
        plain = raw + 4;
    }
    if (!CopyText(out, kPathCapacity, unc ? "\\\\" : "") || !AppendText(out, kPathCapacity, plain)) return false;
    CharUpperBuffA(out, (DWORD)TextLength(out));
    return true;
}

// The handle's name in the system's object space ("\Device\HarddiskVolume2\...", under
// Wine "\??\C:\..."): that of the entry it reached, past every link on the way. It
// costs a fraction of the final path, which is made from it (under Wine the drive
// letter's look-up costs more than the rest of a deletion); the names are compared as they
// are, in the same space. False when the system does not say.
bool ObjectNameOf(HANDLE handle, ObjectName* out)
{
    struct {
        OBJECT_NAME_INFORMATION info;
        WCHAR room[ObjectName::kCapacity];
    } name;
    ULONG size = 0;
    if (!NT_SUCCESS(Resolved().objectQuery(handle, ObjectNameInformation, &name, sizeof name, &size))) return false;
    size_t length = name.info.Name.Length / sizeof(WCHAR);
    if (!name.info.Name.Buffer || length == 0 || length >= ObjectName::kCapacity) return false;
    memcpy(out->text, name.info.Name.Buffer, length * sizeof(WCHAR));
    out->length = length;
    return true;
}

bool SameObjectName(const ObjectName& a, const ObjectName& b)
{
    UNICODE_STRING left, right;
    left.Buffer = const_cast<WCHAR*>(a.text);
    left.Length = left.MaximumLength = (USHORT)(a.length * sizeof(WCHAR));
    right.Buffer = const_cast<WCHAR*>(b.text);
    right.Length = right.MaximumLength = (USHORT)(b.length * sizeof(WCHAR));
    return Resolved().equalNames(&left, &right, TRUE) != FALSE;
}

// Opened for looking and held: with FILE_LIST_DIRECTORY the handle's sharing counts, and
// without delete sharing the folder can be neither renamed nor removed while it is held.
HANDLE OpenHeldFolder(const char* path)
{
    return CreateFileA(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
}

// The entry's attributes, through its handle. The native query where there is one:
// GetFileInformationByHandle also asks for the volume's serial number, which under Wine
// costs several times the whole deletion. The attributes come with the reparse tag
// (Windows 2000 on), which under Wine costs a hundredth of the times and attributes
// together (measured: 1 against 110 to 140 microseconds); NT 4.0 has only the latter.
bool QueryEntry(HANDLE handle, DWORD* attributes)
{
    const Calls& calls = Resolved();
    if (calls.ntQueryInfo) {
        FILE_ATTRIBUTE_TAG_INFO tagged;
        FILE_BASIC_INFO basic;
        IO_STATUS_BLOCK status;
        if (NT_SUCCESS(calls.ntQueryInfo(handle, &status, &tagged, sizeof tagged, FileAttributeTagInformation)))
            *attributes = tagged.FileAttributes;
        else if (NT_SUCCESS(calls.ntQueryInfo(handle, &status, &basic, sizeof basic, FileBasicInformation)))
            *attributes = basic.FileAttributes;
        else
            return false;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    *attributes = info.dwFileAttributes;
    return true;
}

// The entry's number of names, through its handle; only a read-only entry needs it.
bool QueryLinks(HANDLE handle, DWORD* links)
{
    const Calls& calls = Resolved();
    if (calls.ntQueryInfo) {
        FILE_STANDARD_INFO standard;
        IO_STATUS_BLOCK status;
        if (!NT_SUCCESS(calls.ntQueryInfo(handle, &status, &standard, sizeof standard, FileStandardInformation)))
            return false;
        *links = standard.NumberOfLinks;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    *links = info.nNumberOfLinks;
    return true;
}

bool IsPlainFolder(HANDLE handle)
{
    DWORD attributes;
    return QueryEntry(handle, &attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

DeleteOutcome OutcomeOfOpenError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return DeleteAbsent;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED: return DeleteFailed;
    default: return DeleteRefused;
    }
}

bool KindFits(DWORD attributes, EntryKindWanted kind)
{
    bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return kind == WantEither || (kind == WantFolder) == folder;
}

} // namespace

void SafeDeleteByParentChain(bool on) { ByParentChain = on; }

SafeFolder::SafeFolder(const char* folder)
{
    if (!CopyText(path_, sizeof path_, folder) || !AppendBackslash(path_, sizeof path_)) {
        path_[0] = '\0';
        return;
    }
    pathLength_ = TextLength(path_);
    if (!NtFamily()) {
        DWORD attributes = GetFileAttributesA(path_);
        open_ = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        return;
    }
    handle_ = OpenHeldFolder(path_);
    if (handle_ == INVALID_HANDLE_VALUE) return;
    if (!IsPlainFolder(handle_)) return;
    if (UseFinalPath()) {
        // A drive's root ends in a backslash already.
        if (!ObjectNameOf(handle_, &name_)) return;
        if (name_.text[name_.length - 1] != L'\\') {
            if (name_.length + 1 >= ObjectName::kCapacity) return;
            name_.text[name_.length++] = L'\\';
        }
    }
    open_ = true;
}

SafeFolder::~SafeFolder()
{
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

DeleteOutcome SafeFolder::Delete(const char* path, EntryKindWanted kind)
{
    HeldEntry entry(*this, path, kind);
    return entry.Delete();
}

HeldEntry::HeldEntry(SafeFolder& folder, const char* path, EntryKindWanted kind) : folder_(folder)
{
    path_[0] = '\0';
    // Strictly below the folder, by the folder's own text: the rest is what the entry's
    // name must continue the folder's with.
    if (!folder.IsOpen() || !CopyText(path_, sizeof path_, path) ||
        !EqualNoCaseAscii(path_, folder.path_, folder.pathLength_) || !path_[folder.pathLength_])
        return;
    if (!NtFamily()) {
        attributes_ = GetFileAttributesA(path_);
        if (attributes_ == INVALID_FILE_ATTRIBUTES) {
            DWORD error = GetLastError();
            state_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? DeleteAbsent : DeleteRefused;
        } else {
            state_ = KindFits(attributes_, kind) ? DeleteDone : DeleteRefused;
        }
        return;
    }
    if (!UseFinalPath()) {
        // Every folder on the way, from the held one down, opened and held in turn.
        for (char* p = path_ + folder.pathLength_; *p; p = NextChar(p)) {
            if (*p != '\\') continue;
            if (parentCount_ == kMaxDepth) return;
            *p = '\0';
            HANDLE parent = OpenHeldFolder(path_);
            DWORD error = GetLastError();
            *p = '\\';
            if (parent == INVALID_HANDLE_VALUE) {
                state_ = OutcomeOfOpenError(error);
                ReleaseAll();
                return;
            }
            parents_[parentCount_++] = parent;
            if (!IsPlainFolder(parent)) {
                ReleaseAll();
                return;
            }
        }
    }
    // Where its name is checked through the handle, the entry's attributes by its path do
    // for a plain entry: a link put in its place after this look is opened as itself, and
    // its deletion removes the link, never what it leads to; a link on the way makes the
    // name differ. Under Wine the query through the handle costs as much as the deletion
    // itself. Unknown or read-only attributes are read through the handle all the same.
    DWORD byPath = INVALID_FILE_ATTRIBUTES;
    if (UseFinalPath()) {
        byPath = GetFileAttributesA(path_);
        if (byPath == INVALID_FILE_ATTRIBUTES) {
            DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
                state_ = DeleteAbsent;
                return;
            }
        } else if (byPath & FILE_ATTRIBUTE_READONLY) {
            byPath = INVALID_FILE_ATTRIBUTES;
        }
    }
    handle_ = CreateFileA(path_, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (handle_ == INVALID_HANDLE_VALUE) {
        state_ = OutcomeOfOpenError(GetLastError());
        ReleaseAll();
        return;
    }
    attributes_ = byPath;
    if ((byPath == INVALID_FILE_ATTRIBUTES && !QueryEntry(handle_, &attributes_)) ||
        (attributes_ & FILE_ATTRIBUTE_REPARSE_POINT) || !KindFits(attributes_, kind)) {
        ReleaseAll();
        return;
    }
    state_ = DeleteDone;
}

HeldEntry::~HeldEntry() { ReleaseAll(); }

void HeldEntry::ReleaseAll()
{
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    while (parentCount_ > 0) CloseHandle(parents_[--parentCount_]);
}

// Where the entry lies now. By its name: exactly the held folder's name followed by the
// entry's own path, so no link on the way and none at its end (under Wine a symbolic link to
// a file looks like a plain file through its handle, yet its name is the target's). By the
// chain: every folder on the way is held, nothing to look at again.
DeleteOutcome HeldEntry::Check()
{
    if (state_ != DeleteDone) return state_;
    if (!NtFamily() || !UseFinalPath()) return DeleteDone;
    ObjectName expected = folder_.name_;
    const char* rest = path_ + folder_.pathLength_;
    int added = MultiByteToWideChar(CP_ACP, 0, rest, -1, expected.text + expected.length,
                                    (int)(ObjectName::kCapacity - expected.length));
    if (added <= 1) return DeleteRefused;
    expected.length += (size_t)(added - 1);
    ObjectName actual;
    if (!ObjectNameOf(handle_, &actual) || !SameObjectName(expected, actual)) return DeleteRefused;
    return DeleteDone;
}

DeleteOutcome HeldEntry::Delete()
{
    DeleteOutcome checked = Check();
    if (checked != DeleteDone) return checked;
    if (!NtFamily()) {
        // Read-only, hidden and system entries go too; clearing is left out where no
        // attribute stands in the way (it costs about as much as the deletion).
        const DWORD kInTheWay = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        if (attributes_ & kInTheWay) SetFileAttributesA(path_, 0);
        BOOL deleted = (attributes_ & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(path_) : DeleteFileA(path_);
        return deleted ? DeleteDone : DeleteFailed;
    }
    bool cleared = false;
    if (attributes_ & FILE_ATTRIBUTE_READONLY) {
        // Another name of the same file keeps its attribute: it is another program's too.
        DWORD links = 0;
        if (!QueryLinks(handle_, &links) || links != 1) return DeleteFailed;
        FILE_BASIC_INFO basic;
        ZeroMemory(&basic, sizeof basic);  // times of 0 stay as they are
        basic.FileAttributes = attributes_ & ~(DWORD)FILE_ATTRIBUTE_READONLY;
        if (!basic.FileAttributes) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetInformation(handle_, FileBasicInfo, FileBasicInformation, &basic, sizeof basic)) return DeleteFailed;
        cleared = true;
    }
    FILE_DISPOSITION_INFO disposition;
    disposition.DeleteFile = TRUE;
    if (SetInformation(handle_, FileDispositionInfo, FileDispositionInformation, &disposition, sizeof disposition)) {
        ReleaseAll();
        return DeleteDone;
    }
    if (cleared) {
        FILE_BASIC_INFO basic;
        ZeroMemory(&basic, sizeof basic);
        basic.FileAttributes = attributes_;
        SetInformation(handle_, FileBasicInfo, FileBasicInformation, &basic, sizeof basic);
    }
    return DeleteFailed;
}

DeleteOutcome HeldEntry::MoveInto(HANDLE holding, const char* name)
{
    DeleteOutcome checked = Check();
    if (checked != DeleteDone) return checked;
    if (!NtFamily() || !Resolved().ntSetInfo) return DeleteRefused;
    struct {
        FILE_RENAME_INFO info;
        WCHAR room[MAX_PATH];
    } rename;
    ZeroMemory(&rename, sizeof rename);
    int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, rename.info.FileName, MAX_PATH);
    if (length <= 1) return DeleteRefused;
    rename.info.ReplaceIfExists = FALSE;
    rename.info.RootDirectory = holding;
    rename.info.FileNameLength = (DWORD)(length - 1) * sizeof(WCHAR);
    IO_STATUS_BLOCK status;
    ULONG size = (ULONG)(offsetof(FILE_RENAME_INFO, FileName) + (size_t)length * sizeof(WCHAR));
    // Always the native call: it takes the target folder as a handle on every NT.
    if (!NT_SUCCESS(Resolved().ntSetInfo(handle_, &status, &rename, size, FileRenameInformation))) return DeleteFailed;
    ReleaseAll();
    return DeleteDone;
}

DeleteOutcome DeleteInItsFolder(const char* path, EntryKindWanted kind)
{
    char folder[kPathCapacity];
    if (!CopyText(folder, sizeof folder, path)) return DeleteRefused;
    char* name = NameOfPath(folder);
    // A bare name has no folder here; a drive root keeps its backslash.
    if (name == folder || !*name || name[-1] != '\\' || name - 1 == folder) return DeleteRefused;
    if (name[-2] == ':') name[0] = '\0';
    else name[-1] = '\0';
    SafeFolder held(folder);
    return held.Delete(path, kind);
}

DeleteOutcome DeleteWhereItSays(const char* path, EntryKindWanted kind)
{
    if (!path[0] || path[1] != ':' || path[2] != '\\') return DeleteRefused;
    char root[4] = {path[0], ':', '\\', '\0'};
    SafeFolder held(root);
    return held.Delete(path, kind);
}

bool IsWhereItSays(HANDLE handle, const char* path)
{
    if (!NtFamily() || !UseFinalPath()) return true;
    char expected[kPathCapacity];
    char actual[kPathCapacity];
    if (!CopyText(expected, sizeof expected, path)) return false;
    CharUpperBuffA(expected, (DWORD)TextLength(expected));
    return FinalPathOf(handle, actual) && strcmp(expected, actual) == 0;
}
