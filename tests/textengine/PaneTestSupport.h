#pragma once
// A text record with one pane in DejaVu Sans Mono, drawn through a delegate
// that records what the engine invalidates.

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/CGContext.h"
#include "textengine/PELineLayout.h"
#include "textengine/PEViewGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panetest {

class RecordingDelegate : public PEGraphicsDelegate {
public:
    explicit RecordingDelegate(Rect bounds) : fBounds(bounds) {}
    Rect GetContentBounds() override { return fBounds; }
    WindowRef GetWindow() override { return nullptr; }
    void InvalidateShape(HIShapeRef shape, bool) override {
        CGRect bounds;
        HIShapeGetBounds(shape, &bounds);
        invalidated.push_back(bounds);
    }
    void ScrollRect(CGRect rect, CGFloat dx, CGFloat dy) override { scrolled.push_back({rect, dx, dy}); }

    struct Scroll {
        CGRect rect;
        CGFloat dx, dy;
    };
    std::vector<CGRect> invalidated;
    std::vector<Scroll> scrolled;

private:
    Rect fBounds;
};

inline NSFont* MonoFont(CGFloat size = 12) { return NSFont::fontWithName(NSSTR("DejaVu Sans Mono"), size); }

struct PaneFixture {
    // A record of its own holding text.
    explicit PaneFixture(const std::u16string& text, Rect frame = Rect(0, 0, 400, 600))
        : delegate(frame), ownsRecord(true) {
        record = PENew(0, nullptr);
        PESetText(reinterpret_cast<const UniChar*>(text.data()), static_cast<SInt32>(text.size()), record);
        ShowRecord();
    }
    // A pane on a record someone else owns (a text storage's).
    explicit PaneFixture(PERec* shown, Rect frame = Rect(0, 0, 400, 600)) : delegate(frame), record(shown) {
        ShowRecord();
    }
    ~PaneFixture() {
        PEDisposeView(pane, record);
        if (ownsRecord)
            PEDispose(record);
    }
    PaneFixture(const PaneFixture&) = delete;
    PaneFixture& operator=(const PaneFixture&) = delete;

    void Replace(SInt32 start, SInt32 end, const std::u16string& text) {
        PEReplaceRange(record, start, end, reinterpret_cast<const UniChar*>(text.data()),
                       static_cast<SInt32>(text.size()));
    }

    std::vector<SInt32> LineLengths() {
        std::vector<SInt32> lengths;
        PELineInfoRec* table = PECopyWrappedLineTable(pane);
        if (!table)
            return lengths;
        for (SInt32 i = 0; i < PEGetLineCount(pane); ++i)
            lengths.push_back(table[i].length);
        delete[] table;
        return lengths;
    }

    RecordingDelegate delegate;
    bool ownsRecord = false;
    PERec* record = nullptr;
    PEView* pane = nullptr;
    PEViewGroup* group = nullptr;

private:
    void ShowRecord() {
        pane = PENewView(&delegate, nullptr, record, nullptr);
        EXPECT_EQ(PESetFont(pane, MonoFont(), 1.0f, 1.0f), noErr);
        group = pane->group;
    }
};

// Display line `line` of two panes is hit alike at offset: x of the offset,
// and the offset (with its edge) a third of a column right of that x.
inline void ExpectSameHitsAt(PaneFixture& a, PaneFixture& b, SInt32 line, SInt32 offset) {
    pe::LineLayout* first = pe::GetLine(a.pane, line);
    pe::LineLayout* second = pe::GetLine(b.pane, line);
    ASSERT_TRUE(first && second);
    const CGFloat x = pe::XOfOffset(a.pane, first, offset);
    ASSERT_NEAR(x, pe::XOfOffset(b.pane, second, offset), 1e-3) << offset;
    const CGFloat h = x + a.group->charWidth / 3;
    bool leadingA = false, leadingB = false;
    EXPECT_EQ(pe::OffsetOfX(a.pane, first, h, &leadingA, nullptr), pe::OffsetOfX(b.pane, second, h, &leadingB, nullptr))
        << offset;
    EXPECT_EQ(leadingA, leadingB) << offset;
}

// A bitmap context of the given size, released with the holder.
struct Bitmap {
    Bitmap(size_t width, size_t height) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space,
                                        kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
    }
    ~Bitmap() { CGContextRelease(context); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    struct Pixel {
        int r, g, b, a;
    };
    Pixel At(size_t x, size_t y) const {
        auto* row = static_cast<const uint8_t*>(CGBitmapContextGetData(context)) + y * CGBitmapContextGetBytesPerRow(context);
        const uint8_t* p = row + x * 4;
        return {p[2], p[1], p[0], p[3]};
    }
    // How many pixels of the rect are near (within tolerance) the colour.
    int CountNear(int x0, int y0, int x1, int y1, Pixel colour, int tolerance = 24) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Pixel p = At(static_cast<size_t>(x), static_cast<size_t>(y));
                if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                    std::abs(p.b - colour.b) <= tolerance)
                    ++count;
            }
        return count;
    }
    // Pixels of the rect darker than mid grey.
    int CountDark(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Pixel p = At(static_cast<size_t>(x), static_cast<size_t>(y));
                if (p.r + p.g + p.b < 3 * 128)
                    ++count;
            }
        return count;
    }

    CGContextRef context = nullptr;
};

}  // namespace panetest
