// The terminology store fed from compiled dictionaries: property codes with
// inheritance, names, events and parameters, and what a damaged or missing
// resource leaves behind.

#include "TerminologyTestSupport.h"
#include "foundation/Exception.h"
#include "scripting/AETerminology.h"

#include <gtest/gtest.h>

#include <string>

using termtest::CodesText;
using termtest::CompileOrFail;

namespace {

// A store fed from the source (the store is not the process's one).
class Store {
public:
    explicit Store(const std::string& source) : fResource(termtest::HandleWithBytes(CompileOrFail(source))) {
        fStore.Parse(fResource.get(), 0);
    }
    AETerminology* operator->() { return &fStore; }
    AETerminology& store() { return fStore; }

    // The codes as AEGetClassPropertyCodes appends them.
    std::string Codes(DescType classID) {
        std::vector<DescType> codes;
        fStore.CollectPropertyCodes(fStore.GetClass(classID, false), codes);
        return CodesText(codes);
    }

private:
    StHandle fResource;
    AETerminology fStore;
};

const char kHierarchy[] = R"(
suite "Base" 'base'
    class "item" 'cobj'
        property "class" 'pcls' 'type'
        property "properties" 'pALL' 'reco'
    end
    class "window" 'cwin' plural "windows"
        inherits 'cobj'
        property "bounds" 'pbnd' 'qdrt'
        property "name" 'pnam' 'utxt'
    end
    class "text window" 'TxtW'
        inherits 'cwin'
        property "font" 'font' 'utxt'
    end
    class "mixed" 'MIXD'
        inherits 'TxtW'
        inherits 'cobj'
        property "own" 'own ' 'long'
    end
    class "early" 'ERLY'
        inherits 'LATE'
        property "early" 'erly' 'long'
    end
    class "late" 'LATE'
        property "late" 'late' 'long'
    end
    class "first of a cycle" 'CYC1'
        inherits 'CYC2'
        property "one" 'one ' 'long'
    end
    class "second of a cycle" 'CYC2'
        inherits 'CYC1'
        property "two" 'two ' 'long'
    end
    class "self" 'SELF'
        inherits 'SELF'
        property "self" 'self' 'long'
    end
end
suite "Extension" 'extn'
    class "window" 'cwin'
        property "index" 'pidx' 'long'
    end
end
)";

TEST(AETerminology, PropertyCodesOfAClassComeAfterThoseOfItsSuperclasses) {
    Store store(kHierarchy);
    struct Case {
        DescType classID;
        const char* codes;
    };
    const Case cases[] = {
        {'cobj', "'pcls' 'pALL'"},
        // A class that lists 'c@#^' with type 'cobj' gets the codes of 'cobj' first;
        // a later suite's properties of the same class follow its own.
        {'cwin', "'pcls' 'pALL' 'pbnd' 'pnam' 'pidx'"},
        {'TxtW', "'pcls' 'pALL' 'pbnd' 'pnam' 'pidx' 'font'"},
        // Several superclasses in order; duplicates stay.
        {'MIXD', "'pcls' 'pALL' 'pbnd' 'pnam' 'pidx' 'font' 'pcls' 'pALL' 'own '"},
        // A superclass defined after its subclass.
        {'ERLY', "'late' 'erly'"},
        // Cycles in the dictionary end where a class would repeat itself.
        {'CYC1', "'two ' 'one '"},
        {'CYC2', "'one ' 'two '"},
        {'SELF', "'self'"},
        // Not in the dictionary.
        {'zzzz', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(termtest::CodesText(std::vector<UInt32>{c.classID}));
        EXPECT_EQ(store.Codes(c.classID), c.codes);
    }
}

TEST(AETerminology, ClassesCarryTheirNamesPluralsAndSuites) {
    Store store(kHierarchy);
    AETermClass* window = store->GetClass('cwin', false);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->names[0], nullptr);
    ASSERT_NE(window->names[1], nullptr);
    EXPECT_EQ(window->names[0]->name, "window");
    EXPECT_EQ(window->names[0]->Kind(), kAETermClassKind);
    EXPECT_EQ(window->names[1]->name, "windows");
    EXPECT_EQ(window->names[1]->Flags(), 1u << kAEUTPlural);
    EXPECT_EQ(window->superclasses.Count(), 1u);
    EXPECT_EQ(window->superclasses.At(0), store->GetClass('cobj', false));

    // The class is in both suites that name it, once each.
    AETermSuite* base = store->GetSuite('base', false);
    AETermSuite* extension = store->GetSuite('extn', false);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(base->classes.Contains(window));
    EXPECT_TRUE(extension->classes.Contains(window));
    EXPECT_EQ(store->SuiteTable().Count(), 2u);

    // The same name in the second suite made no second record.
    int windowNames = 0;
    for (UInt32 i = 0; i < store->NameTable().Count(); ++i)
        windowNames += store->NameTable().At(i)->entry == window;
    EXPECT_EQ(windowNames, 2);  // "window" and "windows"
}

TEST(AETerminology, NamesAreFoundByStringWithoutRegardToCase) {
    Store store(R"(
suite "Names" 'name'
    class "document" 'docu' plural "documents"
    end
    class "café" 'cafe'
        property "Crème" 'crem' 'utxt'
    end
end
)");
    AETerminology& terms = store.store();
    struct Case {
        UInt8 kind;
        std::string name;
        UInt16 flags;
        UInt16 mask;
        OSType expectedCode;  // 0: none
    };
    const Case cases[] = {
        {kAETermClassKind, "DOCUMENT", 0, kAETermMatchKind | kAETermMatchName | 0x01, 'docu'},
        {kAETermClassKind, "Documents", 1, kAETermMatchKind | kAETermMatchName | 0x01, 'docu'},
        {kAETermClassKind, "documents", 0, kAETermMatchKind | kAETermMatchName | 0x01, 0},  // the plural flag differs
        {kAETermPropertyKind, "document", 0, kAETermMatchKind | kAETermMatchName, 0},       // the kind differs
        {kAETermClassKind, "CAF\x83", 0, kAETermMatchKind | kAETermMatchName, 'cafe'},     // "CAFÉ" in Mac OS Roman
        {kAETermClassKind, "cafe", 0, kAETermMatchKind | kAETermMatchName, 0},             // diacritics count
        {kAETermPropertyKind, "cr\x8Fme", 0, kAETermMatchKind | kAETermMatchName, 'crem'}, // "crème"
        // FindNameByString never compares codes, whatever the mask says.
        {kAETermClassKind, "document", 0, kAETermMatchKind | kAETermMatchName | kAETermMatchCode, 'docu'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AETermNameRecord* found = terms.FindNameByString(c.kind, c.name, nullptr, c.flags, c.mask);
        if (c.expectedCode == 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->code, c.expectedCode);
        }
    }

    // By code: FindName never compares names.
    AETermClass* document = terms.GetClass('docu', false);
    AETermNameRecord* byCode =
        terms.FindName(kAETermClassKind, 'docu', document, 1, kAETermMatchKind | kAETermMatchCode | kAETermMatchEntry | kAETermMatchName | 0x01);
    ASSERT_NE(byCode, nullptr);
    EXPECT_EQ(byCode->name, "documents");
    EXPECT_EQ(terms.FindName(kAETermClassKind, 'docu', terms.GetClass('cafe', false), 0,
                             kAETermMatchCode | kAETermMatchEntry),
              nullptr);
}

TEST(AETerminology, EventsHoldTheReplyTheDirectParameterAndTheirParameters) {
    Store store(R"(
suite "Core" 'core'
    event "count" 'core' 'cnte'
        reply 'long' "the count" list
        direct 'obj ' "the object" optional
        parameter "each" 'kocl' 'type' "the class" optional
    end
    event "make" 'core' 'crel'
        reply 'obj ' "the new object"
        parameter "new" 'kocl' 'type'
        parameter "with data" 'data' '****' optional
    end
    event "quit" 'aevt' 'quit'
        parameter "saving" 'savo' 'savo' optional enumerated
    end
    event "count again" 'core' 'cnte'
        parameter "each" 'kocl' 'type'
    end
end
)");
    struct Case {
        AEEventClass eventClass;
        AEEventID eventID;
        const char* parameters;
        UInt16 flags;
    };
    const Case cases[] = {
        {'core', 'cnte', "'Rply' '----' 'kocl'", (1u << kAEUTlistOfItems) | ((1u << kAEUTOptional) >> 8)},
        {'core', 'crel', "'Rply' 'kocl' 'data'", 0},
        {'aevt', 'quit', "'savo'", 0},
    };
    for (const Case& c : cases) {
        AETermEvent* event = store->GetEvent(c.eventClass, c.eventID, false);
        ASSERT_NE(event, nullptr);
        std::vector<UInt32> keywords;
        for (UInt32 i = 0; i < event->parameters.Count(); ++i) {
            keywords.push_back(event->parameters.At(i)->keyword);
            EXPECT_EQ(event->parameters.At(i)->event, event);
        }
        EXPECT_EQ(CodesText(keywords), c.parameters);
        EXPECT_EQ(event->flags, c.flags);
    }
    AETermEvent* count = store->GetEvent('core', 'cnte', false);
    EXPECT_EQ(count->suite, store->GetSuite('core', false));  // the suite named by the event class
    EXPECT_EQ(store->GetEvent('aevt', 'quit', false)->suite, nullptr);
    EXPECT_EQ(count->names[0]->name, "count");  // the first name stays the event's name
    EXPECT_EQ(store->GetSuite('core', false)->events.Count(), 3u);
    EXPECT_EQ(store->GetParameter('core', '****', 'data', false), store->GetParameter('core', 'crel', 'data', false));
    EXPECT_EQ(store->GetParameter('core', 'cnte', 'data', false), nullptr);
}

TEST(AETerminology, ElementsAreKeptPerKeyForm) {
    Store store(R"(
suite "Core" 'core'
    class "application" 'capp'
        element 'docu' index name
        element 'cwin' id
    end
end
)");
    AETermClass* application = store->GetClass('capp', false);
    ASSERT_NE(application, nullptr);
    ASSERT_EQ(application->elements.Count(), 3u);
    std::vector<UInt32> forms;
    for (UInt32 i = 0; i < application->elements.Count(); ++i) {
        AETermElement* element = application->elements.At(i);
        EXPECT_EQ(element->containerEntry, application);
        EXPECT_EQ(element->containerClass, DescType('capp'));
        forms.push_back(element->keyForm);
    }
    EXPECT_EQ(CodesText(forms), "'indx' 'name' 'ID  '");
    EXPECT_EQ(application->elements.At(2)->elementClass, store->GetClass('cwin', false));
    EXPECT_EQ(store->GetElement('capp', 'docu', 'name', false), application->elements.At(1));
    EXPECT_EQ(store->GetElement('capp', 'docu', 'ID  ', false), nullptr);
}

TEST(AETerminology, SuitesKeepTheHighestLevelAndVersion) {
    Store store(R"(
suite "One" 'same' level 3 version 1
end
suite "Two" 'same' level 1 version 5
end
)");
    AETermSuite* suite = store->GetSuite('same', false);
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->level, 3);
    EXPECT_EQ(suite->version, 5);
    EXPECT_EQ(store->SuiteTable().Count(), 1u);
    EXPECT_EQ(suite->names[0]->name, "One");
    EXPECT_EQ(suite->names[0]->description, "One");  // a suite's name is its description
}

TEST(AETerminology, WildcardCodesMatchAnyEntry) {
    Store store(kHierarchy);
    EXPECT_EQ(store->GetClass('****', false), store->GetClass('cobj', false));  // the first class
    EXPECT_EQ(store->GetProperty('****', 'pnam', false), store->GetProperty('cwin', 'pnam', false));
    EXPECT_EQ(store->GetSuite('****', false), store->GetSuite('base', false));
    EXPECT_EQ(store->GetClass('nope', false), nullptr);
    AETermClass* made = store->GetClass('nope', true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(store->Classes().tail, made);
    EXPECT_EQ(made->type, DescType('****'));
}

TEST(AETerminology, ADamagedResourceAddsNothing) {
    std::string bytes = CompileOrFail(kHierarchy);
    for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), bytes + "x", std::string()}) {
        StHandle resource(termtest::HandleWithBytes(damaged));
        AETerminology store;
        try {
            store.Parse(resource.get(), 0);
            ADD_FAILURE() << "a damaged resource was accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetOSStatus(), errAECorruptData);
        }
        EXPECT_EQ(store.Classes().head, nullptr);
        EXPECT_EQ(store.Suites().head, nullptr);
        EXPECT_EQ(store.NameTable().Count(), 0u);
    }
}

TEST(AETerminology, AMissingResourceLeavesTheStoreEmpty) {
    AETerminology store;
    store.Load(7777);
    EXPECT_EQ(store.Classes().head, nullptr);
    EXPECT_EQ(store.SuiteTable().Count(), 0u);
    std::vector<DescType> codes;
    store.CollectPropertyCodes(store.GetClass('docu', false), codes);
    EXPECT_TRUE(codes.empty());
}

}  // namespace
