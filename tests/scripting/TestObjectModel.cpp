// The small scriptable object model of the scripting tests.

#include "TestObjectModel.h"

#include "foundation/Exception.h"
#include "scripting/AEObjectModelCodes.h"
#include "scripting/AEObjectSpecifierLevel.h"
#include "scripting/AEResolveState.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEProtoObject.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace test_om {

namespace {

constexpr DescType kRelativeNext = 'next';
constexpr DescType kRelativePrevious = 'prev';
constexpr AEKeyword kLogicalOperator = 'logc';
constexpr AEKeyword kLogicalTerms = 'term';
constexpr DescType kLogicalAnd = 'AND ';
constexpr DescType kLogicalOr = 'OR  ';
constexpr DescType kLogicalNot = 'NOT ';

// Nesting of whose tests that the evaluator follows; deeper ones are refused.
constexpr int kMaxTestDepth = 32;

// The counter is raised before use, so the first object gets 1001 and no ID is handed out twice
// within a run.
SInt32 NextObjectID() {
    static SInt32 next = 1000;
    return ++next;
}

// Pairs with the nothrow form of new used by the New functions: a failed allocation becomes a
// memFullErr exception, so callers never get an empty pointer from here.
template <class T> SmartPtr<T> Made(T* object) {
    if (!object)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<T>(object);
}

// The string is created here and must be released here; CFRelease doesn't accept null, hence the
// test.
void SetUTF8Text(CAEDesc& out, const std::string& text) {
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    out.SetCFString(string);
    if (string)
        CFRelease(string);
}

bool IsTextType(DescType type) {
    return type == typeUnicodeText || type == typeChar || type == typeUTF8Text || type == typeCString ||
           type == typeIntlText || type == typePString || type == typeUTF16ExternalRepresentation;
}

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which bytes above 127 would be where char is signed.
std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Coerces out to desired in place unless desired is a wildcard; 0 when that fails.
DescType Delivered(CAEDesc& out, DescType desired) {
    // A wildcard or an already matching type needs no coercion, so the data stays as it was set.
    if (IsWildcardType(desired) || desired == out.GetType())
        return out.GetType();
    return out.CoerceInPlace(desired, kAEFlagCoercionQuiet);
}

// Only the space separates words, and runs of spaces yield no empty words: " one  two " gives
// "one" and "two". A tab or line break stays inside its word.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Compares pointers, not contents, so two words with the same text remain distinct. Positions
// start at 1, which leaves 0 free to mean absent.
long PositionOf(const std::vector<SmartPtr<AEValue>>& items, AEValue* value) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Get() == value)
            return long(i + 1);
    return 0;
}

// --- Whose tests.

// The data an operand of a comparison stands for, seen from the element
// under examination: 'exmn' is the element, a property of 'exmn' its
// property, anything else is taken as it is.
bool OperandData(AEValue* element, const AEDesc& operand, DescType wanted, CAEDesc& out) {
    if (operand.descriptorType == typeObjectBeingExamined)
        return element->GetData(out, wanted, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr) != 0;
    if (operand.descriptorType != typeObjectSpecifier) {
        // Literals are copied unchanged; the wanted type applies only to data fetched from the
        // element.
        CAEDesc::AssignCopy(operand, out);
        return true;
    }
    CAERecord record;
    CAEDesc::CoerceTo(operand, record.fDesc, typeAERecord, kAEFlagCoercionQuiet | kAEFlagEmptyTarget);
    CAETempDesc from;
    record.GetParamDesc(keyAEContainer, from, typeWildCard, kAEFlagQuiet);
    DescType form = record.GetEnum(keyAEKeyForm, 0, kAEFlagQuiet);
    // Only a property directly of the examined element is followed. A longer chain, such as a
    // property of one of its elements, returns false, and the comparison then doesn't hold.
    if (from.GetType() != typeObjectBeingExamined || form != formPropertyID)
        return false;
    DescType prop = 0;
    record.GetParamPtr(keyAEKeyData, &prop, sizeof prop, typeType, nullptr, kAEFlagQuiet | kAEFlagCoercionQuiet);
    return element->GetPropertyData(prop, out, wanted, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr, nullptr) != 0;
}

bool IsObjectOperand(const AEDesc& operand) {
    return operand.descriptorType == typeObjectBeingExamined || operand.descriptorType == typeObjectSpecifier;
}

// Turns a failed coercion or an exception into false, so one element with unsuitable data merely
// fails its comparison and the search goes on with the next element.
bool QuietLong(const CAEDesc& desc, SInt32* out) {
    try {
        CAETempDesc number;
        if (!CAEDesc::CoerceTo(desc, number.fDesc, typeSInt32, kAEFlagCoercionQuiet | kAEFlagEmptyTarget))
            return false;
        *out = number.GetSInt32();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The text operators 'cont', 'bgwt' and 'ends' have no meaning here and end in the default, so for
// numbers they give false.
template <class T> bool Relation(DescType op, const T& left, const T& right) {
    switch (op) {
    case '=   ': return left == right;
    case '<   ': return left < right;
    case '<=  ': return left <= right;
    case '>   ': return left > right;
    case '>=  ': return left >= right;
    default: return false;
    }
}

// The order of the checks decides how mixed operands compare: a boolean on either side comes first
// and knows only equality, then text on either side, and what remains must fit a 32-bit integer.
// Text ignores case, so "Apple" equals "apple".
bool CompareOperands(DescType op, const CAEDesc& left, const CAEDesc& right) {
    if (left.IsBoolean() || right.IsBoolean())
        return op == '=   ' && left.GetBoolean() == right.GetBoolean();
    if (IsTextType(left.GetType()) || IsTextType(right.GetType())) {
        std::string a = Lowercase(TextOf(left)), b = Lowercase(TextOf(right));
        switch (op) {
        case 'cont': return a.find(b) != std::string::npos;
        // compare stops at the end of a when a is the shorter one, so "ab" doesn't begin with
        // "abc". An empty b matches any text.
        case 'bgwt': return a.compare(0, b.size(), b) == 0;
        // The length check must come first: the sizes are unsigned, and a.size() - b.size() would
        // wrap around for a shorter a.
        case 'ends': return a.size() >= b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0;
        default: return Relation(op, a, b);
        }
    }
    SInt32 a = 0, b = 0;
    return QuietLong(left, &a) && QuietLong(right, &b) && Relation(op, a, b);
}

// Declared ahead because logical tests evaluate their terms through EvaluateTest, which in turn
// calls EvaluateLogical.
bool EvaluateTest(AEValue* element, const AEDesc& test, int depth);

// Reads the operator and both operands, picks a common type and fetches each side from the
// element. For "length > 5" the first operand is a property specifier and the second an integer,
// so the length is fetched as that integer type.
bool EvaluateComparison(AEValue* element, const CAERecord& record) {
    DescType op = record.GetEnum(keyAECompOperator, 0, 0);
    CAETempDesc first, second;
    record.GetParamDesc(keyAEObject1, first, typeWildCard, 0);
    record.GetParamDesc(keyAEObject2, second, typeWildCard, 0);
    // The literal side decides the type in which the object side is fetched.
    bool firstIsObject = IsObjectOperand(first);
    // The wildcard remains when both sides are objects, and each then comes in its own type. Any
    // kind of text literal asks for typeUnicodeText, one of the two types for which
    // TestObject::GetData returns the text of words and paragraphs.
    DescType wanted = typeWildCard;
    if (firstIsObject && !IsObjectOperand(second))
        wanted = IsTextType(second.GetType()) ? DescType(typeUnicodeText) : second.GetType();
    else if (!firstIsObject)
        wanted = IsTextType(first.GetType()) ? DescType(typeUnicodeText) : first.GetType();
    CAETempDesc left, right;
    // A side that yields no data makes the comparison false instead of raising an error. A NOT
    // around it therefore turns true for that element.
    if (!OperandData(element, first, wanted, left) || !OperandData(element, second, wanted, right))
        return false;
    return CompareOperands(op, left, right);
}

// Combines the terms in list order and stops as soon as the answer is known, so later terms may
// not be evaluated. Each term runs one level deeper, which is what lets EvaluateTest limit the
// nesting.
bool EvaluateLogical(AEValue* element, const CAERecord& record, int depth) {
    DescType op = record.GetEnum(kLogicalOperator, 0, 0);
    CAETempDesc termsDesc;
    record.GetParamDesc(kLogicalTerms, termsDesc, typeAEList, 0);
    const CAEList& terms = CAEList::Over(termsDesc.fDesc);
    long count = terms.CountItems();
    // NOT looks at the first term only.
    if (op == kLogicalNot) {
        CAETempDesc term;
        terms.GetNthDesc(1, term, typeWildCard, 0);
        return !EvaluateTest(element, term, depth + 1);
    }
    for (long i = 1; i <= count; ++i) {
        CAETempDesc term;
        terms.GetNthDesc(i, term, typeWildCard, 0);
        bool holds = EvaluateTest(element, term, depth + 1);
        if (op == kLogicalAnd && !holds)
            return false;
        if (op == kLogicalOr && holds)
            return true;
    }
    // Reached when no term settled the matter: for AND they all held, for OR none did. An AND with
    // an empty list is therefore true and an OR with one is false.
    return op == kLogicalAnd;
}

// The outermost test has depth 0, so a test at depth 32 is still evaluated and one at depth 33
// raises errAEBadTestKey. The limit bounds the recursion for tests built with extreme nesting.
bool EvaluateTest(AEValue* element, const AEDesc& test, int depth) {
    if (depth > kMaxTestDepth)
        RaiseOSErr(CODE_LOCATION, errAEBadTestKey);
    CAERecord record;
    // As a plain record the fields can be read by keyword. The kind of test is still taken from
    // the original descriptor, whose type the coerced copy no longer has.
    CAEDesc::CoerceTo(test, record.fDesc, typeAERecord, kAEFlagEmptyTarget);
    if (test.descriptorType == typeCompDescriptor)
        return EvaluateComparison(element, record);
    if (test.descriptorType == typeLogicalDescriptor)
        return EvaluateLogical(element, record, depth);
    RaiseOSErr(CODE_LOCATION, errAEBadTestKey);
}

// Keeps the order of items, which PickByIndex depends on when it picks by position. The matches
// share the elements and don't copy them.
std::vector<SmartPtr<AEValue>> Matching(const std::vector<SmartPtr<AEValue>>& items, const AEDesc& test) {
    std::vector<SmartPtr<AEValue>> matches;
    for (const SmartPtr<AEValue>& item : items)
        if (EvaluateTest(item.Get(), test, 0))
            matches.push_back(item);
    return matches;
}

// One element of matches for an index key ('long' or an absolute ordinal); empty when none.
SmartPtr<AEValue> PickByIndex(const std::vector<SmartPtr<AEValue>>& matches, const AEDesc& index) {
    long count = long(matches.size());
    // Ordinals are worked out against the number of matches, not of all elements. A negative
    // result counts from the end: with 5 matches, -1 becomes 5, while -6 becomes 0 and is turned
    // down by the range check.
    long position = AEKeyForm::ResolveOrdinal(formAbsolutePosition, index, count);
    if (position < 0)
        position += count + 1;
    if (position < 1 || position > count)
        return nullptr;
    return matches[size_t(position - 1)];
}

// The position of a range bound among items: a specifier resolved in
// container, or a plain index.
long BoundPosition(AEValue* container, const std::vector<SmartPtr<AEValue>>& items, const CAEObjectSpecifier& bound,
                   AEFlags flags) {
    // A plain index is converted without a range check, so the result may lie outside the list;
    // ResolveRange checks both bounds before it uses them. With 4 items, -1 gives 4 and 9 stays 9.
    if (!bound.IsRecordLike()) {
        SInt32 index = 0;
        if (!QuietLong(bound, &index))
            return 0;
        long count = long(items.size());
        return index < 0 ? index + count + 1 : index;
    }
    AEObjectSpec key(DescType(0), 0, -1);
    key.SetFromSpecifier(bound);
    // The specifier is resolved from the container and then looked up in items by identity. An
    // object that isn't in items, for example one of another class, gives 0 like an object that
    // wasn't found.
    SmartPtr<AEValue> found = container->ResolveKey(key, flags | kAEFlagQuiet);
    return found ? PositionOf(items, found.Get()) : 0;
}

}  // namespace

// Data that has no text form gives an empty string rather than an error. The copied string belongs
// to this function and is released after its conversion.
std::string TextOf(const AEDesc& desc) {
    CFStringRef string = CAEDesc::Over(desc).CopyCFString(kAEFlagQuiet);
    if (!string)
        return std::string();
    std::string text = CFStringGetUTF8(string);
    CFRelease(string);
    return text;
}

// ---------------------------------------------------------------------------
// TestElementList

SmartPtr<TestElementList> TestElementList::New(std::vector<SmartPtr<AEValue>> items) {
    return Made(new (std::nothrow) TestElementList(std::move(items)));
}

TestElementList::TestElementList(std::vector<SmartPtr<AEValue>> items) : fItems(std::move(items)) {}

AEValueKind TestElementList::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindList; }

long TestElementList::CountItems() { return long(fItems.size()); }

// Positions start at 1 and negative ones count from the end: with 3 items, -1 is the third and -3
// the first. Zero and anything outside the list give an empty pointer.
SmartPtr<AEValue> TestElementList::GetItem(long index, AEFlags, DescType, AETypeList*) {
    long count = CountItems();
    if (index < 0)
        index += count + 1;
    if (index < 1 || index > count)
        return nullptr;
    return fItems[size_t(index - 1)];
}

// The item is looked up with a wildcard, and the desired type applies only to its data. A missing
// item is reported as type 0.
DescType TestElementList::GetItemData(long index, CAEDesc& out, DescType desired, AEFlags flags,
                                      AETypeList* requested) {
    SmartPtr<AEValue> item = GetItem(index, flags, typeWildCard, requested);
    return item ? item->GetData(out, desired, flags, requested) : DescType(0);
}

SmartPtr<AEValue> TestElementList::GetValueForClass(DescType, AEValueKind, AEFlags) { return this; }

// Describes the list as a list of its items' specifiers. A single item that can't be described
// makes the whole call fail.
bool TestElementList::MakeSpecifier(CAEObjectSpecifier& out, AEFlags flags, void* context, AEValue*) {
    CAEList list;
    list.InitList(CAEList::kInitList);
    for (const SmartPtr<AEValue>& item : fItems) {
        CAEObjectSpecifier spec;
        if (!item || !item->MakeSpecifier(spec, flags, context, nullptr))
            return false;
        spec.ApplyCoercion();
        list.AppendDesc(spec);
    }
    // out is replaced only once the list is complete, so a failure above leaves it as the caller
    // passed it.
    out.Dispose();
    out.Adopt(list);
    return true;
}

void TestElementList::Append(AEValue* item) { fItems.emplace_back(item); }

// ---------------------------------------------------------------------------
// TestObject

TestObject::TestObject(DescType cls, std::string name, std::string text)
    : fClass(cls), fName(std::move(name)), fText(std::move(text)), fID(NextObjectID()) {}

// A child may still be held elsewhere and outlive its parent. Without this its link would point to
// a destroyed object.
TestObject::~TestObject() {
    for (const SmartPtr<TestObject>& child : fChildren)
        child->fParent = nullptr;
}

bool TestObject::IsKindOfClass(DescType cls) { return cls == fClass || AEValue::IsKindOfClass(cls); }

AEValueKind TestObject::GetKind(AEFlags, DescType) { return kAEKindObject | kAEKindSingle; }

// With an error code of 0 a missing parent is an ordinary answer, an empty pointer; any other code
// is raised.
SmartPtr<AEValue> TestObject::GetContainer(OSErr errIfNone) {
    if (!fParent && errIfNone)
        RaiseOSErr(CODE_LOCATION, errIfNone);
    return fParent;
}

SmartPtr<AEValue> TestObject::GetValueForClass(DescType, AEValueKind, AEFlags) { return this; }

bool TestObject::HasElementsOfClass(DescType cls) {
    // A default element class of 0 stands for an object that holds no elements, and the test for 0
    // below keeps class 0 from matching it.
    if (cls == cObject)
        return DefaultElementClass() != 0;
    if (cls != 0 && cls == DefaultElementClass())
        return true;
    // Words are not direct children of an object that holds paragraphs, but they count as its
    // elements; TestDocument::Elements collects them from the paragraphs.
    if (cls == cTestWord && DefaultElementClass() == cTestParagraph)
        return true;
    return AEValue::HasElementsOfClass(cls);
}

// Looks at direct children only and wants the exact class, so cObject or 0 must be replaced by a
// real class first, as Elements does.
std::vector<SmartPtr<AEValue>> TestObject::ChildrenOfClass(DescType cls) const {
    std::vector<SmartPtr<AEValue>> items;
    for (const SmartPtr<TestObject>& child : fChildren)
        if (child->fClass == cls)
            items.emplace_back(child.Get());
    return items;
}

std::vector<SmartPtr<AEValue>> TestObject::Elements(DescType cls) {
    if (cls == 0 || cls == cObject)
        cls = DefaultElementClass();
    return ChildrenOfClass(cls);
}

// Counts among the parent's elements of the same class, the numbering that absolute position
// specifiers use. An object without a parent gets 0, which MakeKeySpecifier takes as a failure.
long TestObject::IndexInParent() { return fParent ? PositionOf(fParent->Elements(fClass), this) : 0; }

// The position starts at 1 and names the place the child will have. Of 3 children, position 2 puts
// it before the second, while 0, negative values and 4 or more append it. The child should have no
// other parent at this point, because only this list is updated.
void TestObject::InsertChild(long position, TestObject* child) {
    if (!child)
        TObject::NilObjectReference();
    child->fParent = this;
    if (position <= 0 || position > long(fChildren.size()))
        fChildren.emplace_back(child);
    else
        fChildren.insert(fChildren.begin() + (position - 1), SmartPtr<TestObject>(child));
}

bool TestObject::RemoveChild(TestObject* child) {
    for (auto it = fChildren.begin(); it != fChildren.end(); ++it) {
        if (it->Get() == child) {
            // The link is cleared before the erase, since the list may hold the last reference and
            // the child would then be gone.
            child->fParent = nullptr;
            fChildren.erase(it);
            return true;
        }
    }
    return false;
}

long TestObject::CountElements(DescType cls, AEFlags, DescType) {
    return HasElementsOfClass(cls) ? long(Elements(cls).size()) : 0;
}

SmartPtr<AEValue> TestObject::ResolveElementSet(const AEObjectSpec& key, AEValueKind, AEFlags, long start,
                                                long stop) {
    // Counts each request, even those turned down below, so tests can see how often whole element
    // sets are asked for.
    ++elementSetRequests;
    if (!HasElementsOfClass(key.desiredClass) || key.desiredClass == cProperty)
        return nullptr;
    std::vector<SmartPtr<AEValue>> items = Elements(key.desiredClass);
    // start and stop begin at 1 and include both ends; 0 leaves that end open. Of 5 items, start 2
    // with stop 0 gives items 2 to 5, and start 0 with stop 3 gives 1 to 3. A start of 6 gives an
    // empty list, not a failure.
    if (start > 0 || stop > 0) {
        long count = long(items.size());
        long first = std::max(1L, start), last = stop > 0 ? std::min(stop, count) : count;
        std::vector<SmartPtr<AEValue>> slice;
        for (long i = first; i <= last; ++i)
            slice.push_back(items[size_t(i - 1)]);
        items = std::move(slice);
    }
    return TestElementList::New(std::move(items));
}

// Handles test keys and relative positions here and leaves the other key forms to AEValue. Tests
// filter this object's elements, while a relative position looks sideways among the parent's.
int TestObject::ResolveKeyForm(AEResolveState& state, AEFlags flags, AEResolveState* location,
                               TAEServerEvent* event) {
    const AEObjectSpec& key = state.key;
    DescType dataType = key.keyData.descriptorType;
    if (key.keyForm == formTest && (dataType == typeCompDescriptor || dataType == typeLogicalDescriptor)) {
        if (!HasElementsOfClass(key.desiredClass))
            return kAEValueStatusNoSuchObject;
        std::vector<SmartPtr<AEValue>> matches = Matching(Elements(key.desiredClass), key.keyData);
        // A key rewritten from 'name' or 'ID  ' asks for one object.
        if (Arity(state.kind) == kAEKindSingle)
            return state.SetValue(matches.empty() ? nullptr : matches.front().Get(), kAEKindObject | kAEKindSingle);
        // No match still gives a list here, an empty one.
        return state.SetValue(TestElementList::New(std::move(matches)).Get(), kAEKindObject | kAEKindList);
    }
    if (key.keyForm == formRelativePosition) {
        // This object is the reference; the neighbour is found among the parent's elements.
        if (!fParent)
            return kAEValueStatusNoSuchObject;
        // Without a specific class the neighbour has the class of this object. If another class is
        // asked for, this object isn't among those siblings and the request finds nothing.
        DescType cls = key.desiredClass == cObject || key.desiredClass == 0 ? fClass : key.desiredClass;
        // The direct parent sets the limits: the last word of a paragraph has no next word, even
        // if another paragraph follows.
        std::vector<SmartPtr<AEValue>> siblings = fParent->Elements(cls);
        long position = PositionOf(siblings, this);
        DescType direction = CAEDesc::Over(key.keyData).GetFourByteValue(typeEnumerated, kAEFlagCoercionQuiet);
        long wanted = direction == kRelativeNext ? position + 1 : direction == kRelativePrevious ? position - 1 : 0;
        // The test for position 0 is needed by itself: an object absent from the siblings would
        // otherwise get 0 + 1 as its next neighbour and receive the first one.
        if (position == 0 || wanted < 1 || wanted > long(siblings.size()))
            return kAEValueStatusNoSuchObject;
        return state.SetValue(siblings[size_t(wanted - 1)].Get(), kAEKindObject | kAEKindSingle);
    }
    return AEValue::ResolveKeyForm(state, flags, location, event);
}

// Filters first and applies the index to the matches, so index 2 means the second element that
// passes the test, not the second element if it passes.
int TestObject::ResolveWhose(const AEDesc& test, const AEDesc& index, AEResolveState& state, AEFlags, AEResolveState*,
                             TAEServerEvent*) {
    if (!HasElementsOfClass(state.key.desiredClass))
        return kAEValueStatusNoSuchObject;
    std::vector<SmartPtr<AEValue>> matches = Matching(Elements(state.key.desiredClass), test);
    // An index that stands for several elements returns all the matches as a list; any other index
    // picks a single one, which may be missing.
    bool every = AEKeyForm::ClassifyKeyForm(formAbsolutePosition, index) == kAEKeyFormSeveralElements;
    if (every)
        return state.SetValue(TestElementList::New(std::move(matches)).Get(), kAEKindObject | kAEKindList);
    return state.SetValue(PickByIndex(matches, index).Get(), kAEKindObject | kAEKindSingle);
}

int TestObject::ResolveRange(const CAEObjectSpecifier& start, const CAEObjectSpecifier& stop, AEResolveState& state,
                             AEFlags flags, AEResolveState*, TAEServerEvent*) {
    if (!HasElementsOfClass(state.key.desiredClass))
        return kAEValueStatusNoSuchObject;
    std::vector<SmartPtr<AEValue>> items = Elements(state.key.desiredClass);
    // Both bounds are measured against the same list, so their positions can be compared and used
    // for the slice below.
    long first = BoundPosition(this, items, start, flags);
    long last = BoundPosition(this, items, stop, flags);
    if (first < 1 || last < 1 || first > long(items.size()) || last > long(items.size()))
        return kAEValueStatusNoSuchObject;
    // Bounds in reverse order are accepted: a range from 4 to 2 covers 2 to 4.
    if (first > last)
        std::swap(first, last);
    // The end iterator is exclusive, so last needs no adjustment: 2 to 4 copies offsets 1, 2 and
    // 3.
    std::vector<SmartPtr<AEValue>> range(items.begin() + (first - 1), items.begin() + last);
    return state.SetValue(TestElementList::New(std::move(range)).Get(), kAEKindObject | kAEKindList);
}

// Decides which class has which property, and GetPropertyData asks here before it answers. Name
// and ID belong to all classes, the modified flag to documents, contents and length to words and
// paragraphs. A new property needs an entry in both methods.
AEValueKind TestObject::GetPropertyInfo(DescType prop, DescType desired, DescType* outType, int* outSize,
                                        AEFlags flags, void* context) {
    // Callers that need only the kind may pass null for either output.
    auto answer = [&](AEValueKind kind, DescType type, int size) {
        if (outType)
            *outType = type;
        if (outSize)
            *outSize = size;
        return kind;
    };
    bool isText = fClass == cTestParagraph || fClass == cTestWord;
    switch (prop) {
    case pName: return answer(kAEKindData | kAEKindSingle, typeUnicodeText, 255);
    case pTestID: return answer(kAEKindData | kAEKindSingle, typeSInt32, 4);
    case pTestModified:
        if (fClass == cTestDocument)
            return answer(kAEKindData | kAEKindSingle, typeBoolean, 1);
        break;
    case pTestContents:
        if (isText)
            return answer(kAEKindData | kAEKindSingle, typeUnicodeText, 255);
        break;
    case pTestLength:
        if (isText)
            return answer(kAEKindData | kAEKindSingle, typeSInt32, 4);
        break;
    default: break;
    }
    return AEValue::GetPropertyInfo(prop, desired, outType, outSize, flags, context);
}

DescType TestObject::GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                                     AETypeList* requested) {
    // This check keeps a property from being answered for the wrong class: the switch below
    // doesn't look at fClass and would give a length for a document too.
    if (GetPropertyInfo(prop, 0, nullptr, nullptr, flags, context) == kAEKindNone)
        return AEValue::GetPropertyData(prop, out, desired, flags, context, requested);
    switch (prop) {
    case pName: SetUTF8Text(out, fName); break;
    case pTestID: out.SetSInt32(fID); break;
    case pTestModified: out.SetBoolean(fModified); break;
    case pTestContents: SetUTF8Text(out, fText); break;
    // The length is the number of bytes in the stored text, so a character outside ASCII counts
    // more than once.
    case pTestLength: out.SetSInt32(SInt32(fText.size())); break;
    default: return AEValue::GetPropertyData(prop, out, desired, flags, context, requested);
    }
    return Delivered(out, desired);
}

// Only the name and the modified flag of documents can be changed here; other properties and
// classes are left to AEValue. Setting the name doesn't touch the modified flag.
bool TestObject::SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) {
    if (prop == pName && fClass == cTestDocument) {
        fName = TextOf(value);
        return true;
    }
    if (prop == pTestModified && fClass == cTestDocument) {
        fModified = CAEDesc::Over(value).GetBoolean();
        return true;
    }
    return AEValue::SetProperty(prop, value, flags, context);
}

DescType TestObject::GetData(CAEDesc& out, DescType desired, AEFlags flags, AETypeList* requested) {
    bool isText = fClass == cTestParagraph || fClass == cTestWord;
    // Text is returned only when one of these two types is asked for; a request with a wildcard
    // goes to AEValue.
    if (isText && (desired == typeUnicodeText || desired == typeChar)) {
        SetUTF8Text(out, fText);
        return Delivered(out, desired);
    }
    return AEValue::GetData(out, desired, flags, requested);
}

// Describes documents by name and other objects by their position in the parent. Such a specifier
// holds only while the name or the order of the siblings stays the same.
bool TestObject::MakeKeySpecifier(CAEObjectSpecifier& inout, const AEObjectSpec* key, AEFlags flags, void* context,
                                  AEValue* via) {
    // A given key, or access by way of another object, asks for something other than this object's
    // usual description, so AEValue builds it.
    if (key || (via && via != this))
        return AEValue::MakeKeySpecifier(inout, key, flags, context, via);
    if (fClass == cTestDocument) {
        CAETempDesc name;
        SetUTF8Text(name, fName);
        CAEObjectSpecifier::Make(inout, inout, fClass, formName, name);
        return true;
    }
    long index = IndexInParent();
    // Without a parent there is no position to write into the specifier.
    if (index == 0)
        return false;
    inout.SetKeyLong(fClass, formAbsolutePosition, index);
    return true;
}

int TestObject::HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags,
                            AEResolveState* location) {
    // A hook takes the place of the normal handling completely; to keep that handling it has to
    // call it itself.
    if (fEventHook)
        return fEventHook(this, event, target, flags, location);
    return AEValue::HandleEvent(event, target, flags, location);
}

// ---------------------------------------------------------------------------
// Making and deleting

namespace {

// A new object of class cls with the given text (documents: the name).
SmartPtr<TestObject> MakeObject(DescType cls, const std::string& text) {
    switch (cls) {
    // Get passes a plain pointer to the SmartPtr being returned, which is built before the
    // temporary one lets go of the object.
    case cTestWord: return TestWord::New(text).Get();
    case cTestParagraph: return TestParagraph::New(text).Get();
    case cTestDocument: return TestDocument::New(text, {}).Get();
    default: return nullptr;
    }
}

// A copy of an object with copies of its children.
SmartPtr<TestObject> CopyObject(TestObject* original) {
    // Words and paragraphs are rebuilt from their text. The paragraph's constructor splits out its
    // words again, so these need no copying. Each copy gets an ID of its own.
    if (original->GetClass() != cTestDocument)
        return MakeObject(original->GetClass(), original->Text());
    SmartPtr<TestObject> copy = MakeObject(cTestDocument, original->Name());
    // Position 0 appends, which keeps the children in their original order.
    for (const SmartPtr<TestObject>& child : original->Children())
        copy->InsertChild(0, CopyObject(child.Get()).Get());
    return copy;
}

// The element a prototype or an existing object stands for; empty for other values.
SmartPtr<TestObject> ElementFor(AEValue* source) {
    // An existing object is copied, so inserting it elsewhere leaves the original in its place.
    if (auto* original = dynamic_cast<TestObject*>(source))
        return CopyObject(original);
    auto* proto = dynamic_cast<TAEProtoObject*>(source);
    if (!proto)
        return nullptr;
    SmartPtr<TestObject> element = MakeObject(proto->GetClass(), proto->GetClass() == cTestDocument
                                                                      ? std::string("untitled")
                                                                      : TextOf(proto->Data()));
    // The properties are applied after the object exists, so they work on top of the starting text
    // or the name "untitled".
    if (element && !proto->Properties().IsNull())
        element->SetAllProperties(proto->Properties(), 0, nullptr);
    return element;
}

}  // namespace

// Turns the value in location into a new element, finds its place from target's key form and puts
// it among the direct children. Each check that fails returns before fChildren is changed.
int TestObject::InsertAtLocation(AEResolveState& target, AEResolveState& location, AEFlags flags,
                                 TAEServerEvent* event) {
    AEValue* source = location.GetValue(flags, true);
    if (!source)
        return kAEValueStatusNotHandled;
    SmartPtr<TestObject> element = ElementFor(source);
    // Only the default class fits the child list. A document refuses a word here, although it
    // reports words as its elements, because they live inside paragraphs.
    if (!element || element->GetClass() != DefaultElementClass())
        return kAEValueStatusNotHandled;
    long position = 0;  // appended
    DescType where = target.key.keyForm;
    if (where == kAEBeginning) {
        position = 1;
    } else if (where == kAEBefore || where == kAEAfter || where == kAEReplace) {
        auto* reference = dynamic_cast<TestObject*>(target.resolved.Get());
        // The reference must be a direct child of this object, or its place in fChildren would
        // mean nothing.
        if (!reference || reference->Parent() != this)
            return kAEValueStatusNotHandled;
        // Converts an offset from 0 into a position from 1. For the child at offset 1, before
        // gives 2 and after gives 3; after the last child the position exceeds the count and
        // InsertChild appends.
        for (size_t i = 0; i < fChildren.size(); ++i)
            if (fChildren[i].Get() == reference)
                position = long(i) + (where == kAEAfter ? 2 : 1);
    }
    InsertChild(position, element.Get());
    // The insertion has been carried out, so its bit is cleared before the state is handed on to
    // AdoptNewElement.
    target.operations &= ~UInt32(kAEOperationInsert);
    return AdoptNewElement(target, element.Get(), flags, event);
}

// Removes the resolved element if this object is one of its ancestors. Objects without a parent,
// such as the application, are not handled.
int TestObject::Delete(AEResolveState& target, AEFlags, TAEServerEvent*, AEResolveState*) {
    auto* element = dynamic_cast<TestObject*>(target.resolved.Get());
    if (!element || !element->Parent())
        return kAEValueStatusNotHandled;
    // Climbs from the direct parent upwards, so a word can be deleted through its document: the
    // paragraph doesn't match, the document does. The removal itself is still done by the word's
    // own parent, whose list holds it.
    for (TestObject* above = element->Parent(); above; above = above->Parent()) {
        if (above == this) {
            SmartPtr<TestObject> keep(element);  // lives until the state lets it go
            element->Parent()->RemoveChild(element);
            return kAEValueStatusDone;
        }
    }
    return kAEValueStatusNotHandled;
}

// ---------------------------------------------------------------------------
// The classes

SmartPtr<TestWord> TestWord::New(std::string text) { return Made(new (std::nothrow) TestWord(std::move(text))); }

TestWord::TestWord(std::string text) : TestObject(cTestWord, std::string(), std::move(text)) {}

SmartPtr<TestParagraph> TestParagraph::New(const std::string& text) {
    return Made(new (std::nothrow) TestParagraph(text));
}

// The words become child objects once, when the paragraph is made, in the order of the text. A
// text without words gives a paragraph without children.
TestParagraph::TestParagraph(const std::string& text) : TestObject(cTestParagraph, std::string(), text) {
    for (const std::string& word : SplitWords(text))
        InsertChild(0, TestWord::New(word).Get());
}

SmartPtr<TestDocument> TestDocument::New(std::string name, std::initializer_list<std::string> paragraphs) {
    return Made(new (std::nothrow) TestDocument(std::move(name), paragraphs));
}

TestDocument::TestDocument(std::string name, std::initializer_list<std::string> paragraphs)
    : TestObject(cTestDocument, std::move(name), std::string()) {
    for (const std::string& text : paragraphs)
        InsertChild(0, TestParagraph::New(text).Get());
}

// Strings the words of all paragraphs together in document order. With paragraphs of 3 and 2
// words, word 4 of the document is the first word of the second paragraph, while its IndexInParent
// is 1, because its parent is the paragraph.
std::vector<SmartPtr<AEValue>> TestDocument::Elements(DescType cls) {
    if (cls != cTestWord)
        return TestObject::Elements(cls);
    std::vector<SmartPtr<AEValue>> words;
    for (const SmartPtr<TestObject>& paragraph : fChildren)
        for (const SmartPtr<AEValue>& word : paragraph->Elements(cTestWord))
            words.push_back(word);
    return words;
}

TestParagraph* TestDocument::Paragraph(long index) const {
    if (index < 1 || index > long(fChildren.size()))
        return nullptr;
    // The cast isn't checked at run time, so it depends on documents having nothing but paragraphs
    // as direct children.
    return static_cast<TestParagraph*>(fChildren[size_t(index - 1)].Get());
}

SmartPtr<TestApplication> TestApplication::New(std::string name) {
    SmartPtr<TestApplication> application = Made(new (std::nothrow) TestApplication(std::move(name)));
    // Registers the new object as the application for AEValue as a whole, so making another
    // TestApplication affects code that looks it up there.
    AEValue::SetApplication(application.Get());
    return application;
}

TestApplication::TestApplication(std::string name) : TestObject(cTestApplication, std::move(name), std::string()) {}

TestDocument* TestApplication::AddDocument(std::string name, std::initializer_list<std::string> paragraphs) {
    SmartPtr<TestDocument> document = TestDocument::New(std::move(name), paragraphs);
    InsertChild(0, document.Get());
    // The plain pointer stays valid after the local reference ends because fChildren holds the
    // document. Once the document is removed, a caller needs a reference of its own to go on using
    // it.
    return document.Get();
}

TestDocument* TestApplication::Document(long index) const {
    if (index < 1 || index > long(fChildren.size()))
        return nullptr;
    // Like the cast for paragraphs, this one is unchecked and needs each direct child of the
    // application to be a document.
    return static_cast<TestDocument*>(fChildren[size_t(index - 1)].Get());
}

// The application is the outermost container and is expressed by an empty descriptor, so the
// specifiers of its documents end here. Emptying out can't fail, hence the constant true.
bool TestApplication::MakeSpecifier(CAEObjectSpecifier& out, AEFlags, void*, AEValue*) {
    out.Dispose();
    return true;
}

bool TestApplication::MakeContainerSpecifier(CAEObjectSpecifier& out, AEFlags, void*, AEValue*) {
    out.Dispose();
    return true;
}

}  // namespace test_om
