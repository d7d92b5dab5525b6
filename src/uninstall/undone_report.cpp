#include "uninstall/undone_report.h"
#include "base/text.h"
#include "uninstall/undone.h"

bool ComposeUndoneReport(char* out, size_t capacity, unsigned undone, const UndoneReportTexts& texts)
{
    bool whole = CopyText(out, capacity, texts.heading) && AppendText(out, capacity, "\n");
    for (int kind = 0; kind < kUndoneKinds; ++kind)
        if (undone & (1u << kind))
            whole = whole && AppendText(out, capacity, "\n- ") && AppendText(out, capacity, texts.kinds[kind]);
    // Asking for a second run only where the uninstaller stays for it.
    if (!(undone & (kUndoneForASecondRun | UndoneScript))) return whole;
    return whole && AppendText(out, capacity, "\n\n") && AppendText(out, capacity, texts.closing);
}
