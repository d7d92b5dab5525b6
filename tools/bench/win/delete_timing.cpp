// A test build of the uninstall procedure that times its deletion passes from inside.
//     delete_timing PROGRAM_FOLDER LIST
// PROGRAM_FOLDER is a full path ending in a backslash; LIST is an "Uninstall.lst".
// Prints "<milliseconds> <passes> <entries read> <milliseconds of the leftover scan>", then
// the milliseconds of each pass. The time is the whole deletion: the passes and the scan
// for what they could not delete.
//
// The program's own deletion passes and leftover scan are linked in from its objects, so
// that the passes timed are the ones the program makes; the list reader is wrapped by the
// linker (--wrap, see CMakeLists.txt) to count them.
#include <windows.h>
#include <stdio.h>
#include "base/system.h"
#include "uninstall/deletion_passes.h"
#include "uninstall/entry_rule.h"
#include "uninstall/listfile.h"
#include "uninstall/restart_deletions.h"

// ListReader::NextEntry(char*, size_t) as the compiler names it: size_t is unsigned long
// long ('y') on x86_64 and unsigned int ('j') on i686. The C names below are the same on
// both; the i686 linker adds its leading underscore to all of them alike.
#ifdef _WIN64
#define NEXT_ENTRY _ZN10ListReader9NextEntryEPcy
#else
#define NEXT_ENTRY _ZN10ListReader9NextEntryEPcj
#endif
#define JOIN_(a, b) a##b
#define JOIN(a, b) JOIN_(a, b)
#define REAL_NEXT_ENTRY JOIN(__real_, NEXT_ENTRY)
#define WRAP_NEXT_ENTRY JOIN(__wrap_, NEXT_ENTRY)

namespace {
enum { kMaxPasses = 64 };
int g_passes;
int g_entriesRead;
bool g_counting = true;
LARGE_INTEGER g_passEnds[kMaxPasses];
} // namespace

extern "C" bool REAL_NEXT_ENTRY(ListReader* reader, char* line, size_t capacity);
extern "C" bool WRAP_NEXT_ENTRY(ListReader* reader, char* line, size_t capacity)
{
    bool got = REAL_NEXT_ENTRY(reader, line, capacity);
    if (!g_counting) return got;
    if (got) {
        ++g_entriesRead;
    } else {
        if (g_passes < kMaxPasses) QueryPerformanceCounter(&g_passEnds[g_passes]);
        ++g_passes;
    }
    return got;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: delete_timing PROGRAM_FOLDER LIST\n");
        return 2;
    }
    // The running program stands for the uninstaller, which passes its own path.
    char self[kPathCapacity];
    if (!ProgramPath(self)) return 1;
    FILE* list = fopen(argv[2], "rb");
    if (!list) return 1;
    LARGE_INTEGER frequency, start, end, passesEnd;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int passes, entriesRead;
    {
        DeletionScope scope(argv[1], self, argv[2]);
        DeleteListedEntries(list, scope);
        passes = g_passes;
        entriesRead = g_entriesRead;
        g_counting = false;  // the leftover scan reads the list too
        QueryPerformanceCounter(&passesEnd);
        ScheduleLeftovers(list, scope);
    }
    QueryPerformanceCounter(&end);
    fclose(list);
    // Without the wrapper in place nothing was counted: figures without passes would mislead.
    if (passes == 0) {
        fprintf(stderr, "delete_timing: the list reader was not wrapped\n");
        return 1;
    }
    double scale = 1e3 / (double)frequency.QuadPart;
    printf("%.3f %d %d %.3f", (double)(end.QuadPart - start.QuadPart) * scale, passes, entriesRead,
           (double)(end.QuadPart - passesEnd.QuadPart) * scale);
    LONGLONG previous = start.QuadPart;
    for (int i = 0; i < passes && i < kMaxPasses; ++i) {
        printf(" %.3f", (double)(g_passEnds[i].QuadPart - previous) * scale);
        previous = g_passEnds[i].QuadPart;
    }
    printf("\n");
    return 0;
}
