#include "documents/CAEText.h"

#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "scripting/AEResolveState.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr DescType kPropContents = 'pcnt';
constexpr DescType kAnyText = typeUnicodeText;

bool WantsText(DescType desired) {
    return desired == typeUnicodeText || desired == typeChar || desired == typeWildCard || desired == 0 ||
           desired == 'best' || desired == kAETextClassText;
}

}  // namespace

CAEText::CAEText(CTextStorage* storage, DocumentTextView* view, DescType kind, long start, long end)
    : fStorage(storage), fView(view), fKind(kind), fStart(start), fEnd(end) {}

CAEText::~CAEText() { delete fRanges; }

SmartPtr<CAEText> CAEText::CreateWithRanges(CTextStorage* storage, DocumentTextView* view, const CRangeList& ranges) {
    SInt32 first = 0;
    SInt32 last = 0;
    if (!storage || ranges.GetCount() == 0 || !ranges.GetBounds(&first, &last))
        return {};
    DescType kind = first == last ? kAETextClassInsertionPoint : kAETextClassCharacter;
    CAEText* text = new (std::nothrow) CAEText(storage, view, kind, first, last);
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    SmartPtr<CAEText> held(text);
    if (ranges.GetCount() > 1) {
        OSErr err = noErr;
        held->fRanges = new (std::nothrow) CRangeList(ranges, &err);
        if (!held->fRanges || err)
            RaiseOSErr(CODE_LOCATION, err ? err : memFullErr);
    }
    return held;
}

SmartPtr<CAEText> CAEText::Create(CTextStorage* storage, DocumentTextView* view, DescType kind, long index) {
    if (!storage)
        return {};
    long length = storage->GetTextLength();
    long start = 0;
    long end = 0;
    switch (kind) {
        case kAETextClassText:
            if (index != 1 && index != -1)
                return {};
            end = length;
            break;
        case kAETextClassCharacter:
            if (index < 0)
                index = length + 1 + index;
            if (index < 1 || index > length)
                return {};
            start = index - 1;
            end = index;
            break;
        case kAETextClassInsertionPoint:
            if (index < 0)
                index = length + 2 + index;
            if (index < 1 || index > length + 1)
                return {};
            start = end = index - 1;
            break;
        case kAETextClassLine: {
            CAEText probe(storage, view, kAETextClassText, 0, length);
            if (!probe.FindLine(index, 0, length, &start, &end))
                return {};
            break;
        }
        default:
            return {};
    }
    CAEText* text = new (std::nothrow) CAEText(storage, view, kind, start, end);
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<CAEText>(text);
}

SmartPtr<CAEText> CAEText::CreateRelative(CAEText* base, DescType kind, long index) {
    if (!base)
        return {};
    long from = 0;
    long to = 0;
    base->GetRange(&from, &to);
    long start = 0;
    long end = 0;
    long length = to - from;
    switch (kind) {
        case kAETextClassCharacter:
            if (index < 0)
                index = length + 1 + index;
            if (index < 1 || index > length)
                return {};
            start = from + index - 1;
            end = start + 1;
            break;
        case kAETextClassInsertionPoint:
            if (index < 0)
                index = length + 2 + index;
            if (index < 1 || index > length + 1)
                return {};
            start = end = from + index - 1;
            break;
        case kAETextClassLine:
            if (!base->FindLine(index, from, to, &start, &end))
                return {};
            break;
        case kAETextClassWord: {
            long count = base->FindWords(from, to, 0, nullptr, nullptr);
            if (index < 0)
                index = count + 1 + index;
            if (index < 1 || index > count)
                return {};
            base->FindWords(from, to, index, &start, &end);
            kind = kAETextClassCharacter;
            break;
        }
        default:
            return {};
    }
    CAEText* text = new (std::nothrow) CAEText(base->fStorage.Get(), base->fView, kind, start, end);
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<CAEText>(text);
}

long CAEText::CountLines(long from, long to) const {
    if (to <= from)
        return 0;
    long lines = 1;
    for (long i = from; i < to; ++i)
        if (fStorage->GetCharacter(SInt32(i)) == u'\n' && i + 1 < to)
            ++lines;
    return lines;
}

long CAEText::FindWords(long from, long to, long index, long* start, long* end) const {
    long count = 0;
    long offset = from;
    while (offset < to) {
        SInt32 wordStart = 0;
        SInt32 wordEnd = 0;
        if (!fStorage->FindWordRange(SInt32(offset), &wordStart, &wordEnd) || wordEnd <= offset) {
            ++offset;
            continue;
        }
        ++count;
        if (count == index) {
            *start = std::max<long>(wordStart, from);
            *end = std::min<long>(wordEnd, to);
            return count;
        }
        offset = wordEnd;
    }
    return count;
}

bool CAEText::FindLine(long index, long from, long to, long* start, long* end) const {
    long count = CountLines(from, to);
    if (index < 0)
        index = count + 1 + index;
    if (index < 1 || index > count)
        return false;
    long line = 1;
    long lineStart = from;
    for (long i = from; i < to && line < index; ++i) {
        if (fStorage->GetCharacter(SInt32(i)) == u'\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    long lineEnd = lineStart;
    while (lineEnd < to && fStorage->GetCharacter(SInt32(lineEnd)) != u'\n')
        ++lineEnd;
    *start = lineStart;
    *end = lineEnd;
    return true;
}

void CAEText::GetRange(long* start, long* end) const {
    long length = fStorage ? fStorage->GetTextLength() : 0;
    long s = 0;
    long e = 0;
    if (fKind == kAETextClassText) {
        e = length;
    } else if (fKind != 0) {
        s = std::clamp(fStart, 0L, length);
        e = std::clamp(fEnd, s, length);
    }
    if (start)
        *start = s;
    if (end)
        *end = e;
}

void CAEText::SetRange(long start, long end) {
    delete fRanges;
    fRanges = nullptr;
    if (start > end)
        std::swap(start, end);
    fStart = std::max(0L, start);
    fEnd = std::max(fStart, end);
    fKind = fStart == fEnd ? kAETextClassInsertionPoint : kAETextClassCharacter;
}

CFStringRef CAEText::CopyText(OSErr* err) const {
    if (fRanges && fStorage) {
        SInt32 length = 0;
        OSErr copyErr = noErr;
        UniChar* chars = fStorage->CopyCharsForRanges(fRanges, &length, &copyErr);
        if (!chars) {
            if (err)
                *err = copyErr ? copyErr : memFullErr;
            return nullptr;
        }
        // Each range comes with a line feed after it; the last one is not part of the text.
        CFStringRef text = CFStringCreateWithCharacters(nullptr, chars, length > 0 ? length - 1 : 0);
        free(chars);
        if (err)
            *err = text ? noErr : OSErr(memFullErr);
        return text;
    }
    long start = 0;
    long end = 0;
    GetRange(&start, &end);
    OSStatus status = noErr;
    CFStringRef text = fStorage ? fStorage->CopyTextRange(SInt32(start), SInt32(end - start), &status) : nullptr;
    if (err)
        *err = text ? noErr : OSErr(status ? status : memFullErr);
    return text;
}

bool CAEText::CanModify() const { return !fView || fView->CanModifyText(); }

OSErr CAEText::ReplaceText(CFStringRef undoName, CFStringRef text) {
    if (!text || !fStorage)
        return paramErr;
    if (!CanModify())
        return errAENotModifiable;
    long start = 0;
    long end = 0;
    GetRange(&start, &end);
    CFIndex length = CFStringGetLength(text);
    std::vector<UniChar> chars(size_t(length) + 1);
    CFStringGetCharacters(text, CFRangeMake(0, length), chars.data());
    if (fRanges)
        return ReplaceRanges(undoName, chars.data(), SInt32(length));
    if (undoName && !fStorage->PrepareUndo(undoName, SInt32(start), SInt32(end), SInt32(start), SInt32(end)))
        return userCanceledErr;
    if (!undoName && !fStorage->AllowsChanges())
        return userCanceledErr;
    OSErr err = fStorage->ReplaceRange(SInt32(start), SInt32(end), chars.data(), SInt32(length));
    if (err)
        return err;
    if (undoName)
        fStorage->ExtendUndoRange(SInt32(start + length));
    if (fKind != kAETextClassText) {
        fStart = start;
        fEnd = start + length;
        if (fKind == kAETextClassInsertionPoint && length > 0)
            fKind = kAETextClassCharacter;
    }
    return noErr;
}

OSErr CAEText::ReplaceRanges(CFStringRef undoName, const UniChar* chars, SInt32 length) {
    SInt32 first = 0;
    SInt32 last = 0;
    fRanges->GetBounds(&first, &last);
    SInt32 textLength = fStorage->GetTextLength();
    if (first < 0 || last > textLength)
        return paramErr;
    // One step saves the whole span, so undo restores every range at once.
    if (undoName ? !fStorage->PrepareUndo(undoName, first, last, first, last) : !fStorage->AllowsChanges())
        return userCanceledErr;
    SInt32 count = fRanges->GetCount();
    for (SInt32 i = count - 1; i >= 0; --i) {
        SInt32 start = 0;
        SInt32 end = 0;
        fRanges->GetRange(i, &start, &end);
        if (OSErr err = fStorage->ReplaceRange(start, end, chars, length))
            return err;
    }
    SInt32 delta = 0;
    CRangeList replaced;
    replaced.SetMerge(false);
    for (SInt32 i = 0; i < count; ++i) {
        SInt32 start = 0;
        SInt32 end = 0;
        fRanges->GetRange(i, &start, &end);
        replaced.AddRange(start + delta, start + delta + length);
        delta += length - (end - start);
    }
    if (undoName)
        fStorage->ExtendUndoRange(last + delta);
    fRanges->Assign(replaced);
    replaced.GetBounds(&first, &last);
    fStart = first;
    fEnd = last;
    return noErr;
}

OSErr CAEText::ReplaceTextFromDesc(CFStringRef undoName, const AEDesc& desc) {
    if (!CanModify())
        return errAENotModifiable;
    OSErr err = noErr;
    int lineBreakStyle = 0;
    CFStringRef text = CFStringCreateWithAEDescConvertingLineBreaks(nullptr, &desc, &lineBreakStyle, &err);
    if (!text)
        return err ? err : paramErr;
    err = ReplaceText(undoName, text);
    CFRelease(text);
    return err;
}

// --- AEValue ------------------------------------------------------------------------------

bool CAEText::IsKindOfClass(DescType cls) {
    return cls == kAETextClassText || cls == fKind || AEValue::IsKindOfClass(cls);
}

DescType CAEText::GetClass() { return fKind ? fKind : kAETextClassText; }

AEValueKind CAEText::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindData | kAEKindSingle; }

SmartPtr<AEValue> CAEText::GetContainer(OSErr errIfNone) {
    CTextDocument* document = fStorage ? fStorage->GetDocument() : nullptr;
    if (document)
        return SmartPtr<AEValue>(document);
    return AEValue::GetContainer(errIfNone);
}

bool CAEText::HasElementsOfClass(DescType cls) {
    return cls == kAETextClassCharacter || cls == kAETextClassLine || cls == kAETextClassInsertionPoint ||
           cls == kAETextClassWord ||
           AEValue::HasElementsOfClass(cls);
}

long CAEText::CountElements(DescType cls, AEFlags flags, DescType containerClass) {
    long start = 0;
    long end = 0;
    GetRange(&start, &end);
    switch (cls) {
        case kAETextClassCharacter:
            return end - start;
        case kAETextClassInsertionPoint:
            return end - start + 1;
        case kAETextClassLine:
            return CountLines(start, end);
        case kAETextClassWord:
            return FindWords(start, end, 0, nullptr, nullptr);
        default:
            return AEValue::CountElements(cls, flags, containerClass);
    }
}

int CAEText::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                             TAEServerEvent* event) {
    DescType cls = state.key.desiredClass;
    if (!HasElementsOfClass(cls) || cls == 'prop')
        return AEValue::ResolveIndexKey(index, state, flags, location, event);
    SmartPtr<CAEText> element = CreateRelative(this, cls, index);
    if (!element) {
        if (flags & kAEFlagQuiet)
            return kAEValueStatusNoSuchObject;
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    return state.SetValue(element.Get(), kAEKindObject | kAEKindSingle);
}

DescType CAEText::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    if (!WantsText(desired))
        return AEValue::GetData(out, desired, flags, requested);
    OSErr err = noErr;
    CFStringRef text = CopyText(&err);
    if (!text)
        RaiseOSErr(CODE_LOCATION, err);
    out.SetCFString(text);
    CFRelease(text);
    return kAnyText;
}

bool CAEText::SetData(const AEDesc& data, AEFlags) {
    if (OSErr err = ReplaceTextFromDesc(CFSTR("Typing"), data))
        RaiseOSErr(CODE_LOCATION, err);
    return true;
}

DescType CAEText::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                  AETypeList* requested) {
    if (prop == kPropContents)
        return GetData(out, typeUnicodeText, flags, requested);
    return AEValue::GetPropertyData(prop, out, desired, flags, context, requested);
}

bool CAEText::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (prop == kPropContents)
        return SetData(value, flags);
    return AEValue::SetProperty(prop, value, flags, context);
}

bool CAEText::CanSetProperty(DescType prop, AEFlags flags) {
    if (prop == kPropContents)
        return CanModify();
    return AEValue::CanSetProperty(prop, flags);
}

int CAEText::Delete(AEResolveState&, AEFlags, TAEServerEvent*, AEResolveState*) {
    if (OSErr err = ReplaceText(CFSTR("Clear"), CFSTR("")))
        RaiseOSErr(CODE_LOCATION, err);
    return kAEValueStatusDone;
}

// --- TAETextSelectionRange -------------------------------------------------------------------

TAETextSelectionRange::TAETextSelectionRange(long index, DocumentTextView* view, AEValue* container)
    : fIndex(index), fView(view), fContainer(container) {
    if (fView)
        fView->CopySelectionRanges(fRanges);
}

TAETextSelectionRange::TAETextSelectionRange(long index, DocumentTextView* view, const CRangeList* ranges,
                                             AEValue* container)
    : fIndex(index), fView(view), fContainer(container) {
    if (ranges)
        fRanges.Assign(*ranges);
}

SmartPtr<CAEText> TAETextSelectionRange::GetTextObject() {
    CTextStorage* storage = fView ? fView->GetTextStorage() : nullptr;
    if (!storage)
        return {};
    return CAEText::CreateWithRanges(storage, fView, fRanges);
}

bool TAETextSelectionRange::IsKindOfClass(DescType cls) {
    return cls == kAETextClassText || AEValue::IsKindOfClass(cls);
}

AEValueKind TAETextSelectionRange::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindData | kAEKindSingle; }

SmartPtr<AEValue> TAETextSelectionRange::GetContainer(OSErr errIfNone) {
    if (fContainer)
        return fContainer;
    return AEValue::GetContainer(errIfNone);
}

DescType TAETextSelectionRange::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    SmartPtr<CAEText> text = GetTextObject();
    if (!text)
        return AEValue::GetData(out, desired, flags, requested);
    return text->GetData(out, desired, flags, requested);
}

bool TAETextSelectionRange::SetData(const AEDesc& data, AEFlags flags) {
    SmartPtr<CAEText> text = GetTextObject();
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    bool done = text->SetData(data, flags);
    fRanges.Assign(CRangeList());
    long start = 0;
    long end = 0;
    text->GetRange(&start, &end);
    fRanges.SetRange(SInt32(start), SInt32(end));
    return done;
}

int TAETextSelectionRange::Delete(AEResolveState&, AEFlags, TAEServerEvent*, AEResolveState*) {
    SmartPtr<CAEText> text = GetTextObject();
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    if (OSErr err = text->ReplaceText(CFSTR("Clear"), CFSTR("")))
        RaiseOSErr(CODE_LOCATION, err);
    fRanges.Clear();
    return kAEValueStatusDone;
}
