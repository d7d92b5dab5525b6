#include "registry/registry.h"
#include <string.h>
#include "base/system.h"
#include "base/text.h"
#include "registry/keypath.h"

namespace {

enum { kKeyPathCapacity = 256, kTreePathCapacity = 200, kSubkeyNameCapacity = 200, kComposedCapacity = 512 };

// Deletions made by the current pass of DeleteRegTree, at any depth.
int g_deletedKeys;

// The key a call really names: the settings mapping under HKEY_CURRENT_USER and, where
// HKEY_CLASSES_ROOT shows the user's own classes over the machine's (the NT family from
// Windows 2000 on), the machine's classes by name, so that a per-user key of the same
// name neither receives a machine-wide write nor answers a read. On the 9x family and
// NT 4.0 the classes root is the machine's. Replaces *root; false when the path does not
// fit capacity.
bool ResolveKeyPath(HKEY* root, const char* path, char* out, size_t capacity)
{
    if (*root == HKEY_CLASSES_ROOT && WinNtMajorVersion() >= 5) {
        *root = HKEY_LOCAL_MACHINE;
        return ExpandMachineClassesPath(path, out, capacity);
    }
    return ExpandKeyPath(*root, path, out, capacity);
}

// A deletion never names a root or the whole of the classes: "" under any root but the
// settings mapping.
bool NamesRootItself(HKEY root, const char* path, const char* expanded)
{
    return !expanded[0] || (root == HKEY_CLASSES_ROOT && !path[0]);
}

HKEY CreateRegKeyForWrite(HKEY root, const char* path)
{
    char expanded[kKeyPathCapacity];
    if (!ResolveKeyPath(&root, path, expanded, sizeof expanded)) return NULL;
    HKEY key = NULL;
    if (RegCreateKeyExA(root, expanded, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return NULL;
    return key;
}

HKEY OpenRegKeyForRead(HKEY root, const char* path)
{
    char expanded[kKeyPathCapacity];
    if (!ResolveKeyPath(&root, path, expanded, sizeof expanded)) return NULL;
    HKEY key = NULL;
    if (RegOpenKeyExA(root, expanded, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS)
        return NULL;
    return key;
}

void CloseRegKey(HKEY key)
{
    if (key) RegCloseKey(key);
}

bool SetValue(HKEY root, const char* path, const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = CreateRegKeyForWrite(root, path);
    if (!key) return false;
    bool ok = RegSetValueExA(key, name, 0, type, (const BYTE*)data, size) == ERROR_SUCCESS;
    CloseRegKey(key);
    return ok;
}

// The NT family's wide calls, resolved at run time: the 9x family's ADVAPI32 lacks them
// and its loader would refuse a program that imports them. Through them a copied value
// keeps text outside the ANSI code page, which the ANSI calls would turn into "?".
struct WideCalls {
    decltype(&::RegQueryValueExW) QueryValue;
    decltype(&::RegSetValueExW) SetValue;
    decltype(&::RegEnumValueW) EnumValue;
    decltype(&::RegDeleteValueW) DeleteValue;
    decltype(&::RegQueryInfoKeyW) QueryInfo;
};

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function* slot)
{
    *slot = module ? (Function)(void*)GetProcAddress(module, name) : nullptr;
    return *slot != nullptr;
}

// Null on the 9x family, or where one of them is missing.
const WideCalls* Wide()
{
    static WideCalls calls;
    static int state = -1;
    if (state == -1) {
        HMODULE advapi = WinNtMajorVersion() ? GetModuleHandleA("advapi32.dll") : NULL;
        bool all = Resolve(advapi, "RegQueryValueExW", &calls.QueryValue);
        all = Resolve(advapi, "RegSetValueExW", &calls.SetValue) && all;
        all = Resolve(advapi, "RegEnumValueW", &calls.EnumValue) && all;
        all = Resolve(advapi, "RegDeleteValueW", &calls.DeleteValue) && all;
        all = Resolve(advapi, "RegQueryInfoKeyW", &calls.QueryInfo) && all;
        state = all ? 1 : 0;
    }
    return state ? &calls : nullptr;
}

enum { kWideNameCapacity = 256 };

// A value name of the program's own (ANSI) for the wide calls.
bool WideName(const char* name, WCHAR* out)
{
    return MultiByteToWideChar(CP_ACP, 0, name, -1, out, kWideNameCapacity) > 0;
}

// A block of the process heap that frees itself.
class HeapBlock {
public:
    HeapBlock() = default;
    ~HeapBlock() { Free(); }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    bool Allocate(DWORD size)
    {
        Free();
        // Room for a wide terminator that a string value may lack.
        data_ = (BYTE*)HeapAlloc(GetProcessHeap(), 0, size + 2);
        return data_ != nullptr;
    }
    BYTE* Data() const { return data_; }

private:
    void Free()
    {
        if (data_) HeapFree(GetProcessHeap(), 0, data_);
        data_ = nullptr;
    }
    BYTE* data_ = nullptr;
};

// A whole value of a key, whatever its length: its type, its size and, in block, its bytes
// (as the wide calls give them on the NT family). False when it is missing or unreadable.
bool ReadWholeValue(HKEY key, const char* name, HeapBlock* block, DWORD* type, DWORD* size)
{
    const WideCalls* wide = Wide();
    WCHAR wideName[kWideNameCapacity];
    if (wide && !WideName(name, wideName)) return false;
    // The value may grow between the two calls: a few rounds.
    for (int round = 0; round < 4; ++round) {
        DWORD needed = 0;
        LONG rc = wide ? wide->QueryValue(key, wideName, NULL, type, NULL, &needed)
                       : RegQueryValueExA(key, name, NULL, type, NULL, &needed);
        if (rc != ERROR_SUCCESS || !block->Allocate(needed)) return false;
        *size = needed;
        rc = wide ? wide->QueryValue(key, wideName, NULL, type, block->Data(), size)
                  : RegQueryValueExA(key, name, NULL, type, block->Data(), size);
        if (rc == ERROR_SUCCESS) return true;
        if (rc != ERROR_MORE_DATA) return false;
    }
    return false;
}

bool WriteWholeValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size)
{
    const WideCalls* wide = Wide();
    if (!wide) return RegSetValueExA(key, name, 0, type, data, size) == ERROR_SUCCESS;
    WCHAR wideName[kWideNameCapacity];
    return WideName(name, wideName) && wide->SetValue(key, wideName, 0, type, data, size) == ERROR_SUCCESS;
}

// True for a missing key: what a deletion wanted.
bool Missing(LONG rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND; }

bool QueryValue(HKEY root, const char* path, const char* name, void* dest, DWORD* size, DWORD* type)
{
    HKEY key = OpenRegKeyForRead(root, path);
    if (!key) return false;
    LONG rc = RegQueryValueExA(key, name, NULL, type, (BYTE*)dest, size);
    CloseRegKey(key);
    return rc == ERROR_SUCCESS;
}

bool GetRegDwordInner(HKEY root, const char* path, const char* name, DWORD* value)
{
    // Zero-filled, so that a shorter stored value reads as its bytes followed by zeros.
    DWORD data = 0;
    DWORD size = sizeof data;
    if (!QueryValue(root, path, name, &data, &size, NULL)) return false;
    *value = data;
    return true;
}

void DeleteRegTreePass(HKEY root, const char* path)
{
    if (!path[0]) return;
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char name[kSubkeyNameCapacity];
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = sizeof name;
        FILETIME lastWrite;
        if (RegEnumKeyExA(key, index, name, &nameLength, NULL, NULL, NULL, &lastWrite) != ERROR_SUCCESS)
            break;
        char composed[kComposedCapacity];
        // A path too long to compose is left alone, never cut into another key's name.
        if (FormatText(composed, sizeof composed, "%s\\%s", path, name)) DeleteRegTreePass(root, composed);
    }
    RegCloseKey(key);
    if (RegDeleteKeyA(root, path) == ERROR_SUCCESS) ++g_deletedKeys;
}

} // namespace

bool ExpandKeyPath(HKEY root, const char* path, char* out, size_t capacity)
{
    return ExpandSettingsPath(root == HKEY_CURRENT_USER, path, out, capacity);
}

bool SetRegString(HKEY root, const char* key, const char* name, const char* text)
{
    return SetValue(root, key, name, REG_SZ, text, (DWORD)TextLength(text) + 1);
}

bool SetRegString(const char* key, const char* name, const char* text)
{
    return SetRegString(HKEY_CURRENT_USER, key, name, text);
}

bool SetRegDword(HKEY root, const char* key, const char* name, DWORD value)
{
    return SetValue(root, key, name, REG_DWORD, &value, sizeof value);
}

bool SetRegDword(const char* key, const char* name, DWORD value)
{
    return SetRegDword(HKEY_CURRENT_USER, key, name, value);
}

bool SetRegBinary(HKEY root, const char* key, const char* name, const void* data, DWORD size)
{
    return SetValue(root, key, name, REG_BINARY, data, size);
}

bool GetRegString(HKEY root, const char* key, const char* name, char* dest, const char* def, DWORD size)
{
    if (size == 0) return false;
    DWORD got = size;
    if (QueryValue(root, key, name, dest, &got, NULL) && got <= size) {
        // A value stored without its terminator, or one that fills the buffer exactly
        // without one, must still end within the buffer: a value that leaves no room for
        // a terminator of its own is refused rather than cut.
        if (got > 0 && dest[got - 1] == '\0') return true;
        if (got < size) {
            dest[got] = '\0';
            return true;
        }
    }
    CopyText(dest, size, def);
    return false;
}

bool GetRegString(const char* key, const char* name, char* dest, const char* def, DWORD size)
{
    return GetRegString(HKEY_CURRENT_USER, key, name, dest, def, size);
}

DWORD GetRegDword(HKEY root, const char* key, const char* name, DWORD def)
{
    DWORD value;
    return GetRegDwordInner(root, key, name, &value) ? value : def;
}

DWORD GetRegDword(const char* key, const char* name, DWORD def)
{
    return GetRegDword(HKEY_CURRENT_USER, key, name, def);
}

bool GetRegBinary(HKEY root, const char* key, const char* name, void* dest, DWORD* size)
{
    DWORD got = *size;
    bool ok = QueryValue(root, key, name, dest, &got, NULL) && got <= *size;
    *size = ok ? got : 0;
    return ok;
}

bool DeleteRegKey(HKEY root, const char* key)
{
    char expanded[kKeyPathCapacity];
    HKEY actual = root;
    if (!ResolveKeyPath(&actual, key, expanded, sizeof expanded) || NamesRootItself(root, key, expanded)) return false;
    LONG rc = RegDeleteKeyA(actual, expanded);
    return rc == ERROR_SUCCESS || Missing(rc);
}

bool DeleteRegValue(HKEY root, const char* key, const char* name)
{
    char expanded[kKeyPathCapacity];
    if (!ResolveKeyPath(&root, key, expanded, sizeof expanded)) return false;
    HKEY handle;
    LONG rc = RegOpenKeyExA(root, expanded, 0, KEY_WRITE, &handle);
    if (rc != ERROR_SUCCESS) return Missing(rc);
    rc = RegDeleteValueA(handle, name);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS || Missing(rc);
}

bool RegKeyPresent(HKEY root, const char* key)
{
    char expanded[kKeyPathCapacity];
    if (!ResolveKeyPath(&root, key, expanded, sizeof expanded)) return false;
    HKEY handle;
    if (RegOpenKeyExA(root, expanded, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

bool RegValuePresent(HKEY root, const char* key, const char* name)
{
    DWORD size = 0;
    HKEY handle = OpenRegKeyForRead(root, key);
    if (!handle) return false;
    LONG rc = RegQueryValueExA(handle, name, NULL, NULL, NULL, &size);
    CloseRegKey(handle);
    return rc == ERROR_SUCCESS;
}

namespace {

// The counts of a key's subkeys and values; false when it cannot be read (or is missing).
bool CountKeyContent(HKEY root, const char* key, DWORD* subkeys, DWORD* values)
{
    HKEY handle = OpenRegKeyForRead(root, key);
    if (!handle) return false;
    bool ok = RegQueryInfoKeyA(handle, NULL, NULL, NULL, subkeys, NULL, NULL, values, NULL, NULL, NULL, NULL) ==
              ERROR_SUCCESS;
    CloseRegKey(handle);
    return ok;
}

} // namespace

bool DeleteEmptyRegKey(HKEY root, const char* key)
{
    DWORD subkeys = 1, values = 1;
    if (!CountKeyContent(root, key, &subkeys, &values)) return !RegKeyPresent(root, key);
    if (subkeys != 0 || values != 0) return true;
    return DeleteRegKey(root, key);
}

bool RegKeyHasValues(HKEY root, const char* key)
{
    DWORD subkeys = 0, values = 0;
    return CountKeyContent(root, key, &subkeys, &values) && values != 0;
}

bool DeleteRegValues(HKEY root, const char* key)
{
    char expanded[kKeyPathCapacity];
    HKEY actual = root;
    if (!ResolveKeyPath(&actual, key, expanded, sizeof expanded)) return false;
    HKEY handle;
    LONG rc = RegOpenKeyExA(actual, expanded, 0, KEY_READ | KEY_WRITE, &handle);
    if (rc != ERROR_SUCCESS) return Missing(rc);
    const WideCalls* wide = Wide();
    // Enumerated by the wide calls where they exist: a name outside the ANSI code page
    // would come back from the ANSI call as another name.
    DWORD index = 0;
    for (;;) {
        LONG deleted;
        if (wide) {
            WCHAR name[16384];
            DWORD length = sizeof name / sizeof name[0];
            if (wide->EnumValue(handle, index, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
            deleted = wide->DeleteValue(handle, name);
        } else {
            char name[16384];
            DWORD length = sizeof name;
            if (RegEnumValueA(handle, index, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
            deleted = RegDeleteValueA(handle, name);
        }
        // A value that stays is passed over; the next one moves into the place of a deleted one.
        if (deleted != ERROR_SUCCESS) ++index;
    }
    RegCloseKey(handle);
    DWORD subkeys = 0, values = 1;
    return CountKeyContent(root, key, &subkeys, &values) && values == 0;
}

bool CopyRegValue(HKEY fromRoot, const char* from, const char* fromName, HKEY toRoot, const char* to,
                  const char* toName)
{
    HKEY source = OpenRegKeyForRead(fromRoot, from);
    if (!source) return false;
    HeapBlock block;
    DWORD type = 0, size = 0;
    bool ok = ReadWholeValue(source, fromName, &block, &type, &size);
    CloseRegKey(source);
    if (!ok) return false;
    HKEY target = CreateRegKeyForWrite(toRoot, to);
    ok = target && WriteWholeValue(target, toName, type, block.Data(), size);
    CloseRegKey(target);
    return ok;
}

bool SameRegValue(HKEY rootA, const char* keyA, const char* nameA, HKEY rootB, const char* keyB, const char* nameB)
{
    HeapBlock a, b;
    DWORD typeA = 0, typeB = 0, sizeA = 0, sizeB = 0;
    HKEY handle = OpenRegKeyForRead(rootA, keyA);
    bool ok = handle && ReadWholeValue(handle, nameA, &a, &typeA, &sizeA);
    CloseRegKey(handle);
    handle = ok ? OpenRegKeyForRead(rootB, keyB) : NULL;
    ok = handle && ReadWholeValue(handle, nameB, &b, &typeB, &sizeB);
    CloseRegKey(handle);
    return ok && typeA == typeB && sizeA == sizeB && memcmp(a.Data(), b.Data(), sizeA) == 0;
}


namespace {

// Calls visit(name, type, data, size) for every value of an open key, through the wide
// calls where they exist (name is then a WCHAR*, else a char*). False when the key cannot
// be read whole or visit fails.
template <typename Visit>
bool ForEachValue(HKEY key, Visit visit)
{
    const WideCalls* wide = Wide();
    DWORD count = 0, longestName = 0, largestData = 0;
    LONG rc = wide ? wide->QueryInfo(key, NULL, NULL, NULL, NULL, NULL, NULL, &count, &longestName, &largestData,
                                     NULL, NULL)
                   : RegQueryInfoKeyA(key, NULL, NULL, NULL, NULL, NULL, NULL, &count, &longestName, &largestData,
                                      NULL, NULL);
    if (rc != ERROR_SUCCESS) return false;
    // Sizes are reported in characters of the stored form: room for double-byte names.
    DWORD nameCapacity = longestName + 1;
    HeapBlock name, data;
    if (!name.Allocate(nameCapacity * 2) || !data.Allocate(largestData * 2 + 2)) return false;
    for (DWORD index = 0; index < count; ++index) {
        DWORD nameLength = nameCapacity, size = largestData * 2 + 2, type = 0;
        rc = wide ? wide->EnumValue(key, index, (WCHAR*)name.Data(), &nameLength, NULL, &type, data.Data(), &size)
                  : RegEnumValueA(key, index, (char*)name.Data(), &nameLength, NULL, &type, data.Data(), &size);
        if (rc != ERROR_SUCCESS || !visit(name.Data(), type, data.Data(), size)) return false;
    }
    return true;
}

// Every value of a exists in b with the same type and bytes.
bool RegValuesCovered(HKEY rootA, const char* keyA, HKEY rootB, const char* keyB)
{
    HKEY a = OpenRegKeyForRead(rootA, keyA);
    HKEY b = a ? OpenRegKeyForRead(rootB, keyB) : NULL;
    const WideCalls* wide = Wide();
    bool ok = b && ForEachValue(a, [b, wide](const BYTE* name, DWORD type, const BYTE* data, DWORD size) {
        HeapBlock other;
        DWORD otherType = 0, otherSize = size + 1;
        if (!other.Allocate(otherSize)) return false;
        LONG rc = wide ? wide->QueryValue(b, (const WCHAR*)name, NULL, &otherType, other.Data(), &otherSize)
                       : RegQueryValueExA(b, (const char*)name, NULL, &otherType, other.Data(), &otherSize);
        return rc == ERROR_SUCCESS && otherType == type && otherSize == size && memcmp(other.Data(), data, size) == 0;
    });
    CloseRegKey(b);
    CloseRegKey(a);
    return ok;
}

} // namespace

bool CopyRegValues(HKEY fromRoot, const char* from, HKEY toRoot, const char* to)
{
    HKEY source = OpenRegKeyForRead(fromRoot, from);
    if (!source) return false;
    HKEY target = CreateRegKeyForWrite(toRoot, to);
    const WideCalls* wide = Wide();
    bool ok = target && ForEachValue(source, [target, wide](const BYTE* name, DWORD type, const BYTE* data, DWORD size) {
        LONG rc = wide ? wide->SetValue(target, (const WCHAR*)name, 0, type, data, size)
                       : RegSetValueExA(target, (const char*)name, 0, type, data, size);
        return rc == ERROR_SUCCESS;
    });
    CloseRegKey(target);
    CloseRegKey(source);
    return ok;
}

bool SameRegValues(HKEY rootA, const char* keyA, HKEY rootB, const char* keyB)
{
    return RegValuesCovered(rootA, keyA, rootB, keyB) && RegValuesCovered(rootB, keyB, rootA, keyA);
}

bool DeleteRegTree(HKEY root, const char* key)
{
    char expanded[kTreePathCapacity];
    HKEY actual = root;
    if (!ResolveKeyPath(&actual, key, expanded, sizeof expanded) || NamesRootItself(root, key, expanded)) return false;
    // The 9x family deletes a key with all its subkeys in one call.
    if (WinNtMajorVersion() == 0 && RegDeleteKeyA(actual, expanded) == ERROR_SUCCESS) return true;
    do {
        g_deletedKeys = 0;
        DeleteRegTreePass(actual, expanded);
    } while (g_deletedKeys != 0);
    return !RegKeyPresent(root, key);
}
