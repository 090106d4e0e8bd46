/*
 * Shows in the status bar when the current document was last saved. The item listens to its text
 * view and to that view's document; messages about opening, saving, reverting or a changed disk
 * file make it build its text again and, if visible, have the bar laid out anew. The time comes
 * from the document or else from its file, and drawing and measuring use only the stored text.
 */
#include "editingwindow/DocumentDateStatusBarItem.h"

#include "CoreFoundation/CFDateFormatter.h"
#include "CoreFoundation/CFLocale.h"
#include "documents/CTextDocument.h"
#include "editingwindow/CTextStatusItemBar.h"
#include "editingwindow/StatusItemDrawing.h"
#include "foundation/BroadcastMessages.h"
#include "textview/CTextView.h"
#include "windows/MStatusBarItemManager.h"

#include <sys/stat.h>

namespace {

constexpr float kMargin = 10;

// The locale's formatter, made once (null when it cannot be).
CFDateFormatterRef SavedDateFormatter() {
    // The static is initialised on the first call only, so a later change of locale is not picked
    // up, and a null result stays null.
    static CFDateFormatterRef formatter = [] {
        auto locale = Adopt(CFLocaleCopyCurrent());
        return CFDateFormatterCreate(nullptr, locale, kCFDateFormatterShortStyle, kCFDateFormatterMediumStyle);
    }();
    return formatter;
}

bool IsDocumentDateMessage(CFStringRef message) {
    // These comparisons are of pointers, not of text: only the shared constants themselves match,
    // not an equal string made elsewhere.
    return message == kMsgDocumentOpenComplete || message == kMsgDocumentSaved || message == kMsgDocumentReverted ||
           message == kMsgDocumentDiskFileChanged || message == kMsgDocNeedsStatusBarRedraw;
}

}  // namespace

CFStringRef CopyLastSavedText(CFAbsoluteTime saved) {
    CFDateFormatterRef formatter = SavedDateFormatter();
    if (!formatter)
        return nullptr;
    // Zero stands for no known save time, which is also what FileModificationTime returns on
    // failure.
    if (saved == 0)
        return CopyStatusItemText(CFSTR("NEVER_SAVED"));
    auto time = Adopt(CFDateFormatterCreateStringWithAbsoluteTime(nullptr, formatter, saved));
    auto format = Adopt(CopyStatusItemText(CFSTR("LAST_SAVED_FORMAT")));
    return CFStringCreateWithFormat(nullptr, nullptr, format, time.Get());
}

DocumentDateStatusBarItem::DocumentDateStatusBarItem(OSStatus* status, MStatusBarItemManager* bar, CTextView* view)
    : CStatusBarItem(status, bar, 'DDat', nullptr, false, false, 0), fView(view) {
    if (fView) {
        fView->AddListener(this);
        if (CTextDocument* document = fView->GetDocument()) {
            document->AddListener(this);
            UpdateText();
        }
    }
    SetStatusItemHelpText(this, CFSTR("STATUSBAR_DOCDATE"));
}

// A document read from its file and not saved since was last saved when
// its file was written: the file's modification time (0 when unreadable).
static CFAbsoluteTime FileModificationTime(CDocument* document) {
    OSErr err = noErr;
    auto url = Adopt(document->CopyFileURL(&err));
    auto path = Adopt(url ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr);
    struct stat info;
    if (!path || stat(CFStringGetUTF8(path).c_str(), &info) != 0)
        return 0;
    // File times count from 1970 and CFAbsoluteTime from 2001, 978307200 seconds later: a file
    // time of 978307260.5 becomes 60.5.
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9 - kCFAbsoluteTimeIntervalSince1970;
}

void DocumentDateStatusBarItem::UpdateText() {
    CTextDocument* document = fView ? fView->GetDocument() : nullptr;
    // Without a document the present time is shown.
    CFAbsoluteTime saved = document ? document->GetLastSavedTime() : CFAbsoluteTimeGetCurrent();
    if (document && saved == 0 && document->HasFile())
        saved = FileModificationTime(document);
    fText = Adopt(CopyLastSavedText(saved));
}

void DocumentDateStatusBarItem::ListenToMessage(CFStringRef message, TObject* object, void* param) {
    // This comes first because UpdateText reads fView.
    if (ForgetViewGoingAway(message, param, fView)) {
        return;
    }
    if (IsDocumentDateMessage(message)) {
        // The text is renewed even while the item is hidden; only the layout, which depends on the
        // text's width, waits for visibility.
        UpdateText();
        if (IsVisible())
            GetManager()->LayoutItems(true, this);
        return;
    }
    CStatusBarItem::ListenToMessage(message, object, param);
}

// Draw takes the same margin off each side, so a text 80 wide asks for 100 and is drawn in 80.
float DocumentDateStatusBarItem::GetContentWidth() { return StatusItemTextWidth(fText, false) + 2 * kMargin; }

void DocumentDateStatusBarItem::Draw(Rect rect, bool, CGContextRef context) {
    DrawStatusItemText(fText, rect.left + kMargin, rect.right - kMargin, rect.top + 12,
                       GetManager()->GetActiveState() != 0, context);
}
