#pragma once
// CAEText: a range of a document's text as a script sees it: the whole text
// ('ctxt'), characters ('cha '), words ('cwor'), hard lines ('clin') or an insertion point
// ('cins'), over a text storage and, when the text is shown, its view. A
// range that lost its place is detached ([0, 0)).
//
// A text over several ranges (a multiple selection) reads as the ranges
// joined by line feeds and is changed range by range, as one undoable step.
// Changing the text through a range is one undoable step; a view that may
// not be changed refuses it with -10003.

#include "foundation/CRangeList.h"
#include "scripting/AEValue.h"
#include "textengine/CTextStorage.h"

class DocumentTextView;

constexpr DescType kAETextClassText = 'ctxt';
constexpr DescType kAETextClassCharacter = 'cha ';
constexpr DescType kAETextClassWord = 'cwor';
constexpr DescType kAETextClassLine = 'clin';
constexpr DescType kAETextClassInsertionPoint = 'cins';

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

protected:
    CAEText(CTextStorage* storage, DocumentTextView* view, DescType kind, long start, long end);
    ~CAEText() override;

private:
    // [start, end) of the index-th line of [from, to) (1-based, negative from the end); false when none.
    bool FindLine(long index, long from, long to, long* start, long* end) const;
    long CountLines(long from, long to) const;
    // The words of [from, to) in order, each as [start, end); stops after the index-th when index > 0.
    long FindWords(long from, long to, long index, long* start, long* end) const;
    OSErr ReplaceRanges(CFStringRef undoName, const UniChar* chars, SInt32 length);

    SmartPtr<CTextStorage> fStorage;
    DocumentTextView* fView;
    DescType fKind;
    long fStart;
    long fEnd;
    CRangeList* fRanges = nullptr;  // several ranges (owned); null for one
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
    long GetIndex() const { return fIndex; }

    bool IsKindOfClass(DescType cls) override;
    DescType GetClass() override { return kAETextClassText; }
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    bool SetData(const AEDesc& data, AEFlags flags) override;
    int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) override;

protected:
    ~TAETextSelectionRange() override = default;

private:
    long fIndex;
    DocumentTextView* fView;
    CRangeList fRanges;
    SmartPtr<AEValue> fContainer;
};
