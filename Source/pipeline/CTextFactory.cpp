/*
 * Keeps a text factory in memory as Core Foundation containers and converts it to and from a
 * property list. Read splits the file's dictionary into actions, sources, options and a remainder;
 * Write lays the first three over a copy of that remainder. Between the two, the editing methods
 * change the action and source arrays in place. Validate passes the actions to the engine builder
 * and keeps only its status.
 */
#include "pipeline/CTextFactory.h"

#include "foundation/CFUtilities.h"
#include "foundation/UUIDBytes.h"
#include "pipeline/TextFactoryEngines.h"

const CFStringRef kTextFactoryActionsKey = CFSTR("TextTransformActions");
const CFStringRef kTextFactorySourcesKey = CFSTR("TextTransformSources");
const CFStringRef kTextFactoryOptionsKey = CFSTR("TextTransformOptions");

namespace {

const CFStringRef kSourcePathKey = CFSTR("SourcePath");

// The type callbacks make the containers retain what is put in, so a caller can let go of its own
// reference after adding a value.
ObjectRef<CFMutableDictionaryRef> NewDictionary() {
    return Adopt(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

ObjectRef<CFMutableArrayRef> NewArray() { return Adopt(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks)); }

// A deep mutable copy of a property list value.
CFTypeRef CopyDeep(CFTypeRef value) {
    // Read depends on the mutable containers: it casts the results to mutable types, and the
    // actions are later edited in place.
    return CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListMutableContainersAndLeaves);
}

void SetDefaultOptions(CFMutableDictionaryRef options) {
    CFDictionarySetBoolean(options, CFSTR("SearchRecursive"), true);
    CFDictionarySetBoolean(options, CFSTR("SearchInvisibles"), false);
    CFDictionarySetBoolean(options, CFSTR("SkipShielded"), false);
    CFDictionarySetBoolean(options, CFSTR("TextFilesOnly"), true);
    // The trailing space belongs to the value: save modes are four characters long.
    CFDictionarySetValue(options, CFSTR("SaveMode"), CFSTR("yes "));
}

}  // namespace

CTextFactory::CTextFactory()
    : fOther(NewDictionary()), fActions(NewArray()), fSources(NewArray()), fOptions(NewDictionary()) {
    SetDefaultOptions(fOptions.Get());
}

OSStatus CTextFactory::Read(CFURLRef file) {
    OSStatus err = noErr;
    auto list = Adopt(CFDictionaryCreateFromPropertyListURL(nullptr, file, &err));
    // A null list with err still noErr becomes kNotTextFactoryErr, so a failed read cannot return
    // success.
    if (!list)
        return err ? err : OSStatus(kNotTextFactoryErr);
    // Actions are the one part a file must have; without sources the list stays empty, and without
    // options the defaults stand.
    CFArrayRef actions = CFDictionaryGetArray(list, kTextFactoryActionsKey);
    if (!actions)
        return kNotTextFactoryErr;
    auto other = Adopt(static_cast<CFMutableDictionaryRef>(const_cast<void*>(CopyDeep(list))));
    auto copiedActions = Adopt(static_cast<CFMutableArrayRef>(const_cast<void*>(CopyDeep(actions))));
    if (!other || !copiedActions)
        return memFullErr;
    auto sources = NewArray();
    if (CFArrayRef stored = CFDictionaryGetArray(list, kTextFactorySourcesKey))
        for (CFIndex index = 0; index < CFArrayGetCount(stored); ++index) {
            auto item = static_cast<CFDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(stored, index)));
            // Entries that are not dictionaries with a source path are dropped, which lets Sources
            // read the path of each item unchecked.
            if (item && CFGetTypeID(item) == CFDictionaryGetTypeID() && CFDictionaryGetString(item, kSourcePathKey))
                CFArrayAppendValue(sources, item);
        }
    auto options = NewDictionary();
    SetDefaultOptions(options);
    // Stored values replace the defaults key by key: a file with only SaveMode "ask " still gets
    // SearchRecursive true. Option keys outside these five are not taken over.
    if (auto stored = static_cast<CFDictionaryRef>(
            CFDictionaryGetValueOfType(list, kTextFactoryOptionsKey, CFDictionaryGetTypeID())))
        for (CFStringRef key : {CFSTR("SearchRecursive"), CFSTR("SearchInvisibles"), CFSTR("SkipShielded"),
                                CFSTR("TextFilesOnly"), CFSTR("SaveMode")})
            if (CFTypeRef value = CFDictionaryGetValue(stored, key))
                CFDictionarySetValue(options, key, value);
    // What remains in the copy is just the keys this class does not handle.
    for (CFStringRef key : {kTextFactoryActionsKey, kTextFactorySourcesKey, kTextFactoryOptionsKey})
        CFDictionaryRemoveValue(other, key);
    // Members change only here, after the last failure return, so a failed read leaves the
    // previous factory whole.
    fOther = other;
    fActions = copiedActions;
    fSources = sources;
    fOptions = options;
    return noErr;
}

OSStatus CTextFactory::Write(CFURLRef file) const {
    // The three parts are set in a copy, which keeps them out of fOther.
    auto list = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, fOther.Get()));
    if (!list)
        return memFullErr;
    CFDictionarySetValue(list, kTextFactoryActionsKey, fActions.Get());
    CFDictionarySetValue(list, kTextFactorySourcesKey, fSources.Get());
    CFDictionarySetValue(list, kTextFactoryOptionsKey, fOptions.Get());
    return CFPropertyListWriteToURL(list.Get(), file, kCFPropertyListXMLFormat_v1_0);
}

void CTextFactory::AddAction(CFStringRef name, CFDictionaryRef arguments, CFStringRef comment) {
    auto component = NewDictionary();
    CFDictionarySetValue(component, kComponentNameKey, name);
    // Copied so that adding the comment does not alter the caller's dictionary. A comment given
    // here replaces one already in the arguments.
    auto options = arguments ? Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, arguments)) : NewDictionary();
    if (comment)
        CFDictionarySetValue(options, kComponentCommentKey, comment);
    CFDictionarySetValue(component, kComponentArgumentsKey, options.Get());
    if (auto uniqueID = Adopt(CreateUUIDString()))
        CFDictionarySetValue(component, kComponentUniqueIDKey, uniqueID.Get());
    CFArrayAppendValue(fActions, component.Get());
}

void CTextFactory::RemoveAction(CFIndex index) {
    if (index >= 0 && index < CountActions())
        CFArrayRemoveValueAtIndex(fActions, index);
}

void CTextFactory::MoveAction(CFIndex from, CFIndex to) {
    // Both indexes must name existing actions; otherwise the order stays as it is.
    if (from < 0 || from >= CountActions() || to < 0 || to >= CountActions() || from == to)
        return;
    // Holds the action through the removal, as the array may have the last reference to it.
    ObjectRef<CFTypeRef> moved(CFArrayGetValueAtIndex(fActions, from));
    CFArrayRemoveValueAtIndex(fActions, from);
    // The target is the position after removal: moving 0 to 2 in A B C D leaves B C D, then gives
    // B C A D. The last index simply appends.
    CFArrayInsertValueAtIndex(fActions, to, moved.Get());
}

// The index must be below CountActions(). The type is checked because Read accepts the elements of
// the actions array unexamined.
CFStringRef CTextFactory::ActionName(CFIndex index) const {
    auto component = static_cast<CFDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(fActions, index)));
    return CFGetTypeID(component) == CFDictionaryGetTypeID() ? CFDictionaryGetString(component, kComponentNameKey)
                                                             : nullptr;
}

// Null when the component or its arguments are not a dictionary. The result is borrowed from the
// component.
CFDictionaryRef CTextFactory::ActionArguments(CFIndex index) const {
    auto component = static_cast<CFDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(fActions, index)));
    if (CFGetTypeID(component) != CFDictionaryGetTypeID())
        return nullptr;
    return static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(component, kComponentArgumentsKey, CFDictionaryGetTypeID()));
}

void CTextFactory::SetActionArguments(CFIndex index, CFDictionaryRef arguments) {
    if (index < 0 || index >= CountActions())
        return;
    auto component = static_cast<CFDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(fActions, index)));
    if (CFGetTypeID(component) != CFDictionaryGetTypeID())
        return;
    // The name, unique ID and other keys carry over to a copy that takes the old component's
    // place; the old one is not modified. The arguments must not be null here, unlike in
    // AddAction.
    auto changed = Adopt(CFDictionaryCreateMutableCopy(nullptr, 0, component));
    CFDictionarySetValue(changed, kComponentArgumentsKey, arguments);
    CFArraySetValueAtIndex(fActions, index, changed.Get());
}

std::vector<std::string> CTextFactory::Sources() const {
    std::vector<std::string> paths;
    for (CFIndex index = 0; index < CFArrayGetCount(fSources); ++index) {
        auto item = static_cast<CFDictionaryRef>(const_cast<void*>(CFArrayGetValueAtIndex(fSources, index)));
        paths.push_back(CFStringGetUTF8(CFDictionaryGetString(item, kSourcePathKey)));
    }
    return paths;
}

void CTextFactory::SetSources(const std::vector<std::string>& paths) {
    // The new list replaces the old one entirely; order and duplicates are kept, and an empty
    // vector leaves no sources.
    CFArrayRemoveAllValues(fSources);
    for (const std::string& path : paths) {
        auto item = NewDictionary();
        auto text = Adopt(CFStringCreateWithUTF8(path));
        CFDictionarySetValue(item, kSourcePathKey, text.Get());
        CFArrayAppendValue(fSources, item.Get());
    }
}

OSStatus CTextFactory::Validate() const {
    OSErr err = noErr;
    // The chain is built only for the status and released on return.
    auto chain = Adopt(BuildEngineChain(fActions.Get(), nullptr, nullptr, &err));
    return err;
}

bool IsTextFactoryFile(CFURLRef file) {
    auto extension = Adopt(file ? CFURLCopyPathExtension(file) : nullptr);
    // Only the name counts, not the content: "Clean.TextFactory" passes, while a null URL or a
    // name without extension does not.
    return extension && CFStringCompare(extension.Get(), CFSTR("textfactory"), kCFCompareCaseInsensitive) ==
                            kCFCompareEqualTo;
}
