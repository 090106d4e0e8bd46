/*
 * Gives tests a language module they can create with nothing but a language code. Scans and run
 * calculations report success without producing anything, while queries answer false, zero or
 * null, so a derived class overrides just the calls its test exercises.
 */
#pragma once
// A language module that does nothing: no functions, folds, runs or word
// patterns. Tests derive from it and override what their language does.

#include "textengine/CLanguageModule.h"

class LanguageModuleStub : public CLanguageModule {
public:
    explicit LanguageModuleStub(OSType code) : fCode(code) {}
    OSType GetLanguageCode() const override { return fCode; }
    UInt32 GetFeatures() const override { return 0; }
    OSErr ScanFunctions(CTextStorage*, UInt32, VArray<XQLMProcInfo>*, XQLMTokenBuffer*, CFoldList*) override {
        return noErr;
    }
    OSErr ScanFoldRanges(CTextStorage*, CFoldList*) override { return noErr; }
    OSErr CalculateAllRuns(CTextStorage*, RunArray**) override { return noErr; }
    // The end is still reported although no runs change: 5 units at offset 10 give 15.
    OSErr RecalculateRuns(SInt32, SInt32 newLength, SInt32 editOffset, CTextStorage*, RunArray**,
                          SInt32* endOffset) override {
        *endOffset = editOffset + newLength;
        return noErr;
    }
    // False means no run was found; the output parameters are left unwritten.
    bool GetRunAtOffset(const RunArray*, SInt32, OSType*, CFStringRef*, SInt32*, SInt32*) const override {
        return false;
    }
    // Nothing is allocated here, so an override that allocates runs must also override this.
    void DisposeRuns(RunArray**) override {}
    bool IsLanguageSpecificPreferenceKey(CFStringRef, CFStringRef) const override { return false; }
    NSString* CopyLinePattern(SInt32, OSType, bool) override { return nullptr; }

private:
    OSType fCode;
};
