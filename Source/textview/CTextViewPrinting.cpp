// Printing a text view: its print settings (following the preferences until
// they are set explicitly), the print record laid out for the page from the
// whole text or the selection, and the hook that draws each printed line,
// with syntax colours when the settings ask for them.

#include "textview/CTextView.h"

#include "Graphics/NSColor.h"
#include "Graphics/NSFont.h"
#include "CoreFoundation/CFNumber.h"
#include "Graphics/TextLineLayout.h"
#include "documents/CTextDocument.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "textengine/CTextStorage.h"
#include "textengine/PEViewGroup.h"
#include "textview/CTextPagePrinter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Prints a text view by copying its text into a temporary engine record, laying that out for the
// page and passing it to the page printer with a drawing hook. The settings live in
// fPrintSettings, which is refreshed from the preferences until explicit options or a stored
// document state end that link. PrintPages creates the graphics delegate first, because
// PreparePrintRecord builds the print pane on it. PrintTextHook then draws each line, borrowing
// syntax colours from the storage's own record when text offsets agree between the two.
constexpr AEKeyword kPrintSelectionKey = 'OSel';
constexpr AEKeyword kDocumentFontKey = 'PDcF';
constexpr AEKeyword kFrameKey = 'Pfrm';
constexpr AEKeyword kHeadersKey = 'Phdr';
constexpr AEKeyword kLineNumbersKey = 'Pln#';
constexpr AEKeyword kTimeStampKey = 'Pstp';
constexpr AEKeyword kFullPathKey = 'Ppth';
constexpr AEKeyword kGutterKey = 'Pgut';
constexpr AEKeyword kColorKey = 'Pclr';
constexpr OSType kPrintDate = 'PrnD';
constexpr OSType kModificationDate = 'asmo';
constexpr float kLeftTextInset = 5;
// Seconds from the start of 1970 to the start of 2001, where CFAbsoluteTime begins: 11323 days of
// 86400 seconds.
constexpr CFAbsoluteTime kUnixEpochInAbsoluteTime = 978307200.0;

// Ties a key of the settings record to a preference name, which also serves as the key in a
// document state.
struct BooleanSetting {
    AEKeyword key;
    CFStringRef preference;
};

// Refreshing, saving and restoring all loop over this table, so a new row takes part in the three
// at once. JobOptionsOf and GetPrintOptions name their keys themselves and must be extended
// separately. The time stamp is an enumeration and is handled beside the table.
const BooleanSetting kBooleanSettings[] = {
    {kDocumentFontKey, CFSTR("PrintUsingDocumentFont")}, {kFrameKey, CFSTR("FramePrintingArea")},
    {kHeadersKey, CFSTR("PrintPageHeaders")},            {kLineNumbersKey, CFSTR("PrintLineNumbers")},
    {kFullPathKey, CFSTR("PrintFullPathname")},          {kGutterKey, CFSTR("PrintOneInchGutter")},
    {kColorKey, CFSTR("PrintColorSyntax")},
};

// The options a job reads from an options record (absent keys are false).
TextPrintJobOptions JobOptionsOf(const CAERecord& options) {
    TextPrintJobOptions job;
    job.frame = options.GetBoolean(kFrameKey, false, kAEFlagQuiet);
    job.headers = options.GetBoolean(kHeadersKey, false, kAEFlagQuiet);
    job.lineNumbers = options.GetBoolean(kLineNumbersKey, false, kAEFlagQuiet);
    // An absent key reads as typeNull and so counts as not the print date.
    job.timeStampIsPrintDate = options.GetEnum(kTimeStampKey, typeNull, kAEFlagQuiet) == kPrintDate;
    job.fullPath = options.GetBoolean(kFullPathKey, false, kAEFlagQuiet);
    job.oneInchGutter = options.GetBoolean(kGutterKey, false, kAEFlagQuiet);
    job.documentFont = options.GetBoolean(kDocumentFontKey, false, kAEFlagQuiet);
    return job;
}

// The width of the line-number column for count lines.
float LineNumberColumnWidth(NSFont* font, SInt32 count, bool hardNumbers) {
    // 1 line gives one digit, 999 give three and 1000 give four. The floor of 1 keeps the
    // logarithm defined for a count of zero.
    const int digits = int(std::log10(double(std::max<SInt32>(count, 1)))) + 1;
    // With digits 7 wide, 250 lines need 3 * 7 + 5 = 26.
    float width = float(digits * GetMaxDigitAdvance(font) + 5);
    if (hardNumbers) {
        const UniChar ellipsis = 0x2026;
        width += float(TextLineFont(font, true, false).AdvanceOf(&ellipsis, 1));
    }
    return width;
}

// Returns 0 when there is no document, no file, a path too long for the buffer or a failed stat.
// PreparePrintRecord then keeps the current time.
CFAbsoluteTime ModificationDateOf(CTextDocument* document) {
    OSErr err = noErr;
    auto url = document && document->HasFile() ? Adopt(document->CopyFileURL(&err)) : ObjectRef<CFURLRef>();
    UInt8 path[4096];
    struct stat info {};
    if (!url || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path) ||
        stat(reinterpret_cast<const char*>(path), &info) != 0)
        return 0;
    // A file changed at Unix time 978307260.5 gives 60.5.
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9 - kUnixEpochInAbsoluteTime;
}

// What the print hook needs while a job runs.
struct PrintHookContext {
    CTextView* view = nullptr;
    PEView* printPane = nullptr;
    PERec* storageRecord = nullptr;  // colours come from the storage's segment hook
    bool colour = false;
    // Says that an offset in the print record means the same character in the storage, without
    // which the colours would land on the wrong text.
    bool offsetsMatchStorage = false;
};

// The print record with its one pane, disposed however the job ends.
class StPrintRecord {
public:
    ~StPrintRecord() {
        // The pointer stays null when PreparePrintRecord fails, as that method disposes of its own
        // partial work.
        if (record) {
            // Views go before the record that holds them. Taking the first one each time avoids
            // stepping through a list that is shrinking.
            while (PECountViews(record) > 0)
                PEDisposeView(PEGetViewAt(record, 0), record);
            PEDispose(record);
        }
    }
    PERec* record = nullptr;
};

}  // namespace

// --- Settings ---------------------------------------------------------------------------

void CTextView::RefreshPrintSettings() {
    // Methods that read the settings call this first; once the settings are explicit it must not
    // overwrite them.
    if (!fPrintSettingsFollowPreferences)
        return;
    CPrefManager* prefs = CPrefManager::Shared();
    if (!prefs)
        return;
    try {
        for (const BooleanSetting& setting : kBooleanSettings)
            fPrintSettings.PutBoolean(setting.key, prefs->GetBoolean(setting.preference), 0);
        // Only 2 selects the print date. Any other number, an unset 0 included, selects the
        // modification date.
        const SInt16 mode = prefs->GetShort(CFSTR("PrintTimestampMode"));
        fPrintSettings.PutEnum(kTimeStampKey, mode == 2 ? kPrintDate : kModificationDate, 0);
    } catch (const Exception& exception) {
        // A failed preference is logged and not passed on, so the keys set before it keep their
        // new values and printing can go on.
        exception.LogAlways();
    }
}

// The settings' keys in a document state: the preferences they follow.
CFStringRef const kTimeStampStateKey = CFSTR("PrintTimestampMode");

void CTextView::PutPrintSettingsInState(CFMutableDictionaryRef state) {
    // Writing nothing is what lets a reopened document go on following the preferences, because
    // TakePrintSettingsFromState changes nothing when it finds no keys.
    if (fPrintSettingsFollowPreferences)
        return;
    for (const BooleanSetting& setting : kBooleanSettings)
        if (fPrintSettings.HasKey(setting.key))
            CFDictionarySetValue(state, setting.preference,
                                 fPrintSettings.GetBoolean(setting.key, false, kAEFlagQuiet) ? kCFBooleanTrue
                                                                                            : kCFBooleanFalse);
    if (fPrintSettings.HasKey(kTimeStampKey)) {
        // The inverse of the mapping used for reading: 2 for the print date, 1 for the
        // modification date.
        const SInt32 mode = fPrintSettings.GetEnum(kTimeStampKey, kPrintDate, kAEFlagQuiet) == kPrintDate ? 2 : 1;
        if (auto number = Adopt(CFNumberCreate(nullptr, kCFNumberSInt32Type, &mode)))
            CFDictionarySetValue(state, kTimeStampStateKey, number.Get());
    }
}

void CTextView::TakePrintSettingsFromState(CFDictionaryRef state) {
    if (!state)
        return;
    // Values are gathered apart from fPrintSettings, so a state with no usable entry changes
    // neither the settings nor the link to the preferences.
    CAETempRecord stored;
    for (const BooleanSetting& setting : kBooleanSettings) {
        const void* value = CFDictionaryGetValue(state, setting.preference);
        // An entry of another type is passed over as if it were absent.
        if (value && CFGetTypeID(value) == CFBooleanGetTypeID())
            stored.PutBoolean(setting.key, CFBooleanGetValue(static_cast<CFBooleanRef>(value)), 0);
    }
    const void* mode = CFDictionaryGetValue(state, kTimeStampStateKey);
    SInt32 value = 0;
    if (mode && CFGetTypeID(mode) == CFNumberGetTypeID() &&
        CFNumberGetValue(static_cast<CFNumberRef>(mode), kCFNumberSInt32Type, &value))
        stored.PutEnum(kTimeStampKey, value == 2 ? kPrintDate : kModificationDate, 0);
    if (stored.IsNull() || stored.CountItems() == 0)
        return;
    // The order matters. The refresh fills in keys the state lacks and works only while the link
    // is still on, then the stored values go over it, and only then is the link cut.
    RefreshPrintSettings();
    fPrintSettings.MergeParams(stored, true);
    fPrintSettingsFollowPreferences = false;
}

void CTextView::SetPrintOptions(const AERecord& options) {
    fPrintSettings.MergeParams(options, true);
    // From here on RefreshPrintSettings returns at once, so later preference changes no longer
    // reach this view.
    fPrintSettingsFollowPreferences = false;
    if (fDocument)
        fDocument->SetModified(true);
}

void CTextView::CopyPrintOptionsInto(CAERecord* out) {
    RefreshPrintSettings();
    if (out)
        out->MergeParams(fPrintSettings, true);
}

OSStatus CTextView::GetPrintOptions(bool all, AERecord* out) {
    try {
        RefreshPrintSettings();
        CAERecord& options = CAERecord::Over(*out);
        // A caller may pass a null descriptor, which has to become a record before keys can be put
        // into it.
        if (options.IsNull())
            options.MakeRecord(0);
        if (!all) {
            options.MergeParams(fPrintSettings, false);
            return noErr;
        }
        // With all set, each of these keys is written even if the settings lack it, as false; the
        // time stamp falls back to the print date.
        for (AEKeyword key : {kFrameKey, kHeadersKey, kLineNumbersKey, kGutterKey, kFullPathKey, kColorKey})
            options.PutBoolean(key, fPrintSettings.GetBoolean(key, false, kAEFlagQuiet), 0);
        options.PutEnum(kTimeStampKey, fPrintSettings.GetEnum(kTimeStampKey, kPrintDate, kAEFlagQuiet), 0);
        return noErr;
    } catch (const Exception& exception) {
        return exception.GetOSStatus();
    }
}

// Tries the abbreviated full path, then the window's title, then the document's name, and may
// still return null. The caller owns the string.
CFStringRef CTextView::CopyPrintTitle(const AERecord& options, bool windowTitleOnly) {
    if (!windowTitleOnly && fDocument && fDocument->HasFile() &&
        CAERecord::Over(options).GetBoolean(kFullPathKey, false, kAEFlagQuiet)) {
        OSErr err = noErr;
        // If the URL or the path cannot be had, control falls through to the window title.
        if (auto url = Adopt(fDocument->CopyFileURL(&err)))
            if (auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)))
                return CFStringCreateByAbbreviatingWithTildeInPath(nullptr, path);
    }
    CFStringRef title = nullptr;
    if (WindowRef window = GetWindowRef(); window && CopyWindowTitleAsCFString(window, &title) == noErr)
        return title;
    return fDocument ? fDocument->CopyDisplayName() : nullptr;
}

// --- The job ---------------------------------------------------------------------------

OSStatus CTextView::PrintPages(PMPrintSession session, PMPageFormat format, PMPrintSettings settings,
                               const AERecord& optionsRecord) {
    const CAERecord& options = CAERecord::Over(optionsRecord);
    // Declared outside the try block so that its destructor disposes of the record after success
    // and after failure alike.
    StPrintRecord print;
    try {
        PMRect page{};
        if (OSStatus status = PMGetAdjustedPageRect(format, &page))
            RaiseOSErr(CODE_LOCATION, status);
        TextPrintJob job;
        job.options = JobOptionsOf(options);
        CPrefManager* prefs = CPrefManager::Shared();
        NSFont* fallback = NSFont::userFixedPitchFontOfSize(12);
        // The document's own font wins if asked for, then the printing font set for the text's
        // language, then the 12 point fixed-pitch font.
        job.font = job.options.documentFont ? GetFont()
                   : prefs ? prefs->GetFontForLanguage(fTextStorage->GetLanguageCode(), CFSTR("XQPrintingFont"),
                                                       fallback)
                           : fallback;
        // Covers a null from the view or the preferences, since the line layout needs a font.
        if (!job.font)
            job.font = fallback;
        ObjectRef<NSFont*> font(job.font);
        job.tabWidth = GetTabWidth();
        // Spacing never goes below single: a preference of 0.8, or an unset 0, becomes 1.
        job.lineSpacing = std::max(1.0f, prefs ? prefs->GetFloat(CFSTR("EditorLineSpacingMultiplier")) : 1.0f);
        // Must come before PreparePrintRecord, which gives this delegate to the print pane.
        fPrintDelegate = std::make_unique<PEPrintGraphicsDelegate>(
            Rect(float(page.top), float(page.left), float(page.bottom), float(page.right)));
        OSStatus status = noErr;
        print.record = PreparePrintRecord(page, options, &job, &status);
        // A null record without a status still has to end as an error, so lack of memory stands
        // in.
        if (!print.record)
            RaiseOSErr(CODE_LOCATION, status ? status : memFullErr);
        auto name = Adopt(CopyPrintTitle(options, false));
        job.jobName = name;
        // The hook context lives on this stack frame, so it is valid only while PrintTextJob runs.
        PrintHookContext hook;
        hook.view = this;
        hook.printPane = PEGetMainView(print.record);
        hook.storageRecord = fTextStorage->GetRecord();
        // Colour is read from the view's settings, not from the options passed in, with the
        // preference as the default.
        hook.colour = fPrintSettings.GetBoolean(kColorKey, prefs && prefs->GetBoolean(CFSTR("PrintColorSyntax")),
                                                kAEFlagQuiet);
        // Equal length is taken to mean the same text. Several ranges joined to 200 characters out
        // of 1000 print without colours; a single selection still carries the whole text and keeps
        // them.
        hook.offsetsMatchStorage = print.record->textLength == fTextStorage->GetRecord()->textLength;
        job.hookReference = &hook;
        if (OSStatus printed = PrintTextJob(&job, session, format, settings))
            RaiseOSErr(CODE_LOCATION, printed);
        fPrintDelegate.reset();
        return noErr;
    } catch (const Exception& exception) {
        fPrintDelegate.reset();
        return exception.GetOSStatus();
    }
}

// On success the caller owns the record and its pane. On failure the result is null, with the
// reason in err.
PERec* CTextView::PreparePrintRecord(const PMRect& page, const CAERecord& options, TextPrintJob* job,
                                     OSStatus* err) {
    try {
        PERec* storageRecord = fTextStorage->GetRecord();
        // The gap is closed so that the storage's characters can be handed over as one run.
        PERemoveGap(storageRecord);
        SInt32 start = 0, end = 0;
        GetSelection(&start, &end);
        // An empty selection prints the whole text even if only the selection was asked for.
        const bool selectionOnly = options.GetBoolean(kPrintSelectionKey, false, kAEFlagQuiet) && start < end;
        std::unique_ptr<UniChar, decltype(&free)> joined(nullptr, &free);
        SInt32 joinedLength = 0;
        // Separate ranges have no single start and length, so their characters are joined into a
        // buffer that is freed on leaving.
        if (selectionOnly && HasMultipleSelection()) {
            OSErr copyErr = noErr;
            std::unique_ptr<CRangeList> ranges(CopySelectionRanges(&copyErr));
            if (ranges)
                joined.reset(fTextStorage->CopyCharsForRanges(ranges.get(), &joinedLength, &copyErr));
            if (!joined)
                RaiseOSErr(CODE_LOCATION, copyErr ? copyErr : memFullErr);
        }
        // A record of its own keeps the printing font, tabs and wrapping away from the editor's
        // panes. Until it is returned nobody else owns it, so each failure below must dispose of
        // it by hand.
        PERec* record = PENew(kPENewPrintRecord, this);
        if (!record)
            RaiseOSErr(CODE_LOCATION, memFullErr);
        *err = noErr;
        // A single selection also copies the whole text and is narrowed further down, which keeps
        // line numbers and offsets those of the document.
        const OSErr textErr = joined ? PESetText(joined.get(), joinedLength, record)
                                     : PESetText(PEGetContiguousText(storageRecord), storageRecord->textLength, record);
        const Rect frame(float(page.top), float(page.left), float(page.bottom), float(page.right));
        PEView* pane = textErr == noErr ? PENewView(fPrintDelegate.get(), &frame, record, this) : nullptr;
        if (!pane) {
            PEDispose(record);
            RaiseOSErr(CODE_LOCATION, textErr ? textErr : memFullErr);
        }
        if (OSStatus status = PESetFont(pane, job->font, job->lineSpacing, 1.0f)) {
            PEDisposeView(pane, record);
            PEDispose(record);
            RaiseOSErr(CODE_LOCATION, status);
        }
        PESetTabWidth(pane, std::max<SInt16>(job->tabWidth, 1));
        CPrefManager* prefs = CPrefManager::Shared();
        job->hardLineNumbers = prefs && prefs->GetBoolean(CFSTR("UseHardLineNumbersInSoftWrappedViews"));
        PESetHardLineNumbers(record, job->hardLineNumbers);
        if (IsSoftWrapped()) {
            // A page 540 wide with the one-inch gutter leaves 540 - 72 - 5 = 463; a number column
            // of 26 brings that to 437.
            float width = float(page.right - page.left) - (job->options.oneInchGutter ? 72 : 0) - kLeftTextInset;
            if (job->options.lineNumbers)
                width -= LineNumberColumnWidth(job->font, PEGetLineCount(ActivePane()), job->hardLineNumbers);
            const SInt16 mode = prefs ? prefs->GetShort(CFSTR("SoftWrapIndentation")) : 0;
            // Modes 2 and 3 both indent wrapped lines, and mode 3 adds one tab width.
            PESetWrapIndentation(record, mode == 2 || mode == 3, mode == 3 ? job->tabWidth : 0);
            PESetWrap(pane, kPEWrapToWindow, SInt32(std::floor(width)), true);
        }
        // The current time stands unless the options ask for the modification date and the file
        // can supply one.
        job->timeStamp = CFAbsoluteTimeGetCurrent();
        if (options.GetEnum(kTimeStampKey, typeNull, kAEFlagQuiet) == kModificationDate && fDocument)
            if (const CFAbsoluteTime modified = ModificationDateOf(fDocument); modified != 0)
                job->timeStamp = modified;
        // This points into the print record's text, so it must not be used once the record is
        // gone.
        job->text = PEGetContiguousText(record);
        job->start = 0;
        job->length = record->textLength;
        if (selectionOnly && !joined) {
            // The selection is widened to whole display lines of the print pane, so this has to
            // follow the wrapping.
            SInt32 first = PEGetLineStart(pane, start);
            // A selection that ends just after a break must not pull in the next line. In
            // "ab\ncd", selecting 0 to 3 gives first 0 and last 2, which prints only "ab".
            SInt32 last = end > first && PEGetLineStart(pane, end) == end ? end - 1 : PEGetLineEnd(pane, end);
            job->start = first;
            job->length = std::max<SInt32>(0, last - first);
        }
        job->firstLine = PEGetLineIndex(pane, job->start, true);
        job->lastLine = PEGetLineIndex(pane, job->start + job->length, true);
        job->record = record;
        job->hook = &CTextView::PrintTextHook;
        return record;
    } catch (const Exception& exception) {
        *err = exception.GetOSStatus();
        return nullptr;
    }
}

void CTextView::PrintTextHook(const UniChar* characters, long length, CGContextRef context, const CGPoint* origin,
                              void* reference) {
    auto* hook = static_cast<PrintHookContext*>(reference);
    // Without a line font nothing can be laid out, so the line is left blank and the log tells
    // why.
    if (!hook || !hook->printPane || !hook->printPane->group || !hook->printPane->group->lineFont) {
        DebugLogAppendUTF8(0, "*** CTextView::PrintTextHook was called without a view. This 'should never happen'\n");
        DebugLogAppendUTF8(0, "    but may indicate a bug. You will get blank pages instead of a crash log.\n");
        DebugLogAppendUTF8(0, "    Document location: (not logged)\n");
        DebugLogAppendUTF8(0, "    Please report it with the steps that led to it.\n");
        return;
    }
    PEViewGroup* group = hook->printPane->group;
    TextLineLayout layout(*group->lineFont, characters, SInt32(length), group->tabWidth);
    auto hookDraw = hook->storageRecord ? hook->storageRecord->views.hooks.drawTextSegment : nullptr;
    if (hook->colour && hook->offsetsMatchStorage && hookDraw) {
        PELineLayoutContext segment;
        segment.record = hook->storageRecord;
        segment.layout = &layout;
        segment.textOffset = SInt32(characters - hook->printPane->record->text);
        segment.length = SInt32(length);
        segment.plainTextColor = NSColor::blackColor();
        // The hook works on the layout, so it has to run before Draw. Text it leaves alone comes
        // out black.
        hookDraw(characters, SInt32(length), nullptr, &segment);
    }
    layout.Draw(context, origin->x, origin->y, TextLineColor{0, 0, 0, 1});
}
