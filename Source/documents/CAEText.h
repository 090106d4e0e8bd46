#pragma once
// CAEText: a range of a document's text as a script sees it: the whole text
// ('ctxt'), characters ('cha '), words ('cwor'), hard lines ('clin') or an insertion point
// ('cins'), over a text storage and, when the text is shown, its view. A
// range that lost its place is detached ([0, 0)).
//
// An element remembers the text it was found in and the key that named it
// there ("word 3 of ..."); its specifier says so. A text without such a key
// (a range, an inserted text, a text that was changed) is named by its
// characters.
//
// A text over several ranges (a multiple selection) reads as the ranges
// joined by line feeds and is changed range by range, as one undoable step.
// Changing the text through a range is one undoable step; a view that may
// not be changed refuses it with errAENotModifiable.

#include "foundation/CRangeList.h"
#include "scripting/AEValue.h"
#include "textengine/CTextStorage.h"

#include <functional>
#include <utility>
#include <vector>

class DocumentTextView;

constexpr DescType kAETextClassText = 'ctxt';
constexpr DescType kAETextClassCharacter = 'cha ';
constexpr DescType kAETextClassWord = 'cwor';
constexpr DescType kAETextClassLine = 'clin';
constexpr DescType kAETextClassInsertionPoint = 'cins';
constexpr DescType kAETextClassDisplayLine = 'dspL';  // a line as the view shows it (hard lines without a view)

class CAEText : public AEValue {
public:
    // kind 'ctxt' with index 1 is the whole text; 'cha ' and 'clin' the
    // index-th character or line (negative from the end); 'cins' the
    // insertion point before character index (1-based). Null for an index
    // outside the text.
    static SmartPtr<CAEText> Create(CTextStorage* storage, DocumentTextView* view, DescType kind, long index);
    // A text over the ranges (copied); null for an empty list.
    static SmartPtr<CAEText> CreateWithRanges(CTextStorage* storage, DocumentTextView* view, const CRangeList& ranges);
    // The element of base's text of that kind and index (relative to base's start).
    static SmartPtr<CAEText> CreateRelative(CAEText* base, DescType kind, long index);

    // [start, end) of the index-th element of the class inside this text
    // (1-based, negative from the end); false when there is none.
    bool FindElement(DescType cls, long index, long* start, long* end) const;
    // Every element of the class inside this text, in order.
    std::vector<std::pair<long, long>> FindAllElements(DescType cls) const;

    void GetRange(long* start, long* end) const;
    // Equal ends give an insertion point, else the characters start..end - 1.
    void SetRange(long start, long end);
    // +1; "" for an insertion point; null with *err.
    CFStringRef CopyText(OSErr* err) const;
    OSErr ReplaceText(CFStringRef undoName, CFStringRef text);
    OSErr ReplaceTextFromDesc(CFStringRef undoName, const AEDesc& desc);
    bool CanModify() const;
    DescType GetTextKind() const { return fKind; }
    CTextStorage* GetStorage() const { return fStorage.Get(); }
    // The view showing the text; not owned, null for a text without one.
    DocumentTextView* GetView() const { return fView; }

    // --- AEValue.
    bool IsKindOfClass(DescType cls) override;
    DescType GetClass() override;
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    bool HasElementsOfClass(DescType cls) override;
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    int ResolveIndexKey(long index, AEResolveState& state, AEFlags flags, AEResolveState* location,
                        TAEServerEvent* event) override;
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    bool SetData(const AEDesc& data, AEFlags flags) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    bool CanSetProperty(DescType prop, AEFlags flags) override;
    // Deletes the text of the range.
    int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) override;
    // Every element: a list of texts, empty when the text has none of the class.
    int ResolveAllElements(AEResolveState& state, AEFlags flags, AEResolveState* location,
                           TAEServerEvent* event) override;
    // One text from the start of the first boundary element to the end of the
    // last, each boundary an index of an element class inside this text.
    int ResolveRange(const CAEObjectSpecifier& start, const CAEObjectSpecifier& stop, AEResolveState& state,
                     AEFlags flags, AEResolveState* location, TAEServerEvent* event) override;
    // Before, after, at the beginning or at the end of a text of this
    // storage: the text of the location's value is written there as one
    // undoable step; the target becomes the text written.
    int InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                         TAEServerEvent* event) override;
    int AdoptNewElement(AEResolveState& target, AEValue* element, AEFlags flags, TAEServerEvent* event) override;
    // A set-data event that resolved to this text writes its data here.
    int HandleSetData(TAEServerEvent& event, AEResolveState& target) override;
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;
    // An event aimed at the text goes first to the edit-command handler the
    // text view installs (cut, copy, paste, undo ... in the view showing the
    // text); without one, or when it answers kAEValueStatusNotHandled, the
    // text's own handling runs.
    using EditCommandHandler = int (*)(CAEText* text, TAEServerEvent& event);
    static void SetEditCommandHandler(EditCommandHandler handler);
    // Then to the handler of the text commands (sort, quotes, line endings
    // ...) the application installs, with the same answer.
    static void SetTextCommandHandler(EditCommandHandler handler);
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

    // The text [offset, offset) received length characters: a range after it
    // moves on, a range around it grows.
    void FollowInsertion(long offset, long length);
    // Whether offset lies strictly inside one of the ranges.
    bool Surrounds(long offset) const;

protected:
    CAEText(CTextStorage* storage, DocumentTextView* view, DescType kind, long start, long end);
    ~CAEText() override;

private:
    // Visits the lines or the words of [from, to) in order until visit answers
    // false; answers the number visited.
    using RangeVisitor = std::function<bool(long start, long end)>;
    long ForEachLine(long from, long to, const RangeVisitor& visit) const;
    long ForEachWord(long from, long to, const RangeVisitor& visit) const;
    // The element of this text named by a boundary of a range (of class
    // defaultClass when it names none); false when it names nothing.
    bool FindBoundary(const CAEObjectSpecifier& boundary, DescType defaultClass, long* start, long* end) const;
    // The offset a location relative to a text of this storage stands for; false when it is not one.
    bool FindInsertionOffset(const AEResolveState& target, long* offset);
    // A new text of the same storage and view; parent and key name it when given.
    SmartPtr<CAEText> MakeText(DescType kind, long start, long end, CAEText* parent, DescType keyClass,
                               long keyIndex) const;
    // The kind of text an element of the class over [start, end) is.
    static DescType TextKindOf(DescType cls, long start, long end);
    // Names [start, end) of what out names by its characters.
    static void NameByCharacters(CAEObjectSpecifier& out, long start, long end);
    void ForgetKey();
    OSErr ReplaceRanges(CFStringRef undoName, const UniChar* chars, SInt32 length);

    SmartPtr<CTextStorage> fStorage;
    DocumentTextView* fView;
    DescType fKind;
    long fStart;
    long fEnd;
    CRangeList* fRanges = nullptr;  // several ranges (owned); null for one
    SmartPtr<CAEText> fParent;      // the text this one was found in, when it was
    DescType fKeyClass = 0;         // with fKeyIndex, the key that named it there
    long fKeyIndex = 0;
};

// The scriptable selection of a text view: class 'ctxt' over the view, its
// ranges and the container (the document). Its text object is a CAEText
// over those ranges; deleting it deletes that text.
class TAETextSelectionRange : public AEValue {
public:
    // The view's selection as it is now.
    TAETextSelectionRange(long index, DocumentTextView* view, AEValue* container);
    // The ranges given (copied).
    TAETextSelectionRange(long index, DocumentTextView* view, const CRangeList* ranges, AEValue* container);

    virtual SmartPtr<CAEText> GetTextObject();
    const CRangeList& GetRanges() const { return fRanges; }
    // As CAEText::FollowInsertion, for the ranges of the selection.
    void FollowInsertion(long offset, long length);
    long GetIndex() const { return fIndex; }

    bool IsKindOfClass(DescType cls) override;
    DescType GetClass() override { return kAETextClassText; }
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    bool SetData(const AEDesc& data, AEFlags flags) override;
    int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) override;
    // The text commands go to the handler CAEText has for them, with the selection's text.
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

protected:
    ~TAETextSelectionRange() override = default;

private:
    long fIndex;
    DocumentTextView* fView;
    CRangeList fRanges;
    SmartPtr<AEValue> fContainer;
};

// Deleting what the state names when it is a text (CAEText) or a text
// selection (TAETextSelectionRange): the text deletes itself and its status
// is answered; kAEValueStatusNotHandled for anything else, or when the text
// leaves the request to its container.
int DeleteNamedText(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location);
