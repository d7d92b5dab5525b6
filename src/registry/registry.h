// Every registry read, write and deletion of the program. Each call opens the key it
// needs and closes it before returning. Key paths under HKEY_CURRENT_USER are relative
// to the settings key "Software\Bramix" unless they begin with a backslash. Paths under
// HKEY_CLASSES_ROOT name the machine's classes: on the NT family from Windows 2000 on,
// whose classes root shows the user's own classes over them, they are reached by name
// under HKEY_LOCAL_MACHINE\Software\Classes (in the build's registry view).
#pragma once
#include <windows.h>

// Maps a key path for the given root onto the settings key into out (capacity bytes); the
// classes mapping is applied apart from it. False when the result would not fit: the
// caller then refuses the operation rather than use a cut path.
bool ExpandKeyPath(HKEY root, const char* path, char* out, size_t capacity);

// Writers: false when the value could not be written.
bool SetRegString(HKEY root, const char* key, const char* name, const char* text);
bool SetRegString(const char* key, const char* name, const char* text);
bool SetRegDword(HKEY root, const char* key, const char* name, DWORD value);
bool SetRegDword(const char* key, const char* name, DWORD value);
bool SetRegBinary(HKEY root, const char* key, const char* name, const void* data, DWORD size);

// Reads a value into dest (size bytes); on any failure copies def and returns false.
// The result is always NUL-terminated within dest.
bool GetRegString(HKEY root, const char* key, const char* name, char* dest, const char* def, DWORD size);
bool GetRegString(const char* key, const char* name, char* dest, const char* def, DWORD size);
DWORD GetRegDword(HKEY root, const char* key, const char* name, DWORD def);
DWORD GetRegDword(const char* key, const char* name, DWORD def);
// Reads a value's bytes, whatever its type, into dest; *size is the capacity on entry and
// the count read on return. False, with *size 0, when the key or value is missing or the
// value is larger than the capacity.
bool GetRegBinary(HKEY root, const char* key, const char* name, void* dest, DWORD* size);

// Deletions: true when what they name is gone afterwards (also when it was never there).
// The key deletions refuse a path that names a root itself ("" under any root but the
// settings mapping).
bool DeleteRegKey(HKEY root, const char* key);
bool DeleteRegTree(HKEY root, const char* key);
bool DeleteRegValue(HKEY root, const char* key, const char* name);
// Every value of the key, its subkeys left.
bool DeleteRegValues(HKEY root, const char* key);
bool RegKeyPresent(HKEY root, const char* key);
// True when the value exists, whatever its type, size or content ("" names the default).
bool RegValuePresent(HKEY root, const char* key, const char* name);
bool RegKeyHasValues(HKEY root, const char* key);
// Deletes the key only while it holds neither values nor subkeys: whatever is left in it
// belongs to someone else. False only when an empty key could not be deleted.
bool DeleteEmptyRegKey(HKEY root, const char* key);

// The copies and comparisons below take every value with its type and every byte,
// whatever its length; on the NT family through the wide registry calls, so that text
// outside the ANSI code page is copied as it is stored.
//
// Copies every value of one key into another (created when missing; values of the same
// name are overwritten). False when the source cannot be read or any value fails to
// copy; nothing is created when the source is missing.
bool CopyRegValues(HKEY fromRoot, const char* from, HKEY toRoot, const char* to);
// Copies one value, under the name toName. False when it is missing or the copy fails.
bool CopyRegValue(HKEY fromRoot, const char* from, const char* fromName, HKEY toRoot, const char* to,
                  const char* toName);
// True when both values exist with the same type and bytes.
bool SameRegValue(HKEY rootA, const char* keyA, const char* nameA, HKEY rootB, const char* keyB, const char* nameB);
// True when both keys exist and hold the same values (names, types and bytes).
bool SameRegValues(HKEY rootA, const char* keyA, HKEY rootB, const char* keyB);
