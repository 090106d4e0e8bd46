#pragma once
// CAEText: a range of a document's text as a script sees it: the whole text
// ('ctxt'), characters ('cha '), hard lines ('clin') or an insertion point
// ('cins'), over a text storage and, when the text is shown, its view. A
// range that lost its place is detached ([0, 0)).
//
// Changing the text through a range is one undoable step; a view that may
// not be changed refuses it with -10003.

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

protected:
    CAEText(CTextStorage* storage, DocumentTextView* view, DescType kind, long start, long end);
    ~CAEText() override = default;

private:
    // [start, end) of the index-th line of [from, to) (1-based, negative from the end); false when none.
    bool FindLine(long index, long from, long to, long* start, long* end) const;
    long CountLines(long from, long to) const;

    SmartPtr<CTextStorage> fStorage;
    DocumentTextView* fView;
    DescType fKind;
    long fStart;
    long fEnd;
};
