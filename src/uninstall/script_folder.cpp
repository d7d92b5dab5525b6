#include "uninstall/script_folder.h"
#include "base/safe_delete.h"
#include "base/system.h"
#include "base/text.h"

namespace {

const DWORD kFolderNameAttempts = 64;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The security calls, resolved at run time: the 9x family's ADVAPI32 lacks most of them,
// and its loader would refuse a program that imports them, while only the NT family's
// script folder needs them. SetSecurityDescriptorControl is Windows 2000's; where it is
// missing (NT 4.0) an access list given at creation is not merged with the parent's
// inheritable entries anyway.
#define SECURITY_CALLS(X)                                                                              \
    X(InitializeSid) X(GetSidSubAuthority) X(InitializeAcl) X(AddAccessAllowedAce) X(GetAce)      \
    X(InitializeSecurityDescriptor) X(SetSecurityDescriptorDacl) X(SetSecurityDescriptorOwner)

struct SecurityCalls {
#define DECLARE_CALL(name) decltype(&::name) name;
    SECURITY_CALLS(DECLARE_CALL)
#undef DECLARE_CALL
    decltype(&::SetSecurityDescriptorControl) SetSecurityDescriptorControl;
};

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function* slot)
{
    *slot = module ? (Function)(void*)GetProcAddress(module, name) : nullptr;
    return *slot != nullptr;
}

// False when one of the calls the folder needs is missing.
bool ResolveSecurityCalls(SecurityCalls* calls)
{
    HMODULE advapi = GetModuleHandleA("advapi32.dll");
    bool all = true;
#define RESOLVE_CALL(name) all = Resolve(advapi, #name, &calls->name) && all;
    SECURITY_CALLS(RESOLVE_CALL)
#undef RESOLVE_CALL
    Resolve(advapi, "SetSecurityDescriptorControl", &calls->SetSecurityDescriptorControl);
    return all;
}

SecurityCalls Calls;

} // namespace

bool MachineTempFolder(char* out)
{
    out[0] = '\0';
    // The system's own Windows folder: GetWindowsDirectoryA gives a user's private one
    // under Terminal Services (GetSystemWindowsDirectoryA: Windows 2000 on).
    typedef UINT(WINAPI * SystemWindowsDirectoryFn)(LPSTR, UINT);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    SystemWindowsDirectoryFn systemWindows =
        kernel ? (SystemWindowsDirectoryFn)(void*)GetProcAddress(kernel, "GetSystemWindowsDirectoryA") : nullptr;
    char windows[kPathCapacity];
    UINT n = systemWindows ? systemWindows(windows, sizeof windows) : GetWindowsDirectoryA(windows, sizeof windows);
    char root[4] = {windows[0], ':', '\\', '\0'};
    // A local drive only: a folder on another machine is that machine's to change.
    if (n < 3 || n >= sizeof windows || windows[1] != ':' || windows[2] != '\\' ||
        GetDriveTypeA(root) != DRIVE_FIXED || !AppendBackslash(windows, sizeof windows) ||
        !JoinPath(out, kPathCapacity, windows, "Temp\\"))
        return false;
    DWORD attributes = GetFileAttributesA(out);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool ScriptParentFolder(char* out)
{
    if (WinNtMajorVersion()) return MachineTempFolder(out);
    // No privilege boundary on the 9x family: the user's own temporary folder.
    DWORD n = GetTempPathA(kPathCapacity, out);
    if (n == 0 || n >= kPathCapacity || !AppendBackslash(out, kPathCapacity)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool ScriptStartedEventName(const char* folderName, char* out, size_t capacity)
{
    bool ours = folderName[0] == 'Q' && folderName[1] == 'y' && folderName[2] == 'x';
    for (int i = 0; ours && i < 8; ++i) ours = IsHexDigit(folderName[3 + i]);
    if (!ours || folderName[11] != '\0') {
        if (capacity) out[0] = '\0';
        return false;
    }
    return FormatText(out, capacity, "Bramix uninstall script %s", folderName);
}

ScriptFolder::ScriptFolder()
{
    path_[0] = '\0';
    name_[0] = '\0';
    security_.nLength = sizeof security_;
    security_.lpSecurityDescriptor = &descriptor_;
    security_.bInheritHandle = FALSE;
}

ScriptFolder::~ScriptFolder()
{
    Release();
    if (started_) CloseHandle(started_);
}

// Full control for SYSTEM and the Administrators group, which owns the folder, passed on
// to everything made inside, and nothing taken over from the folder above. Not the token's
// user or owner: the same user's processes without elevation hold that SID too.
bool ScriptFolder::PrepareSecurity()
{
    if (!ResolveSecurityCalls(&Calls)) return false;
    const SecurityCalls& c = Calls;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!c.InitializeSid(systemSid_, &nt, 1) || !c.InitializeSid(adminsSid_, &nt, 2)) return false;
    *c.GetSidSubAuthority(systemSid_, 0) = SECURITY_LOCAL_SYSTEM_RID;
    *c.GetSidSubAuthority(adminsSid_, 0) = SECURITY_BUILTIN_DOMAIN_RID;
    *c.GetSidSubAuthority(adminsSid_, 1) = DOMAIN_ALIAS_RID_ADMINS;

    PACL acl = reinterpret_cast<PACL>(acl_);
    if (!c.InitializeAcl(acl, sizeof acl_, ACL_REVISION)) return false;
    PSID sids[2] = {systemSid_, adminsSid_};
    for (DWORD i = 0; i < 2; ++i) {
        void* ace;
        if (!c.AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sids[i]) || !c.GetAce(acl, i, &ace)) return false;
        static_cast<ACE_HEADER*>(ace)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    }
    // Setting the group as owner needs a token that holds it: an uninstaller without
    // administrator rights makes no script folder at all.
    if (!c.InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !c.SetSecurityDescriptorOwner(&descriptor_, adminsSid_, FALSE) ||
        !c.SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE))
        return false;
    if (c.SetSecurityDescriptorControl)
        return c.SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED) != FALSE;
    return WinNtMajorVersion() < 5;
}

// The folder opened is a plain folder, no link put in its place. Its owner is not asked:
// where it stands, in the machine's temporary folder, no user may remove or rename a
// folder of someone else's, and this one was made new under a name nobody had taken.
bool ScriptFolder::HeldFolderIsPlain()
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(held_, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool ScriptFolder::Make(const char* parent)
{
    if (!PrepareSecurity()) return false;
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() * 2654435761u);
    for (DWORD attempt = 0; attempt < kFolderNameAttempts && !made_; ++attempt) {
        char eventName[64];
        if (!FormatText(name_, sizeof name_, "Qyx%08X", (unsigned)(seed + attempt * 0x9E3779B9u)) ||
            !JoinPath(path_, sizeof path_, parent, name_) ||
            !ScriptStartedEventName(name_, eventName, sizeof eventName))
            return false;
        // The event first, and only a new one: one made beforehand by someone else could be
        // set before the script runs.
        started_ = CreateEventA(NULL, TRUE, FALSE, eventName);
        if (!started_) return false;
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(started_);
            started_ = NULL;
            continue;
        }
        // Made here and now, or not at all: never a folder that was already there.
        if (CreateDirectoryA(path_, &security_)) {
            made_ = true;
            break;
        }
        DWORD error = GetLastError();
        CloseHandle(started_);
        started_ = NULL;
        if (error != ERROR_ALREADY_EXISTS) return false;
    }
    if (!made_) return false;
    held_ = CreateFileA(path_, FILE_LIST_DIRECTORY | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (held_ == INVALID_HANDLE_VALUE || !HeldFolderIsPlain()) {
        // What stands there now is not ours to remove.
        made_ = false;
        Release();
        return false;
    }
    return true;
}

void ScriptFolder::Release()
{
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
}

void ScriptFolder::Remove()
{
    Release();
    if (made_) DeleteInItsFolder(path_, WantFolder);
    made_ = false;
}
