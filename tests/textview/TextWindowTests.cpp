// The text window: a window from the nib that shows one text document in a
// text view made when the document is set; its class tests, sizes, lock
// following and the display settings it reports as window properties.

#include "TextViewTestSupport.h"

#include "Graphics/NSFont.h"
#include "CoreFoundation/CFNumber.h"
#include "HIToolbox/MacWindows.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/StoredDocumentValues.h"
#include "foundation/Exception.h"
#include "scripting/CAEDesc.h"
#include "textview/CTextWindow.h"

#include <memory>
#include <utility>
#include <vector>

using namespace textviewtest;

namespace {

// Keeps a window and the document it shows referenced together for the length of a test. Members
// are destroyed in reverse order, so the document reference goes before the window reference. The
// tests close the window while both are still held.
struct Shown {
    SmartPtr<CTextWindow> window;
    SmartPtr<CTextDocument> document;
};

// Builds the window without opening it, fills the document's text storage first and only then sets
// the document, so the view is made over storage that already holds the text. The text must be
// valid UTF-8, since the string creation returns null otherwise.
Shown ShowDocument(const char* text) {
    // The preference manager is shared by the whole process. It is made only when absent, so a
    // test works both alone and after others.
    if (!CPrefManager::Shared())
        CPrefManager::MakeShared();
    Shown shown;
    shown.window = SmartPtr<CTextWindow>(new CTextWindow(true, true));
    shown.document = CTextDocument::New();
    auto string = Adopt(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    shown.document->GetTextStorage()->SetText(string.Get());
    shown.window->SetDocument(shown.document.Get());
    return shown;
}

// Checks that view, document and window refer to one another: the view must use the document's own
// storage rather than a second one, and looking a view up by document must give the focus view.
// The window answers to two class codes but reports only 'TxtW' as its class.
TEST(TextWindow, ItShowsItsDocumentInATextView) {
    Shown shown = ShowDocument("hello");
    CTextView* view = shown.window->GetTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetTextStorage(), shown.document->GetTextStorage());
    EXPECT_NE(shown.window->GetFocusTextView(), nullptr);
    EXPECT_EQ(shown.window->GetTextViewForDocument(shown.document.Get()), shown.window->GetFocusTextView());
    EXPECT_TRUE(shown.window->IsKindOfClass('TxtW'));
    EXPECT_TRUE(shown.window->IsKindOfClass('TxW*'));
    EXPECT_EQ(shown.window->GetClass(), OSType('TxtW'));
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

// Compares two minimum widths of the same window, so that the test depends on no fixed size. The
// maximum is 32767, the largest value a short can hold.
TEST(TextWindow, ItsSizesFollowTheLineNumberBar) {
    Shown shown = ShowDocument("hello");
    short width = 0, height = 0, maxWidth = 0, maxHeight = 0;
    shown.window->GetMaximumSize(&maxWidth, &maxHeight);
    EXPECT_EQ(maxWidth, 32767);
    EXPECT_EQ(maxHeight, 32767);
    // Turned off explicitly, so the baseline does not depend on the preference the view started
    // with.
    shown.window->GetTextView()->SetShowLineNumbers(false);
    shown.window->GetMinimumSize(&width, &height);
    const short without = width;
    shown.window->GetTextView()->SetShowLineNumbers(true);
    shown.window->GetMinimumSize(&width, &height);
    // The bar's width is read while the bar is shown. If the width without it were 200 and the bar
    // 30, the expected minimum would be 230.
    EXPECT_EQ(width, without + shown.window->GetTextView()->GetLineNumberBarWidth());
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

// The view pointer is taken before the lock and kept throughout, so the existing view has to
// follow the document's state; a view made anew would not be noticed here.
TEST(TextWindow, LockingTheDocumentMakesTheViewReadOnly) {
    Shown shown = ShowDocument("hello");
    CTextView* view = shown.window->GetTextView();
    EXPECT_TRUE(view->IsModifiable());
    shown.document->Lock();
    EXPECT_FALSE(view->IsModifiable());
    shown.document->Unlock(false);
    EXPECT_TRUE(view->IsModifiable());
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

// Reads settings through the scripting interface. GetPropertyData returns the type of the data it
// delivered, so a nonzero result means that the property was found.
TEST(TextWindow, DisplaySettingsAreWindowProperties) {
    Shown shown = ShowDocument("hello");
    shown.window->GetTextView()->SetShowLineNumbers(true);
    CAEDesc value;
    EXPECT_NE(shown.window->GetPropertyData('Lin#', value, typeWildCard, 0, nullptr, nullptr), 0u);
    EXPECT_TRUE(value.GetBoolean());
    CAEDesc state;
    // Read before it is set below: the property has to start out false for the later change to
    // true to mean anything.
    EXPECT_NE(shown.window->GetPropertyData('Stat', state, typeWildCard, 0, nullptr, nullptr), 0u);
    EXPECT_FALSE(state.GetBoolean());
    CAEDesc truth;
    truth.SetBoolean(true);
    EXPECT_TRUE(shown.window->SetProperty('Stat', truth, 0, nullptr));
    DescType type = 0;
    int size = 0;
    EXPECT_EQ(shown.window->GetPropertyInfo('TabW', typeWildCard, &type, &size, 0, nullptr), 23);
    EXPECT_EQ(type, typeSInt16);
    CAEDesc tabs;
    // The delivered type must match the one GetPropertyInfo declared just above, because GetSInt16
    // reads the value on that basis.
    EXPECT_EQ(shown.window->GetPropertyData('TabW', tabs, typeWildCard, 0, nullptr, nullptr), typeSInt16);
    EXPECT_EQ(tabs.GetSInt16(), shown.window->GetTextView()->GetTabWidth());
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

// A null document stands for one that is not a text document. SetDocument must raise
// errAEWrongDataType and leave the window without a view, still able to answer and to close.
TEST(TextWindow, ANonTextDocumentIsRefusedAndNoViewIsKept) {
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    try {
        window->SetDocument(nullptr);
        // Reached only if nothing was raised. Without it a SetDocument that accepted null would
        // pass the error check unnoticed.
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetError(), errAEWrongDataType);
    }
    EXPECT_EQ(window->GetTextView(), nullptr);
    // With the quiet flag the absent selection comes back as null, so this line needs no try
    // block.
    EXPECT_EQ(window->GetProperty('sele', kAEFlagQuiet, nullptr, nullptr), nullptr);
    window->Close(kAESaveOptionDontSave, nullptr);
}

TEST(TextWindow, TheSavedStateRestoresTheFrameAndTheSplit) {
    Shown shown = ShowDocument(Lines(300).c_str());
    CTextView* view = shown.window->GetTextView();
    const SInt32 lowerTopOffset = view->GetLineOffset(120);
    auto state = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
    // The numbers are top, left, bottom and right, as the checks below show: a window 700 wide and
    // 500 high. They are compared with the structure region, which includes the title bar and
    // frame, not with the content.
    CFDictionarySetValue(state.Get(), CFSTR("WindowShape"), CFSTR("rect(80,90,580,790)"));
    const SInt32 split = 40;
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &split));
    CFDictionarySetValue(state.Get(), CFSTR("SplitPosition"), number.Get());
    auto offset = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &lowerTopOffset));
    CFDictionarySetValue(state.Get(), CFSTR("SplitScrollBar"), offset.Get());
    // Moves the focus to the lower pane, which is why the active pane index is expected to be 1
    // rather than 0.
    CFDictionarySetValue(state.Get(), CFSTR("SplitViewHasFocus"), kCFBooleanTrue);
    EXPECT_EQ(view->ApplyDocumentState(state.Get(), nullptr), noErr);
    QDRect bounds = {};
    GetWindowBounds(shown.window->GetWindowRef(), kWindowStructureRgn, &bounds);
    EXPECT_EQ(bounds.top, 80);
    EXPECT_EQ(bounds.left, 90);
    EXPECT_EQ(bounds.bottom, 580);
    EXPECT_EQ(bounds.right, 790);
    // Fatal on failure, because the lines below reach into pane 1, which exists only after the
    // split.
    ASSERT_EQ(view->CountPanes(), 2);
    EXPECT_EQ(view->GetActivePaneIndex(), 1);
    EXPECT_EQ(view->GetPEViewPtr(1)->topLine, 120);
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

// Checks the declared type of each property first and the delivered data second. The two can
// differ: the style codes declare a list but deliver a missing value.
TEST(TextWindow, TheFontMagnificationAndStylesAreWindowProperties) {
    Shown shown = ShowDocument("hello");
    CTextView* view = shown.window->GetTextView();
    struct Case {
        DescType prop;
        DescType type;  // declared type; 0 when the window declares nothing of its own
    };
    for (const Case& c : {Case{'NSTF', typeData}, Case{'ptxf', typeChar}, Case{'txst', typeAEList},
                          Case{'ustl', typeAEList}}) {
        DescType type = 0;
        int size = 0;
        EXPECT_EQ(shown.window->GetPropertyInfo(c.prop, typeWildCard, &type, &size, 0, nullptr), 23);
        EXPECT_EQ(type, c.type);
        // These four hold data of varying length, and each reports -1 as its size.
        EXPECT_EQ(size, -1);
    }
    CAEDesc font;
    EXPECT_EQ(shown.window->GetPropertyData('NSTF', font, typeWildCard, 0, nullptr, nullptr), typeData);
    EXPECT_GT(AEGetDescDataSize(font.Ptr()), 0);
    CAEDesc name;
    EXPECT_EQ(shown.window->GetPropertyData('ptxf', name, typeWildCard, 0, nullptr, nullptr), typeChar);
    auto family = Adopt(name.CopyCFString(0));
    EXPECT_EQ(CFStringCompare(family.Get(), view->GetFont()->familyName(), 0), kCFCompareEqualTo);
    // The view keeps no style list: both codes answer the missing value.
    for (DescType prop : {DescType('txst'), DescType('ustl')}) {
        CAEDesc styles;
        EXPECT_EQ(shown.window->GetPropertyData(prop, styles, typeWildCard, 0, nullptr, nullptr), typeType);
        EXPECT_EQ(styles.GetFourByteValue(typeType, 0), OSType(cMissingValue));
    }
    CAEDesc magnification;
    // The type is checked before the bytes are read: AEGetDescData copies raw data without
    // converting it, so a double here would leave a wrong float in value.
    EXPECT_EQ(shown.window->GetPropertyData('TMAG', magnification, typeWildCard, 0, nullptr, nullptr),
              typeIEEE32BitFloatingPoint);
    float value = 0;
    AEGetDescData(magnification.Ptr(), &value, sizeof value);
    EXPECT_FLOAT_EQ(value, view->GetMagnification());
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

// Sets each property through scripting and then asks the view itself. The font and family are the
// view's own values handed back, so for them only acceptance is tested; magnification and tab
// width get definite new values.
TEST(TextWindow, ScriptsSetTheDisplaySettingsOfItsView) {
    Shown shown = ShowDocument("hello");
    CTextView* view = shown.window->GetTextView();
    CAEDesc font;
    shown.window->GetPropertyData('NSTF', font, typeWildCard, 0, nullptr, nullptr);
    CAEDesc magnification;
    // Set as a double and read back below as a 32-bit float. 2.0 is exact in both, so the
    // conversion loses nothing.
    magnification.SetDouble(2.0f);
    CAEDesc tabWidth;
    tabWidth.SetSInt16(7);
    CAEDesc truth;
    truth.SetBoolean(true);
    CAEDesc family;
    family.SetCFString(view->GetFont()->familyName());
    // The array holds pointers to the descriptors above, which therefore have to outlive the loop.
    const std::pair<DescType, const CAEDesc*> settings[] = {
        {'NSTF', &font}, {'ptxf', &family}, {'TMAG', &magnification}, {'TabW', &tabWidth}, {'TabS', &truth},
        {'Curs', &truth}};
    for (const auto& [prop, value] : settings)
        EXPECT_TRUE(shown.window->SetProperty(prop, *value->Ptr(), 0, nullptr)) << prop;
    EXPECT_FLOAT_EQ(view->GetMagnification(), 2.0f);
    EXPECT_EQ(view->GetTabWidth(), 7);
    EXPECT_TRUE(view->GetShowTabStops());
    CAEDesc read;
    shown.window->GetPropertyData('TMAG', read, typeWildCard, 0, nullptr, nullptr);
    float value = 0;
    AEGetDescData(read.Ptr(), &value, sizeof value);
    EXPECT_FLOAT_EQ(value, 2.0f);
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}

// The window never gets a document and so has no view to carry the setting. The property code
// itself is one that is accepted once a view exists, so the error is errAENoSuchObject.
TEST(TextWindow, ADisplaySettingIsRefusedWithoutATextView) {
    SmartPtr<CTextWindow> window(new CTextWindow(true, true));
    CAEDesc magnification;
    magnification.SetDouble(2.0f);
    try {
        window->SetProperty('TMAG', *magnification.Ptr(), 0, nullptr);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& exception) {
        EXPECT_EQ(exception.GetError(), errAENoSuchObject);
    }
    window->Close(kAESaveOptionDontSave, nullptr);
}

// Stored ranges ({"start", "length"}) as the document keeps them.
ObjectRef<CFArrayRef> StoredRanges(const std::vector<std::pair<SInt32, SInt32>>& ranges) {
    auto array = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (const auto& [start, end] : ranges) {
        // The pairs come in as start and end but are stored as start and length: {10, 13} becomes
        // start 10, length 3.
        auto range = Adopt(CreateStoredRange(start, end - start));
        CFArrayAppendValue(array.Get(), range.Get());
    }
    // The local reference is given up on return, so the caller gets a separate one, typed as an
    // immutable array.
    return ObjectRef<CFArrayRef>(array.Get());
}

// Also used for plain offsets such as SelectionStart. The dictionaries passed in retain their
// values, so the number survives the release of the local reference.
void PutCount(CFMutableDictionaryRef state, CFStringRef key, SInt32 count) {
    auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &count));
    CFDictionarySetValue(state, key, number.Get());
}

// Shows that the stored arrays count only when the state also carries their counts. Both cases
// pass the same arrays; without counts the selection falls back to SelectionStart and
// SelectionEnd, and no folds are made.
TEST(TextWindow, TheStoredSelectionAndFoldRangesAreRestored) {
    struct Case {
        const char* name;
        SInt32 selectionCount;
        SInt32 foldCount;
        SInt32 expectedRanges;
        SInt32 expectedFolds;
    };
    const Case cases[] = {
        {"both counted", 2, 3, 2, 2},  // the fold past the end of the text is skipped
        {"not counted", 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Shown shown = ShowDocument(Lines(300).c_str());
        CTextView* view = shown.window->GetTextView();
        const SInt32 length = view->GetTextStorage()->GetTextLength();
        auto selection = StoredRanges({{view->GetLineOffset(2), view->GetLineOffset(2) + 3},
                                       {view->GetLineOffset(250), view->GetLineOffset(250) + 4}});
        // The second fold lies inside the first, and the third ends 10 characters past the text.
        // Skipping the third leaves 2 of 3, and CountAll must include the nested one to reach that
        // number.
        auto folds = StoredRanges({{view->GetLineOffset(10), view->GetLineOffset(20)},
                                   {view->GetLineOffset(12), view->GetLineOffset(14)},
                                   {length - 5, length + 10}});
        auto state = Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                     &kCFTypeDictionaryValueCallBacks));
        // Present in both cases, so the counted case also proves that the stored ranges take
        // precedence over this single range from 5 to 9.
        PutCount(state.Get(), CFSTR("SelectionStart"), 5);
        PutCount(state.Get(), CFSTR("SelectionEnd"), 9);
        // A count of 0 leaves the key out altogether; the case is about a missing count, not a
        // stored zero.
        if (c.selectionCount)
            PutCount(state.Get(), CFSTR("SelectionCount"), c.selectionCount);
        if (c.foldCount)
            PutCount(state.Get(), CFSTR("FoldCount"), c.foldCount);
        shown.window->GetFocusTextView()->ApplyDocumentState(state.Get(), nullptr, selection.Get(), folds.Get());
        OSErr err = noErr;
        // CopySelectionRanges hands the list to the caller, and the unique_ptr frees it at the end
        // of each pass.
        std::unique_ptr<CRangeList> ranges(view->CopySelectionRanges(&err));
        ASSERT_TRUE(ranges) << c.name;
        EXPECT_EQ(ranges->GetCount(), c.expectedRanges) << c.name;
        if (c.expectedRanges == 1) {
            SInt32 start = 0, end = 0;
            ranges->GetRange(0, &start, &end);
            EXPECT_EQ(start, 5) << c.name;
            EXPECT_EQ(end, 9) << c.name;
        }
        EXPECT_EQ(view->GetActivePEView()->group->collapsedFolds.CountAll(), c.expectedFolds) << c.name;
        shown.window->Close(kAESaveOptionDontSave, nullptr);
    }
}

}  // namespace

// The two selection codes are declared as 'ctxt' data. For the other three GetPropertyInfo returns
// 0, and type and size must read 0 as well, so nothing half declared slips through.
TEST(TextWindow, SelectionPropertiesAreTextsAndRecordOnlyCodesAreNoProperties) {
    Shown shown = ShowDocument("hello");
    struct Case {
        DescType prop;
        AEValueKind flags;
        DescType type;  // 0: none declared
        int size;
    };
    for (const Case& c : {Case{'pusl', 1, 'ctxt', -1}, Case{'sele', 1, 'ctxt', -1}, Case{'Colr', 0, 0, 0},
                          Case{'FcnP', 0, 0, 0}, Case{'SoLn', 0, 0, 0}}) {
        DescType type = 0;
        int size = 0;
        EXPECT_EQ(shown.window->GetPropertyInfo(c.prop, typeWildCard, &type, &size, 0, nullptr), c.flags);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
    }
    shown.window->Close(kAESaveOptionDontSave, nullptr);
}
