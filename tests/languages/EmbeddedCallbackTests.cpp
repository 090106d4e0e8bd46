// The callbacks that hand a sub-range in another language to its module.

#include "CoreFoundation/CFNumber.h"
#include "languages/CPlugInLanguageModule.h"
#include "languages/XQLMCallbacks.h"
#include "languages/XQLanguageMap.h"

#include <gtest/gtest.h>

namespace {

// Calls the host callbacks directly, as an outer language module would, to pass part of its text
// to a second module. Small modules are registered in the shared language map, and a hand-made
// parameter block plays the outer module's current message. Each refusal is checked by its error
// code, then one valid call is checked by its effect: a run in the array or a step of the scan
// counter.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Colours its sub-range as one run and counts sub-range scans.
int gScans = 0;
// The run reaches from the given start to textLength, so its length shows which end the host
// passed in. For the range 5+10 the module must see a textLength of 15, not the outer 20, to
// produce a run of 10.
OSErr EmbeddedEntry(XQLMParamBlock* block, const XQLMCallbackBlock* callbacks, void*) {
    switch (block->message) {
    case kXQLMMessageCalculateRuns:
        callbacks->addRun(block->data.calculateRuns.runLanguage, NSSTR("com.orvane.xqlm.string"),
                          block->data.calculateRuns.start, SInt32(block->textLength) - block->data.calculateRuns.start,
                          false);
        return noErr;
    case kXQLMMessageScanFunctionsInRange:
        ++gScans;
        return noErr;
    default:
        return noErr;
    }
}

// The code doubles as the display name. The entry point is handed over as a function pointer, so
// the module runs inside the test program.
void Register(const char* code, bool subrangeScans) {
    NSMutableDictionary* plist = NSMutableDictionary::dictionary();
    plist->setObject(S(code), S("XQLMLanguageCode"));
    plist->setObject(S(code), S("XQLMLanguageDisplayName"));
    // This property decides whether the host lets a function scan of a sub-range through to the
    // module.
    plist->setObject(NSNumber::numberWithBool(subrangeScans), S("XQLMSupportsSubrangeFunctionScan"));
    XQLanguageMap::sharedLanguageMap()->addLanguagePropertyList(plist, nullptr, &EmbeddedEntry, nullptr, nullptr);
}

// All other fields are zero, the text pointer included; that is enough because EmbeddedEntry works
// with offsets and never reads the text.
XQLMParamBlock Outer(UInt16 message, UInt32 textLength) {
    XQLMParamBlock block = {};
    block.signature = kXQLMParamBlockSignature;
    block.version = kXQLMParamBlockVersion;
    block.length = kXQLMParamBlockLength;
    block.message = message;
    block.language = 'Outr';
    block.textLength = textLength;
    return block;
}

TEST(EmbeddedCallbackTest, EmbeddedRunsNeedACalculationAValidRangeAndAModule) {
    Register("EmbR", false);
    RunArray* runs = nullptr;
    RunArrayCreate(&runs);
    const XQLMCallbackBlock* callbacks = XQLMHostCallbacks();
    {
        // Makes this run array the target of the callbacks until the inner block ends; the runs
        // are inspected after that.
        StCallbackScope scope(&runs, nullptr, nullptr, 0);
        // Starts as false, so the true expected after the valid call must have been set by it.
        bool keepGoing = false;
        XQLMParamBlock calculation = Outer(kXQLMMessageCalculateRuns, 20);
        XQLMParamBlock scan = Outer(kXQLMMessageScanFunctions, 20);
        // Right message but another version and length, so the refusal below can only be due to
        // the block's format.
        XQLMParamBlock foreign = Outer(kXQLMMessageCalculateRuns, 20);
        foreign.version = 8;
        foreign.length = 546;
        EXPECT_EQ(callbacks->calculateEmbeddedRuns('EmbR', &scan, 0, 5, &keepGoing), kXQLMWrongMessageErr);
        // 16 + 5 is 21, one past the outer text length of 20.
        EXPECT_EQ(callbacks->calculateEmbeddedRuns('EmbR', &calculation, 16, 5, &keepGoing), paramErr);
        EXPECT_EQ(callbacks->calculateEmbeddedRuns('Nope', &calculation, 0, 5, &keepGoing),
                  kXQLMNoModuleForLanguageErr);
        EXPECT_EQ(callbacks->calculateEmbeddedRuns('EmbR', &foreign, 0, 5, &keepGoing), kXQLMForeignVersionErr);
        EXPECT_EQ(callbacks->calculateEmbeddedRuns('EmbR', &calculation, 5, 10, &keepGoing), noErr);
        EXPECT_TRUE(keepGoing);
    }
    // A single run also proves that none of the refused calls added one.
    ASSERT_EQ(runs->count(), 1);
    EXPECT_EQ(runs->at(0).language, OSType('EmbR'));
    EXPECT_EQ(runs->at(0).start, 5);
    EXPECT_EQ(runs->at(0).length, 10);
    RunArrayDispose(&runs);
}

TEST(EmbeddedCallbackTest, EmbeddedFunctionScansNeedAScanAndAModuleThatScansSubRanges) {
    Register("EmbF", true);
    Register("EmbN", false);
    const XQLMCallbackBlock* callbacks = XQLMHostCallbacks();
    XQLMParamBlock scan = Outer(kXQLMMessageScanFunctions, 20);
    XQLMParamBlock calculation = Outer(kXQLMMessageCalculateRuns, 20);
    // The counter is global and keeps its value between tests, so only the difference is compared.
    int before = gScans;
    // The reverse of the run callback: here a calculation is the wrong message and a scan the
    // right one.
    EXPECT_EQ(callbacks->scanEmbeddedFunctions('EmbF', &calculation, 0, 5), kXQLMWrongMessageErr);
    EXPECT_EQ(callbacks->scanEmbeddedFunctions('EmbN', &scan, 0, 5), kXQLMNoSubrangeScanErr);
    EXPECT_EQ(callbacks->scanEmbeddedFunctions('EmbF', &scan, -1, 5), paramErr);
    EXPECT_EQ(callbacks->scanEmbeddedFunctions('EmbF', &scan, 2, 5), noErr);
    // Only the last call may have reached the module; the three refused ones must stop before it.
    EXPECT_EQ(gScans, before + 1);
}

}  // namespace
