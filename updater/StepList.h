// TStepList: a custom-drawn control showing a fixed list of steps, one per row. The current
// step's caption is bold; a passed or failed step carries a tick or a cross in front of it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hx {

// "Tahoma" with height -11, regular: the default font of a control and its drawing surface.
LOGFONTW DefaultControlFont();

enum TStepState : std::uint8_t { ssNone = 0, ssPassed = 1, ssFailed = 2 };

class TStepItems;
class TStepList;

class TStepItem {
public:
    TStepItem(TStepItems& collection, int id);

    const std::u16string& Caption() const { return caption_; }
    void SetCaption(const std::u16string& caption);
    TStepState State() const { return state_; }
    void SetState(TStepState state);
    std::int32_t ItemID() const { return itemId_; }
    void SetItemID(std::int32_t id) { itemId_ = id; }

private:
    TStepItems& collection_;
    std::u16string caption_;
    TStepState state_ = ssNone;
    std::int32_t itemId_ = 0;
};

class TStepItems {
public:
    explicit TStepItems(TStepList* owner) : owner_(owner) {}
    TStepItems(const TStepItems&) = delete;
    TStepItems& operator=(const TStepItems&) = delete;

    // A new item at the end, captioned "Item" and its running number (from 0).
    TStepItem& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TStepItem& GetItem(int index) { return *items_.at(static_cast<std::size_t>(index)); }
    // Asks the owning control to repaint itself later.
    void InvalidateOwner();

private:
    friend class TStepList;
    TStepList* owner_;
    std::vector<std::unique_ptr<TStepItem>> items_;
    int nextId_ = 0;
};

class TStepList {
public:
    // Creates the control as a child of `parent`, 80 x 10 pixels, with no steps. Its font and
    // colour follow the parent's until set.
    explicit TStepList(HWND parent);
    ~TStepList();
    TStepList(const TStepList&) = delete;
    TStepList& operator=(const TStepList&) = delete;

    HWND Handle() const { return hwnd_; }

    int CurrentStep() const { return currentStep_; }
    void SetCurrentStep(int step);
    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int height);
    TStepItems& Steps() { return *steps_; }
    void SetSteps(std::unique_ptr<TStepItems> steps);
    // Sets the current step's state; does nothing when no step is current.
    void SetCurrentStepState(TStepState state);

    const LOGFONTW& Font() const { return font_; }
    void SetFont(const LOGFONTW& font);
    void SetColor(COLORREF color);

    // Draws the whole control on `dc` (the window's own painting goes through here too) and
    // sizes the control's height to its rows.
    void Paint(HDC dc);
    void Invalidate();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void PaintNow();
    void DrawGlyph(HDC dc, TStepState state, int rowTop, int rowHeight);

    HWND hwnd_ = nullptr;
    int currentStep_ = 0;
    int rowHeight_ = 0;
    std::unique_ptr<TStepItems> steps_;
    LOGFONTW font_{};
    COLORREF color_;
    // The font left on the drawing surface by the previous paint; row heights are measured with it.
    LOGFONTW canvasFont_{};
};

}  // namespace hx
