/*
 * Keeps a ring of texts in step with the system clipboard. Text put, copied or cut goes into the
 * entry at fCurrent, after a step to the next entry when this one is occupied and nothing is
 * appended; PublishToScrap then promises it to the system, and KeepPromise delivers it on demand.
 * The other way, SyncFromScrap runs before a paste or a read and takes in foreign text. Both
 * directions share fCurrent and fChangePending: a publication must end in RecordCurrentScrap, or
 * the next synchronisation would take our own text for foreign text.
 */
#include "textview/CClipboardManager.h"

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFData.h"
#include "foundation/CPrefManager.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"
#include "foundation/StFlag.h"
#include "textview/CTextView.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The system clipboard's flavours, by the scrap types they stand for.
const CFStringRef kUTF8Flavor = CFSTR("public.utf8-plain-text");                    // 'utf8'
const CFStringRef kUTF16Flavor = CFSTR("public.utf16-plain-text");                  // 'utxt' (little-endian)
const CFStringRef kUTF16ExternalFlavor = CFSTR("public.utf16-external-plain-text"); // 'ut16' (byte-order mark)
const CFStringRef kMacRomanFlavor = CFSTR("com.apple.traditional-mac-plain-text");  // 'TEXT'
const CFStringRef kLanguageFlavor = CFSTR("com.orvane.Quillet.clipboard-language"); // 'XQLM'
const CFStringRef kMarkerFlavor = CFSTR("com.orvane.Quillet.clipboard-marker");
constexpr OSType kMarkerValue = '!Qlt';

const PasteboardItemID kScrapItem = reinterpret_cast<PasteboardItemID>(1);

std::atomic<CClipboardManager*> gSharedManager{nullptr};

struct FreeCharacters {
    void operator()(UniChar* characters) const { std::free(characters); }
};
using StCharacters = std::unique_ptr<UniChar[], FreeCharacters>;

ObjectRef<CFDataRef> ScrapData(PasteboardRef scrap, CFStringRef flavor, OSStatus* err) {
    CFDataRef data = nullptr;
    *err = PasteboardCopyItemFlavorData(scrap, kScrapItem, flavor, &data);
    return Adopt(data);
}

bool ScrapHasFlavor(PasteboardRef scrap, CFStringRef flavor) {
    PasteboardFlavorFlags flags = 0;
    return PasteboardGetItemFlavorFlags(scrap, kScrapItem, flavor, &flags) == noErr;
}

// The bytes are decoded as they stand: the final false tells CFString that they are not an
// external representation, so a byte-order mark is not interpreted. Missing data, or bytes invalid
// in the encoding, give null, which lets CopyScrapText try the next flavour.
ObjectRef<CFStringRef> Decode(CFDataRef data, CFStringEncoding encoding) {
    if (!data)
        return nullptr;
    return Adopt(CFStringCreateWithBytes(nullptr, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, false));
}

OSStatus PutBytes(PasteboardRef scrap, CFStringRef flavor, const UInt8* bytes, CFIndex length,
                  PasteboardFlavorFlags flags) {
    ObjectRef<CFDataRef> data = Adopt(CFDataCreate(nullptr, bytes, length));
    if (!data)
        return memFullErr;
    return PasteboardPutItemFlavor(scrap, kScrapItem, flavor, data, flags);
}

// Writes the most significant byte first whatever the processor's byte order, so 'null' goes out
// as the bytes n, u, l, l. SyncFromScrap puts the four bytes together in the same order.
OSStatus PutOSType(PasteboardRef scrap, CFStringRef flavor, OSType value, PasteboardFlavorFlags flags) {
    UInt8 bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<UInt8>(value >> (24 - 8 * i));
    return PutBytes(scrap, flavor, bytes, 4, flags);
}

bool IsIndentWhitespace(UniChar c) { return c == '\t' || c == '\f' || c == ' '; }

bool IsNewline(UniChar c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

std::u16string Characters(CFStringRef text) {
    std::u16string out(static_cast<size_t>(CFStringGetLength(text)), u'\0');
    CFStringGetCharacters(text, CFRangeMake(0, CFStringGetLength(text)), reinterpret_cast<UniChar*>(out.data()));
    return out;
}

std::u16string LeadingWhitespace(const std::u16string& line) {
    size_t n = 0;
    while (n < line.size() && IsIndentWhitespace(line[n]))
        ++n;
    return line.substr(0, n);
}

}  // namespace

// Each entry starts as an empty mutable string, which later code appends to or replaces without a
// null test. If PasteboardCreate fails, fScrap stays null: ScrapHasChanged then reports no change
// and PublishToScrap returns paramErr, while texts still go in and out of the ring.
CClipboardManager::CClipboardManager() {
    for (Entry& entry : fClipboards)
        entry.text = Adopt(CFStringCreateMutable(nullptr, 0));
    PasteboardRef scrap = nullptr;
    PasteboardCreate(kPasteboardClipboard, &scrap);
    fScrap = Adopt(scrap);
    gSharedManager = this;
}

// The promise keeper was given this raw pointer as its context, so promises must be resolved while
// the entries still exist.
CClipboardManager::~CClipboardManager() {
    CallInScrapPromises();  // the system clipboard keeps the text after we are gone
    CClipboardManager* self = this;
    gSharedManager.compare_exchange_strong(self, nullptr);
}

CClipboardManager* CClipboardManager::Shared() { return gSharedManager; }

bool CClipboardManager::PutTextOnShared(CFStringRef text) {
    CClipboardManager* manager = Shared();
    if (!manager)
        return false;
    manager->PutText(false, text);
    return true;
}

// ---------------------------------------------------------------------------
// Putting text

OSErr CClipboardManager::PutText(bool append, CFStringRef text) {
    if (!text)
        return paramErr;
    if (append) {
        CFStringAppend(fClipboards[fCurrent].text, text);
    } else {
        // Foreign text is taken in first so that it gets its own place in the ring. With text in
        // entry 2 and a foreign text waiting, the foreign one goes to entry 3 and the text put
        // here to entry 4.
        SyncFromScrap();
        if (CFStringGetLength(fClipboards[fCurrent].text) != 0)
            Rotate(1, true);
        CFStringReplaceAll(fClipboards[fCurrent].text, text);
    }
    fClipboards[fCurrent].language = kNoLanguage;
    RecordCurrentScrap();
    PublishToScrap();
    return noErr;
}

OSErr CClipboardManager::PutCharacters(bool append, const UniChar* characters, long length) {
    if (length < 0 || (!characters && length > 0))
        return paramErr;
    // The string only borrows the caller's characters, and kCFAllocatorNull keeps it from freeing
    // them. That suffices because PutText copies them into the entry before it returns.
    ObjectRef<CFStringRef> text =
        Adopt(CFStringCreateWithCharactersNoCopy(nullptr, characters, length, kCFAllocatorNull));
    if (!text)
        return memFullErr;
    return PutText(append, text);
}

OSErr CClipboardManager::SetText(SInt16 index, CFStringRef text) {
    if (index < 0 || index >= kClipboardCount)
        return errAEIllegalIndex;
    if (!text)
        return paramErr;
    CFStringReplaceAll(fClipboards[index].text, text);
    if (index == fCurrent)
        ContentsChanged();
    return noErr;
}

// ---------------------------------------------------------------------------
// Copying and cutting

OSStatus CClipboardManager::CopyFromView(bool append, bool cut, long start, long end, const CRangeList* ranges,
                                         CTextView* view) {
    if (!view)
        return paramErr;
    CTextStorage* storage = view->GetTextStorage();
    StCharacters characters;
    SInt32 length = 0;
    if (ranges) {
        OSErr err = noErr;
        characters.reset(storage->CopyCharsForRanges(ranges, &length, &err));
        if (!characters)
            return err ? err : OSStatus(memFullErr);
        start = 0;
    } else {
        if (end < start)
            return paramErr;
        length = static_cast<SInt32>(end - start);
        // At least one unit is requested, because malloc(0) may return null and an empty range
        // would then look like a memory failure.
        characters.reset(static_cast<UniChar*>(std::malloc(sizeof(UniChar) * size_t(length > 0 ? length : 1))));
        if (!characters)
            return memFullErr;
        SInt32 copied = 0;
        if (OSErr err = storage->GetChars(characters.get(), length, SInt32(start), SInt32(end), &copied))
            return err;
    }
    ObjectRef<CFStringRef> text =
        Adopt(CFStringCreateWithCharactersNoCopy(nullptr, characters.get(), length, kCFAllocatorNull));
    if (!text)
        return memFullErr;
    if (!append && !IsClipboardEmpty())
        Rotate(1, true);
    Entry& entry = fClipboards[fCurrent];
    // The language is read before the cut below, which may change what lies at that offset.
    entry.language = storage->GetLanguageCodeAtOffset(SInt32(start));
    if (append)
        CFStringAppend(entry.text, text);
    else
        CFStringReplaceAll(entry.text, text);
    // The cut deletes the view's selection, not the range or list passed in, so a caller that cuts
    // must make the two match. It comes after the entry is filled, so that an earlier failure
    // leaves the document untouched.
    if (cut)
        view->PerformWithSelectionHidden(true, [view]() -> void* {
            view->DeleteSelection();
            return nullptr;
        });
    RecordCurrentScrap();
    PublishToScrap();
    return noErr;
}

OSStatus CClipboardManager::CopySelection(bool append, CTextView* view) { return TakeSelection(append, false, view); }

OSStatus CClipboardManager::CutSelection(bool append, CTextView* view) { return TakeSelection(append, true, view); }

OSStatus CClipboardManager::TakeSelection(bool append, bool cut, CTextView* view) {
    if (!view)
        return paramErr;
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    // CopyFromView would accept the empty range and put empty text on the clipboard, so an empty
    // selection ends here with success and leaves the clipboard as it was.
    if (start == end)
        return noErr;
    return CopyFromView(append, cut, start, end, nullptr, view);
}

OSStatus CClipboardManager::CopyRange(bool append, long start, long end, CTextView* view) {
    return CopyFromView(append, false, start, end, nullptr, view);
}

OSStatus CClipboardManager::CopyRanges(bool append, const CRangeList* ranges, CTextView* view) {
    return CopyFromView(append, false, 0, 0, ranges, view);
}

OSStatus CClipboardManager::CutRanges(bool append, const CRangeList* ranges, CTextView* view) {
    return CopyFromView(append, true, 0, 0, ranges, view);
}

// ---------------------------------------------------------------------------
// Pasting

OSStatus CClipboardManager::PasteWithOptions(CTextView* view, UInt32 options) {
    if (!view)
        return paramErr;
    SyncFromScrap();
    const bool column = (options & kPasteAsColumn) != 0;
    CFStringRef clipboard = fClipboards[fCurrent].text;
    ObjectRef<CFStringRef> text(static_cast<CFStringRef>(clipboard));
    if (options & kPasteReindented)
        text = Adopt(ReindentTextForPaste(clipboard, view));
    const CFIndex length = CFStringGetLength(text);
    std::vector<UniChar> characters(static_cast<size_t>(length));
    CFStringGetCharacters(text, CFRangeMake(0, length), characters.data());
    // The undo step is prepared before the text is inserted, so a refusal ends the paste with
    // nothing inserted; a failed insertion below throws the prepared step away.
    if (!view->PrepareUndoForInsert(column ? CFSTR("Paste Column") : CFSTR("Paste"), characters.data(),
                                    SInt32(length), column))
        return userCanceledErr;
    CTextStorage* storage = view->GetTextStorage();
    const bool wasEmpty = storage->GetTextLength() == 0;
    const OSType languageBefore = storage->GetLanguageCode();
    OSStatus err = noErr;
    if (column) {
        err = view->InsertTextAsColumn(text, nullptr, false);
    } else {
        err = view->InsertText(text, nullptr, (options & kPasteAndSelect) != 0);
        if (err == noErr)
            view->ScrollSelectionIntoView(true, false);
    }
    if (err != noErr) {
        storage->DiscardLastUndo();
        return err;
    }
    // The clipboard's language is applied only to a document that was empty, has no explicit
    // language and kept its language through the insertion. ScrapHasLanguage sees four bytes even
    // for kNoLanguage, so the entry's value is tested as well before it is set.
    if (wasEmpty && storage->GetLanguageCode() == languageBefore && !storage->IsLanguageExplicit() &&
        ScrapHasLanguage()) {
        SyncFromScrap();
        const OSType language = fClipboards[fCurrent].language;
        if (language != kNoLanguage)
            storage->SetLanguage(language, false);
    }
    view->ExtendUndoRangeToSelection();
    return noErr;
}

OSStatus CClipboardManager::Paste(CTextView* view, bool select) {
    return PasteWithOptions(view, select ? UInt32(kPasteAndSelect) : 0);
}

OSStatus CClipboardManager::PasteColumn(CTextView* view) { return PasteWithOptions(view, kPasteAsColumn); }

OSStatus CClipboardManager::PasteReindented(CTextView* view) { return PasteWithOptions(view, kPasteReindented); }

// Replaces the indentation shared by the pasted lines with that of a reference line in the
// document. Lines indented by one and by two tabs, pasted at the start of a line indented by four
// spaces, come out with four spaces and with four spaces plus a tab. The caller owns the result.
CFStringRef CClipboardManager::ReindentTextForPaste(CFStringRef text, CTextView* view) {
    const std::u16string pasted = Characters(text);
    std::vector<std::u16string> lines(1);
    for (char16_t c : pasted) {
        if (IsNewline(c))
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    // A final line feed ends the last line rather than starting another, so the empty piece it
    // leaves is dropped; otherwise a line holding only the target indentation would follow the
    // text.
    const bool endsWithLineFeed = !pasted.empty() && pasted.back() == u'\n';
    if (endsWithLineFeed)
        lines.pop_back();

    SInt32 caret = 0, selectionEnd = 0;
    view->GetSelection(&caret, &selectionEnd);
    CTextStorage* storage = view->GetTextStorage();
    const SInt32 caretLineStart = view->GetHardLineStart(caret);
    const SInt32 column = caret - caretLineStart;

    // The reference line: the caret's own, or the nearest non-empty one above
    // when the caret's line is empty or begins at the caret without any whitespace.
    SInt32 lineStart = caretLineStart;
    SInt32 lineEnd = view->GetHardLineEnd(caret);
    auto lineText = [&](SInt32 from, SInt32 to) {
        std::u16string out(static_cast<size_t>(to - from), u'\0');
        SInt32 copied = 0;
        storage->GetChars(reinterpret_cast<UniChar*>(out.data()), to - from, from, to, &copied);
        out.resize(static_cast<size_t>(copied));
        return out;
    };
    for (;;) {
        const std::u16string line = lineText(lineStart, lineEnd);
        const bool atCaretWithoutWhitespace = lineStart == caretLineStart && lineStart == caret &&
                                              LeadingWhitespace(line).empty() &&
                                              line.find_first_of(u"\t\f ") == std::u16string::npos;
        if (!line.empty() && !atCaretWithoutWhitespace)
            break;
        // No line up to the start of the document can serve as the reference, so the text goes
        // back unchanged, as a new string like the other result.
        if (lineStart == 0)
            return CFStringCreateCopy(nullptr, text);
        lineStart = view->GetLineStart(lineStart - 1);
        lineEnd = view->GetLineEnd(lineStart);
    }
    const std::u16string target = LeadingWhitespace(lineText(lineStart, lineEnd));

    // The shared indentation is the first line's whole leading whitespace or nothing. If the first
    // line has two tabs and a later one has only one, common becomes empty and the lines keep
    // their own indentation behind the target. Empty lines do not count.
    std::u16string common = LeadingWhitespace(lines.front());
    if (!common.empty())
        for (const std::u16string& line : lines)
            if (!line.empty() && line.compare(0, common.size(), common) != 0) {
                common.clear();
                break;
            }

    std::u16string result;
    for (size_t i = 0; i < lines.size(); ++i) {
        // When the caret is inside its line, the first pasted line continues the text already
        // there and gets no target indentation.
        if (i > 0 || column == 0)
            result += target;
        const std::u16string& line = lines[i];
        result += line.compare(0, common.size(), common) == 0 ? line.substr(common.size()) : line;
        result += u'\n';
    }
    // The loop ends each line with a line feed, so the last one goes unless the text had it. The
    // list holds at least one line here, so there is a character to remove.
    if (!endsWithLineFeed)
        result.pop_back();
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(result.data()),
                                        static_cast<CFIndex>(result.size()));
}

// ---------------------------------------------------------------------------
// The ring

void CClipboardManager::Rotate(SInt8 delta, bool publish) {
    int current = fCurrent + delta;
    if (current < 0)
        current = kClipboardCount - 1;
    else if (current >= kClipboardCount)
        current = 0;
    fCurrent = static_cast<SInt16>(current);
    if (publish) {
        RecordCurrentScrap();
        PublishToScrap();
    }
}

OSErr CClipboardManager::SetCurrentIndex(UInt16 index) {
    if (index >= kClipboardCount)
        return errAEIllegalIndex;
    fCurrent = static_cast<SInt16>(index);
    RecordCurrentScrap();
    PublishToScrap();
    return noErr;
}

void CClipboardManager::ContentsChanged() {
    RecordCurrentScrap();
    PublishToScrap();
}

bool CClipboardManager::IsClipboardEmpty() {
    // With a change waiting, the answer comes from the flavours on offer, without taking the text
    // into the ring or moving fCurrent. Peeking leaves the change for the next SyncFromScrap.
    if (ScrapHasChanged(fVerifyMarker, true))
        return !ScrapHasFlavor(fScrap, kUTF16Flavor) && !ScrapHasFlavor(fScrap, kUTF8Flavor) &&
               !ScrapHasFlavor(fScrap, kMacRomanFlavor);
    SyncFromScrap();
    return CFStringGetLength(fClipboards[fCurrent].text) == 0;
}

bool CClipboardManager::ScrapHasLanguage() {
    OSStatus status = noErr;
    ObjectRef<CFDataRef> language = ScrapData(fScrap, kLanguageFlavor, &status);
    return language && CFDataGetLength(language) == 4;
}

CFStringRef CClipboardManager::GetText(SInt16 index) {
    if (index < 0 || index >= kClipboardCount)
        return nullptr;
    // The synchronisation may move fCurrent, so the index follows it. Asking for 2 while 2 is
    // current and foreign text is waiting returns entry 3 if entry 2 held text.
    if (index == fCurrent) {
        SyncFromScrap();
        index = fCurrent;
    }
    return fClipboards[index].text;
}

OSType CClipboardManager::GetLanguage(SInt16 index) {
    if (index < 0 || index >= kClipboardCount)
        return kNoLanguage;
    if (index == fCurrent) {
        SyncFromScrap();
        index = fCurrent;
    }
    return fClipboards[index].language;
}

// ---------------------------------------------------------------------------
// The system clipboard

bool CClipboardManager::ScrapHasChanged(bool verify, bool peek) {
    if (!fScrap)
        return false;
    // PasteboardSynchronize reports a modification once, so the flag keeps it until a call that
    // does not peek takes it.
    if (PasteboardSynchronize(fScrap) & kPasteboardModified)
        fChangePending = true;
    bool changed = fChangePending;
    // Our publications carry the marker as a sender-only flavour, so its absence points to foreign
    // contents even when no modification was reported.
    if (!changed && verify)
        changed = !ScrapHasFlavor(fScrap, kMarkerFlavor);
    if (!peek)
        fChangePending = false;
    return changed;
}

// Synchronising here uses up the modification our own write caused, so that it is not taken for
// another program's. A change still waiting is cleared too, so a caller that wants its text must
// synchronise first.
void CClipboardManager::RecordCurrentScrap() {
    if (fScrap)
        PasteboardSynchronize(fScrap);
    fChangePending = false;
}

CFStringRef CClipboardManager::CopyScrapText(OSStatus* err) {
    OSStatus status = noErr;
    ObjectRef<CFStringRef> text = Decode(ScrapData(fScrap, kUTF8Flavor, &status), kCFStringEncodingUTF8);
    // An empty UTF-8 flavour is not believed while the UTF-16 one has bytes; clearing text makes
    // the next step read that one instead.
    if (text && CFStringGetLength(text) == 0) {
        OSStatus wideStatus = noErr;
        ObjectRef<CFDataRef> wide = ScrapData(fScrap, kUTF16Flavor, &wideStatus);
        if (wide && CFDataGetLength(wide) > 0)
            text = nullptr;
    }
    if (!text)
        text = Decode(ScrapData(fScrap, kUTF16Flavor, &status), kCFStringEncodingUTF16LE);
    if (!text) {
        text = Decode(ScrapData(fScrap, kMacRomanFlavor, &status), kCFStringEncodingMacRoman);
        // A missing flavour or item becomes noTypeErr, which SyncFromScrap passes over silently,
        // while other errors reach the user as an alert.
        if (!text && (status == noErr || status == badPasteboardFlavorErr || status == badPasteboardItemErr))
            status = noTypeErr;
    }
    if (text) {
        CPrefManager* prefs = CPrefManager::Shared();
        if (prefs && prefs->GetBoolean(CFSTR("PrecomposeUnicodeWhenPasting"))) {
            ObjectRef<CFMutableStringRef> composed = Adopt(CFStringCreateMutableCopy(nullptr, 0, text));
            CFStringNormalize(composed, kCFStringNormalizationFormC);
            text = ObjectRef<CFStringRef>(static_cast<CFStringRef>(composed.Get()));
        }
    }
    *err = text ? noErr : status;
    return text.Detach();
}

void CClipboardManager::SyncFromScrap() {
    if (fPublishing)
        return;
    const bool verify = std::exchange(fVerifyMarker, false);
    // This call also uses up the change, so a clipboard that cannot be read shows one alert rather
    // than one at every later read.
    if (!ScrapHasChanged(verify, false))
        return;
    OSStatus err = noErr;
    ObjectRef<CFStringRef> scrapText = Adopt(CopyScrapText(&err));
    if (err == noTypeErr)
        return;
    ObjectRef<CFMutableStringRef> text;
    if (err == noErr && scrapText) {
        std::vector<UniChar> units(static_cast<size_t>(CFStringGetLength(scrapText)));
        CFStringGetCharacters(scrapText, CFRangeMake(0, static_cast<CFIndex>(units.size())), units.data());
        const UInt32 count =
            ConvertLineBreaksToInternalForm(units.data(), static_cast<UInt32>(units.size()), false, nullptr, nullptr);
        text = Adopt(CFStringCreateMutable(nullptr, 0));
        if (text)
            CFStringAppendCharacters(text, units.data(), count);
        else
            err = memFullErr;
    }
    if (err != noErr) {
        ShowErrorAlert(err);
        return;
    }
    // An occupied entry is kept by moving to the next one, from 5 to 0 at the end, whose old text
    // is then overwritten. Nothing is published, since the system clipboard already holds this
    // text.
    if (CFStringGetLength(fClipboards[fCurrent].text) != 0)
        fCurrent = static_cast<SInt16>((fCurrent + 1) % kClipboardCount);
    Entry& entry = fClipboards[fCurrent];
    CFStringReplaceAll(entry.text, text);
    entry.language = kNoLanguage;
    OSStatus languageStatus = noErr;
    ObjectRef<CFDataRef> language = ScrapData(fScrap, kLanguageFlavor, &languageStatus);
    if (language && CFDataGetLength(language) == 4) {
        const UInt8* b = CFDataGetBytePtr(language);
        entry.language = (OSType(b[0]) << 24) | (OSType(b[1]) << 16) | (OSType(b[2]) << 8) | OSType(b[3]);
    }
}

OSStatus CClipboardManager::PutTextFlavor(CFStringRef text, CFStringRef flavor) {
    if (!text || CFStringGetLength(text) == 0)
        return noErr;
    CFStringEncoding encoding = 0;
    if (CFEqual(flavor, kUTF8Flavor))
        encoding = kCFStringEncodingUTF8;
    else if (CFEqual(flavor, kUTF16Flavor))
        encoding = kCFStringEncodingUTF16LE;
    else if (CFEqual(flavor, kUTF16ExternalFlavor))
        encoding = kCFStringEncodingUTF16;  // its external representation starts with a byte-order mark
    else
        return noTypeErr;
    ObjectRef<CFDataRef> bytes = Adopt(CFStringCreateExternalRepresentation(nullptr, text, encoding, 0));
    if (!bytes || CFDataGetLength(bytes) == 0)
        return noTypeErr;
    return PasteboardPutItemFlavor(fScrap, kScrapItem, flavor, bytes, kPasteboardFlavorNoFlags);
}

OSStatus CClipboardManager::KeepPromise(PasteboardRef, PasteboardItemID, CFStringRef flavor, void* context) {
    return static_cast<CClipboardManager*>(context)->DeliverPromisedFlavor(flavor);
}

OSStatus CClipboardManager::DeliverPromisedFlavor(CFStringRef flavor) {
    // A promise is filled from the entry that is current now, not from a copy made at publication,
    // so a change of fCurrent or of its text has to be published before another program reads the
    // clipboard.
    const Entry& entry = fClipboards[fCurrent];
    const OSStatus status = CFEqual(flavor, kLanguageFlavor)
                                ? PutOSType(fScrap, kLanguageFlavor, entry.language, kPasteboardFlavorNoFlags)
                                : PutTextFlavor(entry.text, flavor);
    if (status == noErr)
        RecordCurrentScrap();
    return status;
}

OSStatus CClipboardManager::PublishToScrap() {
    if (!fScrap)
        return paramErr;
    StFlag publishing(fPublishing);
    // Clearing must come first: it makes the application the owner, which the Pasteboard Manager
    // requires before flavours can be added. The keeper in turn must be set before a flavour is
    // promised.
    OSStatus status = PasteboardClear(fScrap);
    if (status == noErr)
        status = PutOSType(fScrap, kMarkerFlavor, kMarkerValue, kPasteboardFlavorSenderOnly);
    if (status == noErr)
        status = PasteboardSetPromiseKeeper(fScrap, &CClipboardManager::KeepPromise, this);
    if (status == noErr)
        status = PasteboardPutItemFlavor(fScrap, kScrapItem, kUTF8Flavor, kPasteboardPromisedData,
                                         kPasteboardFlavorNoFlags);
    if (status == noErr)
        status = PasteboardPutItemFlavor(fScrap, kScrapItem, kLanguageFlavor, kPasteboardPromisedData,
                                         kPasteboardFlavorNoFlags);
    RecordCurrentScrap();  // what we published is what we saw last
    return status;
}

void CClipboardManager::CallInScrapPromises() {
    if (fScrap)
        PasteboardResolvePromises(fScrap);
    RecordCurrentScrap();
}
