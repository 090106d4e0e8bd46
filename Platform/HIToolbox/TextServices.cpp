/*
 * Turns the toolkit's input-method events into synchronous Carbon events about the one active
 * document. TranslateInputMethod is the way in: a composition goes through TranslateComposition
 * and SendUpdate, a query through AnswerQuery, which asks the document for its selection, text,
 * font and caret point. Both paths build DocumentEvents, which read gActiveDocument for the
 * reference value, so a document must be made and activated before anything flows. Documents()
 * owns the records, and public calls that take a handle look it up there before using it.
 */
#include "HIToolbox/TextServices.h"

#include "Graphics/NSFontQt.h"
#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/MacWindowInternal.h"
#include "HIToolbox/TextServicesInternal.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTextCharFormat>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

struct TSMDocument {
    void* refCon = nullptr;
    std::map<OSType, std::vector<UInt8>> properties;
};

// The key is the record's own address, which is also the handle the application holds, so a handle
// can be checked without being dereferenced.
std::map<TSMDocument*, std::unique_ptr<TSMDocument>>& Documents() {
    static std::map<TSMDocument*, std::unique_ptr<TSMDocument>> documents;
    return documents;
}

TSMDocument* gActiveDocument = nullptr;

// Yields null for a null or unknown handle, without reading through it.
TSMDocument* Known(TSMDocumentID document) {
    auto* record = static_cast<TSMDocument*>(document);
    return Documents().count(record) ? record : nullptr;
}

void ForgetIfActive(TSMDocument* record) {
    if (gActiveDocument == record)
        gActiveDocument = nullptr;
}

// An event of the active document for the dispatcher, 'tsrc' set.
struct DocumentEvent {
    StEventRef event;
    // The reference value is taken at construction, from the document active at that moment. With
    // none active the parameter is still set, to null.
    DocumentEvent(EventClass eventClass, UInt32 kind) : event(eventClass, kind) {
        void* refCon = gActiveDocument ? gActiveDocument->refCon : nullptr;
        SetEventParameter(event, kEventParamTextInputSendRefCon, typeVoidPtr, sizeof refCon, &refCon);
    }
    OSStatus Send() { return SendEventToEventTarget(event, GetEventDispatcherTarget()); }
};

bool SelectedRange(CFRange* range) {
    DocumentEvent ask(kEventClassTSMDocumentAccess, kEventTSMDocumentAccessGetSelectedRange);
    return ask.Send() == noErr &&
           GetEventParameter(ask.event, kEventParamTSMDocAccessReplyCharacterRange, typeCFRange, nullptr,
                             sizeof *range, nullptr, range) == noErr;
}

// A failed question counts as length 0, which makes the surrounding text in AnswerQuery empty.
CFIndex DocumentLength() {
    DocumentEvent ask(kEventClassTSMDocumentAccess, kEventTSMDocumentAccessGetLength);
    CFIndex length = 0;
    if (ask.Send() != noErr ||
        GetEventParameter(ask.event, kEventParamTSMDocAccessCharacterCount, typeCFIndex, nullptr, sizeof length,
                          nullptr, &length) != noErr)
        return 0;
    return length;
}

QString Characters(CFRange range) {
    if (range.length <= 0)
        return QString();
    std::vector<UniChar> buffer(size_t(range.length));
    DocumentEvent ask(kEventClassTSMDocumentAccess, kEventTSMDocumentAccessGetCharacters);
    SetEventParameter(ask.event, kEventParamTSMDocAccessSendCharacterRange, typeCFRange, sizeof range, &range);
    UniChar* data = buffer.data();
    // The parameter carries the buffer's address, not its contents: the handler writes the
    // characters straight into buffer, which must stay alive and unresized until Send returns.
    SetEventParameter(ask.event, kEventParamTSMDocAccessSendCharactersPtr, typePtr, sizeof data, &data);
    if (ask.Send() != noErr)
        return QString();
    return QString(reinterpret_cast<const QChar*>(buffer.data()), int(buffer.size()));
}

// The parts of the composition to show: the preedit as raw text, and the
// caret where the input method puts it (offsets in bytes of the whole text).
std::vector<TextRange> HighlightsOf(const QInputMethodEvent& event, int preeditStart) {
    std::vector<TextRange> ranges;
    const int preeditEnd = preeditStart + int(event.preeditString().size());
    // Offsets double because a UTF-16 unit takes two bytes. With two committed characters ahead of
    // a three-character preedit, preeditStart is 2, preeditEnd is 5 and the raw range covers bytes
    // 4 to 10.
    ranges.push_back({preeditStart * 2, preeditEnd * 2, kTSMRawText});
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            // The caret is given relative to the preedit, and the clamp keeps it inside. In the
            // example above, a start of 1 gives byte 6.
            const int at = std::clamp(preeditStart + attribute.start, preeditStart, preeditEnd) * 2;
            ranges.push_back({at, at, kTSMCaretPosition});
        } else if (attribute.type == QInputMethodEvent::TextFormat && attribute.length > 0) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            // A background brush marks the part being converted. Formats without one add no range,
            // as the raw range already covers them.
            if (format.background().style() != Qt::NoBrush) {
                const int start = preeditStart + attribute.start;
                ranges.push_back({start * 2, (start + attribute.length) * 2, kTSMSelectedConvertedText});
            }
        }
    }
    return ranges;
}

// With replace given, only the text and the range are sent; fixedCharacters and highlights are
// then ignored.
OSStatus SendUpdate(const QString& text, int fixedCharacters, const std::vector<TextRange>& highlights,
                    const CFRange* replace) {
    DocumentEvent update(kEventClassTextInput, kEventTextInputUpdateActiveInputArea);
    SetEventParameter(update.event, kEventParamTextInputSendText, typeUnicodeText, ByteCount(text.size()) * 2,
                      text.utf16());
    if (replace) {
        SetEventParameter(update.event, kEventParamTextInputSendReplaceRange, typeCFRange, sizeof *replace, replace);
    } else {
        const SInt32 fixBytes = fixedCharacters * 2;
        SetEventParameter(update.event, kEventParamTextInputSendFixLen, typeLongInteger, sizeof fixBytes, &fixBytes);
        if (!highlights.empty()) {
            const SInt16 count = SInt16(highlights.size());
            // TextRangeArray already holds one range, so three ranges take its size plus two more
            // TextRange.
            std::vector<char> block(TextRangeArraySize(count));
            auto* array = reinterpret_cast<TextRangeArray*>(block.data());
            array->fNumOfRanges = count;
            std::copy(highlights.begin(), highlights.end(), array->fRange);
            SetEventParameter(update.event, kEventParamTextInputSendHiliteRng, typeTextRangeArray,
                              ByteCount(block.size()), block.data());
        }
    }
    return update.Send();
}

bool TranslateComposition(const QInputMethodEvent& event) {
    const QString commit = event.commitString();
    const QString preedit = event.preeditString();
    if (event.replacementLength() > 0) {
        CFRange selection{0, 0};
        if (!SelectedRange(&selection))
            return false;
        // replacementStart counts from the selection and can be negative: with the selection at
        // 10, a start of -3 and a length of 3, characters 7 to 9 are replaced.
        const CFRange replace{std::max<CFIndex>(0, selection.location + event.replacementStart()),
                              event.replacementLength()};
        // The commit goes first because it replaces the confirmed text. The preedit follows as an
        // update of its own with nothing fixed, so its highlights start at 0.
        SendUpdate(commit, 0, {}, &replace);
        if (!preedit.isEmpty())
            SendUpdate(preedit, 0, HighlightsOf(event, 0), nullptr);
        return true;
    }
    const QString text = commit + preedit;
    const std::vector<TextRange> highlights =
        preedit.isEmpty() ? std::vector<TextRange>() : HighlightsOf(event, int(commit.size()));
    // Only eventNotHandledErr means that nobody took the text; another error from a handler still
    // counts as handled.
    return SendUpdate(text, int(commit.size()), highlights, nullptr) != eventNotHandledErr;
}

// The caret's rectangle in the widget: the bottom of the line at the
// composition's start, as the text reports it on the screen.
QRect CursorRectangle(MacWindow* window) {
    DocumentEvent ask(kEventClassTextInput, kEventTextInputOffsetToPos);
    const SInt32 offset = 0;
    SetEventParameter(ask.event, kEventParamTextInputSendTextOffset, typeLongInteger, sizeof offset, &offset);
    // Vertical comes first to match the layout of a QuickDraw point, as the reply is copied here
    // as raw bytes.
    struct {
        SInt16 v, h;
    } point{0, 0};
    if (ask.Send() != noErr || GetEventParameter(ask.event, kEventParamTextInputReplyPoint, typeQDPoint, nullptr,
                                                 sizeof point, nullptr, &point) != noErr)
        return QRect();
    // Subtracting the content's origin makes the screen point local, and the menu bar's height is
    // added to get from the content to the widget. For v 130, a content top of 100 and a menu bar
    // of 20, y is 50 and the rectangle starts at 34.
    const int x = point.h - window->content.left();
    const int y = point.v - window->content.top() + window->menuBarHeight;
    return QRect(x, y - 16, 1, 16);
}

QFont DocumentFont() {
    DocumentEvent ask(kEventClassTSMDocumentAccess, kEventTSMDocumentAccessGetFont);
    const NSFont* font = nullptr;
    if (ask.Send() != noErr || GetEventParameter(ask.event, kEventParamTSMDocAccessReplyFont, typeCTFontRef, nullptr,
                                                 sizeof font, nullptr, &font) != noErr ||
        !font)
        return QFont();
    return NSFontGetQFont(font);
}

// The text around the selection that the input method may read.
constexpr CFIndex kSurroundingCharacters = 256;

void AnswerQuery(MacWindow* window, QInputMethodQueryEvent* query) {
    const Qt::InputMethodQueries asked = query->queries();
    CFRange selection{0, 0};
    const bool hasSelection = SelectedRange(&selection);
    // Caret and anchor are reported relative to this start of the surrounding text. For a
    // selection at 300 of length 5, from is 44, the anchor 256 and the cursor 261.
    const CFIndex from = std::max<CFIndex>(0, selection.location - kSurroundingCharacters);
    for (int bit = 0; bit < 32; ++bit) {
        const auto one = Qt::InputMethodQuery(1 << bit);
        if (!(asked & one))
            continue;
        switch (one) {
        case Qt::ImEnabled:
            query->setValue(one, true);
            break;
        case Qt::ImCursorRectangle:
            query->setValue(one, CursorRectangle(window));
            break;
        case Qt::ImFont:
            query->setValue(one, DocumentFont());
            break;
        case Qt::ImCursorPosition:
            query->setValue(one, int(hasSelection ? selection.location + selection.length - from : 0));
            break;
        case Qt::ImAnchorPosition:
            query->setValue(one, int(hasSelection ? selection.location - from : 0));
            break;
        case Qt::ImSurroundingText: {
            // The cap keeps the request within the text. If it falls before from, the length is
            // negative and Characters returns an empty string.
            const CFIndex to =
                std::min(DocumentLength(), selection.location + selection.length + kSurroundingCharacters);
            query->setValue(one, Characters(CFRange{from, to - from}));
            break;
        }
        case Qt::ImCurrentSelection:
            query->setValue(one, Characters(selection));
            break;
        default:
            break;
        }
    }
    query->accept();
}

}  // namespace

OSStatus NewTSMDocument(void* refCon, TSMDocumentID* outDocument) {
    if (!outDocument)
        return paramErr;
    auto document = std::make_unique<TSMDocument>();
    document->refCon = refCon;
    *outDocument = document.get();
    Documents().emplace(document.get(), std::move(document));
    return noErr;
}

OSStatus DeleteTSMDocument(TSMDocumentID document) {
    TSMDocument* record = Known(document);
    if (!record)
        return tsmInvalidDocIDErr;
    // Must come before the erase, which destroys the record and would leave gActiveDocument
    // dangling.
    ForgetIfActive(record);
    Documents().erase(record);
    return noErr;
}

OSStatus ActivateTSMDocument(TSMDocumentID document) {
    TSMDocument* record = Known(document);
    if (!record)
        return tsmInvalidDocIDErr;
    // Set before the update below, because the queries that the update prompts are answered for
    // gActiveDocument.
    gActiveDocument = record;
    if (qGuiApp)
        QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    return noErr;
}

OSStatus DeactivateTSMDocument(TSMDocumentID document) {
    TSMDocument* record = Known(document);
    if (!record)
        return tsmInvalidDocIDErr;
    ForgetIfActive(record);
    return noErr;
}

OSStatus FixTSMDocument(TSMDocumentID document) {
    TSMDocument* record = Known(document);
    if (!record)
        return tsmInvalidDocIDErr;
    // The application has a single input method, so resetting it for an inactive document would
    // end the composition of another one.
    if (record == gActiveDocument && qGuiApp)
        QGuiApplication::inputMethod()->reset();
    return noErr;
}

TSMDocumentID TSMGetActiveDocument() { return gActiveDocument; }

OSStatus TSMGetDocumentRefCon(TSMDocumentID document, void** outRefCon) {
    TSMDocument* record = Known(document);
    if (!record || !outRefCon)
        return record ? OSStatus(paramErr) : OSStatus(tsmInvalidDocIDErr);
    *outRefCon = record->refCon;
    return noErr;
}

OSStatus TSMSetDocumentProperty(TSMDocumentID document, OSType property, UInt32 size, const void* data) {
    TSMDocument* record = Known(document);
    if (!record)
        return tsmInvalidDocIDErr;
    // Null data is accepted with size 0, which stores an empty property; a later read finds it
    // with a count of 0 instead of reporting it missing.
    if (size > 0 && !data)
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    record->properties[property].assign(bytes, bytes + size);
    return noErr;
}

OSStatus TSMGetDocumentProperty(TSMDocumentID document, OSType property, UInt32 size, UInt32* actualSize,
                                void* data) {
    TSMDocument* record = Known(document);
    if (!record)
        return tsmInvalidDocIDErr;
    const auto found = record->properties.find(property);
    if (found == record->properties.end())
        return tsmDocPropertyNotFoundErr;
    const auto count = static_cast<UInt32>(found->second.size());
    // Written before the size check, so a caller can pass size 0 with null data to learn how much
    // to allocate, then call again.
    if (actualSize)
        *actualSize = count;
    if (size < count || (count > 0 && !data))
        return tsmDocPropertyBufferTooSmallErr;
    std::copy(found->second.begin(), found->second.end(), static_cast<UInt8*>(data));
    return noErr;
}

bool TranslateInputMethod(MacWindow* window, QEvent* event) {
    // Without an active document the event is left untouched, and the caller learns that it was
    // not taken.
    if (!gActiveDocument)
        return false;
    if (event->type() == QEvent::InputMethod) {
        TranslateComposition(*static_cast<QInputMethodEvent*>(event));
        event->accept();
        return true;
    }
    if (event->type() == QEvent::InputMethodQuery) {
        AnswerQuery(window, static_cast<QInputMethodQueryEvent*>(event));
        return true;
    }
    return false;
}
