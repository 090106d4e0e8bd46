// The recent-searches pop-up: one item per history entry, drawn in two lines
// (the search under its label, the replacement under its own), measured and
// drawn by the menu's handler.

#include "find/CFindManager.h"

#include "CoreFoundation/CFBundle.h"
#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/HelpTags.h"
#include "find/CFindWindow.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/StringEscaping.h"
#include "foundation/ThemeText.h"

#include <algorithm>

namespace {

// Populate writes the index under this creator and tag and GetItemHistoryIndex reads it back; both
// sides must use the same pair.
constexpr PropertyCreator kHistoryItemCreator = '!Qlt';
constexpr PropertyTag kHistoryItemTag = 'Hist';
// Items of this command show the replacement too.
constexpr MenuCommand kShowsReplacementCommand = 5751;
constexpr float kIndentStep = 16;

// The index in the history of the entry an item stands for, set when the
// menu was filled.
OSStatus GetItemHistoryIndex(MenuRef menu, MenuItemIndex item, UInt32* index) {
    // Fails for an item without the property, such as the "No History" line.
    return GetMenuItemProperty(menu, item, kHistoryItemCreator, kHistoryItemTag, sizeof *index, nullptr, index);
}

// The history entry an item stands for, or null.
const SearchHistoryEntry* EntryOfItem(MenuRef menu, MenuItemIndex item) {
    UInt32 index = 0;
    CFindManager* manager = CFindManager::Shared();
    if (!manager || GetItemHistoryIndex(menu, item, &index) != noErr)
        return nullptr;
    const std::vector<SearchHistoryEntry>& entries = manager->History().Entries();
    // The history may have shrunk since the menu was filled, so the stored index is checked again.
    // The pointer reaches into the history's vector and must not be kept across a change to it.
    return index < entries.size() ? &entries[index] : nullptr;
}

ObjectRef<CFStringRef> Label(CFStringRef key) {
    // The key doubles as the default value, so an untranslated label shows the key itself.
    return Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), key, key, CFSTR("SearchWindow")));
}

// What an item shows: one or two lines of label and text.
struct HistoryItemLines {
    ObjectRef<CFStringRef> searchLabel, search, replaceLabel, replacement;
    bool showsReplacement = false;
};

// Measuring and drawing both take their lines from here, which keeps the item's size in step with
// what is drawn in it.
HistoryItemLines LinesOf(MenuRef menu, MenuItemIndex item, const SearchHistoryEntry& entry) {
    MenuCommand command = 0;
    // The command stays 0 if the call fails, and the item then counts as a one-line item.
    GetMenuItemCommandID(menu, item, &command);
    HistoryItemLines lines;
    lines.searchLabel = Label(entry.grep ? CFSTR("Grep:") : CFSTR("Find:"));
    lines.search = Adopt(CopyHistoryItemText(entry.search));
    lines.showsReplacement = command == kShowsReplacementCommand;
    if (lines.showsReplacement) {
        lines.replaceLabel = Label(CFSTR("Replace:"));
        lines.replacement = Adopt(CopyHistoryItemText(entry.replacement ? *entry.replacement : std::u16string()));
    }
    return lines;
}

// Labels in the small emphasized system font, texts in the small one.
constexpr ThemeFontID kLabelFont = kThemeSmallEmphasizedSystemFont;
constexpr ThemeFontID kTextFont = kThemeSmallSystemFont;

float TextWidth(CFStringRef text, ThemeFontID font) {
    ThemeTextSpec spec = MakeThemeTextSpec(true);
    spec.fontID = font;
    float width = 0;
    GetThemeTextWidth(text, &width, &spec);
    return width;
}

float FontLineHeight(ThemeFontID font) {
    HIThemeTextInfo info;
    info.fontID = font;
    CGFloat width = 0, height = 0, baseline = 0;
    // A capital and a letter with a descender stand in for the real text, so the height depends on
    // the font alone and is the same for every item.
    HIThemeGetTextDimensions(CFSTR("Xg"), 0, &info, &width, &height, &baseline);
    return float(height);
}

float LabelledWidth(CFStringRef label, CFStringRef text) {
    // Label, one space in the text font, then text: the same advance that DrawText returns for the
    // label when the second piece is placed.
    return TextWidth(label, kLabelFont) + TextWidth(CFSTR(" "), kTextFont) + TextWidth(text, kTextFont);
}

// The taller of the two fonts, so a label and its text share one line height.
float LineHeight() { return std::max(FontLineHeight(kLabelFont), FontLineHeight(kTextFont)); }

UInt32 IndentOf(MenuRef menu, MenuItemIndex item) {
    UInt32 indent = 0;
    return GetMenuItemIndent(menu, item, &indent) == noErr ? indent : 0;
}

float ItemWidth(MenuRef menu, MenuItemIndex item, const HistoryItemLines& lines) {
    float width = LabelledWidth(lines.searchLabel, lines.search);
    if (lines.showsReplacement)
        width = std::max(width, LabelledWidth(lines.replaceLabel, lines.replacement));
    // The wider line decides. Lines of 120 and 90 at indent 1 give 120 + 16 + 25 = 161.
    return width + kIndentStep * float(IndentOf(menu, item)) + 25;
}

// Two lines of 14 give 34, one gives 20. DrawItem starts 3 below the top edge, which leaves the
// other 3 of the 6 under the last line.
float ItemHeight(const HistoryItemLines& lines) { return LineHeight() * (lines.showsReplacement ? 2 : 1) + 6; }

ThemeTextColor ItemTextColor(MenuRef menu, MenuItemIndex item) {
    MenuTrackingData tracking;
    // Tracking data exists only while the menu is being tracked; otherwise the enabled state alone
    // picks the colour.
    if (GetMenuTrackingData(menu, &tracking) == noErr && tracking.itemSelected == item)
        return kThemeTextColorMenuItemSelected;
    return IsMenuItemEnabled(menu, item) ? kThemeTextColorMenuItemActive : kThemeTextColorMenuItemDisabled;
}

// Draws text in the font from left on the line at top; answers its right end.
float DrawText(CFStringRef text, ThemeFontID font, ThemeTextColor color, float left, float top, float right,
               CGContextRef context) {
    ThemeTextSpec spec = MakeThemeTextSpec(true);
    spec.context = context;
    spec.fontID = font;
    spec.textColor = color;
    // A start beyond the right edge gives a width of 0 instead of a negative one. That happens
    // when a long label has used up the line.
    spec.bounds = CGRectMake(left, top, std::max(right - left, 0.0f), LineHeight());
    spec.truncationPosition = kHIThemeTextTruncationEnd;
    DrawThemeText(text, &spec);
    // Uses the full width of the text even if it was truncated, so the result can lie to the right
    // of the limit passed in.
    return left + TextWidth(text, font) + TextWidth(CFSTR(" "), kTextFont);
}

void DrawItem(MenuRef menu, MenuItemIndex item, const SearchHistoryEntry& entry, const QDRect& bounds,
              CGContextRef context) {
    const HistoryItemLines lines = LinesOf(menu, item, entry);
    // The context comes with y going up: drawn top down.
    CGContextSaveGState(context);
    // Maps y to bottom + top - y, which turns the item over within its own bounds. For top 20 and
    // bottom 50, y 20 lands on 50 and y 50 on 20. The translation must come before the scaling;
    // the other way round the shift itself would be negated and the item drawn elsewhere.
    CGContextTranslateCTM(context, 0, bounds.bottom + bounds.top);
    CGContextScaleCTM(context, 1, -1);
    // The indent is taken off both sides, so deeper items also end earlier on the right.
    const float inset = kIndentStep * float(IndentOf(menu, item)) + 15;
    const float left = bounds.left + inset, right = bounds.right - inset, top = bounds.top + 3;
    const ThemeTextColor color = ItemTextColor(menu, item);
    if (!lines.showsReplacement) {
        DrawText(lines.search, kTextFont, color, left, top, right, context);
    } else {
        // The label's returned right end, space included, is where the text after it starts.
        float x = DrawText(lines.searchLabel, kLabelFont, color, left, top, right, context);
        DrawText(lines.search, kTextFont, color, x, top, right, context);
        const float second = top + LineHeight();
        x = DrawText(lines.replaceLabel, kLabelFont, color, left, second, right, context);
        // An empty replacement is shown dimmed in a normal item.
        const bool empty = !entry.replacement || entry.replacement->empty();
        // Only the active colour is swapped for the dimmed one, so a selected item keeps its
        // selected colour.
        DrawText(lines.replacement, kTextFont,
                 empty && color == kThemeTextColorMenuItemActive ? ThemeTextColor(kThemeTextColorMenuItemDisabled)
                                                                 : color,
                 x, second, right, context);
    }
    CGContextRestoreGState(context);
}

void Populate(MenuRef menu) {
    // Starts from nothing on each populate event, so the stored indexes match the history as it is
    // now.
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    CFindManager* manager = CFindManager::Shared();
    const std::vector<SearchHistoryEntry> none;
    // Both choices are const lvalues, so the reference binds without copying the history; the
    // empty vector has to outlive the loop below.
    const std::vector<SearchHistoryEntry>& entries = manager ? manager->History().Entries() : none;
    if (entries.empty()) {
        // This item gets neither custom drawing nor an index, so EntryOfItem finds nothing for it
        // and the handler leaves it to the system.
        AppendMenuItemTextWithCFString(menu, Label(CFSTR("No History")), kMenuItemAttrDisabled, 0, nullptr);
        return;
    }
    // The counter is a UInt32 because its bytes are stored as the property and read back as a
    // UInt32 of the same size.
    for (UInt32 index = 0; index < entries.size(); ++index) {
        const std::u16string& search = entries[index].search;
        auto text = Adopt(
            CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(search.data()), CFIndex(search.size())));
        MenuItemIndex item = 0;
        // Custom drawing makes the menu send the content event that DrawItem answers. Ignoring
        // metacharacters matters because a search is free text: "(a)/b" would otherwise be read as
        // menu markup.
        if (AppendMenuItemTextWithCFString(menu, text,
                                           MenuItemAttributes(kMenuItemAttrCustomDraw) | kMenuItemAttrIgnoreMeta,
                                           kShowsReplacementCommand, &item) != noErr)
            return;
        SetMenuItemProperty(menu, item, kHistoryItemCreator, kHistoryItemTag, sizeof index, &index);
    }
}

OSStatus HistoryMenuEventHandler(EventHandlerCallRef, EventRef event, void*) {
    MenuRef menu = nullptr;
    if (GetEventParameter(event, kEventParamDirectObject, typeMenuRef, nullptr, sizeof menu, nullptr, &menu) != noErr ||
        !menu || !CFindManager::Shared())
        return eventNotHandledErr;
    const UInt32 kind = GetEventKind(event);
    // Handled before the item index is asked for, since filling concerns the menu as a whole.
    if (kind == kEventMenuPopulate) {
        Populate(menu);
        return noErr;
    }
    MenuItemIndex item = 0;
    if (!GetEventParameterValue(event, kEventParamMenuItemIndex, typeMenuItemIndex, &item))
        return eventNotHandledErr;
    const SearchHistoryEntry* entry = EntryOfItem(menu, item);
    // Items without a history entry go on to the standard handling.
    if (!entry)
        return eventNotHandledErr;
    switch (kind) {
    case kEventMenuMeasureItemWidth:
        // The event carries a signed 16-bit width, so a very long search is capped at 32767 before
        // the conversion, which could not represent a larger value.
        return SetEventParameterValue(event, kEventParamMenuItemWidth, typeSInt16,
                                      SInt16(std::min(ItemWidth(menu, item, LinesOf(menu, item, *entry)), 32767.0f)));
    case kEventMenuMeasureItemHeight:
        return SetEventParameterValue(event, kEventParamMenuItemHeight, typeSInt16,
                                      SInt16(ItemHeight(LinesOf(menu, item, *entry))));
    case kEventMenuDrawItemContent: {
        CGContextRef context = nullptr;
        QDRect bounds = {};
        if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr,
                              &context) != noErr ||
            !GetEventParameterValue(event, kEventParamMenuItemBounds, typeQDRectangle, &bounds))
            return eventNotHandledErr;
        DrawItem(menu, item, *entry, bounds, context);
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}

}  // namespace

OSStatus CFindManager::InstallHistoryMenuHandler(MenuRef menu) {
    static const EventTypeSpec kEvents[] = {{kEventClassMenu, kEventMenuPopulate},
                                            {kEventClassMenu, kEventMenuMeasureItemWidth},
                                            {kEventClassMenu, kEventMenuMeasureItemHeight},
                                            {kEventClassMenu, kEventMenuDrawItemContent}};
    if (!menu)
        return paramErr;
    // The handler gets no user data and finds the manager through CFindManager::Shared. The count
    // of 4 must be kept equal to the number of rows in kEvents.
    return InstallEventHandler(GetMenuEventTarget(menu), HistoryMenuEventHandler, 4, kEvents, nullptr, nullptr);
}

// Every output pointer may be null and is then skipped. The strings are newly created and belong
// to the caller, who must release them. When an error is returned, no output has been written.
OSStatus CFindManager::GetHistoryMenuItem(MenuRef menu, MenuItemIndex item, CFStringRef* search,
                                          CFStringRef* replacement, OSType* mode, AERecord* record) const {
    UInt32 index = 0;
    if (OSStatus err = GetItemHistoryIndex(menu, item, &index))
        return err;
    const std::vector<SearchHistoryEntry>& entries = history_.Entries();
    if (index >= entries.size())
        return -4960;
    const SearchHistoryEntry& entry = entries[index];
    auto copy = [](const std::u16string& units) {
        return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                            CFIndex(units.size()));
    };
    if (search)
        *search = copy(entry.search);
    // A missing replacement is handed out as an empty string, so the caller cannot tell the two
    // apart here.
    if (replacement)
        *replacement = copy(entry.replacement ? *entry.replacement : std::u16string());
    if (mode)
        *mode = entry.grep ? 'Grep' : 'Ltrl';
    // Uses the keys that SearchParameters::ReadFromRecord understands. False values are written
    // too, so reading the record turns an option off as well as on.
    if (record)
        for (const auto& [key, value] : {std::pair{'Wrap', entry.wrapAround}, std::pair{'Case', entry.caseSensitive},
                                        std::pair{'Wrds', entry.entireWord}}) {
            // typeBoolean data is read from the address of a Boolean, so the bool is first copied
            // into one.
            const Boolean flag = value;
            AEPutParamPtr(record, AEKeyword(key), typeBoolean, &flag, sizeof flag);
        }
    return noErr;
}
