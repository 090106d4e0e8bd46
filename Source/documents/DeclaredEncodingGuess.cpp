/*
 * Guesses a file's encoding by looking for a declaration inside its own bytes. The start of the
 * file is widened to UTF-16 units and searched for markup declarations if the file name allows it,
 * then for a CSS rule, then for an Emacs variable, whose search may go on to the end of the file.
 * kNoTextEncoding is the shared sign for "nothing usable yet" and lets the next search run. The
 * searches move the reader, so it is put back to the start before the guess is returned.
 */
#include "documents/DeclaredEncodingGuess.h"

#include "documents/EmacsVariables.h"
#include "documents/TextEncodings.h"
#include "foundation/CPrefManager.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using View = std::u16string_view;

constexpr size_t kSniffLength = 32768;
constexpr size_t kMarkupScanLength = 8192;

char16_t Lower(char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c; }
bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Case-insensitive find of an ASCII needle.
size_t FindIgnoringCase(View text, View needle, size_t from = 0) {
    // The needle must already be lower case, because only the text side is lowered: "CHARSET" in
    // the text matches u"charset", but a needle written in capitals would match nothing. A start
    // past the end simply finds nothing.
    if (needle.empty() || text.size() < needle.size())
        return View::npos;
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && Lower(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return View::npos;
}

TextEncoding EncodingForCharsetName(View name) {
    if (name.empty())
        return kNoTextEncoding;
    auto string = Adopt(CFStringCreateWithCharacters(nullptr, name.data(), static_cast<CFIndex>(name.size())));
    TextEncoding encoding = kNoTextEncoding;
    // The status is not looked at; callers compare the encoding with kNoTextEncoding, its starting
    // value, to decide whether to search on.
    TextEncodingFromName(string, &encoding);
    return encoding;
}

// The value after `attribute=` (quoted or not) inside a tag.
View AttributeValueAfter(View tag, size_t valueStart) {
    while (valueStart < tag.size() && IsSpace(tag[valueStart]))
        ++valueStart;
    if (valueStart >= tag.size())
        return {};
    char16_t quote = tag[valueStart];
    if (quote == '"' || quote == '\'') {
        size_t end = tag.find(quote, valueStart + 1);
        // A quote that is never closed gives an empty value, so the rest of the markup is not
        // taken for a name.
        return end == View::npos ? View() : tag.substr(valueStart + 1, end - valueStart - 1);
    }
    // A bare value also ends at a quote, because the charset often sits inside another attribute:
    // in content="text/html; charset=utf-8" the value starts after the equals sign and stops at
    // the closing quote, giving utf-8.
    size_t end = valueStart;
    while (end < tag.size() && !IsSpace(tag[end]) && tag[end] != '>' && tag[end] != '"' && tag[end] != '\'' &&
           tag[end] != ';' && tag[end] != '/')
        ++end;
    return tag.substr(valueStart, end - valueStart);
}

// The charset named in one tag ("charset=" anywhere in it), if any.
View CharsetInTag(View tag) {
    size_t at = FindIgnoringCase(tag, u"charset");
    while (at != View::npos) {
        size_t after = at + 7;
        while (after < tag.size() && IsSpace(tag[after]))
            ++after;
        if (after < tag.size() && tag[after] == '=')
            return AttributeValueAfter(tag, after + 1);
        // The word was found without an equals sign after it, as in name="charset", so the search
        // resumes one unit further on for a real assignment later in the tag.
        at = FindIgnoringCase(tag, u"charset", at + 1);
    }
    return {};
}

bool IsUTF16Declaration(TextEncoding encoding) {
    switch (encoding) {
    case kTextEncodingUnicodeDefault:
    case kTextEncodingUTF16BE:
    case kTextEncodingUTF16LE:
    case kPseudoEncodingUTF16:
    case kPseudoEncodingUTF16LE:
    case kPseudoEncodingUTF16LEBOM:
    case kPseudoEncodingUTF16BOM:
        return true;
    default:
        return false;
    }
}

std::u16string Widened(const std::string& bytes) {
    std::u16string out(bytes.size(), u'\0');
    // Going through unsigned char keeps high bytes in the range 0 to 255: byte 0xE9 becomes
    // U+00E9, where a signed char would be extended to 0xFFE9.
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<unsigned char>(bytes[i]);
    return out;
}

std::u16string FileNameOf(CFURLRef file) {
    if (!file)
        return {};
    auto name = Adopt(CFURLCopyLastPathComponent(file));
    if (!name)
        return {};
    return std::u16string(name->units(), static_cast<size_t>(name->length()));
}

// The Emacs coding of the last 3000 bytes (or the first 3000 of a shorter
// file), read as Mac OS Roman.
bool EmacsCodingAtEnd(FileContentsReader* reader, TextEncoding* found) {
    SInt64 total = reader->GetTotalSize();
    OSStatus status = total > static_cast<SInt64>(kEmacsLocalVariablesReach)
                          ? reader->Seek(-static_cast<SInt64>(kEmacsLocalVariablesReach), SEEK_END)
                          : reader->Seek(0, SEEK_SET);
    if (status != noErr)
        return false;
    std::string bytes(kEmacsLocalVariablesReach, '\0');
    size_t got = 0;
    status = reader->Read(bytes.data(), bytes.size(), &got);
    // Reaching the end of the file is expected here: a 100-byte file gives eofErr or a short
    // count, and the 100 bytes read are still searched.
    if (status != noErr && status != eofErr)
        return false;
    std::u16string text;
    // Only the bytes actually read are converted, which leaves out the zero padding of the buffer.
    if (TECConvertBytesToUnicode(kTextEncodingMacRoman, bytes.data(), got, text, nullptr) != noErr)
        return false;
    return FindEmacsCodingVariableInCharacters(text, found);
}

}  // namespace

DeclaredEncodingOptions DeclaredEncodingOptionsFromPreferences() {
    DeclaredEncodingOptions options;
    if (CPrefManager* prefs = CPrefManager::Shared()) {
        options.charsetDeclarations = prefs->GetBooleanWithDefault(CFSTR("LinkEncodingToCharset"), true);
        options.emacsCoding = prefs->GetBooleanWithDefault(CFSTR("HonorEmacsStateOnOpen"), true);
    }
    return options;
}

bool IsMarkupFileName(std::u16string_view name) {
    // The last dot counts, so "page.html.erb" is judged by "erb". A name ending in a dot has an
    // empty extension and matches nothing.
    size_t dot = name.rfind(u'.');
    if (dot == View::npos)
        return false;
    std::u16string extension(name.substr(dot + 1));
    for (auto& c : extension)
        c = Lower(c);
    static const View kMarkupExtensions[] = {u"html", u"htm", u"shtml", u"xhtml", u"jsp", u"php", u"phtml",
                                             u"rhtml", u"erb", u"xml", u"xsl", u"xslt", u"svg", u"plist"};
    return std::find(std::begin(kMarkupExtensions), std::end(kMarkupExtensions), View(extension)) !=
           std::end(kMarkupExtensions);
}

TextEncoding FindMarkupDeclaredEncoding(std::u16string_view text) {
    text = text.substr(0, std::min(text.size(), kMarkupScanLength));
    // The XML declaration comes first in the file.
    size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    // Leading white space is tolerated, but "<?xml" itself must be in lower case. If the closing
    // "?>" is not within the scanned part, all the remaining text is treated as the declaration.
    if (text.substr(start, 5) == u"<?xml") {
        size_t end = text.find(u"?>", start);
        View declaration = text.substr(start, end == View::npos ? View::npos : end - start);
        size_t at = FindIgnoringCase(declaration, u"encoding");
        if (at != View::npos) {
            size_t equals = declaration.find(u'=', at);
            if (equals != View::npos) {
                TextEncoding encoding = EncodingForCharsetName(AttributeValueAfter(declaration, equals + 1));
                // An unknown name does not end the search; the meta tags below may still name a
                // known one.
                if (encoding != kNoTextEncoding)
                    return encoding;
            }
        }
    }
    for (size_t meta = FindIgnoringCase(text, u"<meta"); meta != View::npos;
         meta = FindIgnoringCase(text, u"<meta", meta + 5)) {
        size_t end = text.find(u'>', meta);
        // A tag cut off by the scan limit is still examined, up to the end of the text.
        View tag = text.substr(meta, end == View::npos ? View::npos : end - meta);
        View charset = CharsetInTag(tag);
        if (!charset.empty()) {
            TextEncoding encoding = EncodingForCharsetName(charset);
            if (encoding != kNoTextEncoding)
                return encoding;
        }
    }
    return kNoTextEncoding;
}

TextEncoding FindCSSDeclaredEncoding(std::u16string_view text) {
    // "@charset" fills units 0 to 7 and a space must follow as unit 8; the size test comes first
    // so that text[8] exists.
    if (text.size() <= 8 || FindIgnoringCase(text.substr(0, 8), u"@charset") != 0 || !IsSpace(text[8]))
        return kNoTextEncoding;
    size_t semicolon = text.find(u';');
    if (semicolon == View::npos)
        return kNoTextEncoding;
    // For @charset "utf-8"; the semicolon is unit 16, so the rule is the 8 units from 8 to 15.
    // Trimming the space leaves 7 units, and dropping both quotes leaves the 5 of utf-8.
    View rule = text.substr(8, semicolon - 8);
    while (!rule.empty() && IsSpace(rule.front()))
        rule.remove_prefix(1);
    while (!rule.empty() && IsSpace(rule.back()))
        rule.remove_suffix(1);
    // The size test matters for a lone quote, which is both front and back and would make size
    // minus 2 wrap around.
    if (rule.size() < 2 || rule.front() != '"' || rule.back() != '"')
        return kNoTextEncoding;
    auto name = Adopt(CFStringCreateWithCharacters(nullptr, rule.data() + 1, static_cast<CFIndex>(rule.size() - 2)));
    return TextEncodingFromIANACharsetName(name, 0);
}

bool GuessEncodingFromDeclarations(CFURLRef file, FileContentsReader* reader, const DeclaredEncodingOptions& options,
                                   SInt32* outEncoding, OSStatus* outErr) {
    // The outputs get their "no guess" values before the first return, so a caller never reads
    // leftovers after false.
    if (outEncoding)
        *outEncoding = static_cast<SInt32>(kNoTextEncoding);
    if (outErr)
        *outErr = noErr;
    if (!reader || !outEncoding)
        return false;
    OSStatus status = reader->Seek(0, SEEK_SET);
    if (status != noErr) {
        if (outErr)
            *outErr = status;
        return false;
    }
    std::string bytes(kSniffLength, '\0');
    size_t got = 0;
    status = reader->Read(bytes.data(), bytes.size(), &got);
    if ((status != noErr && status != eofErr) || got == 0) {
        reader->Seek(0, SEEK_SET);
        return false;
    }
    // The unread part of the buffer is cut off so that its zero bytes are not searched as text.
    bytes.resize(got);
    std::u16string text = Widened(bytes);
    TextEncoding found = kNoTextEncoding;
    if (options.charsetDeclarations) {
        if (IsMarkupFileName(FileNameOf(file)))
            found = FindMarkupDeclaredEncoding(text);
        // The CSS rule is tried whatever the file is called, also for a markup file that declared
        // nothing usable.
        if (found == kNoTextEncoding)
            found = FindCSSDeclaredEncoding(text);
        // Dropping a UTF-16 result here, before the Emacs test, lets an Emacs variable still
        // decide the encoding.
        if (IsUTF16Declaration(found))
            found = kNoTextEncoding;
    }
    if (found == kNoTextEncoding && options.emacsCoding) {
        // The text already in memory is searched first; the end of the file is read only when that
        // finds nothing.
        if (!FindEmacsCodingVariableInCharacters(text, &found))
            EmacsCodingAtEnd(reader, &found);
    }
    reader->Seek(0, SEEK_SET);
    if (found == kNoTextEncoding)
        return false;
    *outEncoding = static_cast<SInt32>(found);
    return true;
}

bool GuessDeclaredEncodingCallback(void* /*context*/, CFURLRef file, FileContentsReader* reader, SInt32* outEncoding,
                                   OSStatus* outErr) {
    // The preferences are read again on each call, so a changed setting applies to the next file
    // guessed.
    return GuessEncodingFromDeclarations(file, reader, DeclaredEncodingOptionsFromPreferences(), outEncoding, outErr);
}
