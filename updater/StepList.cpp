/*
 * Implements a custom-drawn list of steps. TStepItems owns the TStepItem rows, and on any caption
 * or state change it asks its owning TStepList to repaint later. Paint draws every row into the
 * given DC. WM_PAINT reaches it through an off-screen bitmap, and PaintNow reaches it directly on
 * the window DC whenever the current step, row height or step set changes. Each paint also resizes
 * the control's height to its rows, bolds the current row, and draws a tick or cross bitmap
 * resource in front of passed or failed rows.
 */
#include "updater/StepList.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/win32/wide.h"

namespace hx {

namespace {

const wchar_t kClassName[] = L"TStepList";

void RegisterStepListClass(WNDPROC proc) {
    // The static local is initialised only once per process, so the class is registered by the
    // first TStepList only.
    static const bool registered = [proc] {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

class SelectedFont {
public:
    // Selects a newly created font into the DC for the object's lifetime; the destructor puts back
    // the previous object before deleting the font, since a font still selected into a DC must not
    // be deleted.
    SelectedFont(HDC dc, const LOGFONTW& font) : dc_(dc), font_(CreateFontIndirectW(&font)) {
        old_ = SelectObject(dc_, font_);
    }
    ~SelectedFont() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

int TextHeight(HDC dc, const LOGFONTW& font, const std::u16string& text) {
    SelectedFont selected(dc, font);
    SIZE size{};
    // Only the height is used, measured with the given font, which is deselected and deleted when
    // `selected` goes out of scope.
    GetTextExtentPoint32W(dc, Wide(text), static_cast<int>(text.size()), &size);
    return size.cy;
}

}  // namespace

LOGFONTW DefaultControlFont() {
    LOGFONTW f{};
    // A negative height asks for a character height of 11 pixels, without internal leading.
    f.lfHeight = -11;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    wcscpy(f.lfFaceName, L"Tahoma");
    return f;
}

TStepItem::TStepItem(TStepItems& collection, int id)
    : collection_(collection), caption_(u"Item" + Ascii(std::to_string(id))) {}

void TStepItem::SetCaption(const std::u16string& caption) {
    caption_ = caption;
    collection_.InvalidateOwner();
}

void TStepItem::SetState(TStepState state) {
    state_ = state;
    collection_.InvalidateOwner();
}

TStepItem& TStepItems::Add() {
    // nextId_ only grows, so default captions number the items 0, 1, 2, and so on, in the order
    // they are added.
    items_.push_back(std::make_unique<TStepItem>(*this, nextId_++));
    return *items_.back();
}

void TStepItems::InvalidateOwner() {
    if (owner_) owner_->Invalidate();
}

TStepList::TStepList(HWND parent)
    : steps_(std::make_unique<TStepItems>(this)), color_(GetSysColor(COLOR_BTNFACE)), canvasFont_(DefaultControlFont()) {
    RegisterStepListClass(&TStepList::WindowProc);
    // `this` travels to WM_NCCREATE; the 80 x 10 size holds until the parent positions the
    // control, and Paint then sets its height.
    hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 10, parent, nullptr,
                            GetModuleHandleW(nullptr), this);
    HFONT parentFont = parent ? reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
    // Copies the parent's font description; with no parent font, or when GetObjectW fails, the
    // default font is used.
    if (!parentFont || !GetObjectW(parentFont, sizeof(font_), &font_)) font_ = DefaultControlFont();
}

TStepList::~TStepList() {
    // hwnd_ is null once WM_DESTROY has run, for example when the parent went first.
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK TStepList::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TStepList*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_ERASEBKGND:
        // Erasing is skipped because Paint fills the whole client area itself; an erase would only
        // flash the background.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Drawn off screen first so that the rows never flicker.
        RECT rc;
        GetClientRect(hwnd, &rc);
        HDC mem = CreateCompatibleDC(dc);
        // At least 1 x 1, so an empty client area still yields a usable bitmap.
        HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<LONG>(rc.right, 1), std::max<LONG>(rc.bottom, 1));
        HGDIOBJ old = SelectObject(mem, bmp);
        try {
            self->Paint(mem);
        } catch (...) {
            // Nothing unwinds into the system's dispatcher; the rows just stay as they were.
        }
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        // The parent may take the control's window with it; the object lives on without one.
        self->hwnd_ = nullptr;
        // Detaching the object means later messages to this handle go to DefWindowProcW and no
        // longer reach the object.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void TStepList::SetCurrentStep(int step) {
    currentStep_ = step;
    // Paints at once rather than invalidating, so progress shows without waiting for a WM_PAINT.
    PaintNow();
}

void TStepList::SetRowHeight(int height) {
    rowHeight_ = height;
    PaintNow();
}

void TStepList::SetSteps(std::unique_ptr<TStepItems> steps) {
    steps_ = std::move(steps);
    steps_->owner_ = this;
    PaintNow();
}

void TStepList::SetCurrentStepState(TStepState state) {
    // currentStep_ is 1-based; 0, or 6 with five items, leaves every state unchanged.
    if (currentStep_ >= 1 && currentStep_ <= steps_->Count()) steps_->GetItem(currentStep_ - 1).SetState(state);
}

void TStepList::SetFont(const LOGFONTW& font) {
    font_ = font;
    Invalidate();
}

void TStepList::SetColor(COLORREF color) {
    color_ = color;
    Invalidate();
}

void TStepList::Invalidate() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TStepList::PaintNow() {
    if (!hwnd_) return;
    HDC dc = GetDC(hwnd_);
    Paint(dc);
    ReleaseDC(hwnd_, dc);
}

void TStepList::Paint(HDC dc) {
    RECT client{};
    // Without a window the rectangle stays empty, so nothing is filled and the control is not
    // resized.
    if (hwnd_) GetClientRect(hwnd_, &client);
    HBRUSH brush = CreateSolidBrush(color_);
    FillRect(dc, &client, brush);
    DeleteObject(brush);

    // A positive rowHeight_ wins; otherwise the height of "Ty" in canvasFont_ plus 2 is used;
    // either way the result is at least 16. A setting of 10 gives 16, and 24 gives 24.
    const int h = std::max(rowHeight_ > 0 ? rowHeight_ : TextHeight(dc, canvasFont_, u"Ty") + 2, 16);
    const int count = steps_->Count();
    if (hwnd_) {
        // Height is rows times row height, never less than one row: five rows of 16 give 80, and
        // no rows give 16. SWP_NOREDRAW keeps this from asking for another repaint while painting.
        SetWindowPos(hwnd_, nullptr, 0, 0, client.right, std::max(h * count, h),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (int i = 0; i < count; ++i) {
        TStepItem& item = steps_->GetItem(i);
        const int top = i * h;
        // canvasFont_ is the previous row's font after the first row, so this height, which
        // centres the caption, is measured with it.
        const int t = TextHeight(dc, canvasFont_, item.Caption());
        LOGFONTW rowFont = font_;
        // Only the row whose 1-based number equals currentStep_ is bold, whatever weight font_
        // has.
        rowFont.lfWeight = i + 1 == currentStep_ ? FW_BOLD : FW_NORMAL;
        {
            SelectedFont selected(dc, rowFont);
            // Captions start at x 20; the columns to their left are left for the glyph.
            TextOutW(dc, 20, top + h / 2 - t / 2, Wide(item.Caption()), static_cast<int>(item.Caption().size()));
        }
        // The next row, and the next paint, measure text with this font.
        canvasFont_ = rowFont;
        if (item.State() == ssPassed || item.State() == ssFailed) DrawGlyph(dc, item.State(), top, h);
    }
}

void TStepList::DrawGlyph(HDC dc, TStepState state, int rowTop, int rowHeight) {
    const wchar_t* name = state == ssPassed ? L"STEPLIST_PASSED" : L"STEPLIST_FAILED";
    auto mono = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // A missing resource simply draws nothing.
    if (!mono) return;
    BITMAP info{};
    GetObjectW(mono, sizeof(info), &info);
    const int w = info.bmWidth;
    const int h = info.bmHeight;

    // Through 24 bits per pixel, so the palette gives the colours whatever the target surface.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP rgb = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC src = CreateCompatibleDC(dc);
    HDC dst = CreateCompatibleDC(dc);
    HGDIOBJ oldSrc = SelectObject(src, mono);
    HGDIOBJ oldDst = SelectObject(dst, rgb);
    BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
    // The transparent colour is the bottom-left pixel's.
    const COLORREF key = GetPixel(dst, 0, h - 1);
    // Placed at x 1 and centred in the row, one pixel lower: a 16-high glyph in a 16-high row at
    // top 0 lands at y 1.
    TransparentBlt(dc, 1, rowTop + rowHeight / 2 - h / 2 + 1, w, h, dst, 0, 0, w, h, key);
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(rgb);
    DeleteObject(mono);
}

}  // namespace hx
