#pragma once
// CTextFactory: a text factory as it is kept in a ".textfactory" file: an
// XML property list
//   "TextTransformActions"  array of components (TextFactoryEngines.h), in
//                           the order they are applied
//   "TextTransformSources"  array of {"SourcePath": POSIX path} the factory
//                           is usually applied to (may be empty)
//   "TextTransformOptions"  the folder-scan options of its sources:
//                           "SearchRecursive" (true), "SearchInvisibles",
//                           "SkipShielded" (false), "TextFilesOnly" (true),
//                           "SaveMode" ("yes ", "no  ", "ask "; "yes ")
// Other keys of a file read are kept and written back.
//
// Life: a value the caller owns; the dictionaries it holds are its own
// copies. Reading a file that is not such a list gives
// kNotTextFactoryErr; the file is written atomically. Any thread.

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

#include <string>
#include <vector>

enum : OSStatus {
    kNotTextFactoryErr = 13703,  // a file that holds no text factory
};

extern const CFStringRef kTextFactoryActionsKey;  // "TextTransformActions"
extern const CFStringRef kTextFactorySourcesKey;  // "TextTransformSources"
extern const CFStringRef kTextFactoryOptionsKey;  // "TextTransformOptions"

class CTextFactory {
public:
    CTextFactory();

    // The factory in the file; kNotTextFactoryErr, or the reader's status.
    OSStatus Read(CFURLRef file);
    // Writes it over the file (atomically); the writer's status.
    OSStatus Write(CFURLRef file) const;

    // The components, in order (not retained; a mutable array of the factory's own).
    CFArrayRef Actions() const { return fActions.Get(); }
    // Appends an action; its arguments may be null. Its unique ID is made now.
    void AddAction(CFStringRef name, CFDictionaryRef arguments, CFStringRef comment = nullptr);
    void RemoveAction(CFIndex index);
    void MoveAction(CFIndex from, CFIndex to);
    CFIndex CountActions() const { return CFArrayGetCount(fActions.Get()); }
    CFStringRef ActionName(CFIndex index) const;
    CFDictionaryRef ActionArguments(CFIndex index) const;
    // Replaces the arguments of one action.
    void SetActionArguments(CFIndex index, CFDictionaryRef arguments);

    std::vector<std::string> Sources() const;
    void SetSources(const std::vector<std::string>& paths);
    // The folder-scan options (not retained; the factory's own mutable dictionary).
    CFMutableDictionaryRef Options() const { return fOptions.Get(); }

    // Whether the engine builder accepts the actions; its status.
    OSStatus Validate() const;

private:
    ObjectRef<CFMutableDictionaryRef> fOther;
    ObjectRef<CFMutableArrayRef> fActions;
    ObjectRef<CFMutableArrayRef> fSources;
    ObjectRef<CFMutableDictionaryRef> fOptions;
};

// Whether the file's name ends in ".textfactory" (in any case).
bool IsTextFactoryFile(CFURLRef file);
