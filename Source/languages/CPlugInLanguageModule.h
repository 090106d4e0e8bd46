#pragma once
// CPlugInLanguageModule: the host's object for one language, made by the
// language map from the language's property list. It holds the features the
// property list declares, the file-name patterns and Emacs mode names, and
// the module's entry function (a plug-in's, or a built-in one); it is the
// only place that calls the entry, always through Dispatch, which refuses a
// block of another layout before anything is called. Subclasses that answer
// messages themselves override Dispatch.
//
// Life: owned by the language map from registration until it is replaced or
// the process ends. Messages are sent on the main thread only (the callback
// state is process-wide). Construction does not fail.

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreServices/Files.h"
#include "foundation/ObjectRef.h"
#include "languages/KeywordSet.h"
#include "languages/RunArray.h"
#include "languages/XQLMInterface.h"
#include "textengine/CLanguageModule.h"

class CPlugInLanguageModule : public CLanguageModule {
public:
    // entry may be null: every message is then answered with paramErr. The
    // bundle (null: none) holds the keyword files the property list names.
    CPlugInLanguageModule(OSType language, XQLMEntryPoint entry, NSDictionary* propertyList,
                          CFBundleRef bundle = nullptr);
    ~CPlugInLanguageModule() override = default;

    // The feature bits a property list declares (bit 0x10 added without an entry).
    static UInt32 FeaturesOfPropertyList(NSDictionary* propertyList, bool hasEntry);

    OSType GetLanguageCode() const override { return fLanguage; }
    UInt32 GetFeatures() const override { return fFeatures; }
    NSDictionary* GetPropertyList() const { return fPropertyList.Get(); }
    // The module's bundle (not retained), or null for a codeless module.
    CFBundleRef GetBundle() const { return fBundle.Get(); }

    // Calls the entry with the block, the host callbacks and null; paramErr
    // without an entry, the layout status for a block of another layout.
    virtual OSErr Dispatch(XQLMParamBlock* block);
    // Called before every run calculation with its start offset.
    virtual void AdjustRescanStart(CTextStorage*, SInt32) {}

    OSErr SendInit();
    // Message 9 (feature 0x80, non-empty text): *score receives the answer;
    // left as it was when the module cannot guess or fails. Always noErr.
    OSErr GuessLanguage(CTextStorage* storage, UInt16* score);
    OSErr GuessLanguageOfText(const UniChar* text, UInt32 length, CTextStorage* storage, UInt16* score);

    // The file-name patterns (case-insensitive) and Emacs mode names.
    bool MatchesFileName(NSString* fileName) const;
    bool MatchesEmacsModeName(NSString* name) const;
    // The display name in lower case with spaces as "-".
    NSString* GetEmacsName() const { return fEmacsName.Get(); }

    // --- Keywords and word characters ---------------------------------------
    // The run kind of a word: the keyword lists (by the module's case rule),
    // the user's custom keywords, the keyword patterns (whole word), and last
    // the module's own answer (message 22); nil when nothing knows it. Only
    // answers of the lists and patterns are remembered.
    NSString* LookUpKeyword(NSString* word);
    // Each string is one keyword file: every non-empty line that is not an
    // Emacs mode line becomes a custom keyword (an empty array changes nothing).
    void AddCustomKeywords(NSArray* fileContents);
    // The 65536-entry word-character table for a language code (0: the
    // module's own), asked of the module once per code ('a' word, '-' not).
    void CopyWordCharacters(UInt8* destination, OSType language);
    // The preferred extension (without "."): the language's preference, the
    // user's first override for the language, the module's first suffix; null.
    CFStringRef CopyPreferredFilenameExtension() const;
    bool IsBalanceSpecialRunKind(NSString* runKind) const;
    bool CanSpellCheckRun(OSType language, CFStringRef kind, SInt32 start, SInt32 length, OSErr* err) override;

    // Completion entries for a prefix ({"SymbolType", "DisplayString",
    // "CompletionText"}): the keywords and predefined names of the lists that
    // start with it (case-insensitively for a module that ignores case), then
    // the custom keywords. New array (+1, the caller's); empty for an empty
    // prefix; *err 0.
    NSArray* CopyKeywordCompletions(NSString* prefix, OSErr* err);

    // --- Tag files (symbol indexes the completion engine loads) -----------------
    // Appends the language's tag files: those in the "<language name>"
    // folder of the user's "Completion Data" support folder, the bundle's
    // resources named by XQLMCompletionTagsFileNames, and its resource
    // "tags". -4960 when the language has no name; the first failing append
    // ends it with its status.
    OSErr CollectTagFiles(VArray<FSRef>* tagFiles);
    // Appends every regular file directly in the folder (hidden files and
    // sub-folders skipped, symbolic links followed): -50 for a null URL,
    // -120 for one that is not a file URL; a folder that cannot be read adds
    // nothing.
    static OSErr AddTagFilesInFolder(NSURL* folder, VArray<FSRef>* tagFiles);

    // --- Smaller questions ----------------------------------------------------
    // The character written as an escape of the language (message 8); nil
    // when the language has none (autoreleased).
    NSString* CopyEscapeForCharacter(UniChar character);
    // Word characters for completion (message 19 with feature 0x8000, not
    // remembered; else CopyWordCharacters with 0).
    void CopyCompletionWordCharacters(UInt8* destination);
    // Whether completion applies inside the run (feature 0x8000): the
    // run-kind sets decide, else the module (message 18).
    bool RunKindIsCompletable(CTextStorage* storage, const XQLMRunRec& run);
    // The range a completion replaces (message 17). range.start -1 = none:
    // the run is then the one at selectionStart. Without feature 0x8000 the
    // range comes back unchanged.
    OSErr GetCompletionRange(intptr_t passThrough, CTextStorage* storage, SInt32 selectionStart,
                             intptr_t passThrough2, XQLMRangeRec range, XQLMRangeRec* replaced);
    // Message 20: the result value; *value, *flags as the module narrows them.
    intptr_t AdjustCompletionContext(intptr_t passThrough, CTextStorage* storage, XQLMRangeRec range,
                                     intptr_t passThrough2, intptr_t* value, UInt32* flags, OSErr* err);
    // The file a name in the text stands for (message 21); null with *err 0
    // for an empty name. The caller owns the URL (+1).
    CFURLRef CopyIncludeFileURL(CFURLRef documentURL, CFStringRef name, OSErr* err);

    // CLanguageModule
    OSErr ScanFunctions(CTextStorage* storage, UInt32 options, VArray<XQLMProcInfo>* functions,
                        XQLMTokenBuffer* tokens, CFoldList* folds) override;
    OSErr ScanFoldRanges(CTextStorage* storage, CFoldList* folds) override;
    OSErr CalculateAllRuns(CTextStorage* storage, RunArray** runs) override;
    OSErr RecalculateRuns(SInt32 oldLength, SInt32 newLength, SInt32 editOffset, CTextStorage* storage,
                          RunArray** runs, SInt32* endOffset) override;
    bool GetRunAtOffset(const RunArray* runs, SInt32 offset, OSType* language, CFStringRef* kind, SInt32* start,
                        SInt32* length) const override;
    void DisposeRuns(RunArray** runs) override;
    bool IsLanguageSpecificPreferenceKey(CFStringRef changedKey, CFStringRef key) const override;
    NSString* CopyLinePattern(SInt32 message, OSType language, bool forDeletion) override;

    // --- Run-kind colours -------------------------------------------------------
    // The colour of a run kind in this language, never nil: the module's own
    // and the user's colours, equivalences ("==" and another kind), wildcard
    // kinds, the HTML, PHP and Ruby modules for their families, and last the
    // code colour. Main thread.
    NSColor* GetColorForRunKind(NSString* runKind);
    // Once, after registration: the property list's XQLMRunColors, the
    // language's own colour scheme, and the colour preferences of the
    // standard run kinds. Bad texts and missing equivalences are logged.
    void InitializeRunColors();
    // A changed colour preference of a kind the module colours (empty text or
    // NSNull: the application-wide colour of the kind).
    void SetRunColor(NSString* runKind, NSObject* text);
    bool UsesLanguageColorScheme() const { return fUsesLanguageScheme; }
    void SetUsesLanguageColorScheme(bool uses) { fUsesLanguageScheme = uses; }
    // "_" and the display name: what the language's own preference keys end in.
    NSString* GetPreferenceSuffix() const { return fPreferenceSuffix.Get(); }

    // --- Colouring in slices (see CSlicedColouring) -------------------------------
    // A text is coloured at once up to the end of what its panes show, and
    // an edit recolours at once a bounded stretch past the edit before its
    // new runs meet the old ones (CSlicedColouring::Sizes); the rest is left
    // to slices.

    // How far one bounded run calculation got.
    struct ColouringReach {
        SInt32 restart = 0;    // where the module started
        SInt32 reached = 0;    // the runs are right before this offset
        bool stopped = false;  // stopped at its bound: the rest is still owed
        bool met = false;      // its runs met the old ones at `reached`
    };
    // One slice: recolours from the run before frontier (the end of the
    // runs that are right) until a run of this language reaches frontier +
    // units, the new runs meet the old ones behind it, or the text ends.
    OSErr ColourSlice(CTextStorage* storage, RunArray** runs, SInt32 frontier, SInt32 units, ColouringReach* reach);

    // The number of runs the last RecalculateRuns produced anew (not reused).
    SInt32 GetLastRecalculatedRunCount() const { return fLastRecalculated; }

protected:
    // For a module whose defaults differ from a plug-in's.
    void SetFeatures(UInt32 features) { fFeatures = features; }

private:
    // A cleared block of this layout for a message in this module's language.
    XQLMParamBlock NewBlock(UInt16 message) const;
    // Fills the text fields from the storage (gap removed when asked).
    static void FillText(XQLMParamBlock* block, CTextStorage* storage, bool removeGap);
    // The run at an offset of the storage's runs as a record (zeroes when none).
    static XQLMRunRec RunAt(CTextStorage* storage, SInt32 offset);
    // The restart index after an edit, as the module adjusts it (message 4).
    SInt32 AdjustRestart(CTextStorage* storage, RunArray* runs, SInt32 first, SInt32 last, SInt32 restart,
                         SInt32* endIndex, SInt32 delta);
    // An edit inside a block of another language: that language's module
    // recolours from the run at the edit up to the block's end (messages 16,
    // 4, 5 and 6). True when its runs met the old ones there, which then
    // stand; false with the runs untouched when they did not, or when the
    // block, its modules or its end cannot be told, so that this module
    // colours the block again from its start.
    bool RecolourInsideBlock(CTextStorage* storage, RunArray** runs, SInt32 restart, SInt32 first, SInt32 last,
                             SInt32 endIndex, SInt32 delta, SInt32* endOffset, ColouringReach* reach, OSErr* err);
    // The end of the block of language that opens at run opener, as the
    // module of the language around it says (message 16); -1 when unknown.
    SInt32 FindBlockEnd(CTextStorage* storage, const RunArray* runs, SInt32 opener, OSType language,
                        SInt32 restartOffset) const;
    // The run calculation after an edit (message 4, 5 and 6), stopped at a
    // run of this language that reaches units past the edit or its restart.
    OSErr Recolour(SInt32 oldLength, SInt32 newLength, SInt32 editOffset, CTextStorage* storage, RunArray** runs,
                   SInt32 units, SInt32* endOffset, ColouringReach* reach);
    // Where the first colouring of a text stops.
    static SInt32 FirstSliceEnd(CTextStorage* storage);
    static SInt32 EndOfRuns(const RunArray* runs);
    // Removes the runs that reach past offset; the end of those left.
    static SInt32 DropRunsFrom(RunArray** runs, SInt32 offset);

    void LoadKeywords(NSDictionary* propertyList, CFBundleRef bundle);
    // The comment, reference-search and extension defaults of the language,
    // registered under "<key>_<display name>" and its "_Factory" form.
    void RegisterPreferenceDefaults(NSDictionary* propertyList);
    void LoadKeywordPatterns(NSDictionary* propertyList);

    OSType fLanguage;
    XQLMEntryPoint fEntry;
    UInt32 fFeatures;
    ObjectRef<NSDictionary*> fPropertyList;
    ObjectRef<CFBundleRef> fBundle;  // the module's bundle, or null
    ObjectRef<NSArray*> fFileNamesToMatch;
    ObjectRef<NSArray*> fEmacsModeNames;
    ObjectRef<NSString*> fEmacsName;
    ObjectRef<NSString*> fPreferenceSuffix;
    SInt32 fLastRecalculated = 0;
    ObjectRef<NSDictionary*> fKeywordMap;            // word -> run kind
    ObjectRef<NSArray*> fKeywordSets;                // case-insensitive: {"RunKind", "Keywords"}
    ObjectRef<NSMutableDictionary*> fKeywordCache;   // word -> run kind found in the sets
    ObjectRef<NSDictionary*> fKeywordPatterns;       // run kind -> NSRegularExpression
    ObjectRef<NSMutableDictionary*> fPatternCache;   // word -> run kind found by a pattern
    ObjectRef<XQKeywordSet*> fCustomKeywords;
    ObjectRef<NSSet*> fSpellableRunKinds, fNonSpellableRunKinds, fBalanceSpecialRunKinds;
    ObjectRef<NSSet*> fCompletableRunKinds, fNonCompletableRunKinds;
    // Stores a colour under the exact or the pattern colours.
    void StoreRunColor(NSString* runKind, NSColor* color);
    void StoreRunColorText(NSString* runKind, NSString* text, unsigned valueRange, bool* bad);
    ObjectRef<NSMutableDictionary*> fExactColors;
    ObjectRef<NSMutableDictionary*> fPatternColors;
    ObjectRef<NSMutableDictionary*> fEquivalences;
    ObjectRef<NSMutableDictionary*> fResolvedColors;
    ObjectRef<NSColor*> fDefaultColor;
    bool fUsesLanguageScheme = false;
    OSType fWordTableLanguage = 0;
    std::unique_ptr<UInt8[]> fWordTable;
};
