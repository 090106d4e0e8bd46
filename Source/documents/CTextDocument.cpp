/*
 * Holds a text document's encoding, save format and line break style beside its text storage, and
 * carries them between file, scripts, autosave records and stored per-file state. ReadFileContents
 * fills the text and these fields together; WriteDataFork uses them to turn the text back into
 * bytes. Setters called by scripts or save options mark the document dirty and broadcast the
 * change. State loaded on opening waits in the fStored fields until a view asks for it through
 * ApplyStoredStateToView. Process-wide hooks let the text engine and the file reader call back
 * into this code without knowing the document class.
 */
#include "documents/CTextDocument.h"

#include "documents/CAEText.h"
#include "documents/DocumentStateStorageManager.h"
#include "documents/DocumentTextView.h"
#include "documents/EditorConfigDisplaySettings.h"
#include "documents/LineBreakChunks.h"
#include "documents/LineBreakUtilities.h"
#include "documents/StoredDocumentValues.h"
#include "documents/TextEncodingAttribute.h"
#include "documents/TextEncodingMenus.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAERecord.h"
#include "documents/TextEncodings.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/Exception.h"
#include "foundation/DocumentLanguage.h"
#include "foundation/FileTypeTests.h"
#include "textengine/TextStorageDocumentLink.h"
#include "textengine/TextStorageFiles.h"

#include <mutex>
#include <new>

namespace {

constexpr DescType kClassTextDocument = 'TxtD';
constexpr DescType kClassAnyTextDocument = 'TxD*';

// A locked document is first asked to unlock; the change is refused only if that fails. The call
// can therefore change the document's lock state and is not a plain query.
bool RefusesChanges(CTextDocument* document) {
    return !document->IsUnlocked() && document->Unlock(true) != noErr;
}

void MarkDirty(CTextDocument* document, bool dirty) { document->SetDirty(dirty); }

bool ChangeCount(CTextDocument* document, SInt32* value) {
    *value = SInt32(document->GetTextEncoding());
    return true;
}

OSType LanguageOf(const CDocument* document) {
    CTextStorage* storage = document->GetTextStorage();
    return storage ? storage->GetLanguageCode() : kNoLanguageCode;
}

// The save format's kind for a Unicode pseudo-encoding; -1 for other encodings.
SInt32 KindForPseudoEncoding(UInt32 encoding) {
    switch (encoding) {
        case kPseudoEncodingUTF8:
            return kTextFileKindUTF8;
        case kPseudoEncodingUTF8BOM:
            return kTextFileKindUTF8WithBOM;
        case kPseudoEncodingUTF16:
            return kTextFileKindUTF16BE;
        case kPseudoEncodingUTF16BOM:
            return kTextFileKindUTF16BEWithBOM;
        case kPseudoEncodingUTF16LE:
            return kTextFileKindUTF16LE;
        case kPseudoEncodingUTF16LEBOM:
            return kTextFileKindUTF16LEWithBOM;
        default:
            return -1;
    }
}

const CFStringRef kManualTextEncodingKey = CFSTR("ManualTextEncoding");

// The encoding the user chose for the file when reopening it; 0xFFFF when none.
UInt32 ManualEncodingOf(CFURLRef url) {
    // Without a manager, a stored state or a readable value the answer is kNoTextEncoding. It is
    // set again after a failed read so that nothing GetStoredUInt32 may have left in the variable
    // gets out.
    DocumentStateStorageManager* manager = DocumentStateStorageManager::GetSharedManager();
    auto state = Adopt(manager ? manager->CopyState(url) : nullptr);
    UInt32 encoding = kNoTextEncoding;
    if (state && !GetStoredUInt32(state, kManualTextEncodingKey, &encoding))
        encoding = kNoTextEncoding;
    return encoding;
}

bool SavesDocumentState() {
    CPrefManager* prefs = CPrefManager::Shared();
    // State is saved unless the preference is set to false; a missing preference or preference
    // manager counts as true.
    return !prefs || prefs->GetBooleanWithDefault(CFSTR("SaveDocumentState"), true);
}

}  // namespace

// Run by each constructor, but the hooks are shared by the whole process, so call_once installs
// them with the first document. They keep no document of their own: each callback gets its
// document or URL as an argument.
void InstallDocumentLinks() {
    static std::once_flag once;
    std::call_once(once, [] {
        TextStorageDocumentLink link;
        link.RefusesChanges = RefusesChanges;
        link.SetDirty = MarkDirty;
        link.GetChangeCount = ChangeCount;
        SetTextStorageDocumentLink(link);
        SetDocumentLanguageResolver(LanguageOf);
        TextFileReaderHooks hooks;
        hooks.manualEncoding = ManualEncodingOf;
        SetTextFileReaderHooks(hooks);
    });
}

SmartPtr<CTextDocument> CTextDocument::New() {
    CTextDocument* document = new (std::nothrow) CTextDocument();
    if (!document)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    SmartPtr<CTextDocument> held(document);
    // A document without a text storage is not handed out; the raise lets held drop it on the way.
    if (!held->GetTextStorage())
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return held;
}

CTextDocument::CTextDocument() : CDocument('TEXT', false, false) { InstallDocumentLinks(); }

CTextDocument::~CTextDocument() = default;

void CTextDocument::Initialize() {
    CDocument::Initialize();
    fTextStorage = CTextStorage::Create(this);
    // The record of original line breaks follows the storage made on the line before, so the
    // storage has to exist first.
    fOriginalLineBreaks.Follow(fTextStorage.Get());
}

bool CTextDocument::IsKindOfClass(DescType cls) {
    return cls == kClassTextDocument || cls == kClassAnyTextDocument || CDocument::IsKindOfClass(cls);
}

DescType CTextDocument::GetClass() { return kClassTextDocument; }

// --- Scripting properties and save options ---------------------------------------------

namespace {

constexpr DescType kPropTextEncoding = 'ptxe';
constexpr DescType kPropLineBreaks = 'LinB';
constexpr DescType kPropContents = 'pcnt';

// The styles CR, LF and CRLF have a scripting value; any other, such as kLineBreakStyleUnicode,
// gives typeNull. LineBreakStyleFor turns typeNull into -1, so such a style is never mistaken for
// one of the three.
OSType LineBreakEnumFor(int style) {
    switch (style) {
        case kLineBreakStyleCR:
            return 'CR  ';
        case kLineBreakStyleLF:
            return 'LF  ';
        case kLineBreakStyleCRLF:
            return 'CRLF';
        default:
            return typeNull;
    }
}

// Pseudo-encodings are this program's own numbers, so they are accepted before the Text Encoding
// Converter is asked about the rest.
bool TextEncodingIsUsable(UInt32 encoding) {
    return IsPseudoEncoding(encoding) || TECIsTextEncodingConvertible(TextEncoding(encoding));
}

// -1 for a value that names no style.
int LineBreakStyleFor(OSType value) {
    switch (value) {
        case 'CR  ':
            return kLineBreakStyleCR;
        case 'LF  ':
            return kLineBreakStyleLF;
        case 'CRLF':
            return kLineBreakStyleCRLF;
        default:
            return -1;
    }
}

}  // namespace

// Writes the same two keys that ApplySaveOptions reads, so one document's options can be put on
// another. A style without a scripting value is written as typeNull, which ApplySaveOptions passes
// over, leaving the receiver's own style.
void CTextDocument::GetSaveOptions(AERecord& options) {
    CAERecord& record = CAERecord::Over(options);
    record.MakeRecord(0);
    record.PutEnum(kPropLineBreaks, LineBreakEnumFor(fLineBreakStyle), 0);
    record.PutSInt32(kPropTextEncoding, SInt32(fTextEncoding), 0);
}

void CTextDocument::ApplySaveOptions(const AERecord& options) {
    const CAERecord& record = CAERecord::Over(options);
    // A missing key leaves its setting as it is, and a line break value that names no style is
    // ignored without an error, unlike in SetProperty.
    if (record.HasKey(kPropLineBreaks)) {
        int style = LineBreakStyleFor(record.GetEnum(kPropLineBreaks, 0, kAEFlagQuiet | kAEFlagCoercionQuiet));
        if (style >= 0)
            SetLineBreakStyle(style);
    }
    if (record.HasKey(kPropTextEncoding)) {
        // The current encoding is passed as the fallback, and an equal value is skipped, because
        // SetTextEncoding with notify would mark the document dirty even when nothing changed.
        UInt32 encoding = UInt32(record.GetSInt32(kPropTextEncoding, SInt32(fTextEncoding),
                                                  kAEFlagQuiet | kAEFlagCoercionQuiet));
        if (encoding != fTextEncoding)
            SetTextEncoding(encoding, true);
    }
}

DescType CTextDocument::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags,
                                        void* context, AETypeList* requested) {
    if (prop == kPropTextEncoding)
        return out.SetSInt32(SInt32(fTextEncoding), typeSInt32);
    if (prop == kPropLineBreaks) {
        OSType value = LineBreakEnumFor(fLineBreakStyle);
        // A style that scripts have no word for is answered as an empty typeNull descriptor, not
        // as an error.
        if (value == typeNull)
            return out.SetData(nullptr, 0, typeNull);
        return out.SetFourCharCode(value, typeEnumerated);
    }
    return CDocument::GetPropertyData(prop, out, desired, flags, context, requested);
}

SmartPtr<AEValue> CTextDocument::GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested) {
    // The contents are answered as a text object made over the storage and the active view;
    // without a storage the base class handles the request.
    if (prop == kPropContents && GetTextStorage())
        return SmartPtr<AEValue>(CAEText::Create(GetTextStorage(), GetActiveView(), kAETextClassText, 1).Get());
    return CDocument::GetProperty(prop, flags, context, requested);
}

bool CTextDocument::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (prop == kPropTextEncoding) {
        SInt32 encoding = CAEDesc::Over(value).GetSInt32(typeSInt32, 0);
        // The "no encoding" marker and encodings that cannot be converted are reported as paramErr
        // here, because SetTextEncoding takes any number without checking it.
        if (encoding == SInt32(kNoTextEncoding) || !TextEncodingIsUsable(UInt32(encoding)))
            RaiseForObject(prop, flags, paramErr);
        SetTextEncoding(UInt32(encoding), true);
        return true;
    }
    if (prop == kPropLineBreaks) {
        int style = LineBreakStyleFor(CAEDesc::Over(value).GetFourByteValue(typeEnumerated, 0));
        if (style < 0)
            RaiseForObject(prop, flags, paramErr);
        SetLineBreakStyle(style);
        return true;
    }
    return CDocument::SetProperty(prop, value, flags, context);
}

// --- Encoding, format, line breaks ------------------------------------------------------

void CTextDocument::SetTextEncoding(UInt32 encoding, bool notify) {
    fTextEncoding = encoding;
    SInt32 kind = KindForPseudoEncoding(encoding);
    // The save format packs the file kind into the mask bits and keeps other settings in the rest.
    // Only the kind is replaced: going from UTF-8 to Mac Roman, KindForPseudoEncoding answers -1,
    // the kind becomes kTextFileKindMacRoman, and the bits outside the mask stay as they were.
    UInt32 compression = fSaveFormat & ~UInt32(kTextFileKindMask);
    if (kind >= 0)
        fSaveFormat = UInt32(kind) | compression;
    else if (encoding == kTextEncodingMacRoman)
        fSaveFormat = UInt32(kTextFileKindMacRoman) | compression;
    else
        fSaveFormat = UInt32(kTextFileKindOtherEncoding) | compression;
    // With notify false, neither the dirty flag nor the listeners are touched.
    if (notify) {
        SetDirty(true);
        BroadcastMessageWithObject(kMsgDocumentDidChangeTextEncoding, this);
    }
}

// Sets the format alone: fTextEncoding keeps its value and the document is not marked dirty, so a
// caller that changes the kind has to keep the two in step.
void CTextDocument::SetSaveFormat(UInt32 format) { fSaveFormat = format; }

// The low byte is 1 for UTF-16 big-endian, 2 for little-endian and 3 for UTF-8, and 0x100 is added
// for a byte order mark: little-endian UTF-16 with a mark gives 0x100 + 2 = 0x102. Binary property
// lists count as UTF-8, and every other kind gives 4.
UInt32 CTextDocument::GetUnicodeForm() const {
    switch (SInt32(fSaveFormat & kTextFileKindMask)) {
        case kTextFileKindUTF16BE:
            return 1;
        case kTextFileKindUTF16LE:
            return 2;
        case kTextFileKindUTF8:
        case kTextFileKindBinaryPropertyList:
            return 3;
        case kTextFileKindUTF16BEWithBOM:
            return 0x101;
        case kTextFileKindUTF16LEWithBOM:
            return 0x102;
        case kTextFileKindUTF8WithBOM:
            return 0x103;
        default:
            return 4;
    }
}

void CTextDocument::SetLineBreakStyle(int style) {
    // Values out of range are ignored silently, and so is the current style, so setting it again
    // does not make the document dirty. The text in the storage is not altered; the style takes
    // effect when WriteDataFork writes the line breaks.
    if (style < kLineBreakStyleCR || style > kLineBreakStyleUnicode || style == fLineBreakStyle)
        return;
    fLineBreakStyle = style;
    SetDirty(true);
    BroadcastMessageWithObject(kMsgDocumentDidChangeLineEndings, this);
}

OSType CTextDocument::GetFileTypeForFormat(UInt32 format) const {
    return SInt32(format & kTextFileKindMask) == kTextFileKindBinaryPropertyList ? OSType('plst') : OSType('TEXT');
}

// --- Encodings menu -------------------------------------------------------------------------

OSStatus CTextDocument::BuildTextEncodingsMenu(MenuRef menu, MenuItemIndex afterItem, MenuCommand command,
                                               UInt32 current, const UInt32* hide) {
    if (!menu)
        return paramErr;
    UInt16 count = CountMenuItems(menu);
    // Items up to afterItem are kept and the old encoding items below them go, so the menu can be
    // rebuilt repeatedly. With 10 items and afterItem 3, deletion starts at item 4 and removes 7.
    if (afterItem < count)
        if (OSStatus status = DeleteMenuItems(menu, MenuItemIndex(afterItem + 1), count - afterItem))
            return status;
    OSStatus status = noErr;
    AppendEncodingMenuItems(menu, command, current, hide, &status);
    return status;
}

bool CTextDocument::GetChosenMenuEncoding(MenuRef menu, MenuItemIndex item, UInt32* outEncoding) {
    return GetEncodingOfMenuItem(menu, item, outEncoding);
}

// --- Reading --------------------------------------------------------------------------------

void CTextDocument::ReadFileContents(const AEFileRecord& file) {
    TextFileReadInfo info;
    info.skipOpenDocuments = true;
    // Normally kDetectTextEncoding; ReopenWithEncoding sets another value for a single read.
    info.encodingIn = fRequestedReadEncoding;
    info.recordLineBreakForms = true;
    OSStatus err = noErr;
    size_t capacity = 0;
    TextUnitBlock text = ReadTextFileBlockFromURLWithDefaults((CFURLRef)file.GetURL(), &info,
                                                              kTextStorageAdoptedRoom, &capacity, &err);
    if (!text) {
        // A refusal that can be explained is raised with its own message; otherwise the bare error
        // is raised, with ioErr standing in when the reader gave none.
        if (auto refusal = Adopt(CopyTextFileReadRefusal((CFURLRef)file.GetURL(), info)))
            RaiseOSErrWithMessage(CODE_LOCATION, err ? err : memFullErr, refusal);
        RaiseOSErr(CODE_LOCATION, err ? err : ioErr);
    }
    // The storage takes length and capacity as SInt32, so a block too large for that is turned
    // down before the casts below could overflow.
    if (capacity > size_t(INT32_MAX - 1024))
        RaiseOSErr(CODE_LOCATION, memFullErr);
    OSErr status = ReloadAdoptedText(std::move(text), SInt32(info.length), SInt32(capacity));
    if (status)
        RaiseOSErr(CODE_LOCATION, status);
    // The fields are changed only after the storage has accepted the text. A raise before this
    // point leaves the encoding, format and line break style of the previous read in place.
    NoteDigestOfRead(std::move(info.fileDigest));
    fTextEncoding = info.encodingFound;
    fSaveFormat = UInt32(info.fileKind);
    // A file without any line break, such as an empty or one-line file, gets LF.
    fLineBreakStyle = info.foundLineBreak ? info.lineBreakStyle : kLineBreakStyleLF;
    fReadAccount = info.account;
    fOriginalLineBreaks.Assign(std::move(info.lineBreakForms));
    // The request is good for one read, so a later ReloadFromFile goes back to detection.
    fRequestedReadEncoding = kDetectTextEncoding;
    if (fTextStorage)
        fTextStorage->ClearUndo();
}

OSErr CTextDocument::ReloadText(CFStringRef text) {
    if (!fTextStorage)
        return memFullErr;
    // Both reload methods frame the change with a "will" and a "did" broadcast. The second is sent
    // even when the storage reports an error, so listeners that prepared for the reload can
    // finish.
    BroadcastMessageWithCFObject(kMsgTextDocumentWillReload, this, text);
    OSErr err = fTextStorage->SetText(text);
    BroadcastMessageWithObject(kMsgTextDocumentDidReload, this);
    return err;
}

// Takes over the block: the storage owns it after a successful AdoptText, and otherwise the smart
// pointer frees it on return. Capacity is the room in the block and length the part in use, both
// in UniChars.
OSErr CTextDocument::ReloadAdoptedText(TextUnitBlock text, SInt32 length, SInt32 capacity) {
    if (!fTextStorage)
        return memFullErr;
    // The listeners see the new text in place, before the storage takes it.
    auto view = Adopt(CFStringCreateWithCharactersNoCopy(nullptr, text.get(), length, kCFAllocatorNull));
    if (!view)
        return memFullErr;
    // The string borrows the block's characters without copying them, so a listener that needs the
    // text after this broadcast must make its own copy.
    BroadcastMessageWithCFObject(kMsgTextDocumentWillReload, this, view);
    // Dropped before the storage takes the block, since the string points into memory the storage
    // may then change or free.
    view = nullptr;
    OSErr err = fTextStorage->AdoptText(text.get(), length, capacity);
    // Only now does the storage own the block; releasing it on an error would leak it.
    if (err == noErr)
        text.release();
    BroadcastMessageWithObject(kMsgTextDocumentDidReload, this);
    return err;
}

void CTextDocument::ReloadFromFile() { ReadFileContents(GetFileRecord()); }

OSStatus CTextDocument::ReopenWithEncoding(UInt32 encoding) {
    // Reading again replaces the text, so a document with unsaved changes is refused rather than
    // losing them.
    if (!HasFile() || IsDirty())
        return paramErr;
    UInt32 previous = fRequestedReadEncoding;
    fRequestedReadEncoding = encoding;
    try {
        ReadFileContents(GetFileRecord());
    } catch (const Exception& e) {
        // A successful read resets the request itself; after a failure the earlier value is put
        // back so that the failed choice does not affect the next read.
        fRequestedReadEncoding = previous;
        return e.GetError();
    }
    // Remembered for the file, so that it opens in this encoding next time.
    DocumentStateStorageManager* manager = DocumentStateStorageManager::GetSharedManager();
    CFURLRef url = (CFURLRef)GetFileRecord().GetURL();
    if (manager && url) {
        // The stored state is copied and changed, not replaced, so the other values kept for the
        // file survive. ManualEncodingOf reads this key back when the file is next read.
        auto state = Adopt(manager->CopyState(url));
        auto changed =
            Adopt(state ? CFDictionaryCreateMutableCopy(nullptr, 0, state)
                        : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                    &kCFTypeDictionaryValueCallBacks));
        if (changed) {
            SetStoredInteger(changed, kManualTextEncodingKey, SInt64(encoding));
            manager->SetState(url, changed);
        }
    }
    BroadcastMessageWithObject(kMsgDocumentDidChangeTextEncoding, this);
    return noErr;
}

// --- Stored state ---------------------------------------------------------------------------

void CTextDocument::OpenFromFile(AEFileRecord& file, TAEServerEvent* event) {
    // The base class goes first because everything below needs the document's file. The markers
    // are added straight to the text, while state, selection and folds are only kept, as there may
    // be no view yet.
    CDocument::OpenFromFile(file, event);
    TakeLanguageOfFileName();
    DocumentStateStorageManager* manager = DocumentStateStorageManager::GetSharedManager();
    if (!HasFile() || !manager)
        return;
    CFURLRef url = (CFURLRef)GetFileRecord().GetURL();
    fStoredState = Adopt(manager->CopyState(url));
    fStoredSelection = Adopt(manager->CopySelectionRanges(url));
    fStoredFolds = Adopt(manager->CopyFoldRanges(url));
    AddStoredMarkers(Adopt(manager->CopyMarkers(url)));
}

void CTextDocument::TakeLanguageOfFileName() {
    // A language the document already has (restored, or chosen) stands.
    if (!fTextStorage || !HasFile() || (fTextStorage->GetLanguageCode() != kNoLanguageCode &&
                                        fTextStorage->GetLanguageCode() != 0))
        return;
    auto name = Adopt(CFURLCopyLastPathComponent((CFURLRef)GetFileRecord().GetURL()));
    const OSType language = LanguageOfFileName(name.Get());
    // False records the language as not explicitly chosen, the same flag that autosave keeps as
    // explicitLanguage.
    if (language != kNoLanguageCode)
        fTextStorage->SetLanguage(language, false);
}

void CTextDocument::ApplyStoredStateToView(DocumentTextView* view) {
    if (!view)
        return;
    // EditorConfig settings are looked up from the file's location, so a document without a file
    // passes none and uses just the stored values.
    if (!HasFile()) {
        view->ApplyDocumentState(fStoredState, nullptr, fStoredSelection, fStoredFolds);
        return;
    }
    CAERecord settings;
    settings.MakeRecord(0);
    CollectEditorConfigDisplaySettings((CFURLRef)GetFileRecord().GetURL(), &settings);
    view->ApplyDocumentState(fStoredState, settings.Ptr(), fStoredSelection, fStoredFolds);
}

void CTextDocument::StoreDocumentState() {
    DocumentStateStorageManager* manager = DocumentStateStorageManager::GetSharedManager();
    if (!manager || !HasFile() || !SavesDocumentState())
        return;
    CFURLRef url = (CFURLRef)GetFileRecord().GetURL();
    // Without an active view there is nothing current to store, and the state already kept for the
    // file is left alone.
    if (fActiveView) {
        if (auto state = Adopt(fActiveView->CopyDocumentState()))
            manager->SetState(url, state);
    }
    // CopyStoredMarkers also answers null when its array cannot be made. The marker count in the
    // other branch tells this from a text without markers, so a failed allocation does not erase
    // what is stored.
    if (auto markers = Adopt(CopyStoredMarkers())) {
        if (CFArrayGetCount(markers) > 0)
            manager->SetMarkers(url, markers);
        else
            manager->RemoveMarkers(url);
    } else if (fTextStorage->CountMarkers() == 0) {
        manager->RemoveMarkers(url);
    }
}

void CTextDocument::DidWriteFile(AEFileRecord& file, bool wasUntitled) {
    CDocument::DidWriteFile(file, wasUntitled);
    StoreDocumentState();
}

bool CTextDocument::FillAutoSaveRecord(AutoSaveRecord& record) {
    if (!fTextStorage)
        return false;
    OSStatus err = noErr;
    auto text = Adopt(fTextStorage->CopyText(&err));
    // Without the text there is nothing worth restoring, so the record is reported as not filled;
    // later items that cannot be copied do not stop it.
    if (!text)
        return false;
    record.documentType = CFSTR("CZendrelTextDocument");
    record.text = std::move(text);
    record.textEncoding = fTextEncoding;
    record.lineBreaks = fLineBreakStyle;
    record.format = fSaveFormat;
    record.language = fTextStorage->GetLanguageCode();
    record.explicitLanguage = fTextStorage->IsLanguageExplicit();
    OSStatus locationErr = noErr;
    record.location = Adopt(CopyFileReferenceRecord(&locationErr));
    if (!record.location)
        record.location = kAutoSaveUnsavedLocation;  // the file is gone: the text is kept as untitled
    record.displayName = Adopt(CopyDisplayName());
    // The view's state is newer than the one loaded with the file, which is used only while there
    // is no active view.
    if (fActiveView)
        record.state = Adopt(fActiveView->CopyDocumentState());
    else
        record.state = fStoredState;
    record.selectionRanges = fStoredSelection;
    record.foldRanges = fStoredFolds;
    record.markers = Adopt(CopyStoredMarkers());
    record.dirty = IsDirty();
    return true;
}

// The caller owns the returned array. Null means that there are no markers or that the array could
// not be made; a marker that cannot be read or converted is left out and the others are kept.
CFArrayRef CTextDocument::CopyStoredMarkers() const {
    if (!fTextStorage || fTextStorage->CountMarkers() == 0)
        return nullptr;
    auto markers = Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (SInt32 i = 0; markers && i < fTextStorage->CountMarkers(); ++i) {
        SInt32 start = 0;
        SInt32 end = 0;
        CFStringRef name = nullptr;
        if (!fTextStorage->GetMarker(i, &start, &end, &name))
            continue;
        if (auto marker = Adopt(CreateStoredMarker(start, end, name ? name : CFSTR(""))))
            CFArrayAppendValue(markers, marker);
    }
    return markers.Detach();
}

void CTextDocument::AddStoredMarkers(CFArrayRef markers) {
    if (!markers || !fTextStorage)
        return;
    // A marker is kept whole or not at all: in a text of 100 characters one ending at 100 is
    // added, and one from 90 to 105 is dropped rather than cut short.
    SInt32 length = fTextStorage->GetTextLength();
    for (CFIndex i = 0; i < CFArrayGetCount(markers); ++i) {
        SInt32 start = 0;
        SInt32 end = 0;
        CFStringRef name = nullptr;
        // Markers past the text (the file changed elsewhere) are dropped.
        if (GetStoredMarker(CFArrayGetValueAtIndex(markers, i), &start, &end, &name) && end <= length)
            fTextStorage->AddMarker(start, end, name, false);
    }
}

void CTextDocument::RestoreFromAutoSaveRecord(const AutoSaveRecord& record, CFStringRef identifier) {
    if (!record.text || !fTextStorage)
        RaiseOSErr(CODE_LOCATION, paramErr);
    // The text is replaced first because it is the step that can fail; encoding, format and stored
    // state change only once it is in. The markers must also come after it, as they are checked
    // against the new length.
    if (OSErr err = ReloadText(record.text))
        RaiseOSErr(CODE_LOCATION, err);
    fTextStorage->ClearUndo();
    fTextEncoding = record.textEncoding;
    fSaveFormat = record.format;
    // A style outside the known range leaves the document's current one in place.
    if (record.lineBreaks >= kLineBreakStyleCR && record.lineBreaks <= kLineBreakStyleUnicode)
        fLineBreakStyle = record.lineBreaks;
    // Language 0 without the explicit flag means that none was recorded, so the storage keeps what
    // it has.
    if (record.language != 0 || record.explicitLanguage)
        fTextStorage->SetLanguage(record.language, record.explicitLanguage);
    fStoredState = record.state;
    fStoredSelection = record.selectionRanges;
    fStoredFolds = record.foldRanges;
    AddStoredMarkers(record.markers);
    RestoreAutoSaveIdentity(record, identifier);
    // The restored text may differ from the file, or have no file at all, so the document counts
    // as changed whatever record.dirty says. It comes last, after the steps that replace the text
    // and identity.
    SetDirty(true);
}

// --- Writing --------------------------------------------------------------------------------

OSStatus CTextDocument::WriteDataFork(AEFileRecord& file) {
    if (!fTextStorage)
        return memFullErr;
    // Has to live until the write is done: the view and the chunks below point at its characters
    // and hold no copy.
    StTextCharacters characters(fTextStorage.Get());
    OSErr err = noErr;
    const UniChar* text = characters.GetCharacters(&err);
    // A null pointer is an error only when there should be characters; an empty document goes on
    // and is written as an empty text.
    if (!text && characters.GetLength() > 0)
        return err ? err : memFullErr;
    // The text is read in place and written a chunk at a time: a save takes
    // memory for a chunk, whatever the size of the document.
    const std::u16string_view whole(text, text ? size_t(characters.GetLength()) : 0);
    // When breaks are to be written as read, each keeps the form recorded for it, so a file with
    // mixed line breaks stays mixed. With forms null, the chunks have just fLineBreakStyle to go
    // by.
    const std::vector<LineBreakForm>* forms =
        fLineBreakWriting == LineBreakWriting::asRead ? fOriginalLineBreaks.FormsFor(whole) : nullptr;
    LineBreakChunks chunks(whole, forms, fLineBreakStyle);
    TextFileConversionRecord record;
    OSStatus status = WriteTextChunksToURL(chunks, fSaveFormat, (CFURLRef)file.GetURL(), fTextEncoding, &record);
    FSRef written;
    // The encoding attribute describes the bytes just written, so it is updated only after a
    // successful write. Its own outcome does not affect the status returned for the save.
    if (status == noErr && CFURLGetFSRef((CFURLRef)file.GetURL(), &written))
        UpdateTextEncodingAttributeAfterWrite(&written, fSaveFormat, fTextEncoding);
    return status;
}
