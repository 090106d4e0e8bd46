/*
 * Keeps five text forms of the current selection and shows them as the rows of a two-column table.
 * Three notifications, and the loading of the window, each lead to a text view that goes to
 * updateCharacters, which stores the clipped selection first, derives the other four strings from
 * it and then reloads the table. The table pulls its cells back through tableViewObjectValue, so
 * the strings stay current even while no window is loaded. Two value transformers, registered by
 * the constructor, format strings on their own and share one loop.
 */
#include "editingwindow/XQCharacterInspectorPanelController.h"

#include "AppKit/NSWindow.h"
#include "Foundation/NSNotification.h"
#include "documents/CTextDocument.h"
#include "editingwindow/XQDocumentNavigationWindowController.h"
#include "foundation/StringEscaping.h"
#include "languages/CPlugInLanguageModule.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CWindowManager.h"

#include <cstdio>
#include <string>

namespace {

constexpr UInt32 kUnicodeFormBigEndian = 1;
constexpr UInt32 kUnicodeFormUTF8 = 3;
constexpr UInt32 kUnicodeFormUTF8Variant = 5;

NSString* StringFromUTF8(const std::string& text) { return NSString::stringWithUTF8String(text.c_str()); }

std::string Formatted(const char* format, unsigned value) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// False for a null document, so callers that want big-endian order without a document test for
// null themselves.
bool IsUTF16Form(CTextDocument* document) {
    return document && (document->GetUnicodeForm() & 0xFF) == kUnicodeFormBigEndian;
}

// The transformers' common loop: each unit formatted, a space before every eighth.
NSString* UnitsWithGroups(NSString* text, const char* format, const char* prefix) {
    std::string out = prefix;
    for (CFIndex i = 0; i < text->length(); ++i) {
        // With ten units the space comes before index 8, giving groups of eight and two; units
        // inside a group run together, and the i > 0 test keeps a space from following the prefix.
        if (i > 0 && i % 8 == 0)
            out += ' ';
        out += Formatted(format, text->characterAtIndex(i));
    }
    return StringFromUTF8(out);
}

// One instance of the transformer class under its name, the first time only.
template <class Transformer>
void RegisterOnce() {
    // A static in a template exists once per Transformer, and its initializer runs once even if
    // several controllers are constructed.
    static const bool registered = [] {
        auto transformer = Adopt(new Transformer);
        NSValueTransformer::setValueTransformer(transformer, Transformer::transformerName());
        return true;
    }();
    (void)registered;
}

// The index is the table row, so this order must match the values array in tableViewObjectValue
// and the row count of five.
const char* const kFormNames[] = {"Characters", "Hexadecimal", "Decimal", "Unicode", "Escaped"};

}  // namespace

XQCharacterInspectorPanelController::XQCharacterInspectorPanelController()
    : fCharacters(NSString::string()), fHexCharacters(NSString::string()), fDecimalCharacters(NSString::string()),
      fEscapedCharacters(NSString::string()), fUnicodeCharacters(NSString::string()) {
    XQCharToDecimalValueTransformer::registerTransformerName();
    XQCharToHexValueTransformer::registerTransformerName();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The lambda holds a bare this, which is why the destructor has to remove the observer. The
    // parameter arrives either as data holding a WindowEntryMessage or as a plain pointer; the
    // length is checked before the bytes are read as a message.
    center->addObserver(
        this,
        [this](NSNotification* n) {
            NSDictionary* info = n->userInfo();
            auto* data = info ? dynamic_cast<NSData*>(info->objectForKey(NSSTR("param"))) : nullptr;
            CWindow* window = data && data->length() >= sizeof(WindowEntryMessage)
                                  ? static_cast<const WindowEntryMessage*>(data->bytes())->entry.window
                                  : static_cast<CWindow*>(BroadcastNotificationParam(n));
            updateCharacters(FocusTextViewOfWindow(window));
        },
        NSSTR("WindowManagerWindowDidBecomeMain"), nullptr);
    center->addObserver(
        this, [this](NSNotification* n) { updateCharacters(static_cast<CTextView*>(BroadcastNotificationParam(n))); },
        NSSTR("TextViewSelChange"), nullptr);
    center->addObserver(
        this,
        [this](NSNotification* n) {
            // Without a document the old strings stay, whereas a document that has no text view
            // clears them.
            if (auto* document = static_cast<CDocument*>(BroadcastNotificationParam(n)))
                updateCharacters(ActiveTextViewOfDocument(document));
        },
        NSSTR("TolvarEditingWindowDidSelectDocument"), nullptr);
}

XQCharacterInspectorPanelController::~XQCharacterInspectorPanelController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The panel can still hold the table after this object is gone, and the table would then ask a
    // destroyed data source for its cells.
    if (fTable)
        fTable->setDataSource(nullptr);
}

NSWindow* XQCharacterInspectorPanelController::loadWindow() {
    NSPanel* panel = NSPanel::panelWithContentRect(NSMakeRect(80, 240, 420, 120),
                                                   NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                                       NSWindowStyleMaskResizable | NSWindowStyleMaskUtilityWindow);
    if (!panel)
        return nullptr;
    auto table = Adopt(new NSTableView(NSMakeRect(0, 0, 420, 120)));
    auto form = Adopt(new NSTableColumn(NSSTR("Form")));
    form->setWidth(90);
    form->setEditable(false);
    auto value = Adopt(new NSTableColumn(NSSTR("Value")));
    value->setWidth(320);
    value->setEditable(false);
    table->addTableColumn(form);
    table->addTableColumn(value);
    table->setDataSource(this);
    panel->setContentView(table);
    SetWindowTitleWithCFString(panel->windowRef(), CFSTR("Character Inspector"));
    fTable = table.Get();
    return panel;
}

void XQCharacterInspectorPanelController::windowDidLoad() {
    updateCharacters(FrontTargetTextView());
    XQWindowController::windowDidLoad();
}

NSObject* XQCharacterInspectorPanelController::tableViewObjectValue(NSTableView*, NSTableColumn* column,
                                                                    NSInteger row) {
    if (row < 0 || row >= 5)
        return nullptr;
    if (column->identifier()->isEqualToString(NSSTR("Form")))
        return NSString::stringWithUTF8String(kFormNames[row]);
    NSString* const values[] = {characters(), hexCharacters(), decimalCharacters(), unicodeCharacters(),
                                escapedCharacters()};
    return values[row];
}

void XQCharacterInspectorPanelController::reload() {
    if (fTable)
        fTable->reloadData();
}

void XQCharacterInspectorPanelController::updateCharacters(CTextView* view) {
    // A null view empties all five forms, and the helpers below that use the view rely on this
    // return because they do not check it.
    if (!view) {
        fCharacters = fHexCharacters = fDecimalCharacters = fEscapedCharacters = fUnicodeCharacters =
            ObjectRef<NSString*>(NSString::string());
        reload();
        return;
    }
    OSErr err = noErr;
    // The copied text is owned here; a null result counts as an empty selection.
    auto selected = Adopt(view->CopySelectedText(&err));
    NSString* text = selected ? const_cast<NSString*>(selected.Get()) : NSString::string();
    if (text->length() > kMaxCharacters)
        text = text->substringToIndex(NSUInteger(kMaxCharacters));
    // Has to be set before the four updates, since each reads its text through characters() and
    // not from the view.
    fCharacters = text;
    updateHexString(view);
    updateDecimalString(view);
    updateEscapeString(view);
    updateUnicodeString(view);
    reload();
}

NSString* XQCharacterInspectorPanelController::stringForTextBytesInDocumentEncoding(NSString* text,
                                                                                   CTextDocument* document,
                                                                                   const char* byteFormat) {
    if (!document || !text)
        return nullptr;
    const UInt32 form = document->GetUnicodeForm() & 0xFF;
    const CFStringEncoding encoding = form == kUnicodeFormUTF8 || form == kUnicodeFormUTF8Variant
                                          ? kCFStringEncodingUTF8
                                          : CFStringEncoding(document->GetTextEncoding());
    const char* bytes = text->cStringUsingEncoding(CFStringConvertEncodingToNSStringEncoding(encoding));
    // Null tells updateHexString and updateDecimalString to fall back to UTF-16 units; empty text
    // is no failure and gives an empty string.
    if (!bytes)
        return nullptr;
    std::string out;
    for (const char* at = bytes; *at; ++at) {
        if (at != bytes)
            out += ' ';
        // Without the unsigned cast a byte such as 0xC3 could be sign-extended and print as
        // FFFFFFC3. In UTF-8, é gives "C3 A9" with %02X and "195 169" with %02u.
        out += Formatted(byteFormat, static_cast<unsigned char>(*at));
    }
    return StringFromUTF8(out);
}

NSString* XQCharacterInspectorPanelController::stringForTextBytesInUnicodeEncoding(NSString* text, bool bigEndian,
                                                                                  bool hexNotation) {
    std::string out;
    for (CFIndex i = 0; text && i < text->length(); ++i) {
        if (i > 0)
            out += ' ';
        UniChar unit = text->characterAtIndex(i);
        if (bigEndian)
            unit = UniChar((unit << 8) | (unit >> 8));
        // The low byte is printed first, so in hexadecimal the swap above yields big-endian order:
        // 0x20AC becomes 0xAC20 and prints as 20AC, while unswapped it prints as AC20.
        out += hexNotation ? Formatted("%02X", unit & 0xFF) + Formatted("%02X", unit >> 8) : Formatted("%04u", unit);
    }
    return StringFromUTF8(out);
}

void XQCharacterInspectorPanelController::updateHexString(CTextView* view) {
    CTextDocument* document = view->GetDocument();
    NSString* hex = stringForTextBytesInDocumentEncoding(characters(), document, "%02X");
    fHexCharacters = hex ? hex : stringForTextBytesInUnicodeEncoding(characters(), !document || IsUTF16Form(document), true);
}

void XQCharacterInspectorPanelController::updateDecimalString(CTextView* view) {
    CTextDocument* document = view->GetDocument();
    NSString* decimal = stringForTextBytesInDocumentEncoding(characters(), document, "%02u");
    fDecimalCharacters =
        decimal ? decimal : stringForTextBytesInUnicodeEncoding(characters(), !document || IsUTF16Form(document), false);
}

void XQCharacterInspectorPanelController::updateUnicodeString(CTextView*) {
    // Ignores the document, so that A reads 0041 whatever the encoding or byte order of the text.
    fUnicodeCharacters = stringForTextBytesInUnicodeEncoding(characters(), true, true);
}

void XQCharacterInspectorPanelController::updateEscapeString(CTextView* view) {
    CTextStorage* storage = view->GetTextStorage();
    auto* module = storage ? dynamic_cast<CPlugInLanguageModule*>(storage->GetLanguageModule()) : nullptr;
    NSMutableString* out = NSMutableString::string();
    NSString* text = characters();
    for (CFIndex i = 0; i < text->length(); ++i) {
        const UniChar unit = text->characterAtIndex(i);
        // The language module is asked first for each unit; when there is none, or it returns
        // null, this unit alone falls back to backslash escapes, so one result can mix both kinds.
        NSString* piece = module ? module->CopyEscapeForCharacter(unit) : nullptr;
        if (!piece)
            piece = NSStringTextUtils::stringByAddingBackslashEscapes(NSString::stringWithCharacters(&unit, 1), false);
        if (piece)
            out->appendString(piece);
    }
    fEscapedCharacters = out;
}

// ---------------------------------------------------------------------------

void XQCharToDecimalValueTransformer::registerTransformerName() { RegisterOnce<XQCharToDecimalValueTransformer>(); }

id XQCharToDecimalValueTransformer::transformedValue(id value) const {
    auto* text = dynamic_cast<NSString*>(value);
    // A value that is null or no string gives null. AB becomes 6566, and a tab becomes 09 because
    // of the two-digit minimum.
    return text ? UnitsWithGroups(text, "%02i", "") : nullptr;
}

void XQCharToHexValueTransformer::registerTransformerName() { RegisterOnce<XQCharToHexValueTransformer>(); }

id XQCharToHexValueTransformer::transformedValue(id value) const {
    auto* text = dynamic_cast<NSString*>(value);
    if (!text)
        return nullptr;
    // Empty text is handled apart because the loop would return the bare 0x prefix; AB gives
    // 0x4142.
    return text->length() == 0 ? NSString::string() : UnitsWithGroups(text, "%02x", "0x");
}
