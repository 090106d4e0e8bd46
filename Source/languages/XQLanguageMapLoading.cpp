// The language map's loading of module bundles: ".xqlm" folders whose
// Info.plist lists the languages under "com.orvane.xqlminfo", each naming its
// entry function with XQLMEntryPointName. A bundle built for another
// interface layout is refused whole before any entry is resolved, so its code
// is never called. Every refusal is logged and the bundle skipped.

#include "CoreServices/FileErrors.h"
#include "Foundation/NSFileManager.h"
#include "CoreFoundation/NSLog.h"
#include "foundation/CPrefManager.h"
#include "documents/EmacsVariables.h"
#include "languages/CCodelessLanguageModule.h"
#include "languages/ColorSchemes.h"
#include "languages/LanguageRecognizers.h"
#include "languages/XQLanguageMap.h"
#include "languages/XQLanguageColorObserver.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace {

// Fills the language map in the background and lets the rest of the program wait for the result.
// loadXQLMs starts a single block that registers the built-in languages, then the modules from
// three folders and the command line, then adds custom keywords and colour schemes. Bundles pass a
// layout check before their entry functions are looked up, while property lists register without
// code. waitForLoad blocks on the dispatch group that the block belongs to, so loadXQLMs has to be
// called before any query that depends on the languages.
NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

// Joins whole seconds and nanoseconds, so 100 s and 500000000 ns give 100.5. A file that cannot be
// examined counts as infinitely old instead of failing the load.
NSDate* ModificationDateOf(NSURL* url) {
    struct stat status = {};
    if (stat(url->path()->fileSystemRepresentation(), &status) != 0)
        return NSDate::distantPast();
    return NSDate::dateWithTimeIntervalSince1970(double(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9);
}

// Gives null both for a missing key and for a value that is not a string, so callers need only one
// check.
NSString* StringOf(NSDictionary* plist, const char* key) {
    return dynamic_cast<NSString*>(plist->objectForKey(S(key)));
}

// The layout the bundle's shared object was built for, checked before
// anything of it is called; noErr when it is this host's.
OSErr CheckBundleLayout(CFBundleRef bundle, NSURL* url) {
    if (!CFBundleLoadExecutable(bundle)) {
        // The description is a copy owned here, and it can be null, hence the fallback text.
        auto why = Adopt(_CFBundleCopyLoadErrorDescription(bundle));
        NSLog(NSSTR("The language module at %@ cannot be loaded because its code could not be loaded: %@"), url->path(),
              why ? why.Get() : NSSTR("unknown reason"));
        return kXQLMUnloadableModuleErr;
    }
    auto symbol = Adopt(CFStringCreateWithUTF8(kXQLMModuleInterfaceSymbol));
    // Looking up a data symbol runs no function of the module. A bundle without the symbol gives
    // null, which goes to the check like any other value.
    auto* layout = static_cast<const XQLMModuleInterface*>(CFBundleGetDataPointerForName(bundle, symbol));
    OSErr err = XQLMCheckModuleInterface(layout);
    if (err != noErr)
        NSLog(NSSTR("The language module at %@ cannot be loaded because it was built for another module "
                    "interface (error %d)."),
              url->path(), int(err));
    return err;
}

}  // namespace

// Picks candidates by the end of the path alone and opens none of them. A null or unreadable
// folder gives an empty array, so callers can pass on optional folders unchecked. The directory
// listing has no guaranteed order.
NSArray* XQLanguageMap::xqlmURLsByEnumeratingFromURL(NSURL* folder) {
    NSMutableArray* candidates = NSMutableArray::array();
    NSArray* items =
        folder ? NSFileManager::defaultManager()->contentsOfDirectoryAtURL(folder, nullptr, 0, nullptr) : nullptr;
    for (NSUInteger i = 0; items && i < items->count(); ++i) {
        auto* item = static_cast<NSURL*>(items->objectAtIndex(i));
        NSString* path = item->path();
        if (path->hasSuffix(NSSTR("xqlm")) || path->hasSuffix(NSSTR("plist")))
            candidates->addObject(item);
    }
    return candidates;
}

// Without a date override each item gets its own modification date; with one, all items in the
// array share it. A refused item does not stop the ones after it, as the result of
// loadPlugInBundle is not looked at here.
void XQLanguageMap::processPlugInArray(NSArray* urls, NSDate* dateOverride) {
    for (NSUInteger i = 0; urls && i < urls->count(); ++i) {
        auto* url = dynamic_cast<NSURL*>(urls->objectAtIndex(i));
        if (!url)
            continue;
        NSString* path = url->path();
        if (path->hasSuffix(NSSTR("xqlm"))) {
            loadPlugInBundle(url, dateOverride);
        } else if (path->hasSuffix(NSSTR("plist"))) {
            // Codeless modules are registered without an entry, once their
            // property list passed validation.
            NSDictionary* plist = NSDictionary::dictionaryWithContentsOfURL(url);
            if (plist && CCodelessLanguageModule::ValidatePropertyList(url, plist))
                addLanguagePropertyList(plist, nullptr, nullptr, dateOverride ? dateOverride : ModificationDateOf(url),
                                        url);
        }
    }
}

// Returns the first refusal among the bundle's languages, or noErr. A refused language does not
// keep the others from registering, but a failed layout check ends the whole bundle at once.
OSErr XQLanguageMap::loadPlugInBundle(NSURL* url, NSDate* dateOverride) {
    auto bundle = Adopt(CFBundleCreate(nullptr, url));
    if (!bundle) {
        NSLog(NSSTR("Unable to create bundle for %@"), url);
        return fnfErr;
    }
    NSDictionary* info = NSDictionary::dictionaryWithContentsOfFile(
        url->path()->stringByAppendingPathComponent(NSSTR("Contents/Info.plist")));
    auto* languages = info ? dynamic_cast<NSArray*>(info->objectForKey(S("com.orvane.xqlminfo"))) : nullptr;
    // A bundle without a language list has nothing to register, which is not treated as an error.
    if (!languages)
        return noErr;
    NSDate* date = dateOverride ? dateOverride : ModificationDateOf(url);
    // The layout belongs to the bundle and not to one language, so it is checked at most once, at
    // the first language that names an entry.
    bool layoutChecked = false;
    OSErr firstRefusal = noErr;
    for (NSUInteger i = 0; i < languages->count(); ++i) {
        auto* language = dynamic_cast<NSDictionary*>(languages->objectAtIndex(i));
        if (!language)
            continue;
        if (StringOf(language, "XQLMEntryPointName") && !layoutChecked) {
            // Code is loaded only for a property list that names an entry.
            if (OSErr err = CheckBundleLayout(bundle.Get(), url))
                return err;
            layoutChecked = true;
        }
        OSErr err = registerBundleLanguage(language, bundle.Get(), url, date);
        if (firstRefusal == noErr)
            firstRefusal = err;
    }
    return firstRefusal;
}

// Expects the layout check to have passed for a language that names an entry. One without an entry
// is refused before the bundle's code is touched.
OSErr XQLanguageMap::registerBundleLanguage(NSDictionary* language, CFBundleRef bundle, NSURL* url, NSDate* date) {
    NSString* entryName = StringOf(language, "XQLMEntryPointName");
    if (!entryName) {
        // The old key only selects the message; both cases return the same error.
        if (StringOf(language, "XQLMMainFunctionName"))
            NSLog(NSSTR("The language module at %@ cannot be loaded because it is not compatible with this version "
                        "of %s"),
                  url->path(), "Quillet");
        else
            NSLog(NSSTR("The language module at %@ cannot be loaded because it did not designate its main entry "
                        "point. Please contact the language module's developer for assistance."),
                  url->path());
        return kXQLMIncompleteModuleErr;
    }
    // The cast cannot verify the function's signature. That the entry fits XQLMEntryPoint rests on
    // the layout check made by loadPlugInBundle.
    auto* entry = reinterpret_cast<XQLMEntryPoint>(CFBundleGetFunctionPointerForName(bundle, entryName));
    if (!entry) {
        NSLog(NSSTR("The language module at %@ cannot be loaded because its main entry point (%@) could not be "
                    "resolved. Please contact the language module's developer for assistance."),
              url->path(), entryName);
        return kXQLMEntryPointNotFoundErr;
    }
    addLanguagePropertyList(language, bundle, entry, date, url);
    return noErr;
}

// --- The loading phases -------------------------------------------------------

namespace {

// A null folder stays null and later enumerates as empty, so a missing bundle folder needs no
// special case.
NSURL* SubfolderURL(NSString* folder, const char* name) {
    return folder ? NSURL::fileURLWithPath(folder->stringByAppendingPathComponent(S(name)), true) : nullptr;
}

}  // namespace

NSArray* XQLanguageMap::modulesFromArguments(NSArray* arguments) {
    NSMutableArray* modules = NSMutableArray::array();
    // Looks at neighbouring pairs: in "app", "--debugLanguageModule", "/tmp/A.xqlm" the match is
    // at i = 1 and the path at 2. A flag at the very end has no partner and is ignored. The flag
    // may be given several times.
    for (NSUInteger i = 0; arguments && i + 1 < arguments->count(); ++i) {
        auto* argument = dynamic_cast<NSString*>(arguments->objectAtIndex(i));
        auto* path = dynamic_cast<NSString*>(arguments->objectAtIndex(i + 1));
        if (!argument || !path || !argument->isEqualToString(NSSTR("--debugLanguageModule")))
            continue;
        if (!NSFileManager::defaultManager()->fileExistsAtPath(path))
            continue;
        NSURL* url = NSURL::fileURLWithPath(path);
        NSLog(NSSTR("Will attempt to load language module from %@"), url);
        modules->addObject(url);
    }
    return modules;
}

namespace {
// Atomic because the loading block reads it on a background thread while another thread may set
// it.
std::atomic<XQLMEntryPoint> gBuiltInEntry{nullptr};
}

// Has to be called before loadXQLMs to be sure of covering all built-in languages, since the
// loading block reads the entry anew for each one.
void XQLanguageMap::SetBuiltInLanguageEntry(XQLMEntryPoint entry) { gBuiltInEntry = entry; }

XQLMEntryPoint XQLanguageMap::BuiltInLanguageEntry() {
    XQLMEntryPoint entry = gBuiltInEntry;
    return entry ? entry : &XQLMRecognizerEntry;
}

void XQLanguageMap::loadXQLMs(NSArray* arguments) {
    // Only the first call loads anything; the arguments of later calls are ignored. A concurrent
    // caller waits here until the group exists and the block has been queued, but not until
    // loading has finished.
    std::call_once(fLoadOnce, [this, arguments] {
        fLoadGroup = dispatch_group_create();
        // The block can run after this function has returned, so it captures a counted reference
        // and not the bare pointer.
        ObjectRef<NSArray*> kept(arguments);
        dispatch_group_async(fLoadGroup, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [this, kept] {
            NSBundle* main = NSBundle::mainBundle();
            // Built-in languages are registered first, with a date earlier than any real file's.
            // They have no bundle or URL and share one entry function.
            if (NSString* builtIns = main->pathForResource(S("BuiltInLanguages"), S("plist")))
                if (NSDictionary* list = NSDictionary::dictionaryWithContentsOfFile(builtIns))
                    if (auto* languages = dynamic_cast<NSArray*>(list->objectForKey(S("com.orvane.xqlminfo"))))
                        for (NSUInteger i = 0; i < languages->count(); ++i)
                            if (auto* language = dynamic_cast<NSDictionary*>(languages->objectAtIndex(i)))
                                addLanguagePropertyList(language, nullptr, BuiltInLanguageEntry(), NSDate::distantPast(),
                                                        nullptr);
            processPlugInArray(
                xqlmURLsByEnumeratingFromURL(SubfolderURL(main->sharedSupportPath(), "Language Modules")), nullptr);
            processPlugInArray(
                xqlmURLsByEnumeratingFromURL(SubfolderURL(main->builtInPlugInsPath(), "Language Modules")), nullptr);
            processPlugInArray(xqlmURLsByEnumeratingFromURL(CPrefManager::SupportItemURL(S("Language Modules"), true)),
                               nullptr);
            // Modules named on the command line come last and carry a date later than any real
            // file's.
            processPlugInArray(modulesFromArguments(kept.Get()), NSDate::distantFuture());
            // Keyword files are matched to registered modules, so this must come after all the
            // module folders. The colour schemes also walk the finished module list.
            loadUserKeywordFiles(CPrefManager::SupportItemURL(S("Custom Keywords"), false));
            registerColorSchemes();
            // The observer is set up on the main queue and is not part of the group. A main thread
            // that sits in waitForLoad therefore does not block the load, but the wait can end
            // before the observer exists.
            dispatch_async(dispatch_get_main_queue(), [this] { startObservingColorPreferences(); });
        });
    });
}

namespace {

// The file's text when it is a non-empty UTF-8 file, else null.
ObjectRef<CFStringRef> KeywordFileText(NSURL* file) {
    std::ifstream in(file->path()->UTF8String(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without reaching the end, and
    // counts as no text.
    if (!in.good() && !in.eof())
        return nullptr;
    if (bytes.empty())
        return nullptr;
    return Adopt(CFStringCreateWithUTF8(bytes));
}

}  // namespace

// Collects the texts per module first and then hands each module its whole list in one call. Files
// that are hidden, unreadable, empty or without a matching language are skipped.
void XQLanguageMap::loadUserKeywordFiles(NSURL* folder) {
    NSArray* items =
        folder ? NSFileManager::defaultManager()->contentsOfDirectoryAtURL(folder, nullptr, 0, nullptr) : nullptr;
    std::map<CPlugInLanguageModule*, ObjectRef<NSMutableArray*>> texts;
    // The map is sorted by pointer value, which varies between runs; this vector keeps the order
    // in which the modules were first met.
    std::vector<CPlugInLanguageModule*> order;
    for (NSUInteger i = 0; items && i < items->count(); ++i) {
        auto* item = static_cast<NSURL*>(items->objectAtIndex(i));
        NSString* name = item->lastPathComponent();
        struct stat info {};
        // stat follows symbolic links, so a link to a regular file is accepted while folders are
        // not.
        if (name->hasPrefix(NSSTR(".")) || stat(item->path()->UTF8String(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const ObjectRef<CFStringRef> contents = KeywordFileText(item);
        auto* text = const_cast<NSString*>(contents.Get());
        if (!text || text->length() == 0)
            continue;
        OSType code = 'null';
        // A "mode" variable in the text takes precedence over the file name. If no module knows
        // that mode, the name still decides.
        if (auto mode = Adopt(CopyEmacsVariable(text, CFSTR("mode"))))
            for (CPlugInLanguageModule* module : modulesInOrder())
                if (module->MatchesEmacsModeName(const_cast<NSString*>(mode.Get()))) {
                    code = module->GetLanguageCode();
                    break;
                }
        if (code == 'null')
            code = mapFileName(name, nullptr);
        CPlugInLanguageModule* module = code == 'null' ? nullptr : moduleForCode(code);
        if (!module) {
            NSLog(NSSTR("%@ does not map to a language; skipping."), item);
            continue;
        }
        auto& list = texts[module];
        if (!list) {
            list = Adopt(new NSMutableArray());
            order.push_back(module);
        }
        list->addObject(text);
    }
    for (CPlugInLanguageModule* module : order)
        module->AddCustomKeywords(texts[module].Get());
}

// Needs the complete module list, since a module added afterwards would not have its run colours
// set up here.
void XQLanguageMap::registerColorSchemes() {
    RegisterGlobalColorSchemeDefaults(false);
    for (CPlugInLanguageModule* module : modulesInOrder())
        module->InitializeRunColors();  // registers the language's own scheme too
    RegisterGlobalColorSchemeDefaults(true);
}

void XQLanguageMap::startObservingColorPreferences() {
    // Destroys the old observer before the new one is built. A plain assignment would construct
    // the new one first, and both would exist for a moment.
    fColorObserver.reset();
    fColorObserver = std::make_unique<XQLanguageColorObserver>(this);
}

// Null until the main queue has run startObservingColorPreferences, even if loading itself is
// done.
NSSet* XQLanguageMap::observedColorKeys() const { return fColorObserver ? fColorObserver->ObservedKeys() : nullptr; }

// Returns at once when loadXQLMs was never called, as there is no group yet. It must not be called
// from the loading block: the group cannot empty while the block waits for it, so both would hang.
void XQLanguageMap::waitForLoad() const {
    if (fLoadGroup)
        dispatch_group_wait(fLoadGroup, DISPATCH_TIME_FOREVER);
}

OSType XQLanguageMap::defaultLanguageCode() {
    waitForLoad();
    CPrefManager* prefs = CPrefManager::Shared();
    NSString* name = prefs ? prefs->GetString(CFSTR("DefaultLanguageNameForNewDocuments")) : nullptr;
    if (!name || name->length() == 0)
        return 'null';
    // The preference is tried as a language name first and, if that gives 0, as an Emacs mode
    // name. The second lookup reports failure as 'null', not 0.
    OSType code = languageCodeForLanguageName(name);
    if (code == 0)
        code = languageCodeForEmacsModeName(name);
    if (code == 'null') {
        // The message appears once per run of the program, even if the preference later changes to
        // another unknown name.
        static std::once_flag logged;
        std::call_once(logged, [name] {
            NSLog(NSSTR("Default language name was \"%@\", but no language module was found to match it."), name);
        });
    }
    return code;
}
