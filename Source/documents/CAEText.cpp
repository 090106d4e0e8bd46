/*
 * Lets scripts read, replace, delete, count and name stretches of a document's text. A CAEText is
 * a kind with 0-based offsets into a CTextStorage, end excluded; GetRange fits them to the present
 * length, and fRanges holds several ranges. FindElement and FindAllElements locate characters,
 * words and lines, MakeText turns them into objects that remember parent and key, and
 * MakeSpecifier follows these back to the document. Changes go through ReplaceText, which asks
 * permission, prepares undo, edits, then updates the object's own offsets. TAETextSelectionRange
 * keeps a copy of selection ranges and builds a CAEText from it for each request.
 */
#include "documents/CAEText.h"

#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/Exception.h"
#include "AppleEvents/AEPackObject.h"
#include "AppleEvents/AESend.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEList.h"
#include "scripting/TAEProtoObject.h"
#include "scripting/TAEServerEvent.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr DescType kPropContents = 'pcnt';
constexpr DescType kAnyText = typeUnicodeText;

// No type (0), the wildcard and 'best' count as text too, so a script that states no type gets the
// characters.
bool WantsText(DescType desired) {
    return desired == typeUnicodeText || desired == typeChar || desired == typeWildCard || desired == 0 ||
           desired == 'best' || desired == kAETextClassText;
}

}  // namespace

CAEText::CAEText(CTextStorage* storage, DocumentTextView* view, DescType kind, long start, long end)
    : fStorage(storage), fView(view), fKind(kind), fStart(start), fEnd(end) {}

// fRanges belongs to this object alone; it is null unless the text has more than one range.
CAEText::~CAEText() { delete fRanges; }

// One range is kept in the offsets alone, and fRanges is made from two up. For ranges 2–4 and 6–9
// the offsets are the bounds, 2 and 9, so code that reads only the offsets sees the gap as well.
SmartPtr<CAEText> CAEText::CreateWithRanges(CTextStorage* storage, DocumentTextView* view, const CRangeList& ranges) {
    SInt32 first = 0;
    SInt32 last = 0;
    if (!storage || ranges.GetCount() == 0 || !ranges.GetBounds(&first, &last))
        return {};
    // Equal bounds mean a caret, which is an insertion point and not an empty run of characters.
    DescType kind = first == last ? kAETextClassInsertionPoint : kAETextClassCharacter;
    CAEText* text = new (std::nothrow) CAEText(storage, view, kind, first, last);
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    // Held before the list is allocated, so raising below releases the text.
    SmartPtr<CAEText> held(text);
    if (ranges.GetCount() > 1) {
        OSErr err = noErr;
        held->fRanges = new (std::nothrow) CRangeList(ranges, &err);
        if (!held->fRanges || err)
            RaiseOSErr(CODE_LOCATION, err ? err : memFullErr);
    }
    return held;
}

// Elements are looked up in a temporary text that spans the whole storage. The whole text itself
// is a single element, so it answers to 1 and -1 and to no other index.
SmartPtr<CAEText> CAEText::Create(CTextStorage* storage, DocumentTextView* view, DescType kind, long index) {
    if (!storage)
        return {};
    CAEText* text = new (std::nothrow) CAEText(storage, view, kAETextClassText, 0, storage->GetTextLength());
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    SmartPtr<CAEText> whole(text);
    if (kind == kAETextClassText)
        return index == 1 || index == -1 ? whole : SmartPtr<CAEText>();
    return CreateRelative(whole.Get(), kind, index);
}

// Null, not an error, when the base has no such element; each caller decides whether that is
// raised.
SmartPtr<CAEText> CAEText::CreateRelative(CAEText* base, DescType kind, long index) {
    long start = 0;
    long end = 0;
    if (!base || !base->FindElement(kind, index, &start, &end))
        return {};
    return base->MakeText(TextKindOf(kind, start, end), start, end, base, kind, index);
}

// The kind says how the object behaves, while the class a script asked for is kept as its key.
// Word 2 of "one two" is thus a character run 4–7 with key class word; a line keeps its own kind.
DescType CAEText::TextKindOf(DescType cls, long start, long end) {
    // A word is a run of characters; a part of a text is characters or an insertion point.
    if (cls == kAETextClassWord)
        return kAETextClassCharacter;
    if (cls == kAETextClassText)
        return start == end ? kAETextClassInsertionPoint : kAETextClassCharacter;
    return cls;
}

// With a parent and a key class the text can be named as that element, such as word 2 of its
// parent. With a parent and key class 0 it is named by characters counted from the parent's start.
// Without a parent it is named within the document.
SmartPtr<CAEText> CAEText::MakeText(DescType kind, long start, long end, CAEText* parent, DescType keyClass,
                                    long keyIndex) const {
    CAEText* text = new (std::nothrow) CAEText(fStorage.Get(), fView, kind, start, end);
    if (!text)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    SmartPtr<CAEText> held(text);
    held->fParent = parent;
    held->fKeyClass = parent ? keyClass : 0;
    held->fKeyIndex = keyIndex;
    return held;
}

namespace {

// index made absolute among count elements; false when it names none of them.
bool NormalizeIndex(long* index, long count) {
    // With 5 elements, -1 becomes 5 and -5 becomes 1, while 0, 6 and -6 (which becomes 0) name
    // nothing.
    if (*index < 0)
        *index += count + 1;
    return *index >= 1 && *index <= count;
}

}  // namespace

// Answers offsets into the storage, not into this text. In a text at 4–7, character 2 is 5–6, and
// insertion point -1 is the fourth of four, at 7. The offsets mean something only when the result
// is true.
bool CAEText::FindElement(DescType cls, long index, long* start, long* end) const {
    long from = 0;
    long to = 0;
    GetRange(&from, &to);
    long count = 0;
    switch (cls) {
        case kAETextClassText:
            if (index != 1 && index != -1)
                return false;
            *start = from;
            *end = to;
            return true;
        case kAETextClassCharacter:
        case kAETextClassInsertionPoint:
            // There is one more insertion point than characters, since both ends count; an empty
            // text still has one.
            count = cls == kAETextClassCharacter ? to - from : to - from + 1;
            if (!NormalizeIndex(&index, count))
                return false;
            *start = from + index - 1;
            *end = cls == kAETextClassCharacter ? *start + 1 : *start;
            return true;
        case kAETextClassLine:
        case kAETextClassWord: {
            const bool lines = cls == kAETextClassLine;
            // A first pass counts, because a negative index needs the total; the second stops at
            // the element wanted.
            count = lines ? ForEachLine(from, to, nullptr) : ForEachWord(from, to, nullptr);
            if (!NormalizeIndex(&index, count))
                return false;
            long visited = 0;
            // Each visit overwrites the offsets, and returning false at the index-th one leaves
            // that element's range in them.
            RangeVisitor stopAtIndex = [&](long s, long e) {
                *start = s;
                *end = e;
                return ++visited < index;
            };
            if (lines)
                ForEachLine(from, to, stopAtIndex);
            else
                ForEachWord(from, to, stopAtIndex);
            return true;
        }
        case kAETextClassDisplayLine:
            // The view's display lines of its whole text; hard lines otherwise.
            count = fView && from == 0 && to == fStorage->GetTextLength() ? fView->CountDisplayLines() : 0;
            // No view, a text that is only a part, or a view that counts none: each falls back to
            // hard lines. The index is passed on as it came, since it has not been normalized yet.
            if (count == 0)
                return FindElement(kAETextClassLine, index, start, end);
            // Scripts count display lines from 1, the view from 0.
            return NormalizeIndex(&index, count) && fView->GetDisplayLineRange(index - 1, start, end);
        default:
            return false;
    }
}

// Collects every range in one pass, so a list of all words does not search from the start again
// for each. The ranges are fixed before any object is made from them.
std::vector<std::pair<long, long>> CAEText::FindAllElements(DescType cls) const {
    long from = 0;
    long to = 0;
    GetRange(&from, &to);
    std::vector<std::pair<long, long>> elements;
    RangeVisitor collect = [&](long s, long e) {
        elements.emplace_back(s, e);
        return true;
    };
    switch (cls) {
        case kAETextClassText:
            collect(from, to);
            break;
        case kAETextClassCharacter:
            for (long i = from; i < to; ++i)
                collect(i, i + 1);
            break;
        case kAETextClassInsertionPoint:
            // The end is included here: a text at 4–7 gives the points 4, 5, 6 and 7.
            for (long i = from; i <= to; ++i)
                collect(i, i);
            break;
        case kAETextClassLine:
            ForEachLine(from, to, collect);
            break;
        case kAETextClassWord:
            ForEachWord(from, to, collect);
            break;
        // Classes not listed above, display lines among them, give an empty list.
        default:
            break;
    }
    return elements;
}

long CAEText::ForEachLine(long from, long to, const RangeVisitor& visit) const {
    long count = 0;
    long lineStart = from;
    for (long i = from; i < to; ++i) {
        if (fStorage->GetCharacter(SInt32(i)) != u'\n')
            continue;
        ++count;
        if (visit && !visit(lineStart, i))
            return count;
        lineStart = i + 1;
    }
    // The last line needs no line break; a text ending in one has no empty line after it.
    if (lineStart < to) {
        ++count;
        if (visit)
            visit(lineStart, to);
    }
    return count;
}

// Visits the words that touch from–to and answers how many, with the same visitor rule as
// ForEachLine.
long CAEText::ForEachWord(long from, long to, const RangeVisitor& visit) const {
    long count = 0;
    long offset = from;
    while (offset < to) {
        SInt32 wordStart = 0;
        SInt32 wordEnd = 0;
        // Offsets outside a word are passed one at a time. The test on wordEnd makes sure the loop
        // moves on, even if the storage answers a word that ends at or before the offset.
        if (!fStorage->FindWordRange(SInt32(offset), &wordStart, &wordEnd) || wordEnd <= offset) {
            ++offset;
            continue;
        }
        ++count;
        // A word cut by the edge counts with the part inside: the text 2–5 of "one two" has the
        // words 2–3 and 4–5.
        if (visit && !visit(std::max<long>(wordStart, from), std::min<long>(wordEnd, to)))
            return count;
        offset = wordEnd;
    }
    return count;
}

// The stored offsets can be out of date when the text was shortened elsewhere, so they are fitted
// on each call: 8–12 in a text of 10 characters answers 8–10. The whole text takes its end from
// the storage and so grows with it. Kind 0 gives the empty range at 0, and either pointer may be
// null.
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

// Drops the separate ranges and puts reversed offsets in order. The upper end is not checked here,
// as GetRange cuts it to the text's length later.
void CAEText::SetRange(long start, long end) {
    delete fRanges;
    fRanges = nullptr;
    if (start > end)
        std::swap(start, end);
    fStart = std::max(0L, start);
    fEnd = std::max(fStart, end);
    fKind = fStart == fEnd ? kAETextClassInsertionPoint : kAETextClassCharacter;
    ForgetKey();
}

// An edit can change what a key such as "word 3" stands for. Once the key is dropped, the object
// is named by its own offsets in the document.
void CAEText::ForgetKey() {
    fParent = nullptr;
    fKeyClass = 0;
    fKeyIndex = 0;
}

CFStringRef CAEText::CopyText(OSErr* err) const {
    if (fRanges && fStorage) {
        SInt32 length = 0;
        OSErr copyErr = noErr;
        // The buffer becomes this method's to free, and it is freed once the string has its copy
        // of the characters.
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

// The view can forbid changes. Without a view this answers true, and the storage still has its own
// say when the text is replaced.
bool CAEText::CanModify() const { return !fView || fView->CanModifyText(); }

// Replaces the characters in one undoable step when a name is given, and without an undo step when
// it is null. A refusal by the storage comes back as userCanceledErr; the text and this object's
// offsets are then as before.
OSErr CAEText::ReplaceText(CFStringRef undoName, CFStringRef text) {
    if (!text || !fStorage)
        return paramErr;
    if (!CanModify())
        return errAENotModifiable;
    long start = 0;
    long end = 0;
    GetRange(&start, &end);
    CFIndex length = CFStringGetLength(text);
    // One element more than needed, so that data() is a usable pointer even for empty text, which
    // is how Delete calls this.
    std::vector<UniChar> chars(size_t(length) + 1);
    CFStringGetCharacters(text, CFRangeMake(0, length), chars.data());
    // Leaves before the undo step below, because ReplaceRanges prepares its own for the whole
    // span.
    if (fRanges)
        return ReplaceRanges(undoName, chars.data(), SInt32(length));
    if (undoName && !fStorage->PrepareUndo(undoName, SInt32(start), SInt32(end), SInt32(start), SInt32(end)))
        return userCanceledErr;
    if (!undoName && !fStorage->AllowsChanges())
        return userCanceledErr;
    OSErr err = fStorage->ReplaceRange(SInt32(start), SInt32(end), chars.data(), SInt32(length));
    if (err)
        return err;
    // The undo step was prepared with the old end and must now reach the end of the new text: six
    // characters put over 2–5 end at 8.
    if (undoName)
        fStorage->ExtendUndoRange(SInt32(start + length));
    // The object goes on naming what was written: an insertion point at 3 that takes 4 characters
    // becomes the run 3–7. The whole text needs no change, since GetRange reads its end from the
    // storage.
    if (fKind != kAETextClassText) {
        fStart = start;
        fEnd = start + length;
        if (fKind == kAETextClassInsertionPoint && length > 0)
            fKind = kAETextClassCharacter;
        ForgetKey();
    }
    return noErr;
}

// Puts the same characters in place of each range. fRanges must exist and be in ascending order,
// since both loops below count on it.
OSErr CAEText::ReplaceRanges(CFStringRef undoName, const UniChar* chars, SInt32 length) {
    SInt32 first = 0;
    SInt32 last = 0;
    fRanges->GetBounds(&first, &last);
    SInt32 textLength = fStorage->GetTextLength();
    // These offsets are not fitted to the text as GetRange does it, so ranges that no longer lie
    // in the text are refused before anything is changed.
    if (first < 0 || last > textLength)
        return paramErr;
    // One step saves the whole span, so undo restores every range at once.
    if (undoName ? !fStorage->PrepareUndo(undoName, first, last, first, last) : !fStorage->AllowsChanges())
        return userCanceledErr;
    SInt32 count = fRanges->GetCount();
    // From the last range to the first, so that a replacement does not shift the ranges still to
    // be done.
    for (SInt32 i = count - 1; i >= 0; --i) {
        SInt32 start = 0;
        SInt32 end = 0;
        fRanges->GetRange(i, &start, &end);
        if (OSErr err = fStorage->ReplaceRange(start, end, chars, length))
            return err;
    }
    // Works out where the new pieces lie, now in ascending order, with delta the growth so far.
    // One character put over 2–4 and 6–9 gives 2–3 (delta -1) and 5–6 (delta -3), and the old end
    // 9 becomes 6.
    SInt32 delta = 0;
    CRangeList replaced;
    // Merging is off so that the pieces stay as many as the ranges they replace, even when they
    // come to touch.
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
    ForgetKey();
    return noErr;
}

OSErr CAEText::ReplaceTextFromDesc(CFStringRef undoName, const AEDesc& desc) {
    // Asked before the conversion, so a text that cannot be changed reports that and not a fault
    // in the data.
    if (!CanModify())
        return errAENotModifiable;
    OSErr err = noErr;
    int lineBreakStyle = 0;
    auto text = Adopt(CFStringCreateWithAEDescConvertingLineBreaks(nullptr, &desc, &lineBreakStyle, &err));
    if (!text)
        return err ? err : paramErr;
    return ReplaceText(undoName, text);
}

// --- AEValue ------------------------------------------------------------------------------

bool CAEText::IsKindOfClass(DescType cls) {
    // The key class counts as well, because a word has the kind character and would otherwise not
    // answer to "word".
    return cls == kAETextClassText || cls == fKind || (fKeyClass && cls == fKeyClass) || AEValue::IsKindOfClass(cls);
}

DescType CAEText::GetClass() { return fKind ? fKind : kAETextClassText; }

AEValueKind CAEText::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindData | kAEKindSingle; }

// The container is the document, also for a text found inside another text; that nearer parent is
// used by MakeSpecifier alone.
SmartPtr<AEValue> CAEText::GetContainer(OSErr errIfNone) {
    CTextDocument* document = fStorage ? fStorage->GetDocument() : nullptr;
    if (document)
        return SmartPtr<AEValue>(document);
    return AEValue::GetContainer(errIfNone);
}

// Display lines are not listed, so the methods that ask here first hand that class to AEValue.
bool CAEText::HasElementsOfClass(DescType cls) {
    return cls == kAETextClassCharacter || cls == kAETextClassLine || cls == kAETextClassInsertionPoint ||
           cls == kAETextClassWord || cls == kAETextClassText || AEValue::HasElementsOfClass(cls);
}

// Must agree with FindElement and FindAllElements, or a script that loops from 1 to the count
// would miss elements or fail. A text of 3 characters has 4 insertion points.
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
            return ForEachLine(start, end, nullptr);
        case kAETextClassWord:
            return ForEachWord(start, end, nullptr);
        case kAETextClassText:
            return 1;
        default:
            return AEValue::CountElements(cls, flags, containerClass);
    }
}

int CAEText::ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                             TAEServerEvent* event) {
    // Properties and classes that are not text elements go to the base class.
    DescType cls = state.key.desiredClass;
    if (!HasElementsOfClass(cls) || cls == 'prop')
        return AEValue::ResolveIndexKey(index, state, flags, location, event);
    SmartPtr<CAEText> element = CreateRelative(this, cls, index);
    if (!element) {
        // A quiet caller gets a status to act on; otherwise a missing element is raised.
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
    auto text = Adopt(CopyText(&err));
    // Text that cannot be copied is raised, while an empty text is a valid answer.
    if (!text)
        RaiseOSErr(CODE_LOCATION, err);
    out.SetCFString(text);
    return kAnyText;
}

// Both ways of setting the text, the object itself and its contents property, end here and so
// share the undo name "Typing".
bool CAEText::SetData(const AEDesc& data, AEFlags) {
    if (OSErr err = ReplaceTextFromDesc(CFSTR("Typing"), data))
        RaiseOSErr(CODE_LOCATION, err);
    return true;
}

DescType CAEText::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                  AETypeList* requested) {
    // The contents are the text itself, so reading them is GetData with the type fixed to Unicode
    // text, whatever type was asked for.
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

// Deleting is replacing by nothing, so the permission, undo and offset rules of ReplaceText hold
// here too.
int CAEText::Delete(AEResolveState&, AEFlags, TAEServerEvent*, AEResolveState*) {
    if (OSErr err = ReplaceText(CFSTR("Clear"), CFSTR("")))
        RaiseOSErr(CODE_LOCATION, err);
    return kAEValueStatusDone;
}

int CAEText::ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                                TAEServerEvent* event) {
    const DescType cls = state.key.desiredClass;
    if (!HasElementsOfClass(cls) || cls == 'prop')
        return AEValue::ResolveAllElements(state, flags, location, event);
    // With a value already there, the work is done, and a second list is not built.
    if (state.resolved)
        return kAEValueStatusDone;
    SmartPtr<TAETargetList> elements = TAETargetList::New(cls, this);
    long index = 0;
    // Each element gets its 1-based position as key, so it can be named later as, say, word 3 of
    // this text.
    for (auto [start, end] : FindAllElements(cls))
        elements->SetValueAt(-1, MakeText(TextKindOf(cls, start, end), start, end, this, cls, ++index).Get());
    return state.SetValue(elements.Get(), kAEKindObject | kAEKindList);
}

// Finds the text one end of a range stands for, looked up in this text. Positions and the ordinals
// first and last are understood; other key forms and ordinals answer false.
bool CAEText::FindBoundary(const CAEObjectSpecifier& boundary, DescType defaultClass, long* start,
                           long* end) const {
    CAEObjectSpecifier spec(boundary);
    DescType cls = spec.GetDesiredClass();
    if (cls == typeNull || cls == typeAEList)
        return false;
    // A boundary without a class of its own takes the class of the range, so in "words 2 thru 3"
    // both ends are words.
    if (cls == 0 || cls == typeWildCard || cls == 'cobj')
        cls = defaultClass;
    CAETempDesc keyData;
    if (spec.GetKeyFormAndData(keyData) != formAbsolutePosition)
        return false;
    long index = 0;
    if (keyData.GetType() == typeAbsoluteOrdinal) {
        const OSType ordinal = keyData.GetFourByteValue(typeAbsoluteOrdinal, kAEFlagQuiet | kAEFlagCoercionQuiet);
        if (ordinal != kAEFirst && ordinal != kAELast)
            return false;
        // First and last are turned into the indexes 1 and -1, which FindElement already
        // understands.
        index = ordinal == kAEFirst ? 1 : -1;
    } else {
        index = keyData.GetSInt32(typeSInt32, kAEFlagQuiet | kAEFlagCoercionQuiet);
    }
    return FindElement(cls, index, start, end);
}

int CAEText::ResolveRange(const CAEObjectSpecifier& start, const CAEObjectSpecifier& stop, AEResolveState& state,
                          AEFlags flags, AEResolveState* location, TAEServerEvent* event) {
    const DescType cls = state.key.desiredClass;
    if (!HasElementsOfClass(cls) || cls == 'prop')
        return AEValue::ResolveRange(start, stop, state, flags, location, event);
    long firstStart = 0, firstEnd = 0, lastStart = 0, lastEnd = 0;
    bool found = false;
    try {
        // The boundary specifiers come from the script and reading them can raise. Such a range is
        // treated like one whose ends do not exist, so the quiet flag is still respected.
        found = FindBoundary(start, cls, &firstStart, &firstEnd) && FindBoundary(stop, cls, &lastStart, &lastEnd);
    } catch (const Exception&) {
        found = false;
    }
    if (!found) {
        if (flags & kAEFlagQuiet)
            return kAEValueStatusNoSuchObject;
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    // Boundaries given the wrong way round name the same text.
    const long from = std::min(firstStart, lastStart);
    const long to = std::max(firstEnd, lastEnd);
    // The range becomes one stretch with everything between its ends: in "one two three", words 2
    // thru 3 are 4–7 and 8–13 and give 4–13. Key class 0 makes MakeSpecifier name it by characters
    // of this text.
    return state.SetValue(MakeText(TextKindOf(kAETextClassText, from, to), from, to, this, 0, 0).Get(),
                          kAEKindObject | kAEKindSingle);
}

// Turns "before", "after", "beginning" and "end" into one offset. Before and after need a text to
// refer to; beginning and end fall back to this text when none was resolved.
bool CAEText::FindInsertionOffset(const AEResolveState& target, long* offset) {
    const DescType position = target.key.keyForm;
    const bool before = position == kAEBefore || position == kAEBeginning;
    if (!before && position != kAEAfter && position != kAEEnd)
        return false;
    CAEText* reference = dynamic_cast<CAEText*>(target.resolved.Get());
    if (!reference && (position == kAEBefore || position == kAEAfter))
        return false;
    if (!reference)
        reference = this;
    // Offsets count within one storage, so a reference in another document's text would give a
    // meaningless place here.
    if (reference->fStorage.Get() != fStorage.Get())
        return false;
    long start = 0;
    long end = 0;
    reference->GetRange(&start, &end);
    *offset = before ? start : end;
    return true;
}

namespace {

bool IsTextLike(DescType type) { return type == typeUnicodeText || type == typeChar || type == 'utf8'; }

bool IsTextElementClass(DescType cls) {
    return cls == kAETextClassText || cls == kAETextClassCharacter || cls == kAETextClassWord ||
           cls == kAETextClassLine || cls == kAETextClassInsertionPoint || cls == 'cpar' || cls == typeWildCard ||
           cls == 0;
}

// +1: the text of what a script writes: a text, or the data of a new
// element ('data', else the contents in its properties, else properties
// given as text), or a value's own data as text.
CFStringRef CopyTextToWrite(AEValue* source) {
    OSErr err = noErr;
    if (auto* text = dynamic_cast<CAEText*>(source)) {
        CFStringRef copy = text->CopyText(&err);
        if (!copy)
            RaiseOSErr(CODE_LOCATION, err);
        return copy;
    }
    // A selection holds no characters itself; its text object does, and the second call takes the
    // branch above.
    if (auto* selection = dynamic_cast<TAETextSelectionRange*>(source)) {
        if (SmartPtr<CAEText> text = selection->GetTextObject())
            return CopyTextToWrite(text.Get());
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    }
    CAETempDesc data;
    // The error raised when no data is found: a wrong type for an ordinary value, a missing
    // parameter for a new element that was given neither data nor contents.
    OSErr missing = errAEWrongDataType;
    if (auto* prototype = dynamic_cast<TAEProtoObject*>(source)) {
        missing = errAEParamMissed;
        // Explicit data wins, then properties given as plain text, then the contents among the
        // properties.
        if (!prototype->Data().IsNull())
            CAEDesc::AssignCopy(prototype->Data(), data.fDesc);
        else if (IsTextLike(prototype->Properties().GetType()))
            CAEDesc::AssignCopy(prototype->Properties(), data.fDesc);
        else
            prototype->GetPropertyData('pcnt', data, typeWildCard, kAEFlagQuiet, nullptr, nullptr);
    } else {
        source->GetData(data, typeUnicodeText, kAEFlagQuiet, nullptr);
    }
    if (data.IsNull())
        RaiseOSErr(CODE_LOCATION, missing);
    int lineBreakStyle = 0;
    CFStringRef text = CFStringCreateWithAEDescConvertingLineBreaks(nullptr, data.Ptr(), &lineBreakStyle, &err);
    if (!text)
        RaiseOSErr(CODE_LOCATION, err ? err : errAEWrongDataType);
    return text;
}

// Whether the event's direct object names several objects: a list, a whose
// test or every element (a range of text is one stretch of it).
bool NamesSeveralObjects(TAEServerEvent& event) {
    CAETempDesc direct;
    CAERecord::Over(event.GetEvent()).GetParamDesc(keyDirectObject, direct, typeWildCard, kAEFlagQuiet);
    if (direct.GetType() == typeAEList)
        return true;
    if (direct.GetType() != typeObjectSpecifier)
        return false;
    CAETempDesc specifier;
    // A specifier is turned into a record so that its key form and key data can be read as fields.
    if (CAEDesc::CoerceTo(*direct.Ptr(), *specifier.Ptr(), typeAERecord, kAEFlagQuiet) != typeAERecord)
        return false;
    const CAERecord& record = CAERecord::Over(*specifier.Ptr());
    const OSType form = record.GetEnum(keyAEKeyForm, 0, kAEFlagQuiet);
    if (form == formTest || form == formWhose)
        return true;
    if (form != formAbsolutePosition)
        return false;
    CAETempDesc key;
    record.GetParamDesc(keyAEKeyData, key, typeWildCard, kAEFlagQuiet);
    // Of the absolute positions only "every" names several; "word 3" or "last word" is one object.
    return key.GetType() == typeAbsoluteOrdinal && key.GetFourByteValue(typeAbsoluteOrdinal, kAEFlagQuiet) == kAEAll;
}

}  // namespace

// Writes the source's text at the place the target names and makes the new characters the target's
// value. All checks on a move come before the first change, so a refused move leaves the text as
// it was.
int CAEText::InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                              TAEServerEvent* event) {
    long offset = 0;
    if (!FindInsertionOffset(target, &offset))
        return AEValue::InsertAtLocation(target, location, flags, event);
    SmartPtr<AEValue> source(location.GetValue(flags, true));
    if (!source)
        return kAEValueStatusNotHandled;
    // A new element of a class that is not text, made at a place in the text, is left to the base
    // class.
    auto* prototype = dynamic_cast<TAEProtoObject*>(source.Get());
    if (prototype && !IsTextElementClass(prototype->GetClass()))
        return AEValue::InsertAtLocation(target, location, flags, event);
    auto* sourceText = dynamic_cast<CAEText*>(source.Get());
    auto* sourceSelection = dynamic_cast<TAETextSelectionRange*>(source.Get());
    SmartPtr<CAEText> selectionText = sourceSelection ? sourceSelection->GetTextObject() : SmartPtr<CAEText>();
    // The source as text, whether it was named directly or through the selection; null for other
    // values, for which the two move checks do not apply.
    CAEText* moved = sourceText ? sourceText : selectionText.Get();
    const bool sameText = moved && moved->fStorage.Get() == fStorage.Get();
    // Text moved into itself would be deleted with the place it was moved from.
    if ((target.operations & kAEOperationMove) && sameText && moved->Surrounds(offset))
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);
    // Several pieces of this text moved within it: each piece's deletion
    // afterwards would miss the others' insertions and take the wrong
    // characters, so nothing is moved.
    if ((target.operations & kAEOperationMove) && sameText && event && NamesSeveralObjects(*event))
        RaiseOSErr(CODE_LOCATION, errAEEventFailed);

    // The characters are copied before the insertion, so the shift it causes in the source does
    // not matter to what is written.
    auto text = Adopt(CopyTextToWrite(source.Get()));
    const long length = CFStringGetLength(text);
    // An empty text at the offset: ReplaceText fills it and widens it, so afterwards it names
    // exactly the characters written.
    SmartPtr<CAEText> written = MakeText(kAETextClassInsertionPoint, offset, offset, nullptr, 0, 0);
    OSErr err = written->ReplaceText(CFSTR("Typing"), text);
    if (err)
        RaiseOSErr(CODE_LOCATION, err);
    // What was read keeps naming its own text, so that a move deletes the right characters.
    if (sameText && sourceText)
        sourceText->FollowInsertion(offset, length);
    else if (sameText && sourceSelection)
        sourceSelection->FollowInsertion(offset, length);
    // The insertion is done, so its flag is cleared while the others, such as the move, stay set.
    target.operations &= ~UInt32(kAEOperationInsert);
    return AdoptNewElement(target, written.Get(), flags, event);
}

// Makes the new text the target's value, with this text as its container, provided both lie in the
// same storage; anything else goes to the base class.
int CAEText::AdoptNewElement(AEResolveState& target, AEValue* element, AEFlags flags, TAEServerEvent* event) {
    auto* text = dynamic_cast<CAEText*>(element);
    if (!text || text->fStorage.Get() != fStorage.Get())
        return AEValue::AdoptNewElement(target, element, flags, event);
    target.container = this;
    target.resolved = element;
    target.kind = kAEKindObject | kAEKindSingle;
    target.key.keyForm = kAEInside;
    target.status = kAEValueStatusResolveKey;
    return kAEValueStatusResolveKey;
}

int CAEText::HandleSetData(TAEServerEvent& event, AEResolveState& target) {
    // Handles setting the text object itself. Setting a property, or a target that resolved to
    // something else, goes to the base class.
    const DescType form = target.key.keyForm;
    if (target.resolved.Get() != this || form == formPropertyID || form == 'usrp')
        return AEValue::HandleSetData(event, target);
    CAETempDesc data;
    CAERecord::Over(event.GetEvent()).GetParamDesc('data', data, typeWildCard, 0);
    // Comes after the data is read and before the text is changed, so an event it rejects changes
    // nothing.
    event.CheckForMissedParams();
    SetData(data, kAEFlagFromScript);
    return kAEValueStatusDone;
}

// Keeps this object on its own characters after length characters went in at offset. Call it after
// the insertion, because the whole-text case takes the old length from the new one.
void CAEText::FollowInsertion(long offset, long length) {
    if (length <= 0)
        return;
    ForgetKey();
    if (fKind == kAETextClassText) {
        // The whole text keeps naming the characters it had, not the ones added.
        long end = 0;
        GetRange(nullptr, &end);
        // From 10 characters with 3 added the range becomes 0–10, and the steps below place it:
        // 3–13 for an insertion at 0, unchanged for one at 10.
        fKind = kAETextClassCharacter;
        fStart = 0;
        fEnd = std::max(0L, end - length);
    }
    if (fRanges) {
        // Both offsets are the same because nothing was removed. The bounds are then copied again,
        // as fStart and fEnd must match the list.
        fRanges->AdjustForEdit(SInt32(offset), SInt32(offset), SInt32(length));
        SInt32 first = 0;
        SInt32 last = 0;
        if (fRanges->GetBounds(&first, &last)) {
            fStart = first;
            fEnd = last;
        }
        return;
    }
    // With 3 characters added, the text 5–8 becomes 8–11 for an insertion at 2 or 5 and 5–11 for
    // one at 6, and it stays 5–8 for one at 8.
    if (fStart >= offset) {
        fStart += length;
        fEnd += length;
    } else if (fEnd > offset) {
        fEnd += length;
    }
}

// Strictly inside: 5–8 surrounds 6 and 7 but not its edges 5 and 8, so text may be moved to its
// own start or end. With several ranges a place in the gap between them is not inside either.
bool CAEText::Surrounds(long offset) const {
    if (!fRanges) {
        long start = 0;
        long end = 0;
        GetRange(&start, &end);
        return start < offset && offset < end;
    }
    for (SInt32 i = 0, n = fRanges->GetCount(); i < n; ++i) {
        SInt32 start = 0;
        SInt32 end = 0;
        if (fRanges->GetRange(i, &start, &end) && start < offset && offset < end)
            return true;
    }
    return false;
}

// Adds the last step to a specifier that already names the container. The offsets are 0-based
// within it and the script's indexes 1-based, so the empty range at 4 is insertion point 5 and 4–5
// is character 5.
void CAEText::NameByCharacters(CAEObjectSpecifier& out, long start, long end) {
    if (start == end) {
        out.SetKeyLong(kAETextClassInsertionPoint, formAbsolutePosition, start + 1);
        return;
    }
    if (end - start == 1) {
        out.SetKeyLong(kAETextClassCharacter, formAbsolutePosition, start + 1);
        return;
    }
    // characters (start + 1) thru end, each boundary a character of the current container
    CAETempDesc boundaries[2];
    // The end offset needs no added 1: it lies after the last character, which makes it that
    // character's 1-based index. 4–9 is characters 5 thru 9.
    const long indexes[2] = {start + 1, end};
    for (int i = 0; i < 2; ++i) {
        CAETempDesc container, index;
        container.fDesc.descriptorType = typeCurrentContainer;
        index.SetSInt32(SInt32(indexes[i]));
        if (OSErr err = CreateObjSpecifier(kAETextClassCharacter, container.Ptr(), formAbsolutePosition, index.Ptr(),
                                           false, boundaries[i].Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
    }
    CAETempDesc range;
    if (OSErr err = CreateRangeDescriptor(boundaries[0].Ptr(), boundaries[1].Ptr(), false, range.Ptr()))
        RaiseOSErr(CODE_LOCATION, err);
    // The container is read from out and the finished specifier replaces it there.
    CAEObjectSpecifier::Create(out, kAETextClassCharacter, formRange, range, out);
}

// Builds the name from the outside in: the parent's specifier first, by recursion, then this
// text's own step. False when a container cannot be named.
bool CAEText::MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue*) {
    long start = 0;
    long end = 0;
    GetRange(&start, &end);
    long base = 0;
    if (fParent) {
        if (!fParent->MakeSpecifier(out, flags, context, nullptr))
            return false;
        // A key is enough by itself, as in word 2 of the parent; offsets are needed only without
        // one.
        if (fKeyClass) {
            out.SetKeyLong(fKeyClass, formAbsolutePosition, fKeyIndex);
            return true;
        }
        // Characters are counted from the parent's start: 14–18 in a parent that begins at 10 is
        // characters 5 thru 8.
        fParent->GetRange(&base, nullptr);
    } else {
        // The whole text is the text of its document.
        SmartPtr<AEValue> container = GetContainer(0);
        if (!container || !container->MakeSpecifier(out, flags, context, nullptr))
            return false;
        out.SetProperty(kAETextClassText);
        if (fKind == kAETextClassText)
            return true;
    }
    NameByCharacters(out, start - base, end - base);
    return true;
}

// --- TAETextSelectionRange -------------------------------------------------------------------

TAETextSelectionRange::TAETextSelectionRange(long index, DocumentTextView* view, AEValue* container)
    : fIndex(index), fView(view), fContainer(container) {
    // Copies the ranges as they are now, so a later change of the view's selection does not change
    // what the script named.
    if (fView)
        fView->CopySelectionRanges(fRanges);
}

TAETextSelectionRange::TAETextSelectionRange(long index, DocumentTextView* view, const CRangeList* ranges,
                                             AEValue* container)
    : fIndex(index), fView(view), fContainer(container) {
    // Null leaves the list empty, and GetTextObject then has no text to give.
    if (ranges)
        fRanges.Assign(*ranges);
}

// Builds a new object on each call, so edits made through it change that object's offsets and not
// fRanges; SetData and Delete therefore update fRanges themselves. Null without a view, a storage
// or ranges.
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
    // The container given at creation wins; the base class decides only when there was none.
    if (fContainer)
        return fContainer;
    return AEValue::GetContainer(errIfNone);
}

DescType TAETextSelectionRange::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    SmartPtr<CAEText> text = GetTextObject();
    // Without a text the base class answers, while SetData and Delete raise, as they have nothing
    // to change.
    if (!text)
        return AEValue::GetData(out, desired, flags, requested);
    return text->GetData(out, desired, flags, requested);
}

bool TAETextSelectionRange::SetData(const AEDesc& data, AEFlags flags) {
    SmartPtr<CAEText> text = GetTextObject();
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    // The text is replaced first, because the range stored below is read back from the object that
    // did it.
    bool done = text->SetData(data, flags);
    fRanges.Assign(CRangeList());
    long start = 0;
    long end = 0;
    text->GetRange(&start, &end);
    // What remains is one range from the first character written to the last; the selection was
    // 2–5 and took 6 characters, so it is now 2–8.
    fRanges.SetRange(SInt32(start), SInt32(end));
    return done;
}

int TAETextSelectionRange::Delete(AEResolveState&, AEFlags, TAEServerEvent*, AEResolveState*) {
    SmartPtr<CAEText> text = GetTextObject();
    if (!text)
        RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
    if (OSErr err = text->ReplaceText(CFSTR("Clear"), CFSTR("")))
        RaiseOSErr(CODE_LOCATION, err);
    // The ranges named characters that are gone, so they must not be used for a later request.
    fRanges.Clear();
    return kAEValueStatusDone;
}

// The value is resolved quietly, and one that is neither a text nor a selection is answered as not
// handled, which leaves the deletion to the caller.
int DeleteNamedText(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) {
    SmartPtr<AEValue> value(target.GetValue(kAEFlagQuiet, true));
    if (!dynamic_cast<CAEText*>(value.Get()) && !dynamic_cast<TAETextSelectionRange*>(value.Get()))
        return kAEValueStatusNotHandled;
    return value->Delete(target, flags, event, location);
}

// The same duty as CAEText::FollowInsertion, for a selection whose text is moved or copied within
// its own storage.
void TAETextSelectionRange::FollowInsertion(long offset, long length) {
    if (length > 0)
        fRanges.AdjustForEdit(SInt32(offset), SInt32(offset), SInt32(length));
}

namespace {
// One pair for all texts, null until installed; a null handler counts as one that did not handle
// the event.
CAEText::EditCommandHandler gEditCommandHandler = nullptr;
CAEText::EditCommandHandler gTextCommandHandler = nullptr;
}  // namespace

void CAEText::SetEditCommandHandler(EditCommandHandler handler) { gEditCommandHandler = handler; }
void CAEText::SetTextCommandHandler(EditCommandHandler handler) { gTextCommandHandler = handler; }

// The edit commands are tried first, then the text commands, and the first status other than "not
// handled" ends the search. The base class sees an event only after both have passed on it.
int CAEText::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) {
    for (EditCommandHandler handler : {gEditCommandHandler, gTextCommandHandler}) {
        const int status = handler ? handler(this, event) : int(kAEValueStatusNotHandled);
        if (status != kAEValueStatusNotHandled)
            return status;
    }
    return AEValue::HandleEvent(event, target, flags, location);
}

// The text commands work on the selection's text.
int TAETextSelectionRange::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                                       AEResolveState* location) {
    // The text object is made only when a handler is there to take it. The edit command handler is
    // not asked here, unlike for a CAEText.
    SmartPtr<CAEText> text = gTextCommandHandler ? GetTextObject() : SmartPtr<CAEText>();
    const int status = text ? gTextCommandHandler(text.Get(), event) : int(kAEValueStatusNotHandled);
    return status != kAEValueStatusNotHandled ? status : AEValue::HandleEvent(event, target, flags, location);
}
