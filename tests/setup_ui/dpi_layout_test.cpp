// The three dialogs at the screen's resolution: every text fits its control, no control
// overlaps another or leaves the dialog, the heading is no smaller than the text around
// it, and the caption's icons have the sizes of that resolution. Runs in the project's
// prefix at 96 DPI, and through tools/dpi-run.sh in a prefix of its own at 120, 144 and
// 192 DPI (BRAMIX_TEST_DPI says which).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "driver/driver.h"
#include "driver/globals.h"
#include "lang/resources.h"
#include "resources/resource.h"
#include "setup_ui/dialog_script.h"
#include "setup_ui/setup_dialogs.h"
#include "support/sandbox.h"
#include "support/uidriver.h"

namespace {

int AskedDpi()
{
    const char* dpi = getenv("BRAMIX_TEST_DPI");
    return dpi && *dpi ? atoi(dpi) : 96;
}

int ScreenDpi()
{
    HDC screen = GetDC(NULL);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    return dpi;
}

std::string Describe(HWND control)
{
    char text[256] = "";
    GetWindowTextA(control, text, sizeof text);
    return "control " + std::to_string(GetDlgCtrlID(control)) + " \"" + text + "\"";
}

struct Control {
    HWND window;
    RECT rect;  // in the dialog's client coordinates
    bool groupBox;
};

std::vector<Control> Controls(HWND dialog)
{
    std::vector<Control> out;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        DWORD style = (DWORD)GetWindowLongPtrA(child, GWL_STYLE);
        bool groupBox = !lstrcmpiA(className, "Button") && (style & BS_TYPEMASK) == BS_GROUPBOX;
        out.push_back({child, RectInDialog(dialog, child), groupBox});
    }
    return out;
}

// The dialog manager turns each control's position and size from dialog units into
// pixels each on its own, rounding both: edges that meet in the template can end a pixel
// apart either way.
const int kRounding = 1;

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left - kRounding && inner.top >= outer.top - kRounding &&
           inner.right <= outer.right + kRounding && inner.bottom <= outer.bottom + kRounding;
}

bool Overlap(const RECT& a, const RECT& b)
{
    RECT common;
    return IntersectRect(&common, &a, &b) && common.right - common.left > kRounding &&
           common.bottom - common.top > kRounding;
}

// The size the control's text takes in the control's own font: wrapped at the given width
// (0: on one line), with "&" taken as the mark of the access key, as the controls draw it.
SIZE TextSize(HWND control, int wrapWidth)
{
    char text[1024] = "";
    GetWindowTextA(control, text, sizeof text);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(control, WM_GETFONT, 0, 0));
    RECT r = {0, 0, wrapWidth, 0};
    DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_EXPANDTABS | (wrapWidth ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    SIZE size = {r.right - r.left, r.bottom - r.top};
    return size;
}

int FontHeight(HWND window)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(window, WM_GETFONT, 0, 0));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

// The text of each control within the room its kind leaves for it.
void ExpectTextFits(HWND control, const RECT& rect)
{
    char className[32] = "";
    GetClassNameA(control, className, sizeof className);
    if (!GetWindowTextLengthA(control) || !lstrcmpiA(className, "RICHEDIT")) return;  // the rich edit scrolls
    DWORD style = (DWORD)GetWindowLongPtrA(control, GWL_STYLE);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int edgeX = GetSystemMetrics(SM_CXEDGE), edgeY = GetSystemMetrics(SM_CYEDGE);
    if (!lstrcmpiA(className, "Static")) {
        if ((style & SS_TYPEMASK) == SS_ETCHEDHORZ) return;
        SIZE text = TextSize(control, width);
        EXPECT_LE(text.cx, width) << Describe(control);
        EXPECT_LE(text.cy, height) << Describe(control) << ": wraps to more lines than it has";
        return;
    }
    SIZE text = TextSize(control, 0);
    switch (style & BS_TYPEMASK) {
    case BS_GROUPBOX:
        // The caption sits on the frame, a character's width in from each corner.
        EXPECT_LE(text.cx + 2 * text.cy, width) << Describe(control);
        break;
    case BS_AUTOCHECKBOX: {
        // The box, a gap of half the text's height, then the text.
        int box = GetSystemMetrics(SM_CXMENUCHECK);
        EXPECT_LE(box + text.cy / 2 + text.cx, width) << Describe(control);
        EXPECT_LE(text.cy, height) << Describe(control);
        break;
    }
    default:  // push buttons: inside the raised edge and the focus rectangle
        EXPECT_LE(text.cx + 4 * edgeX, width) << Describe(control);
        EXPECT_LE(text.cy + 4 * edgeY, height) << Describe(control);
        break;
    }
}

void ExpectLaidOut(HWND dialog)
{
    SCOPED_TRACE(std::to_string(ScreenDpi()) + " DPI");
    RECT client;
    GetClientRect(dialog, &client);
    std::vector<Control> controls = Controls(dialog);
    ASSERT_FALSE(controls.empty());
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& a = controls[i];
        EXPECT_TRUE(Inside(a.rect, client)) << Describe(a.window) << " leaves the dialog";
        ExpectTextFits(a.window, a.rect);
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control& b = controls[j];
            // A group box holds whole controls, or none of a control.
            if (a.groupBox || b.groupBox) {
                const Control& box = a.groupBox ? a : b;
                const Control& other = a.groupBox ? b : a;
                EXPECT_TRUE(!Overlap(box.rect, other.rect) || Inside(other.rect, box.rect) ||
                            (other.groupBox && Inside(box.rect, other.rect)))
                    << Describe(other.window) << " crosses the frame of " << Describe(box.window);
            } else {
                EXPECT_FALSE(Overlap(a.rect, b.rect)) << Describe(a.window) << " overlaps " << Describe(b.window);
            }
        }
    }
}

int IconWidth(HICON icon)
{
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// The caption's icons at the sizes the screen's resolution asks for, each loaded at its
// size (the icon carries an image of each size the tests of the resources check).
void ExpectCaptionIcons(HWND dialog)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), IconWidth((HICON)SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0)));
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), IconWidth((HICON)SendMessageA(dialog, WM_GETICON, ICON_BIG, 0)));
}

class DpiLayout : public SandboxedTest {
protected:
    void SetUp() override
    {
        richEdit_ = StartUp(GetModuleHandleA(NULL), nullptr);
        SilentMode = false;
        GetCurrentDirectoryA(sizeof savedFolder_, savedFolder_);
    }
    void TearDown() override
    {
        SetCurrentDirectoryA(savedFolder_);
        ShutDown(richEdit_);
        TheExtResource.Unload();
    }
    static void Cancel(HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }

    char savedFolder_[MAX_PATH];
    HMODULE richEdit_ = NULL;
};

// Without it the other tests prove nothing: Wine takes the resolution from the registry
// at its server's start.
TEST_F(DpiLayout, TheScreenHasTheResolutionAskedFor)
{
    EXPECT_EQ(AskedDpi(), ScreenDpi());
}

TEST_F(DpiLayout, SetupDialog)
{
    RunDialogScripted("SETUPDLG", SetupDialogProc, "Bramix Setup", [](HWND dialog) {
        ExpectLaidOut(dialog);
        ExpectCaptionIcons(dialog);
        Cancel(dialog);
    });
}

TEST_F(DpiLayout, ContextItemsDialog)
{
    RunDialogScripted("CONTEXTITEMS", ContextItemsDialogProc, "Context menu items", [](HWND dialog) {
        ExpectLaidOut(dialog);
        Cancel(dialog);
    });
}

TEST_F(DpiLayout, DoneDialogAndItsHeading)
{
    // An installation folder of the usual length: the path is data, shown as it is.
    SetCurrentDirectoryA("C:\\windows\\system32");
    RunDialogScripted("DONEDLG", DoneDialogProc, "Bramix Setup", [](HWND dialog) {
        ExpectLaidOut(dialog);
        ExpectCaptionIcons(dialog);
        HWND heading = GetDlgItem(dialog, IDC_DONE_THANKS);
        EXPECT_GE(FontHeight(heading), FontHeight(dialog)) << "the heading is smaller than the text around it";
        Cancel(dialog);
    });
}

} // namespace
