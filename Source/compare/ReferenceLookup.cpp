/*
 * Turns a symbol into a URL by filling a template, then opens the URL in another program or sends
 * it back to this one as an event. LookUpReference takes the symbol and its context from a view,
 * lets RefineSymbol widen Python names, and continues either straight to LookUpSymbol or through
 * the dialog of AskForSymbol, whose completion calls LookUpSymbol. HandleReferenceLookupURL is the
 * receiving end, which passes the word to one of the installed services. Those services and the
 * last symbol typed are the state kept between calls.
 */
#include "compare/ReferenceLookup.h"

#include "CoreServices/LaunchServicesOpen.h"
#include "CoreServices/URLSchemeHandlers.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "languages/XQLanguageMap.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEDesc.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"
#include "windows/XQStringEntryDialogController.h"

namespace {

constexpr OSType kPythonLanguage = 'Pyth';
constexpr SInt16 kReferenceStrings = 2015;
constexpr SInt16 kDefaultTemplateItem = 5;
// CreateReferenceURL replaces both placeholders in whatever template was chosen. The Dash forms
// below spell them out inside their own strings, so a changed name must be changed there too.
CFStringRef const kSymbolPlaceholder = CFSTR("__SYMBOLNAME__");
CFStringRef const kLanguagePlaceholder = CFSTR("__LANGUAGENAME__");
CFStringRef const kNoPydocPrefix = CFSTR("no Python documentation found for ");
// The desktop ids of this family of programs begin so.
CFStringRef const kOwnDesktopIDPrefix = CFSTR("com.orvane.");

// Every entry is null until SetDocumentationServices runs, so each use tests its pointer first.
DocumentationServices gServices;
// Set when a symbol is entered in the dialog; offered as the default only when there is no view.
ObjectRef<CFStringRef> gLastSymbol;

bool IsEmpty(CFStringRef text) { return !text || CFStringGetLength(text) == 0; }

// The error is dropped: callers see only a string they own or null.
CFStringRef CopyStringPreference(OSType language, CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    OSErr err = noErr;
    return prefs ? prefs->CopyStringForLanguage(language, key, &err) : nullptr;
}

bool BooleanPreference(OSType language, CFStringRef key) {
    CPrefManager* prefs = CPrefManager::Shared();
    return prefs && prefs->GetBooleanForLanguage(language, key);
}

bool SchemeHasHandler(CFStringRef scheme) {
    auto handlers = Adopt(LSCopyAllHandlersForURLScheme(scheme));
    return handlers && CFArrayGetCount(handlers.Get()) > 0;
}

// The constant returned for a missing name can be adopted like a copy, because releasing a CFSTR
// constant has no effect.
CFStringRef CopyLanguageName(OSType language) {
    XQLanguageMap* map = language != 'null' ? XQLanguageMap::sharedLanguageMap() : nullptr;
    NSString* name = map ? map->languageName(language) : nullptr;
    return name ? CFStringCreateCopy(nullptr, static_cast<CFStringRef>(static_cast<const void*>(name)))
                : CFSTR("");
}

// The reserved characters are legal in a URL but are escaped as well, so that "a&b" with "&"
// reserved becomes "a%26b". With null, only characters not legal in a URL are escaped.
CFStringRef CopyEscaped(CFStringRef text, CFStringRef reserved) {
    return CFURLCreateStringByAddingPercentEscapes(nullptr, text, nullptr, reserved, kCFStringEncodingUTF8);
}

// The Dash plug-in template: keys, query, language and the document's extension.
CFStringRef CopyDashPluginTemplate(const ReferenceLookupContext& context) {
    // The language placeholder stays in the text here; CreateReferenceURL fills it in later,
    // together with the symbol's.
    auto languagePart = Adopt(context.language == 'null' ? CFSTR("") : CFSTR("&language=__LANGUAGENAME__"));
    ObjectRef<CFStringRef> extensionPart = Adopt(CFSTR(""));
    CWindow* window = context.view ? context.view->CView::GetWindow() : nullptr;
    // A document "tool.py" adds "&extension=py". Without a window, a document URL or an extension
    // the part stays empty and the template is still usable.
    if (auto url = Adopt(window ? window->CopyDocumentURL() : nullptr))
        if (auto extension = Adopt(CFURLCopyPathExtension(url.Get())); !IsEmpty(extension.Get()))
            if (auto escaped = Adopt(CopyEscaped(extension.Get(), CFSTR(";/?:@&=+$,"))))
                extensionPart =
                    Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("&extension=%@"), escaped.Get()));
    CPrefManager* prefs = CPrefManager::Shared();
    OSStatus err = noErr;
    auto keys = Adopt(prefs ? prefs->CopyArrayForLanguage(context.language, CFSTR("DashQueryKeys"), &err) : nullptr);
    // Keys "a" and "b" give "keys=a,b&query=__SYMBOLNAME__", then the two optional parts. The
    // parts go in as arguments, not as format text, so percent signs in an escaped extension are
    // not read as format directives.
    if (keys && CFArrayGetCount(keys.Get()) > 0) {
        auto joined = Adopt(CFStringCreateByCombiningStrings(nullptr, keys.Get(), CFSTR(",")));
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("dash-plugin://keys=%@&query=__SYMBOLNAME__%@%@"),
                                        joined.Get(), languagePart.Get(), extensionPart.Get());
    }
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("dash-plugin://query=__SYMBOLNAME__%@%@"),
                                    languagePart.Get(), extensionPart.Get());
}

// The template (+1) and whether it is a Dash form.
CFStringRef CopyTemplate(const ReferenceLookupContext& context, bool* dash) {
    *dash = false;
    if (BooleanPreference(context.language, CFSTR("UseDashForReferenceLookups"))) {
        *dash = true;
        // The plug-in form goes first because it can carry keys, language and extension, while the
        // plain form holds the symbol alone. When neither scheme has a handler, *dash goes back to
        // false and the ordinary template is used.
        if (SchemeHasHandler(CFSTR("dash-plugin")))
            return CopyDashPluginTemplate(context);
        if (SchemeHasHandler(CFSTR("dash")))
            return CFStringCreateCopy(nullptr, CFSTR("dash://__SYMBOLNAME__"));
        *dash = false;
    }
    CFStringRef chosen = CopyStringPreference(context.language, CFSTR("ReferenceSearchURLTemplate"));
    if (!IsEmpty(chosen))
        return chosen;
    // An empty preference string is still owned here and must be released before the fallback
    // takes its place.
    if (chosen)
        CFRelease(chosen);
    CFStringRef fallback = CFStringCreateFromStringListResource(nullptr, kReferenceStrings, kDefaultTemplateItem);
    if (IsEmpty(fallback)) {
        if (fallback)
            CFRelease(fallback);
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    }
    return fallback;
}

// Whether the URL is this program's to open: no program claims its scheme,
// or one of this family does.
bool OpensHere(CFURLRef url) {
    auto scheme = Adopt(CFURLCopyScheme(url));
    auto handlers = Adopt(scheme ? LSCopyAllHandlersForURLScheme(scheme.Get()) : nullptr);
    // A URL without a scheme ends here too, since its handler list is null.
    if (!handlers || CFArrayGetCount(handlers.Get()) == 0)
        return true;
    // One matching handler anywhere in the list is enough, even when other programs claim the
    // scheme as well. The prefix test is case-sensitive.
    for (CFIndex i = 0; i < CFArrayGetCount(handlers.Get()); ++i) {
        auto id = static_cast<CFStringRef>(CFArrayGetValueAtIndex(handlers.Get(), i));
        if (id && CFStringHasPrefix(id, kOwnDesktopIDPrefix))
            return true;
    }
    return false;
}

void OpenReferenceURL(CFURLRef url, bool dash) {
    if (OpensHere(url)) {
        CAETempDesc text;
        text.SetCFString(CFURLGetString(url));
        // The event is sent without waiting for a reply, so an error here concerns the sending,
        // not the outcome of the lookup.
        if (OSErr err = AESendToSelf('GURL', 'GURL', kAENoReply, nullptr, "'----':@", text.Ptr()))
            RaiseOSErr(CODE_LOCATION, err);
        return;
    }
    LSLaunchURLSpec spec;
    const void* items[] = {url};
    auto list = Adopt(CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks));
    spec.itemURLs = list.Get();
    // For a Dash form the opened program is not brought to the front; other URLs open with the
    // default behaviour.
    spec.launchFlags = dash ? LSLaunchFlags(kLSLaunchDontSwitch | kLSLaunchNoParams) : kLSLaunchDefaults;
    if (OSStatus err = LSOpenFromURLSpec(&spec, nullptr))
        RaiseOSErr(CODE_LOCATION, err);
}

void AskForSymbol(const ReferenceLookupContext& context, CFStringRef defaultText) {
    auto* dialog = XQStringEntryDialogController::stringEntryDialogController(CFSTR("Find symbol name:"),
                                                                               CFSTR("Find"), defaultText, CFSTR(""));
    // The context is captured by value, so the completion does not depend on the caller's locals
    // still existing when it runs.
    auto completion = [context](CFStringRef entered) {
        if (!entered)
            return;
        // Stored before the lookup, so the symbol is remembered even when the lookup fails.
        gLastSymbol = Adopt(CFStringCreateCopy(nullptr, entered));
        // The view may have gone while the dialog was up. The lookup then runs with an empty
        // context, so that building the URL does not touch the old pointer; the language is lost
        // with it.
        if (context.view && !CTextView::IsLiveView(context.view))
            return LookUpSymbol(entered, ReferenceLookupContext{});
        LookUpSymbol(entered, context);
    };
    CWindow* window = context.view ? context.view->CView::GetWindow() : nullptr;
    const OSStatus status = window ? dialog->runModalForCWindow(window, completion) : dialog->runModal(completion);
    if (status != noErr)
        RaiseOSErr(CODE_LOCATION, status);
}

bool StartsWithNoPydoc(CFStringRef output) {
    // The anchored search matches only at the start, and a failed one gives kCFNotFound, which is
    // not 0. Null output answers false, which stops the widening in RefineSymbol.
    return output && CFStringFind(output, kNoPydocPrefix, kCFCompareCaseInsensitive | kCFCompareAnchored).location == 0;
}

}  // namespace

void SetDocumentationServices(const DocumentationServices& services) { gServices = services; }

CFURLRef CreateReferenceURL(CFStringRef symbol, const ReferenceLookupContext& context, bool* dash) {
    auto chosen = Adopt(CopyTemplate(context, dash));
    auto trimmed = Adopt(CFStringCreateMutableCopy(nullptr, 0, symbol));
    CFStringTrimWhitespace(trimmed.Get());
    // Escaping the URL delimiters keeps a symbol containing "&" or "/" from ending the query or
    // path it is put into.
    auto escapedSymbol = Adopt(CopyEscaped(trimmed.Get(), CFSTR(";/?:@&=+$,")));
    auto languageName = Adopt(CopyLanguageName(context.language));
    auto escapedLanguage = Adopt(CopyEscaped(languageName.Get(), nullptr));
    auto text = Adopt(CFStringCreateMutableCopy(nullptr, 0, chosen.Get()));
    if (!escapedSymbol || !escapedLanguage || !text)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    CFStringFindAndReplace(text.Get(), kSymbolPlaceholder, escapedSymbol.Get(), CFRangeMake(0, CFStringGetLength(text.Get())), 0);
    // The range is measured again because the first replacement may have changed the length.
    CFStringFindAndReplace(text.Get(), kLanguagePlaceholder, escapedLanguage.Get(),
                           CFRangeMake(0, CFStringGetLength(text.Get())), 0);
    CFURLRef url = CFURLCreateWithString(nullptr, text.Get(), nullptr);
    if (!url)
        RaiseOSErr(CODE_LOCATION, coreFoundationUnknownErr);
    return url;
}

void LookUpSymbol(CFStringRef symbol, const ReferenceLookupContext& context) {
    if (IsEmpty(symbol))
        return;
    // Failures end here instead of reaching the caller, which matters when the caller is the
    // dialog's completion.
    try {
        bool dash = false;
        auto url = Adopt(CreateReferenceURL(symbol, context, &dash));
        OpenReferenceURL(url.Get(), dash);
    } catch (Exception& e) {
        e.Display();
    }
}

// Moves context.start to the left along with the symbol, so the caller's context describes the
// widened name afterwards.
CFStringRef RefineSymbol(ReferenceLookupContext& context, CFStringRef symbol) {
    if (!symbol)
        return CFSTR("");
    ObjectRef<CFStringRef> current = Adopt(CFStringCreateCopy(nullptr, symbol));
    CTextStorage* storage = context.view ? context.view->GetTextStorage() : nullptr;
    if (context.language != kPythonLanguage || !gServices.copyPydocOutput)
        return CFStringCreateCopy(nullptr, current.Get());
    auto output = Adopt(gServices.copyPydocOutput(current.Get()));
    // Only the "not found" text keeps the loop going; any other output, null included, accepts the
    // current name.
    while (StartsWithNoPydoc(output.Get()) && storage) {
        const SInt32 start = context.start;
        // With "os.path" at the start of the text and "path" as symbol, start is 3 and character 2
        // is the dot. The word around offset 1 is "os", so the name becomes "os.path" and start
        // becomes 0, which ends the next pass if pydoc still finds nothing.
        if (start < 3 || start > storage->GetTextLength() || storage->GetCharacter(start - 1) != u'.')
            break;
        OSStatus err = noErr;
        // A wordStart that is not filled in stays -1 and ends the loop.
        SInt32 wordStart = -1, wordEnd = -1;
        auto word = Adopt(storage->CopyWordText(0, start - 2, start - 2, &wordStart, &wordEnd, &err));
        if (!word || err != noErr || wordStart < 0)
            break;
        context.start = wordStart;
        current = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.%@"), word.Get(), current.Get()));
        output = Adopt(gServices.copyPydocOutput(current.Get()));
    }
    // When the widening stops without success, the longest name tried is returned, not the
    // original symbol.
    return CFStringCreateCopy(nullptr, current.Get());
}

void LookUpReference(CTextView* view, bool direct) {
    try {
        if (!view) {
            AskForSymbol(ReferenceLookupContext{}, gLastSymbol ? gLastSymbol.Get() : CFSTR(""));
            return;
        }
        ReferenceLookupContext context;
        context.view = view;
        CTextStorage* storage = view->GetTextStorage();
        SInt32 start = 0, end = 0;
        view->GetSelection(&start, &end);
        OSType windowLanguage = 'null';
        CWindow* window = view->CView::GetWindow();
        // A window the service recognises decides the language; otherwise the text at the start of
        // the selection does.
        if (window && gServices.getWindowLanguage && gServices.getWindowLanguage(window->GetWindowRef(), &windowLanguage))
            context.language = windowLanguage;
        else if (storage)
            context.language = storage->GetLanguageCodeAtOffset(start);
        // A selection is looked up at once, whatever direct says.
        if (view->HasNonEmptySelection()) {
            OSStatus err = noErr;
            auto selected = Adopt(view->CopySelectedText(&err));
            // Must be set before RefineSymbol, which reads the text to the left of this offset.
            context.start = start;
            auto refined = Adopt(RefineSymbol(context, selected.Get()));
            LookUpSymbol(refined.Get(), context);
            return;
        }
        OSStatus err = noErr;
        SInt32 wordStart = -1, wordEnd = -1;
        auto word = Adopt(storage ? storage->CopyWordText(0, start, start, &wordStart, &wordEnd, &err) : nullptr);
        context.start = wordStart;
        auto refined = Adopt(RefineSymbol(context, word.Get()));
        // More than one selected range brings up the dialog even for a direct lookup.
        if (view->CountSelectedRanges() > 1 || !direct)
            AskForSymbol(context, refined.Get());
        else
            LookUpSymbol(refined.Get(), context);
    } catch (Exception& e) {
        e.Display();
    }
}

OSStatus HandleReferenceLookupURL(CFURLRef url) {
    // A null URL makes all these values null and so ends in coreFoundationUnknownErr below.
    auto scheme = Adopt(url ? CFURLCopyScheme(url) : nullptr);
    auto host = Adopt(url ? CFURLCopyHostName(url) : nullptr);
    Boolean absolute = false;
    // The strict path comes without the leading "/" and with its escapes intact; the next step
    // turns "File%3A%3ASpec" into "File::Spec".
    auto path = Adopt(url ? CFURLCopyStrictPath(url, &absolute) : nullptr);
    auto symbol = Adopt(path ? CFURLCreateStringByReplacingPercentEscapes(nullptr, path.Get(), CFSTR("")) : nullptr);
    if (!scheme || !host || !path || !symbol || CFStringGetLength(symbol.Get()) == 0)
        return coreFoundationUnknownErr;
    if (CFStringCompare(host.Get(), CFSTR("lookup"), kCFCompareCaseInsensitive) != kCFCompareEqualTo)
        return paramErr;
    auto is = [&](CFStringRef name) {
        return CFStringCompare(scheme.Get(), name, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    };
    OSErr (*show)(CFStringRef) = is(CFSTR("x-perldoc"))   ? gServices.showPerl
                                 : is(CFSTR("x-pydoc"))   ? gServices.showPython
                                 : is(CFSTR("x-rubydoc")) ? gServices.showRuby
                                                          : nullptr;
    // The schemes are tested again because a null pointer alone cannot tell an unknown scheme
    // (paramErr) from a known one whose service is not installed (unimpErr).
    if (!is(CFSTR("x-perldoc")) && !is(CFSTR("x-pydoc")) && !is(CFSTR("x-rubydoc")))
        return paramErr;
    if (!show)
        return unimpErr;
    return show(symbol.Get());
}
