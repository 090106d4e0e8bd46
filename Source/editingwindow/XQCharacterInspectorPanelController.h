#pragma once
// XQCharacterInspectorPanelController: the floating panel showing the text
// selected in the front text view (at most its first 32 UTF-16 units) in
// five forms: the characters, their bytes in the document's encoding in
// hexadecimal and in decimal (UTF-16 units where the encoding has no byte
// form for them), their UTF-16 units in hexadecimal, and the escaped form of
// the document's language. It follows "TextViewSelChange",
// "WindowManagerWindowDidBecomeMain" and "TolvarEditingWindowDidSelectDocument".
//
// Life: a palette (NavigationPalettes.h). The properties describe the last
// text view it was told about; it keeps no pointer to it. Main thread only.

#include "AppKit/NSTableView.h"
#include "Foundation/NSValueTransformer.h"
#include "foundation/ObjectRef.h"
#include "windows/XQWindowController.h"

class CTextDocument;
class CTextView;

class XQCharacterInspectorPanelController : public XQWindowController, public NSTableViewDataSource {
public:
    static constexpr CFIndex kMaxCharacters = 32;

    XQCharacterInspectorPanelController();
    const char* className() const override { return "XQCharacterInspectorPanelController"; }
    OSType windowClass() const override { return 'FWin'; }
    OSType appPropertyID() const override { return 'Asci'; }

    void updateCharacters(CTextView* view);
    // The text's zero-terminated bytes in the document's encoding (UTF-8 for
    // its Unicode forms 3 and 5), each formatted, separated by spaces; nil
    // without a document or when the encoding cannot represent the text.
    static NSString* stringForTextBytesInDocumentEncoding(NSString* text, CTextDocument* document,
                                                          const char* byteFormat);
    // The UTF-16 units, in hexadecimal in the chosen byte order, or in decimal.
    static NSString* stringForTextBytesInUnicodeEncoding(NSString* text, bool bigEndian, bool hexNotation);

    NSString* characters() const { return fCharacters.Get(); }
    NSString* hexCharacters() const { return fHexCharacters.Get(); }
    NSString* decimalCharacters() const { return fDecimalCharacters.Get(); }
    NSString* escapedCharacters() const { return fEscapedCharacters.Get(); }
    NSString* unicodeCharacters() const { return fUnicodeCharacters.Get(); }

    // NSTableViewDataSource: one row per form ("Form", "Value").
    NSInteger numberOfRowsInTableView(NSTableView*) override { return 5; }
    NSObject* tableViewObjectValue(NSTableView*, NSTableColumn* column, NSInteger row) override;

protected:
    ~XQCharacterInspectorPanelController() override;
    NSWindow* loadWindow() override;
    void windowDidLoad() override;

private:
    void updateHexString(CTextView* view);
    void updateDecimalString(CTextView* view);
    void updateUnicodeString(CTextView* view);
    void updateEscapeString(CTextView* view);
    void reload();

    ObjectRef<NSString*> fCharacters, fHexCharacters, fDecimalCharacters, fEscapedCharacters, fUnicodeCharacters;
    ObjectRef<NSTableView*> fTable;
};

// Text into its UTF-16 unit values, "%02i" each, a space before every eighth.
class XQCharToDecimalValueTransformer : public NSValueTransformer {
public:
    static NSString* transformerName() { return NSSTR("XQCharToDecimalValueTransformer"); }
    static bool allowsReverseTransformation() { return false; }
    bool classAllowsReverseTransformation() const override { return false; }
    // Registers one instance under the name, once.
    static void registerTransformerName();
    id transformedValue(id value) const override;
};

// Text into "0x" and its UTF-16 unit values, "%02x" each, a space before every eighth.
class XQCharToHexValueTransformer : public NSValueTransformer {
public:
    static NSString* transformerName() { return NSSTR("XQCharToHexValueTransformer"); }
    static bool allowsReverseTransformation() { return false; }
    bool classAllowsReverseTransformation() const override { return false; }
    static void registerTransformerName();
    id transformedValue(id value) const override;
};
