// The interactive uninstall's report of what it left undone. Byte-level: no windows.h here.
#pragma once
#include <stddef.h>

// The texts of the report, fetched while the language module is still loaded: the heading,
// one line for each kind of undone work (in the order of the UndoneWork bits) and the
// closing line.
enum { kUndoneKinds = 6, kReportTextCapacity = 256 };
struct UndoneReportTexts {
    char heading[kReportTextCapacity];
    char kinds[kUndoneKinds][kReportTextCapacity];
    char closing[kReportTextCapacity];
};

// The heading, a line for each kind noted in undone, and the closing line, into out
// (capacity bytes); the texts are data, never formats. False when it had to be cut.
bool ComposeUndoneReport(char* out, size_t capacity, unsigned undone, const UndoneReportTexts& texts);
