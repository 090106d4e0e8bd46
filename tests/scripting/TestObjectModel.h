#pragma once
// A small scriptable object model for the scripting tests: an application
// with documents, documents with paragraphs (and the words of all of them),
// paragraphs with words. Every object has a name, a unique id and a couple of
// properties; the classes answer the element and key-form slots the way a
// real scriptable class does (element sets, ranges, whose tests, relative
// keys), so resolution and the core-suite handlers can be driven against it.
//
//   SmartPtr<test_om::TestApplication> app = test_om::TestApplication::New();
//   test_om::TestDocument* doc = app->AddDocument("Notes", {"one two", "three"});
//
// The application registers itself as the application object while it lives.
// Parents own their children; a child keeps an uncounted pointer to its
// parent, cleared when the parent goes, so a value held longer (in a state or
// a token) answers no container instead of a stale one.

#include "scripting/AEValue.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace test_om {

constexpr DescType cTestApplication = 'capp';
constexpr DescType cTestDocument = 'docu';
constexpr DescType cTestParagraph = 'cpar';
constexpr DescType cTestWord = 'cwor';

constexpr DescType pTestID = 'ID  ';
constexpr DescType pTestContents = 'pcnt';   // the text of a paragraph or word ('utxt')
constexpr DescType pTestModified = 'imod';   // documents: a writable boolean
constexpr DescType pTestLength = 'leng';     // paragraphs and words: the text length ('long')

class TestObject;

// Replaces HandleEvent when set; its answer is the handler's answer.
using TestEventHook =
    std::function<int(TestObject* self, TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                      AEResolveState* location)>;

// A counted list of elements (kind 18), as a container hands out for a set of its elements.
class TestElementList : public AEValue {
public:
    static SmartPtr<TestElementList> New(std::vector<SmartPtr<AEValue>> items = {});

    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    bool IsList() override { return true; }
    long CountItems() override;
    // 1-based, negative from the end; empty outside the list (no error).
    SmartPtr<AEValue> GetItem(long index, AEFlags flags, DescType cls, AETypeList* requested) override;
    // The data of item index; 0 when there is no such item.
    DescType GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;
    SmartPtr<AEValue> GetValueForClass(DescType desiredClass, AEValueKind kind, AEFlags flags) override;
    // The list of the items' specifiers.
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;

    void Append(AEValue* item);
    const std::vector<SmartPtr<AEValue>>& Items() const { return fItems; }

private:
    explicit TestElementList(std::vector<SmartPtr<AEValue>> items);
    std::vector<SmartPtr<AEValue>> fItems;
};

class TestObject : public AEValue {
public:
    // --- Identity.
    DescType GetClass() override { return fClass; }
    bool IsKindOfClass(DescType cls) override;
    AEValueKind GetKind(AEFlags flags, DescType desiredClass) override;
    SmartPtr<AEValue> GetContainer(OSErr errIfNone) override;
    SmartPtr<AEValue> GetValueForClass(DescType desiredClass, AEValueKind kind, AEFlags flags) override;
    bool HasElementsOfClass(DescType cls) override;

    // --- Elements and key forms.
    long CountElements(DescType cls, AEFlags flags, DescType containerClass) override;
    SmartPtr<AEValue> ResolveElementSet(const AEObjectSpec& key, AEValueKind kind, AEFlags flags, long start,
                                        long stop) override;
    // 'test' keys (whose tests, also those made from 'name' and 'ID  ' keys)
    // and 'rele' keys; everything else through the base.
    int ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                       TAEServerEvent* event) override;
    int ResolveWhose(const AEDesc& test, const AEDesc& index, AEResolveState& state, AEFlags flags,
                     AEResolveState* location, TAEServerEvent* event) override;
    int ResolveRange(const CAEObjectSpecifier& start, const CAEObjectSpecifier& stop, AEResolveState& state,
                     AEFlags flags, AEResolveState* location, TAEServerEvent* event) override;

    // --- Properties and data.
    AEValueKind GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize, AEFlags flags,
                                void* context) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    // Paragraphs and words give their text for 'utxt' and 'TEXT'.
    DescType GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) override;

    // --- Specifiers: documents by name, paragraphs and words by index.
    bool MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                          AEValue* via) override;

    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                    AEResolveState* location) override;

    // --- Making and deleting elements, as a container does it.
    // A new element of the location value's class (made from a prototype's
    // data and properties, or a copy of an existing object) inserted at the
    // target's position: 'bgng' and 'end ' of this object, 'befo', 'afte' and
    // 'rplc' of the target's resolved element. 12 when this object cannot hold it.
    int InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                         TAEServerEvent* event) override;
    // Removes the target's resolved element from its parent when that is this object or inside it.
    int Delete(AEResolveState& target, AEFlags flags, TAEServerEvent* event, AEResolveState* location) override;

    // --- The model.
    const std::string& Name() const { return fName; }
    void SetName(std::string name) { fName = std::move(name); }
    SInt32 ID() const { return fID; }
    const std::string& Text() const { return fText; }
    TestObject* Parent() const { return fParent; }
    // The elements of class cls ('cobj' or 0: of the default element class).
    virtual std::vector<SmartPtr<AEValue>> Elements(DescType cls);
    virtual DescType DefaultElementClass() const { return 0; }
    // The position among the parent's elements of this class; 0 without a parent.
    long IndexInParent();
    // Children (the parent's own elements) added at position (1-based, 0 appends) or removed.
    void InsertChild(long position, TestObject* child);
    bool RemoveChild(TestObject* child);
    const std::vector<SmartPtr<TestObject>>& Children() const { return fChildren; }

    void SetEventHook(TestEventHook hook) { fEventHook = std::move(hook); }

    // How often the element set of this object was asked for (ResolveElementSet).
    int elementSetRequests = 0;


protected:
    TestObject(DescType cls, std::string name, std::string text);
    ~TestObject() override;

    std::vector<SmartPtr<AEValue>> ChildrenOfClass(DescType cls) const;

    DescType fClass;
    std::string fName;
    std::string fText;
    SInt32 fID;
    bool fModified = false;
    TestObject* fParent = nullptr;
    std::vector<SmartPtr<TestObject>> fChildren;
    TestEventHook fEventHook;
};

class TestWord : public TestObject {
public:
    static SmartPtr<TestWord> New(std::string text);

private:
    explicit TestWord(std::string text);
};

class TestParagraph : public TestObject {
public:
    // The words are the text split at spaces.
    static SmartPtr<TestParagraph> New(const std::string& text);
    DescType DefaultElementClass() const override { return cTestWord; }

private:
    explicit TestParagraph(const std::string& text);
};

class TestDocument : public TestObject {
public:
    static SmartPtr<TestDocument> New(std::string name, std::initializer_list<std::string> paragraphs);
    DescType DefaultElementClass() const override { return cTestParagraph; }
    // Words are the words of every paragraph in order.
    std::vector<SmartPtr<AEValue>> Elements(DescType cls) override;
    TestParagraph* Paragraph(long index) const;

private:
    TestDocument(std::string name, std::initializer_list<std::string> paragraphs);
};

class TestApplication : public TestObject {
public:
    // Registers itself as the application object (AEValue::SetApplication).
    static SmartPtr<TestApplication> New(std::string name = "Test Application");
    DescType DefaultElementClass() const override { return cTestDocument; }

    TestDocument* AddDocument(std::string name, std::initializer_list<std::string> paragraphs);
    TestDocument* Document(long index) const;

    // The application is the root: its specifier is 'null'.
    bool MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;
    bool MakeContainerSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue* via) override;

private:
    explicit TestApplication(std::string name);
};

// The UTF-8 text of a descriptor ('utxt', 'TEXT', ...); empty when it has none.
std::string TextOf(const AEDesc& desc);

}  // namespace test_om
