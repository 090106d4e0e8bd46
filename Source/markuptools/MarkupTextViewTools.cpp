/*
 * Runs the markup tools on a text view: removing tags, changing their case, declaring a charset,
 * balancing, closing and checking. The tools work on a copy of the view's text, let the parsers
 * compute a result from it, and then write back one edit or set the selection. Offsets therefore
 * refer to that copy and must be used before the view's text changes. CheckMarkupInTextView only
 * gathers problems in a list, which ReportMarkupToolResults then shows.
 */
#include "markuptools/MarkupTextViewTools.h"

#include "documents/CTextDocument.h"
#include "documents/TextEncodings.h"
#include "documents/WindowAndDocumentURLs.h"
#include "find/XTResultsList.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/CPrefManager.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/ObjectRef.h"
#include "markup/ChangeCaseParser.h"
#include "markup/DTDTable.h"
#include "markup/DocCharsetParser.h"
#include "markup/DoctypeParser.h"
#include "markup/MarkupStructure.h"
#include "markup/RemoveMarkupParser.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

namespace {

constexpr SInt16 kMarkupMessages = 5003;

// The caller owns the result, which can be null; callers check it before they edit the view.
CFStringRef CreateString(const std::u16string& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
}

std::u16string FromString(CFStringRef string) {
    std::u16string out(string ? size_t(CFStringGetLength(string)) : 0, u'\0');
    if (!out.empty())
        CFStringGetCharacters(string, CFRangeMake(0, CFIndex(out.size())), reinterpret_cast<UniChar*>(out.data()));
    return out;
}

const UniChar* Chars(const std::u16string& text) { return reinterpret_cast<const UniChar*>(text.data()); }

// XML is left out here; CheckMarkupInTextView names it separately.
bool IsHTMLFamily(OSType language) {
    return language == 'HTML' || language == 'JSP ' || language == 'PHTM' || language == 'RHTM';
}

// The message of a problem: its string with "%@" standing for the detail.
CFStringRef CreateIssueMessage(const MarkupIssue& issue) {
    // Without a string for the message, its number is shown, so the problem still appears in the
    // list. The loaded string serves as a format with one object argument, the detail, and must
    // not ask for more.
    auto format = Adopt(CFStringCreateFromStringListResource(nullptr, kMarkupMessages, issue.message));
    if (!format)
        return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Markup problem %d"), int(issue.message));
    auto detail = Adopt(CreateString(issue.detail));
    return CFStringCreateWithFormat(nullptr, nullptr, format.Get(), detail.Get());
}

// Replaces the view's whole text with the new one (not selected).
OSErr ReplaceWholeText(CTextView* view, const std::u16string& text, CFStringRef undoName) {
    auto string = Adopt(CreateString(text));
    if (!string)
        return coreFoundationUnknownErr;
    return OSErr(view->ReplaceRange(string.Get(), 0, view->GetTextStorage()->GetTextLength(), undoName, false));
}

}  // namespace

// A missing view or storage gives an empty text, the same as an empty document, so callers that
// must tell them apart check the view themselves.
std::u16string TextOfView(CTextView* view) {
    OSStatus err = noErr;
    auto text = Adopt(view && view->GetTextStorage() ? view->GetTextStorage()->CopyText(&err) : nullptr);
    return FromString(text.Get());
}

OSType LanguageOfView(CTextView* view) {
    return view && view->GetTextStorage() ? view->GetTextStorage()->GetLanguageCode() : OSType('null');
}

OSErr RemoveMarkupInTextView(bool removeTags, bool removeComments, CTextView* view) {
    if (!view)
        return paramErr;
    std::u16string text = TextOfView(view);
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    const bool selection = view->HasNonEmptySelection();
    std::u16string part = selection ? text.substr(size_t(start), size_t(end - start)) : text;
    RemoveMarkupParser parser(Chars(part), SInt32(part.size()), removeTags, removeComments);
    // A nonzero parser result is returned before the view is touched, so a failure leaves the text
    // as it was.
    if (short result = parser.Parse(0))
        return result;
    auto output = Adopt(CreateString(parser.Output()));
    if (!output)
        return coreFoundationUnknownErr;
    // The parser saw only the selected part, so its output takes the place of the selection;
    // without a selection it replaces the range from 0 to the length of the copied text.
    if (selection)
        return OSErr(view->InsertText(output.Get(), CFSTR("Remove Markup"), true));
    return OSErr(view->ReplaceRange(output.Get(), 0, SInt32(text.size()), CFSTR("Remove Markup"), false));
}

OSErr ChangeTagCaseInTextView(bool lowercase, CTextView* view) {
    if (!view)
        return paramErr;
    std::u16string text = TextOfView(view);
    // The case is changed in place in the local copy, with the length unchanged; the view sees it
    // in the replacement that follows.
    ChangeTagCase(reinterpret_cast<UniChar*>(text.data()), SInt32(text.size()), lowercase);
    return ReplaceWholeText(view, text, lowercase ? CFSTR("Tags To Lowercase") : CFSTR("Tags To Uppercase"));
}

// The encoding is 0xFFFF whenever the result is false, both when no charset is declared and when
// the declared name is not known.
bool FindDeclaredCharset(const UniChar* text, SInt32 length, UInt32* encoding) {
    *encoding = 0xFFFF;
    const auto name = FindDeclaredCharsetName(text, length);
    if (!name)
        return false;
    auto string = Adopt(CreateString(*name));
    TextEncoding found = kNoTextEncoding;
    if (!string || !TextEncodingFromName(string.Get(), &found))
        return false;
    *encoding = found;
    return true;
}

OSStatus SetDeclaredCharset(CFStringRef charsetName, CTextView* view) {
    if (!view || !charsetName || CFStringGetLength(charsetName) == 0)
        return paramErr;
    const std::u16string text = TextOfView(view);
    const OSType language = LanguageOfView(view);
    // The table and the doctype choose the form of the declaration: an XML declaration or a tag,
    // and by which rules it is written. The table may be null.
    const DTDTable* table = DTDTable::ForText(Chars(text), SInt32(text.size()), language);
    std::optional<UInt32> kind;
    {
        // Only the first 32768 characters are parsed for the doctype, which bounds the work on a
        // long text; a doctype beyond them is not seen, and kind may then stay empty.
        DoctypeParser doctype(Chars(text), std::min(SInt32(text.size()), SInt32(32768)), 0);
        doctype.Parse(0);
        kind = doctype.Kind();
    }
    // XML rules hold when there is no table, when the doctype is of an XML kind, or when the
    // table's names are case sensitive.
    const bool xmlRules = !table || (kind && (*kind & kDTDKindXML)) || table->IsCaseSensitive();
    const bool html5OrNoTable = !kind || (*kind & kDTDKindHTML5);
    bool xhtml11 = false;
    if (kind && (*kind & kDTDKindXML)) {
        const std::u16string marker = u"-//W3C//DTD XHTML 1.1//EN";
        xhtml11 = text.find(marker) != std::u16string::npos;
    }
    // An 'HTML' document does not get an XML declaration even when its doctype is XHTML; an 'XML '
    // one does. Other languages follow xmlRules.
    const bool useXMLDeclaration = language != 'HTML' && (language == 'XML ' || xmlRules);
    const std::vector<CharsetEdit> edits = PlanDeclaredCharset(Chars(text), SInt32(text.size()), FromString(charsetName),
                                                               xmlRules, html5OrNoTable, xhtml11, useXMLDeclaration);
    if (!edits.empty()) {
        // One edit of the span the declarations cover, so that it is one undo step.
        SInt32 first = edits.back().start, last = edits.front().end;
        // Widens the span to cover every edit, whatever their order. Edits at 80-95 and 10-30 give
        // the span 10-95.
        for (const CharsetEdit& edit : edits) {
            first = std::min(first, edit.start);
            last = std::max(last, edit.end);
        }
        std::u16string span = text.substr(size_t(first), size_t(last - first));
        // The offsets belong to the unchanged text, so the edits must come from the back to the
        // front, as in that example: offset 70 of the span is replaced first, then offset 0. An
        // edit placed before a later one would shift it.
        for (const CharsetEdit& edit : edits)
            span.replace(size_t(edit.start - first), size_t(edit.end - edit.start), edit.text);
        auto replacement = Adopt(CreateString(span));
        if (!replacement)
            return coreFoundationUnknownErr;
        if (OSStatus err = view->ReplaceRange(replacement.Get(), first, last, CFSTR("Markup"), false))
            return err;
    }
    // Reached also when the plan holds no edits, so a text that already declares the charset can
    // still have its document's encoding set. A failed replacement has returned above and leaves
    // the encoding alone.
    CPrefManager* preferences = CPrefManager::Shared();
    if (preferences && preferences->GetBoolean(CFSTR("LinkEncodingToCharset")))
        if (CTextDocument* document = view->GetDocument()) {
            const TextEncoding encoding = TextEncodingFromIANACharsetName(charsetName, 0);
            // A charset name without a known encoding keeps the document's present one; the
            // declaration stays in the text.
            if (encoding != kNoTextEncoding)
                document->SetTextEncoding(encoding, true);
        }
    return noErr;
}

bool BalanceTagsInTextView(CTextView* view) {
    if (!view)
        return false;
    const std::u16string text = TextOfView(view);
    SInt32 start = 0, end = 0, outStart = 0, outEnd = 0;
    view->GetSelection(&start, &end);
    // The selection is changed only when an element was found; otherwise it stays and the alert
    // sounds.
    if (!FindBalancedElement(Chars(text), SInt32(text.size()), LanguageOfView(view), start, end, &outStart, &outEnd)) {
        PlayAlertSound();
        return false;
    }
    view->SetSelection(outStart, outEnd, -1, true, false);
    return true;
}

bool CloseCurrentTagInTextView(CTextView* view) {
    if (!view)
        return false;
    const std::u16string text = TextOfView(view);
    SInt32 start = 0, end = 0;
    view->GetSelection(&start, &end);
    std::u16string name;
    // Only the start of the selection decides which element is open; its end is not used. If "em"
    // is open there, the inserted text is "</em>".
    if (!FindElementToClose(Chars(text), SInt32(text.size()), LanguageOfView(view), start, &name)) {
        PlayAlertSound();
        return false;
    }
    auto endTag = Adopt(CreateString(u"</" + name + u">"));
    return endTag && view->InsertText(endTag.Get(), CFSTR("Close Current Tag"), false) == noErr;
}

void CheckMarkupInTextView(CTextView* view, XTResultsList& results) {
    if (!view)
        return;
    const std::u16string text = TextOfView(view);
    auto url = Adopt(view->GetDocument() ? CopyDocumentURL(view->GetDocument()) : nullptr);
    OSType language = LanguageOfView(view);
    // Any other language is checked by the HTML rules, so the command also gives results for text
    // whose language is not a markup one.
    if (!IsHTMLFamily(language) && language != 'XML ')
        language = 'HTML';
    for (const MarkupIssue& issue : CheckMarkupStructure(Chars(text), SInt32(text.size()), language)) {
        auto message = Adopt(CreateIssueMessage(issue));
        // A kind other than error or warning is listed as a note, so no problem is dropped.
        if (issue.kind == 'Err ')
            results.AddErrorInRange(issue.line, issue.start, issue.end, message.Get(), url.Get());
        else if (issue.kind == 'Wrng')
            results.AddWarningInRange(issue.line, issue.start, issue.end, message.Get(), url.Get());
        else
            results.AddNoteInRange(issue.line, issue.start, issue.end, message.Get(), url.Get());
    }
}

OSErr ReportMarkupToolResults(XTResultsList& results, CFStringRef title, CFStringRef identifier,
                              CFStringRef emptyMessage) {
    // The alert appears only for an empty list, and a null emptyMessage makes that case silent.
    // Finding nothing is a success, so noErr is returned.
    if (!results.Entries().empty())
        return results.ShowResultsWindow(kResultsOneLineRows, title, identifier);
    if (emptyMessage)
        RunSimpleAlert(emptyMessage, nullptr);
    return noErr;
}
