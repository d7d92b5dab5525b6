#include "uninstall/holding_folder.h"
#include <string.h>
#include "base/safe_delete.h"
#include "base/text.h"

namespace {

const DWORD kNameAttempts = 64;

// The security calls, resolved at run time: the 9x family's ADVAPI32 lacks them, and its
// loader would refuse a program that imports them. SetSecurityDescriptorControl is Windows
// 2000's; NT 4.0 merges no inherited entries into an access list given at creation anyway.
typedef BOOL(WINAPI* InitializeSidCall)(PSID, PSID_IDENTIFIER_AUTHORITY, BYTE);
typedef PDWORD(WINAPI* GetSidSubAuthorityCall)(PSID, DWORD);
typedef BOOL(WINAPI* InitializeAclCall)(PACL, DWORD, DWORD);
typedef BOOL(WINAPI* AddAccessAllowedAceCall)(PACL, DWORD, DWORD, PSID);
typedef BOOL(WINAPI* GetAceCall)(PACL, DWORD, LPVOID*);
typedef BOOL(WINAPI* InitializeSecurityDescriptorCall)(PSECURITY_DESCRIPTOR, DWORD);
typedef BOOL(WINAPI* SetSecurityDescriptorOwnerCall)(PSECURITY_DESCRIPTOR, PSID, BOOL);
typedef BOOL(WINAPI* SetSecurityDescriptorDaclCall)(PSECURITY_DESCRIPTOR, BOOL, PACL, BOOL);
typedef BOOL(WINAPI* SetSecurityDescriptorControlCall)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL,
                                                       SECURITY_DESCRIPTOR_CONTROL);

struct Security {
    InitializeSidCall InitializeSid;
    GetSidSubAuthorityCall GetSidSubAuthority;
    InitializeAclCall InitializeAcl;
    AddAccessAllowedAceCall AddAccessAllowedAce;
    GetAceCall GetAce;
    InitializeSecurityDescriptorCall InitializeSecurityDescriptor;
    SetSecurityDescriptorOwnerCall SetSecurityDescriptorOwner;
    SetSecurityDescriptorDaclCall SetSecurityDescriptorDacl;
    SetSecurityDescriptorControlCall SetSecurityDescriptorControl;
};

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function* slot)
{
    *slot = module ? (Function)(void*)GetProcAddress(module, name) : nullptr;
    return *slot != nullptr;
}

bool ResolveSecurity(Security* s)
{
    HMODULE advapi = GetModuleHandleA("advapi32.dll");
    if (!advapi) advapi = LoadLibraryA("advapi32.dll");
    bool all = Resolve(advapi, "InitializeSid", &s->InitializeSid);
    all = Resolve(advapi, "GetSidSubAuthority", &s->GetSidSubAuthority) && all;
    all = Resolve(advapi, "InitializeAcl", &s->InitializeAcl) && all;
    all = Resolve(advapi, "AddAccessAllowedAce", &s->AddAccessAllowedAce) && all;
    all = Resolve(advapi, "GetAce", &s->GetAce) && all;
    all = Resolve(advapi, "InitializeSecurityDescriptor", &s->InitializeSecurityDescriptor) && all;
    all = Resolve(advapi, "SetSecurityDescriptorOwner", &s->SetSecurityDescriptorOwner) && all;
    all = Resolve(advapi, "SetSecurityDescriptorDacl", &s->SetSecurityDescriptorDacl) && all;
    Resolve(advapi, "SetSecurityDescriptorControl", &s->SetSecurityDescriptorControl);
    return all;
}

// SYSTEM (S-1-5-18) and the Administrators group (S-1-5-32-544).
struct WellKnownSids {
    DWORD system[4];
    DWORD administrators[5];
};

bool MakeSids(const Security& s, WellKnownSids* sids)
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!s.InitializeSid(sids->system, &nt, 1) || !s.InitializeSid(sids->administrators, &nt, 2)) return false;
    *s.GetSidSubAuthority(sids->system, 0) = SECURITY_LOCAL_SYSTEM_RID;
    *s.GetSidSubAuthority(sids->administrators, 0) = SECURITY_BUILTIN_DOMAIN_RID;
    *s.GetSidSubAuthority(sids->administrators, 1) = DOMAIN_ALIAS_RID_ADMINS;
    return true;
}

// The folder's descriptor: owner Administrators, full control for SYSTEM and Administrators
// passed on to everything inside, nothing taken over from the volume's root.
struct Descriptor {
    SECURITY_DESCRIPTOR descriptor;
    DWORD acl[64];
};

bool MakeDescriptor(const Security& s, WellKnownSids* sids, Descriptor* d)
{
    PACL acl = reinterpret_cast<PACL>(d->acl);
    if (!s.InitializeAcl(acl, sizeof d->acl, ACL_REVISION)) return false;
    PSID both[2] = {sids->system, sids->administrators};
    for (DWORD i = 0; i < 2; ++i) {
        void* ace;
        if (!s.AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, both[i]) || !s.GetAce(acl, i, &ace)) return false;
        static_cast<ACE_HEADER*>(ace)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    }
    if (!s.InitializeSecurityDescriptor(&d->descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !s.SetSecurityDescriptorOwner(&d->descriptor, sids->administrators, FALSE) ||
        !s.SetSecurityDescriptorDacl(&d->descriptor, TRUE, acl, FALSE))
        return false;
    if (s.SetSecurityDescriptorControl)
        return s.SetSecurityDescriptorControl(&d->descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) != FALSE;
    return true;
}

// What stands at the path now is a plain folder where its path says: the one made here.
// No one but SYSTEM and Administrators can remove or replace it once it is made, so a look
// right after its creation suffices; its owner is not read back (Wine, which keeps no access
// lists on most file systems, reports the user as the owner of every file).
bool IsOurs(HANDLE folder, const char* path)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return IsWhereItSays(folder, path);
}

} // namespace

HoldingFolder::HoldingFolder() { path_[0] = '\0'; }

HoldingFolder::~HoldingFolder()
{
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool HoldingFolder::Make(const char* path)
{
    // A local drive's root: "X:\".
    if (!path[0] || path[1] != ':' || path[2] != '\\') return false;
    char root[4] = {path[0], ':', '\\', '\0'};
    Security s;
    WellKnownSids sids;
    Descriptor d;
    if (!ResolveSecurity(&s) || !MakeSids(s, &sids) || !MakeDescriptor(s, &sids, &d)) return false;
    SECURITY_ATTRIBUTES security;
    security.nLength = sizeof security;
    security.lpSecurityDescriptor = &d.descriptor;
    security.bInheritHandle = FALSE;
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() * 2654435761u);
    for (DWORD attempt = 0; attempt < kNameAttempts; ++attempt) {
        char name[32];
        if (!FormatText(name, sizeof name, "QyxPending%08X", (unsigned)(seed + attempt * 0x9E3779B9u)) ||
            !JoinPath(path_, sizeof path_, root, name))
            return false;
        // Made here and now, or not at all: never a folder that was there already.
        if (!CreateDirectoryA(path_, &security)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            path_[0] = '\0';
            return false;
        }
        handle_ = CreateFileA(path_, FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | READ_CONTROL | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
        if (handle_ != INVALID_HANDLE_VALUE && IsOurs(handle_, path_)) return AppendBackslash(path_, sizeof path_);
        // What stands there now is not ours to use or remove.
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        path_[0] = '\0';
        return false;
    }
    path_[0] = '\0';
    return false;
}

bool HoldingFolder::NextName(char* name, size_t capacity) { return FormatText(name, capacity, "%u", ++next_); }

bool HoldingFolder::Finish(int moved)
{
    if (!Made()) return true;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    char folder[kPathCapacity];
    size_t length = TextLength(path_);
    if (!CopyTextPart(folder, sizeof folder, path_, length - 1)) return false;
    if (moved == 0) return DeleteInItsFolder(folder, WantFolder) == DeleteDone;
    return MoveFileExA(folder, NULL, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}
