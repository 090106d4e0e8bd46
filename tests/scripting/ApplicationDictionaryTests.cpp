// The application's own dictionary as the build compiled it, read through the
// process's terminology store.

#include "TerminologyTestSupport.h"
#include "scripting/AETerminology.h"

#include <gtest/gtest.h>

#include <cstring>

using termtest::CodesText;

namespace {

// The call appends to the handle, so it starts from an empty one and the text holds just the codes
// of this class.
std::string PropertyCodes(DescType classID) {
    StHandle codes(NewHandle(0));
    EXPECT_EQ(AEGetClassPropertyCodes(classID, codes.get()), noErr);
    return CodesText(codes.get());
}

TEST(ApplicationDictionary, ClassesHaveTheirInheritedAndOwnPropertyCodes) {
    // These four codes open the list of each known class below. The comparison is on the whole
    // text, so the order counts as well: inherited codes come first, then the class's own.
    const std::string item = "'pcls' 'pALL' 'pbst' 'deft'";
    // A window has the four item codes, then the five from 'ID  ' to 'sele' that the application
    // and the document also have, then its own from 'pbnd' on.
    const std::string window = item +
                               " 'ID  ' 'pnam' 'ctnr' 'pusl' 'sele' 'pbnd' 'ppos' 'pidx' 'pvis' 'wshd' 'pzum' "
                               "'hclb' 'isfl' 'iszm' 'pmod' 'prsz' 'ptit'";
    struct Case {
        DescType classID;
        std::string codes;
    };
    // 'FWin' adds nothing to 'cwin'. The unknown class 'zzzz' is no error either: PropertyCodes
    // still expects noErr for it, and the text is empty.
    const Case cases[] = {
        {'cobj', item},
        {'capp', item + " 'ID  ' 'pnam' 'ctnr' 'pusl' 'sele' 'pcli' 'pins' 'pisf'"},
        {'docu', item + " 'ID  ' 'pnam' 'ctnr' 'pusl' 'sele' 'imod'"},
        {'cwin', window},
        {'FWin', window},
        {'prop', item},
        {'file', item},
        {'cfol', item},
        {'zzzz', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CodesText(std::vector<UInt32>{c.classID}));
        EXPECT_EQ(PropertyCodes(c.classID), c.codes);
    }
}

TEST(ApplicationDictionary, PropertyCodesAreAppendedToWhatTheHandleHolds) {
    StHandle codes(NewHandle(0));
    const DescType existing = 'keep';
    // PtrAndHand puts the four bytes at the end of the handle, so there is something the next call
    // could overwrite.
    ASSERT_EQ(PtrAndHand(&existing, codes.get(), sizeof existing), noErr);
    // An unknown class adds no code of its own but still adds one zero code: 4 bytes already held
    // and 4 more make 8.
    ASSERT_EQ(AEGetClassPropertyCodes('zzzz', codes.get()), noErr);
    // Checked with ASSERT because the memcpy below reads two codes and would run past the end of a
    // shorter handle.
    ASSERT_EQ(GetHandleSize(codes.get()), Size(2 * sizeof(DescType)));
    DescType read[2];
    std::memcpy(read, *codes.get(), sizeof read);
    EXPECT_EQ(read[0], existing);
    EXPECT_EQ(read[1], 0u);

    // A null handle is reported as a returned error, even for a class that exists.
    EXPECT_EQ(AEGetClassPropertyCodes('docu', nullptr), nilHandleErr);
}

TEST(ApplicationDictionary, HoldsTheCoreSuiteCommandsAndClassNames) {
    AETerminology* store = AETerminology::Get();
    // Both calls must give the same store, so a pointer kept from one call can be compared with
    // the next.
    ASSERT_EQ(store, AETerminology::Get());
    const struct {
        AEEventClass eventClass;
        AEEventID eventID;
        const char* name;
    } commands[] = {
        {'core', 'getd', "get"},    {'core', 'setd', "set"},    {'core', 'cnte', "count"},
        {'core', 'doex', "exists"}, {'core', 'crel', "make"},   {'core', 'delo', "delete"},
        {'core', 'clon', "duplicate"}, {'core', 'move', "move"}, {'aevt', 'odoc', "open"},
        {'core', 'clos', "close"},  {'core', 'save', "save"},   {'aevt', 'pdoc', "print"},
        {'aevt', 'quit', "quit"},
    };
    for (const auto& command : commands) {
        AETermEvent* event = store->GetEvent(command.eventClass, command.eventID, false);
        ASSERT_NE(event, nullptr) << command.name;
        ASSERT_NE(event->names[0], nullptr);
        EXPECT_EQ(event->names[0]->name, command.name);
    }
    AETermClass* document = store->GetClass('docu', false);
    ASSERT_NE(document, nullptr);
    // The first name is the singular and the second the plural, so code that needs one of them
    // must pick it by index.
    EXPECT_EQ(document->names[0]->name, "document");
    EXPECT_EQ(document->names[1]->name, "documents");
    // The search goes from name to class, the opposite way to GetClass. The result is checked by
    // its code, since the spelling asked for, with a capital W, need not be the one stored.
    AETermNameRecord* windows =
        store->FindNameByString(kAETermClassKind, "Windows", nullptr, 1, kAETermMatchKind | kAETermMatchName | 1);
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->code, DescType('cwin'));
    EXPECT_NE(store->GetSuite('core', false), nullptr);
    EXPECT_NE(store->GetSuite('Q*lt', false), nullptr);
}

}  // namespace
