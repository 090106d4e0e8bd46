/*
 * Builds and draws the one-line summary above a search results list. DrawSummary asks CopySummary
 * for the text at each draw, and CopySummary takes the search string from the panel's copy of the
 * settings and the counts from the list at that moment, so no text is cached that could fall
 * behind the rows. The wording depends on the files-only setting, on the date and on a
 * process-wide flag that the constructor reads and then sets.
 */
#include "find/CSearchResultsPanelView.h"

#include "HIToolbox/HITheme.h"
#include "find/CResultsList.h"
#include "find/ResultsStringLists.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "foundation/StringEscaping.h"
#include "windows/CWindow.h"

#include <ctime>
#include <optional>

namespace {

// Positions in the kSearchResultStrings list. Each format there must take the arguments that
// CopySummary passes for it, in the same order and of the same types.
enum : SInt16 {
    kMatchesSummary = 7,
    kFilesOnlySummary = 9,
    kFirstOfAprilSummary = 10,
};
constexpr float kSummaryMargin = 10;

// Set by the first panel made and not cleared again, so closing that panel does not make a later
// one the first.
bool gSearchPanelMade = false;
std::optional<bool> gFirstOfAprilForTesting;

bool IsFirstOfApril() {
    if (gFirstOfAprilForTesting)
        return *gFirstOfAprilForTesting;
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    // tm_mon counts months from 0, so 3 is April, while tm_mday counts days from 1.
    return local.tm_mon == 3 && local.tm_mday == 1;
}

}  // namespace

void CSearchResultsPanelView::SetFirstOfAprilForTesting(const bool* firstOfApril) {
    gFirstOfAprilForTesting = firstOfApril ? std::optional<bool>(*firstOfApril) : std::nullopt;
}

// fFirstPanel must be initialized from the flag before the body sets it; the other way round no
// panel would be the first.
CSearchResultsPanelView::CSearchResultsPanelView(CWindow* window, int flags, const AEDesc& settings, bool filesOnly)
    : CResultsPanelView(window, flags), fFilesOnly(filesOnly), fFirstPanel(!gSearchPanelMade) {
    gSearchPanelMade = true;
    // When the copy fails the record is left empty, so CopySummary finds no search string and the
    // panel simply has no summary.
    if (AEDuplicateDesc(&settings, fSettings.Ptr()) != noErr)
        fSettings.InitList(CAEList::kInitRecord);
}

ObjectRef<CFStringRef> CSearchResultsPanelView::CopySummary() const {
    auto search = Adopt(fSettings.CopyCFString(keyDirectObject, kAEFlagQuiet | kAEFlagCoercionQuiet));
    if (!search)
        return {};
    auto shown = Adopt(CFStringCreateByEscaping(nullptr, search, true));
    CResultsList* list = GetListView() ? GetListView()->GetResultsList() : nullptr;
    const long matches = list ? list->NoteCount() : 0;
    const long files = list ? list->FileCount() : 0;
    // The files-only wording comes first, so such a window never shows the April line. It takes
    // the text and then the count, while the usual wording takes matches, text, files, as in 12,
    // foo, 3.
    if (fFilesOnly)
        return Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kSearchResultStrings,
                                                                    kFilesOnlySummary, shown.Get(), files));
    if (fFirstPanel && IsFirstOfApril())
        return Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kSearchResultStrings,
                                                                    kFirstOfAprilSummary, matches));
    return Adopt(CFStringCreateWithFormatFromStringListResource(nullptr, nullptr, kSearchResultStrings,
                                                                kMatchesSummary, matches, shown.Get(), files));
}

// Between 10 points inside the panel's edges, its baseline 10 points above the list.
void CSearchResultsPanelView::DrawSummary(CGContextRef context) {
    try {
        auto summary = CopySummary();
        if (!summary || !GetListView())
            return;
        const Rect panel = GetFrame();
        // Measured from the list's frame, so the line moves with the list: a list top of 60 puts
        // the baseline at 50. A panel 400 wide leaves the text 380, and longer text is cut at its
        // end.
        const float baseline = GetListView()->GetFrame().top - kSummaryMargin;
        HIThemeTextInfo info;
        info.fontID = kThemeSmallSystemFont;
        info.truncationPosition = kHIThemeTextTruncationEnd;
        info.truncationMaxLines = 1;
        CGFloat width = 0, height = 0, offset = 0;
        HIThemeGetTextDimensions(summary.Get(), 0, &info, &width, &height, &offset);
        const float centre = baseline - float(offset) / 2;
        const HIRect box = CGRectMake(panel.left + kSummaryMargin, centre - float(height) / 2,
                                      panel.right - panel.left - 2 * kSummaryMargin, float(height) + 1);
        CWindow* window = GetWindow();
        HIThemeSetTextFill(window && window->IsActive() ? kThemeTextColorPlacardActive : kThemeTextColorPlacardInactive,
                           nullptr, context, kHIThemeOrientationNormal);
        HIThemeDrawTextBox(summary.Get(), &box, &info, context, kHIThemeOrientationNormal);
    } catch (const Exception& e) {
        // A failure is logged and goes no further, so the caller's drawing carries on without the
        // summary.
        e.Log(false);
    }
}
