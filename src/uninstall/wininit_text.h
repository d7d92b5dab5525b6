// The 9x family's list of operations for the next restart: the "[rename]" section of
// wininit.ini, which other programs use too. Byte-level: no windows.h here.
#pragma once
#include <stddef.h>

// The most AddToRenameSection adds besides the addition itself: "\r\n[rename]\r\n".
enum { kRenameSectionExtra = 12 };

// Writes text (length bytes) into out with addition (additionLength bytes, whole lines
// each ending in "\r\n") added at the end of its first "[rename]" section, after the
// section's last line that is not blank; without such a section, one is added at the end.
// Every byte of text stays, in its order. Returns the length written, or 0 (out untouched)
// when capacity is below length + additionLength + kRenameSectionExtra.
size_t AddToRenameSection(const char* text, size_t length, const char* addition, size_t additionLength, char* out,
                          size_t capacity);
