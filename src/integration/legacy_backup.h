// What a backup that an earlier version kept in the user's own settings may still give
// back to the machine's classes. A process of the same user without elevation can write
// that key: each text is checked before it reaches a machine-wide key, and anything
// doubtful is dropped. Byte-level: no windows.h here.
#pragma once
#include <stddef.h>

// A file type's class name that may become an extension's default again: printable ASCII
// without a backslash, not an extension, not one of the shell's own classes (which
// would turn every such file into a folder, a program or a script).
bool AcceptableLegacyClass(const char* name);

// A MIME type such as "application/zip": printable ASCII with one '/' inside.
bool AcceptableLegacyContentType(const char* text);

// A ShellNew template: "*" (an empty file), a bare file name (looked up in the shell's
// template folder) or a full path on a lettered drive; never a network path, a path
// relative to somewhere else or one that climbs with "..".
bool AcceptableLegacyTemplate(const char* text);
