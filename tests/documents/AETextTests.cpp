/*
 * Drives the scriptable text objects against real text documents and checks both what a call
 * returns and what it leaves in the document. Each test builds a document from a literal, takes
 * its storage, makes text objects over it and reads them back as UTF-8 or as start and end
 * offsets. Several objects share one storage, so an edit made through one is observed through
 * another. Failures arrive in two ways, as a returned status or as a thrown Exception, and the
 * tests tell them apart. The document's smart pointer stays in scope while its raw storage pointer
 * is used.
 */
#include "DocumentsTestSupport.h"
#include "AppleEvents/AEBuild.h"
#include "AppleEvents/AESend.h"
#include "documents/CAEText.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/DocumentTextView.h"
#include "foundation/Exception.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/TAEList.h"
#include "scripting/TAEProtoObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A view as the window layer gives one: modifiable or not.
class TestTextView : public DocumentTextView {
public:
    // The storage may be left null where the text object under test receives its storage directly.
    // Tests of the selection object pass it here too, because that object is given a view and no
    // storage.
    explicit TestTextView(bool modifiable, CTextStorage* storage = nullptr)
        : fModifiable(modifiable), fStorage(storage) {}
    bool CanModifyText() override { return fModifiable; }
    CTextStorage* GetTextStorage() override { return fStorage; }
    // Hands out a copy of the public list and passes on the error of Assign, so a test decides the
    // selection by filling that list beforehand.
    OSErr CopySelectionRanges(CRangeList& out) override { return out.Assign(selection); }
    void ApplyDocumentState(CFDictionaryRef, const AERecord*, CFArrayRef, CFArrayRef) override {}
    CFDictionaryRef CopyDocumentState() override { return nullptr; }

    CRangeList selection;

private:
    bool fModifiable;
    CTextStorage* fStorage;
};

// The length is counted in UTF-16 units up to the terminating zero, so a literal with a zero
// inside it would be cut there.
SmartPtr<CZendrelTextDocument> DocumentWith(const char16_t* text) {
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    CFStringRef string = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text),
                                                      CFIndex(std::char_traits<char16_t>::length(text)));
    document->GetTextStorage()->SetText(string);
    // The create call gave this function a reference of its own, which has to be given back here
    // or the string would leak.
    CFRelease(string);
    return document;
}

std::string TextOf(const CAEText* text) {
    OSErr err = noErr;
    CFStringRef copy = text->CopyText(&err);
    EXPECT_EQ(noErr, err);
    // A null copy becomes a visible marker, so it can't be mistaken for the empty string that an
    // insertion point gives.
    std::string utf8 = copy ? CFStringGetUTF8(copy) : "(null)";
    // CFRelease must not be called with null.
    if (copy)
        CFRelease(copy);
    return utf8;
}

std::pair<long, long> RangeOf(const CAEText* text) {
    // Starting from -1 makes a GetRange that writes nothing show up as an impossible range instead
    // of a plausible 0 to 0.
    long start = -1;
    long end = -1;
    text->GetRange(&start, &end);
    return {start, end};
}

}  // namespace

// Indexes count from 1, and negative ones count back from the end. The text has 13 units: "one" at
// 0-3, "two" at 4-7 and "three" at 8-13, with the line breaks at 3 and 7 belonging to no line's
// range. Insertion point n lies before character n, so index 5 gives offset 4, and -1 gives 13,
// the place after the last character.
TEST(CAEText, CreatedRangesOfEachKind) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"one\ntwo\nthree");
    CTextStorage* storage = document->GetTextStorage();
    struct Case {
        DescType kind;
        long index;
        long start, end;
        const char* text;
    };
    const Case cases[] = {
        {kAETextClassText, 1, 0, 13, "one\ntwo\nthree"},
        {kAETextClassCharacter, 1, 0, 1, "o"},
        {kAETextClassCharacter, -1, 12, 13, "e"},
        {kAETextClassLine, 2, 4, 7, "two"},
        {kAETextClassLine, -1, 8, 13, "three"},
        {kAETextClassInsertionPoint, 5, 4, 4, ""},
        {kAETextClassInsertionPoint, -1, 13, 13, ""},
    };
    for (const Case& c : cases) {
        SmartPtr<CAEText> text = CAEText::Create(storage, nullptr, c.kind, c.index);
        // This has to be fatal, since the next checks dereference the object.
        ASSERT_TRUE(text) << c.index;
        EXPECT_EQ(std::make_pair(c.start, c.end), RangeOf(text.Get()));
        EXPECT_EQ(c.text, TextOf(text.Get()));
    }
    // Indexes just outside the text: there are 13 characters, 3 lines and 14 insertion points, one
    // more than the characters because both ends count. Zero names nothing. Creation then gives a
    // null pointer and does not throw.
    for (auto [kind, index] : {std::pair<DescType, long>{kAETextClassCharacter, 14}, {kAETextClassCharacter, 0},
                               {kAETextClassLine, 4}, {kAETextClassInsertionPoint, 15}})
        EXPECT_FALSE(CAEText::Create(storage, nullptr, kind, index)) << index;
}

TEST(CAEText, SetRangeMakesCharactersOrAnInsertionPointAndFollowsTheText) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"abcdef");
    SmartPtr<CAEText> text = CAEText::Create(document->GetTextStorage(), nullptr, kAETextClassText, 1);
    // The kind follows the length of the new range. The object was made as a whole text, becomes
    // characters with 2-4 and an insertion point with the empty range 3-3.
    text->SetRange(2, 4);
    EXPECT_EQ(kAETextClassCharacter, text->GetTextKind());
    EXPECT_EQ(std::make_pair(2L, 4L), RangeOf(text.Get()));
    EXPECT_EQ("cd", TextOf(text.Get()));
    text->SetRange(3, 3);
    EXPECT_EQ(kAETextClassInsertionPoint, text->GetTextKind());
    EXPECT_EQ("", TextOf(text.Get()));
    // A range past the end is cut at the end of the text.
    text->SetRange(4, 40);
    EXPECT_EQ(std::make_pair(4L, 6L), RangeOf(text.Get()));
    // The whole text follows edits.
    SmartPtr<CAEText> whole = CAEText::Create(document->GetTextStorage(), nullptr, kAETextClassText, 1);
    // Replacing the empty range 0-0 inserts two units, so the six-unit text grows to eight. The
    // object made for the whole text reports 0-8 without being told of the edit.
    document->GetTextStorage()->ReplaceRange(0, 0, reinterpret_cast<const UniChar*>(u"xy"), 2);
    EXPECT_EQ(std::make_pair(0L, 8L), RangeOf(whole.Get()));
}

TEST(CAEText, ReplaceTextIsOneUndoableStepAndMarksTheDocument) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"hello world");
    CTextStorage* storage = document->GetTextStorage();
    TestTextView view(true);
    SmartPtr<CAEText> text = CAEText::Create(storage, &view, kAETextClassText, 1);
    // "hello " takes six units, so 6-11 is exactly "world".
    text->SetRange(6, 11);
    ASSERT_EQ(noErr, text->ReplaceText(CFSTR("Typing"), CFSTR("there, friend")));
    // The object now covers the 13 units that were written, not the five it covered before.
    EXPECT_EQ("there, friend", TextOf(text.Get()));
    SmartPtr<CAEText> whole = CAEText::Create(storage, &view, kAETextClassText, 1);
    EXPECT_EQ("hello there, friend", TextOf(whole.Get()));
    EXPECT_TRUE(document->IsDirty());
    // Exactly one step also means that filling the document in DocumentWith left no step of its
    // own behind.
    EXPECT_EQ(1, storage->CountUndoSteps());
    ASSERT_EQ(noErr, storage->Undo(nullptr));
    EXPECT_EQ("hello world", TextOf(whole.Get()));
    // A null replacement is refused as a bad parameter. Removing text is a separate request, made
    // with Delete.
    EXPECT_EQ(paramErr, text->ReplaceText(CFSTR("Typing"), nullptr));

    // Setting the contents from a script: its line breaks become LF.
    CAETempDesc value;
    // The pair CR LF has to become one LF. Turning each of the two into a break would give an
    // empty line between the words.
    value.SetCFString(CFSTR("one\r\ntwo"));
    EXPECT_TRUE(whole->SetProperty('pcnt', value, 0, nullptr));
    EXPECT_EQ("one\ntwo", TextOf(whole.Get()));
    CAETempDesc contents;
    // The wildcard leaves the choice of type to the object, which answers with Unicode text and
    // returns that type.
    EXPECT_EQ(DescType(typeUnicodeText), whole->GetPropertyData('pcnt', contents, typeWildCard, 0, nullptr, nullptr));
}

TEST(CAEText, AReadOnlyViewRefusesChangesWith10003) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"fixed");
    TestTextView view(false);
    SmartPtr<CAEText> text = CAEText::Create(document->GetTextStorage(), &view, kAETextClassText, 1);
    EXPECT_FALSE(text->CanModify());
    EXPECT_EQ(errAENotModifiable, text->ReplaceText(CFSTR("Typing"), CFSTR("changed")));
    EXPECT_EQ("fixed", TextOf(text.Get()));
    CAETempDesc value;
    value.SetCFString(CFSTR("changed"));
    // ReplaceText returns the error as its result, while setting the property throws the same
    // code. Without the failure recorded after the call, a property that was set silently would
    // pass.
    try {
        text->SetProperty('pcnt', value, 0, nullptr);
        ADD_FAILURE() << "contents were set";
    } catch (const Exception& e) {
        EXPECT_EQ(errAENotModifiable, e.GetError());
    }
    // Neither refused change may mark the document. It also shows that the initial SetText does
    // not count as an edit.
    EXPECT_FALSE(document->IsDirty());
    // Without a view the text may be changed.
    SmartPtr<CAEText> headless = CAEText::Create(document->GetTextStorage(), nullptr, kAETextClassText, 1);
    EXPECT_TRUE(headless->CanModify());
}

TEST(CAEText, ElementsAreCountedAndResolvedInsideTheRange) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"ab\ncd\nef\n");
    SmartPtr<CAEText> whole = CAEText::Create(document->GetTextStorage(), nullptr, kAETextClassText, 1);
    // The nine characters include the three line breaks. The last break ends the third line and
    // does not open an empty fourth one.
    EXPECT_EQ(9, whole->CountElements(kAETextClassCharacter, 0, 0));
    EXPECT_EQ(3, whole->CountElements(kAETextClassLine, 0, 0));
    SmartPtr<CAEText> line = CAEText::CreateRelative(whole.Get(), kAETextClassLine, 2);
    ASSERT_TRUE(line);
    EXPECT_EQ("cd", TextOf(line.Get()));
    SmartPtr<CAEText> last = CAEText::CreateRelative(line.Get(), kAETextClassCharacter, -1);
    ASSERT_TRUE(last);
    EXPECT_EQ("d", TextOf(last.Get()));

    AEResolveState state;
    state.key.desiredClass = kAETextClassCharacter;
    // The return value tells that an element was found, and the element itself is left in the
    // state. The character is counted from the start of the line, so index 1 is "c" and not "a".
    EXPECT_EQ(1, line->ResolveIndexKey(1, state, 0, nullptr, nullptr));
    ASSERT_TRUE(state.resolved);
    EXPECT_EQ("c", TextOf(static_cast<CAEText*>(state.resolved.Get())));
    AEResolveState missing;
    missing.key.desiredClass = kAETextClassCharacter;
    // The line has only two characters. With the quiet flag the missing element comes back as a
    // status.
    EXPECT_EQ(kAEValueStatusNoSuchObject, line->ResolveIndexKey(5, missing, kAEFlagQuiet, nullptr, nullptr));
    // Words, and deleting one.
    SmartPtr<CZendrelTextDocument> prose = DocumentWith(u"It's a fine day, isn't it?");
    SmartPtr<CAEText> sentence = CAEText::Create(prose->GetTextStorage(), nullptr, kAETextClassText, 1);
    // An apostrophe inside a word does not split it: It's, a, fine, day, isn't, it. Counting back
    // from "it" as -1, "fine" is -4.
    EXPECT_EQ(6, sentence->CountElements(kAETextClassWord, 0, 0));
    SmartPtr<CAEText> word = CAEText::CreateRelative(sentence.Get(), kAETextClassWord, 1);
    ASSERT_TRUE(word);
    EXPECT_EQ("It's", TextOf(word.Get()));
    SmartPtr<CAEText> fine = CAEText::CreateRelative(sentence.Get(), kAETextClassWord, -4);
    ASSERT_TRUE(fine);
    EXPECT_EQ("fine", TextOf(fine.Get()));
    AEResolveState deleting;
    EXPECT_EQ(kAEValueStatusDone, fine->Delete(deleting, 0, nullptr, nullptr));
    // Only the word's own characters go, so the spaces on both sides of it remain and now stand
    // together.
    EXPECT_EQ("It's a  day, isn't it?", TextOf(sentence.Get()));

    // The text's container is its document.
    EXPECT_EQ(static_cast<AEValue*>(document.Get()), whole->GetContainer(0).Get());
}

TEST(TAETextSelectionRange, TheSelectionsRangesReadJoinedAndChangeAsOneStep) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"alpha beta gamma");
    CTextStorage* storage = document->GetTextStorage();
    TestTextView view(true, storage);
    view.selection.SetMerge(false);
    // Ranges are given as start and end offsets, not start and length: 0-5 is "alpha" and 11-16 is
    // "gamma".
    view.selection.AddRange(0, 5);
    view.selection.AddRange(11, 16);
    SmartPtr<TAETextSelectionRange> selection(new TAETextSelectionRange(1, &view, document.Get()));
    EXPECT_EQ(DescType(kAETextClassText), selection->GetClass());
    EXPECT_EQ(static_cast<AEValue*>(document.Get()), selection->GetContainer(0).Get());
    SmartPtr<CAEText> text = selection->GetTextObject();
    ASSERT_TRUE(text);
    // The line break between the two pieces is put in when reading. The document has " beta "
    // there, not a break.
    EXPECT_EQ("alpha\ngamma", TextOf(text.Get()));

    // The replacement is written to each range separately, so "X" appears twice. Both writes still
    // have to fall into a single undo step, or one Undo would bring back only half of the text.
    ASSERT_EQ(noErr, text->ReplaceText(CFSTR("Typing"), CFSTR("X")));
    SmartPtr<CAEText> whole = CAEText::Create(storage, &view, kAETextClassText, 1);
    EXPECT_EQ("X beta X", TextOf(whole.Get()));
    // The ranges follow the change of length: each five-unit word has shrunk to one unit, and the
    // object still reads exactly what was written.
    EXPECT_EQ("X\nX", TextOf(text.Get()));
    EXPECT_EQ(1, storage->CountUndoSteps());
    ASSERT_EQ(noErr, storage->Undo(nullptr));
    EXPECT_EQ("alpha beta gamma", TextOf(whole.Get()));

    // Deleting the selection deletes its text.
    AEResolveState state;
    // The edit and its undo come first on purpose: the selection must still name "alpha" and
    // "gamma" afterwards, so that exactly " beta " is left.
    EXPECT_EQ(kAEValueStatusDone, selection->Delete(state, 0, nullptr, nullptr));
    EXPECT_EQ(" beta ", TextOf(whole.Get()));

    // A read-only view keeps its text.
    TestTextView readOnly(false, storage);
    readOnly.selection.SetRange(0, 2);
    // This constructor is given the ranges as an argument of their own, next to the view. The view
    // is still what decides whether the text may change.
    SmartPtr<TAETextSelectionRange> fixed(new TAETextSelectionRange(1, &readOnly, &readOnly.selection, document.Get()));
    AEResolveState again;
    try {
        fixed->Delete(again, 0, nullptr, nullptr);
        ADD_FAILURE() << "deleted";
    } catch (const Exception& e) {
        EXPECT_EQ(errAENotModifiable, e.GetError());
    }
    EXPECT_EQ(" beta ", TextOf(whole.Get()));
}

namespace {

// The elements of a list of texts, each as text@start-end, joined by '|'.
std::string ElementsOf(AEValue* list) {
    std::string joined;
    // List items count from 1. A null list has no items and gives the same empty string as an
    // empty list, so callers must check for null first.
    for (long i = 1, n = list ? list->CountItems() : 0; i <= n; ++i) {
        auto* text = dynamic_cast<CAEText*>(list->GetItem(i, 0, typeWildCard, nullptr).Get());
        auto [start, end] = text ? RangeOf(text) : std::make_pair(-1L, -1L);
        // An item that isn't a text object is written as "?@-1--1", which makes the comparison
        // fail with a readable message and not crash.
        joined += (i > 1 ? "|" : "") + (text ? TextOf(text) : "?") + "@" + std::to_string(start) + "-" +
                  std::to_string(end);
    }
    return joined;
}

void BuildSpecifier(CAEObjectSpecifier& out, const char* format) {
    CAETempDesc built;
    AEBuildError error{};
    // A fatal assertion leaves only this helper, not the test that called it, so after a bad
    // format the test goes on with a specifier that was not filled.
    ASSERT_EQ(noErr, AEBuildDesc(built.Ptr(), &error, format)) << format;
    CAEDesc::AssignCopy(built, out.fDesc);
}

}  // namespace

// In "one two\nthree\n" the second line is 8-13. Its five characters have six insertion points,
// from 8 to 13, and asking it for text gives the line itself as one element. An empty text has no
// words and no lines.
TEST(CAEText, EveryElementOfAClassIsAListOfTextsInOrder) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"one two\nthree\n");
    SmartPtr<CAEText> whole = CAEText::Create(document->GetTextStorage(), nullptr, kAETextClassText, 1);
    SmartPtr<CAEText> second = CAEText::CreateRelative(whole.Get(), kAETextClassLine, 2);
    SmartPtr<CZendrelTextDocument> empty = DocumentWith(u"");
    SmartPtr<CAEText> nothing = CAEText::Create(empty->GetTextStorage(), nullptr, kAETextClassText, 1);
    struct Case {
        CAEText* text;
        DescType cls;
        const char* elements;
    };
    const Case cases[] = {
        {whole.Get(), kAETextClassWord, "one@0-3|two@4-7|three@8-13"},
        {whole.Get(), kAETextClassLine, "one two@0-7|three@8-13"},
        {second.Get(), kAETextClassCharacter, "t@8-9|h@9-10|r@10-11|e@11-12|e@12-13"},
        {second.Get(), kAETextClassInsertionPoint, "@8-8|@9-9|@10-10|@11-11|@12-12|@13-13"},
        {second.Get(), kAETextClassText, "three@8-13"},
        {nothing.Get(), kAETextClassWord, ""},
        {nothing.Get(), kAETextClassLine, ""},
    };
    for (const Case& c : cases) {
        AEResolveState state;
        state.key.desiredClass = c.cls;
        c.text->ResolveAllElements(state, 0, nullptr, nullptr);
        // An empty result must still be a list object. ElementsOf could not tell a null one from
        // it.
        ASSERT_TRUE(state.resolved) << c.elements;
        // The kind says list even when there is one element or none.
        EXPECT_EQ(kAEKindObject | kAEKindList, state.kind);
        EXPECT_EQ(c.elements, ElementsOf(state.resolved.Get()));
    }
}

TEST(CAEText, ARangeRunsFromItsFirstBoundaryElementToItsLast) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"one two\nthree four\nfive");
    SmartPtr<CAEText> whole = CAEText::Create(document->GetTextStorage(), nullptr, kAETextClassText, 1);
    SmartPtr<CAEText> second = CAEText::CreateRelative(whole.Get(), kAETextClassLine, 2);
    struct Case {
        CAEText* text;
        const char* first;
        const char* last;
        long start, end;  // -1: no such object
    };
// Puts together the text of an index specifier from adjacent string literals, so both arguments
// must be literals. The container is the placeholder 'ccnt', which lets the boundary be looked up
// in whichever text the range is asked of. A class code with a space in it needs its own quotes,
// as in 'cha '.
#define BOUNDARY(cls, index) "obj{want:type(" cls "), from:'ccnt'(), form:indx, seld:" index "}"
    const Case cases[] = {
        {whole.Get(), BOUNDARY("cwor", "1"), BOUNDARY("cwor", "2"), 0, 7},
        {whole.Get(), BOUNDARY("'cha '", "2"), BOUNDARY("cwor", "2"), 1, 7},
        {whole.Get(), BOUNDARY("cwor", "3"), BOUNDARY("cwor", "1"), 0, 13},
        {whole.Get(), BOUNDARY("clin", "2"), BOUNDARY("clin", "abso('last')"), 8, 23},
        {whole.Get(), BOUNDARY("cins", "1"), BOUNDARY("cins", "1"), 0, 0},
        {second.Get(), BOUNDARY("cwor", "2"), BOUNDARY("'cha '", "-1"), 14, 18},
        {second.Get(), BOUNDARY("cwor", "1"), BOUNDARY("cwor", "3"), -1, -1},
        {whole.Get(), BOUNDARY("cwor", "0"), BOUNDARY("cwor", "2"), -1, -1},
        {whole.Get(), BOUNDARY("cwor", "1"), "obj{want:type(cwor), from:'ccnt'(), form:name, seld:\xE2\x80\x9Ctwo\xE2\x80\x9D}", -1, -1},
    };
#undef BOUNDARY
    // The words lie at 0-3, 4-7, 8-13, 14-18 and 19-23. Boundaries in reverse order still span
    // both elements: word 3 to word 1 gives 0-13. Word 3 exists in the whole text but not in the
    // second line, so there the range fails. A boundary given by name fails too, although the word
    // "two" exists.
    for (const Case& c : cases) {
        CAEObjectSpecifier first, last;
        BuildSpecifier(first, c.first);
        BuildSpecifier(last, c.last);
        AEResolveState state;
        // The class asked for has no influence on the boundaries, which carry their own classes
        // and may differ from each other.
        state.key.desiredClass = kAETextClassCharacter;
        if (c.start < 0) {
            // The same failing range is resolved twice, because the flags decide the outcome: a
            // status with the quiet flag, an exception without it.
            EXPECT_EQ(kAEValueStatusNoSuchObject, c.text->ResolveRange(first, last, state, kAEFlagQuiet, nullptr, nullptr));
            try {
                c.text->ResolveRange(first, last, state, 0, nullptr, nullptr);
                ADD_FAILURE() << c.last << " resolved";
            } catch (const Exception& e) {
                EXPECT_EQ(errAENoSuchObject, e.GetError());
            }
            continue;
        }
        c.text->ResolveRange(first, last, state, 0, nullptr, nullptr);
        auto* range = dynamic_cast<CAEText*>(state.resolved.Get());
        ASSERT_TRUE(range) << c.first << " thru " << c.last;
        EXPECT_EQ(std::make_pair(c.start, c.end), RangeOf(range)) << c.first << " thru " << c.last;
    }
}

namespace {

// A make event's new element of the class with the text as its data.
SmartPtr<AEValue> NewTextPrototype(DescType cls, CFStringRef text) {
    CAETempDesc data;
    // Without a text the descriptor stays empty, which stands for a make event that brought no
    // data.
    if (text)
        data.SetCFString(text);
    return SmartPtr<AEValue>(TAEProtoObject::New(cls, data.Ptr(), nullptr, false).Get());
}

// Inserts the source at the position relative to reference, as a make or move event asks the text to.
int InsertInto(CAEText* text, DescType position, CAEText* reference, AEValue* source, UInt32 operations = 0) {
    // The target state carries the position as its key form and the reference text as its resolved
    // object. The location state carries the source. On return the target's resolved object has
    // been replaced by the text that was written.
    AEResolveState target(kAEOperationInsert | operations);
    target.key.keyForm = position;
    target.resolved = reference;
    AEResolveState location;
    location.SetValue(source, kAEKindObject | kAEKindSingle);
    int status = text->InsertAtLocation(target, location, 0, nullptr);
    auto* written = dynamic_cast<CAEText*>(target.resolved.Get());
    // Checks that replacement, so a call that leaves the reference in place fails. When the
    // insertion throws, this line is not reached.
    EXPECT_TRUE(written && written != reference);
    return status;
}

}  // namespace

TEST(CAEText, TextIsWrittenBeforeAfterOrAtTheEndsOfAnotherAsOneUndoableStep) {
    struct Case {
        DescType position;
        bool relativeToWord;  // else the position is inside the word itself
        const char* result;
    };
    const Case cases[] = {
        {kAEBefore, true, "one Xtwo three"},
        {kAEAfter, true, "one twoX three"},
        {kAEBeginning, false, "one Xtwo three"},
        {kAEEnd, false, "one twoX three"},
    };
    // A new document for each case makes the undo count start from zero. "two" is at 4-7, so
    // before and beginning both write at 4, after and end both at 7.
    for (const Case& c : cases) {
        SmartPtr<CZendrelTextDocument> document = DocumentWith(u"one two three");
        CTextStorage* storage = document->GetTextStorage();
        TestTextView view(true, storage);
        SmartPtr<CAEText> whole = CAEText::Create(storage, &view, kAETextClassText, 1);
        SmartPtr<CAEText> two = CAEText::CreateRelative(whole.Get(), kAETextClassWord, 2);
        // Before and after are asked of the enclosing text with the word as reference. Beginning
        // and end are asked of the word itself and need no reference.
        CAEText* into = c.relativeToWord ? whole.Get() : two.Get();
        InsertInto(into, c.position, c.relativeToWord ? two.Get() : nullptr,
                   NewTextPrototype(kAETextClassWord, CFSTR("X")).Get());
        EXPECT_EQ(c.result, TextOf(whole.Get()));
        EXPECT_EQ(1, storage->CountUndoSteps());
        ASSERT_EQ(noErr, storage->Undo(nullptr));
        EXPECT_EQ("one two three", TextOf(whole.Get()));
    }
}

TEST(CAEText, InsertionsThatWouldLoseTextAreRefused) {
    SmartPtr<CZendrelTextDocument> document = DocumentWith(u"alpha beta");
    CTextStorage* storage = document->GetTextStorage();
    TestTextView readOnly(false, storage);
    // Both objects share one storage. Only this one has the read-only view, so the first refusal
    // comes from the view and the other two from the request itself.
    SmartPtr<CAEText> fixed = CAEText::Create(storage, &readOnly, kAETextClassText, 1);
    SmartPtr<CAEText> whole = CAEText::Create(storage, nullptr, kAETextClassText, 1);
    SmartPtr<CAEText> alpha = CAEText::CreateRelative(whole.Get(), kAETextClassWord, 1);
    SmartPtr<CAEText> inside = CAEText::CreateRelative(alpha.Get(), kAETextClassCharacter, 2);
    struct Case {
        CAEText* text;
        CAEText* reference;
        SmartPtr<AEValue> source;
        UInt32 operations;
        OSErr error;
    };
    const Case cases[] = {
        {fixed.Get(), nullptr, NewTextPrototype(kAETextClassWord, CFSTR("X")), 0, errAENotModifiable},
        {whole.Get(), nullptr, NewTextPrototype(kAETextClassWord, nullptr), 0, errAEParamMissed},
        // Moving a word to a place inside itself would delete the moved text with the word.
        {whole.Get(), inside.Get(), SmartPtr<AEValue>(alpha.Get()), kAEOperationMove, errAEEventFailed},
    };
    // The cases run on the same document, so each refusal must leave the text untouched for the
    // next one to mean anything.
    for (const Case& c : cases) {
        try {
            InsertInto(c.text, kAEAfter, c.reference ? c.reference : alpha.Get(), c.source.Get(), c.operations);
            ADD_FAILURE() << c.error << " not raised";
        } catch (const Exception& e) {
            EXPECT_EQ(c.error, e.GetError());
        }
        EXPECT_EQ("alpha beta", TextOf(whole.Get()));
    }

    // Copying a word to in front of itself: the word read keeps naming its own characters.
    InsertInto(whole.Get(), kAEBefore, alpha.Get(), alpha.Get());
    EXPECT_EQ("alphaalpha beta", TextOf(whole.Get()));
    // The five new units went in exactly where the word began. Its range moves from 0-5 to 5-10
    // and does not stretch over the copy.
    EXPECT_EQ(std::make_pair(5L, 10L), RangeOf(alpha.Get()));
    // The whole text moved to its own end: what will be deleted is the text as it was.
    SmartPtr<CAEText> all = CAEText::Create(storage, nullptr, kAETextClassText, 1);
    InsertInto(whole.Get(), kAEEnd, nullptr, all.Get(), kAEOperationMove);
    // The insertion does not remove the source even with the move flag: the 15 units now stand
    // there twice. The source stays at 0-15, where a whole-text object that followed the edit
    // would name all 30 and a later deletion would take the copy as well.
    EXPECT_EQ("alphaalpha betaalphaalpha beta", TextOf(whole.Get()));
    EXPECT_EQ(std::make_pair(0L, 15L), RangeOf(all.Get()));
}
