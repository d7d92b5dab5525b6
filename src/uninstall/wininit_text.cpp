#include "uninstall/wininit_text.h"
#include <string.h>
#include "base/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A header line "[rename]", blanks allowed around the name, any case.
bool IsRenameHeader(const char* p, const char* end)
{
    if (p == end || *p != '[') return false;
    ++p;
    while (p < end && IsBlank(*p)) ++p;
    if ((size_t)(end - p) < 6 || !EqualNoCaseAscii(p, "rename", 6)) return false;
    p += 6;
    while (p < end && IsBlank(*p)) ++p;
    return p < end && *p == ']';
}

// memcpy that also takes an empty piece of a text that may be null.
void Put(char* out, size_t& used, const char* piece, size_t length)
{
    if (length) memcpy(out + used, piece, length);
    used += length;
}

} // namespace

size_t AddToRenameSection(const char* text, size_t length, const char* addition, size_t additionLength, char* out,
                          size_t capacity)
{
    if (capacity < kRenameSectionExtra || capacity - kRenameSectionExtra < additionLength ||
        capacity - kRenameSectionExtra - additionLength < length)
        return 0;
    bool found = false;
    size_t insertAt = length;
    bool lineEndFirst = false;
    for (size_t pos = 0; pos < length;) {
        size_t end = pos;
        while (end < length && text[end] != '\n') ++end;
        bool hasEnd = end < length;
        size_t next = hasEnd ? end + 1 : end;
        size_t first = pos;
        while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
        bool blank = true;
        for (size_t i = pos; i < end && blank; ++i) blank = IsBlank(text[i]);
        if (first < end && text[first] == '[') {
            if (found) break;  // the next section begins
            if (IsRenameHeader(text + first, text + end)) {
                found = true;
                insertAt = next;
                lineEndFirst = !hasEnd;
            }
        } else if (found && !blank) {
            insertAt = next;
            lineEndFirst = !hasEnd;
        }
        pos = next;
    }
    if (!found) lineEndFirst = length > 0 && text[length - 1] != '\n';

    size_t used = 0;
    Put(out, used, text, insertAt);
    if (lineEndFirst) Put(out, used, "\r\n", 2);
    if (!found) Put(out, used, "[rename]\r\n", 10);
    Put(out, used, addition, additionLength);
    Put(out, used, text + insertAt, length - insertAt);
    return used;
}
