/*
 * Tests TStepList by painting it into an off-screen 32-bit surface and inspecting the pixels. A
 * hidden parent window hosts the control, which is placed as the form places it and given the
 * default font. The checks cover row height and self-sizing, vertical centring of captions, the
 * bold current row measured by counting dark pixels, and the tick and cross glyphs compared pixel
 * by pixel against pattern tables.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "updater/StepList.h"

namespace hx {
namespace {

// The same five captions the form adds.
const char16_t* const kCaptions[] = {u"Checking files...", u"Close Hoardex...", u"Copy new files...",
                                     u"Delete temporary files...", u"Start Hoardex..."};

// The default font with only the weight changed, so bold and regular differ in weight alone.
LOGFONTW Tahoma(LONG weight) {
    LOGFONTW f = DefaultControlFont();
    f.lfWeight = weight;
    return f;
}

// A 32-bit top-down surface that the control paints on.
class Surface {
public:
    static constexpr int kWidth = 225, kHeight = 200;
    Surface() {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = kWidth;
        // A negative height makes the bitmap top-down, so bits_[y * kWidth + x] is pixel (x, y)
        // counted from the top.
        bi.bmiHeader.biHeight = -kHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bmp_);
        for (int i = 0; i < kWidth * kHeight; ++i) bits_[i] = 0xFF00FF;
    }
    ~Surface() {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // The mask keeps the low 24 bits, red in the high byte; Background() builds its value in the
    // same layout.
    std::uint32_t At(int x, int y) const { return bits_[y * kWidth + x] & 0xFFFFFF; }
    bool Dark(int x, int y) const {
        const std::uint32_t p = At(x, y);
        // Dark means R + G + B below 384: black at 0 counts, white at 765 does not.
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
    }
    // Dark pixels of the caption column within rows [y0, y1).
    int Ink(int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 18; x < kWidth; ++x) n += Dark(x, y);
        return n;
    }

private:
    HDC dc_;
    HBITMAP bmp_;
    HGDIOBJ old_;
    std::uint32_t* bits_ = nullptr;
};

class StepListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Never shown; it only serves as the parent of the control.
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
        list_ = std::make_unique<TStepList>(parent_);
        // The same position and size the form gives the list.
        SetWindowPos(list_->Handle(), nullptr, 9, 8, 225, 80, SWP_NOZORDER);
        list_->SetFont(Tahoma(FW_NORMAL));
    }
    void TearDown() override {
        list_.reset();
        DestroyWindow(parent_);
    }
    void AddSteps(const std::u16string& same = u"") {
        // With `same` empty every row gets its own step caption; otherwise all rows share `same`,
        // so their ink can be compared.
        for (const char16_t* c : kCaptions) list_->Steps().Add().SetCaption(same.empty() ? c : same);
    }
    int Height() const {
        RECT r;
        GetWindowRect(list_->Handle(), &r);
        // Reflects the height that Paint last set through SetWindowPos.
        return r.bottom - r.top;
    }
    std::uint32_t Background() const {
        const COLORREF c = GetSysColor(COLOR_BTNFACE);
        // A COLORREF keeps red in the low byte; this reorders it to the layout that At returns.
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    std::vector<int> InkPerRow(const Surface& s, int h) const {
        std::vector<int> ink;
        for (int i = 0; i < 5; ++i) ink.push_back(s.Ink(i * h, (i + 1) * h));
        return ink;
    }

    HWND parent_ = nullptr;
    std::unique_ptr<TStepList> list_;
};

TEST_F(StepListTest, RowHeightFollowsTextOrSettingWithSixteenAtLeast) {
    AddSteps();
    // Settings 0 and 10 both give the 16-pixel minimum; the final 0 checks the return to automatic
    // height after 24.
    for (auto [setting, h] : {std::pair{0, 16}, {10, 16}, {24, 24}, {0, 16}}) {
        list_->SetRowHeight(setting);
        Surface s;
        list_->Paint(s.dc());
        EXPECT_EQ(Height(), 5 * h) << setting;
        for (int i = 0; i < 5; ++i) {
            // Each caption lies inside its own row, near its middle, and nothing is drawn left of it.
            int first = -1, last = -1;
            for (int y = 0; y < 5 * h; ++y) {
                if (s.Ink(y, y + 1) == 0) continue;
                if (y >= i * h && y < (i + 1) * h) {
                    if (first < 0) first = y;
                    last = y;
                }
            }
            ASSERT_GE(first, 0) << "row " << i;
            // The gap above a caption and the gap below it differ by at most 4 pixels.
            EXPECT_LE(std::abs((first - i * h) - ((i + 1) * h - 1 - last)), 4) << "row " << i << " height " << h;
            for (int y = i * h; y < (i + 1) * h; ++y)
                for (int x = 0; x < 18; ++x) ASSERT_EQ(s.At(x, y), Background()) << x << "," << y;
        }
    }
}

TEST_F(StepListTest, SizesItselfToItsRowsOnFirstPaint) {
    Surface empty;
    list_->Paint(empty.dc());
    // No steps still leaves one row of height.
    EXPECT_EQ(Height(), 16);  // one empty row
    EXPECT_EQ(empty.At(100, 5), Background());

    list_->Steps().Add();
    list_->Steps().Add();
    // The caption carries the running number, while ItemID stays 0.
    EXPECT_EQ(list_->Steps().GetItem(1).Caption(), u"Item1");
    EXPECT_EQ(list_->Steps().GetItem(1).ItemID(), 0);
    TStepList fresh(parent_);
    for (int i = 0; i < 5; ++i) fresh.Steps().Add();
    // list_ has not been painted since the two adds, so its height is still 16; adding rows alone
    // does not resize.
    EXPECT_EQ(Height(), 16);
    Surface s;
    fresh.Paint(s.dc());
    RECT r;
    GetWindowRect(fresh.Handle(), &r);
    EXPECT_EQ(r.bottom - r.top, 80);
}

TEST_F(StepListTest, OnlyTheCurrentRowIsBold) {
    AddSteps(u"Same caption");
    Surface plain;
    list_->Paint(plain.dc());
    const std::vector<int> regular = InkPerRow(plain, 16);
    ASSERT_GT(regular[0], 0);
    for (int ink : regular) EXPECT_EQ(ink, regular[0]);

    list_->SetCurrentStep(3);
    Surface third;
    list_->Paint(third.dc());
    std::vector<int> ink = InkPerRow(third, 16);
    // The bold row must carry more than 10% more dark pixels than a regular one.
    EXPECT_GT(ink[2], regular[0] * 11 / 10);
    ink.erase(ink.begin() + 2);
    for (int n : ink) EXPECT_EQ(n, regular[0]);

    // A bold font still leaves every other row regular.
    list_->SetFont(Tahoma(FW_BOLD));
    Surface boldFont;
    list_->Paint(boldFont.dc());
    EXPECT_EQ(InkPerRow(boldFont, 16)[0], regular[0]);
    EXPECT_GT(InkPerRow(boldFont, 16)[2], regular[0] * 11 / 10);

    // Past the last step nothing is bold and no state can be set.
    list_->SetCurrentStep(6);
    list_->SetCurrentStepState(ssPassed);
    Surface beyond;
    list_->Paint(beyond.dc());
    EXPECT_EQ(InkPerRow(beyond, 16), regular);
    list_->SetCurrentStep(0);
    list_->SetCurrentStepState(ssFailed);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list_->Steps().GetItem(i).State(), ssNone);
}

// Black pixels of the two glyphs, one string per row from row 4 to row 11.
const char* const kTick[] = {
    "...........XX...", "..........XX....", ".....X...XX.....", "....XX..XX......",
    "....XX.XX.......", "....XXXX........", "....XXX.........", "....XX..........",
};
const char* const kCross[] = {
    "....XX....XX....", ".....XX..XX.....", "......XXXX......", ".......XX.......",
    "......XXXX......", ".....XX..XX.....", "....XX....XX....", "................",
};

TEST_F(StepListTest, GlyphsSitAtXOneWithTheirWhiteLeftTransparent) {
    AddSteps();
    list_->SetCurrentStep(1);
    list_->SetCurrentStepState(ssPassed);
    list_->SetCurrentStep(2);
    list_->SetCurrentStepState(ssFailed);
    // Marking step 2 leaves step 3 untouched.
    EXPECT_EQ(list_->Steps().GetItem(2).State(), ssNone);
    Surface s;
    list_->Paint(s.dc());
    for (int step = 0; step < 2; ++step) {
        const char* const* glyph = step == 0 ? kTick : kCross;
        // The +1 matches DrawGlyph's one-pixel drop; the glyph is treated as 16 x 16 and fills the
        // 16-pixel row.
        const int top = step * 16 + 1;
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) {
                const bool black = row >= 4 && row <= 11 && glyph[row - 4][col] == 'X';
                EXPECT_EQ(s.At(1 + col, top + row), black ? 0u : Background())
                    << "step " << step << " row " << row << " col " << col;
            }
        }
        // Column 0, left of the glyph, keeps the background.
        EXPECT_EQ(s.At(0, top + 4), Background());
    }
    // The third row has no state, so nothing is drawn left of its caption.
    for (int y = 32; y < 48; ++y)
        for (int x = 0; x < 18; ++x) ASSERT_EQ(s.At(x, y), Background());
}

}  // namespace
}  // namespace hx
