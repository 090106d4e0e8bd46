// AEBuild: a recursive-descent reader of the description language.

#include "AppleEvents/AEBuild.h"

#include "AppleEvents/AETextConversion.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The format is read as UTF-8, where these marks take two or three bytes each, so they are matched
// as whole byte sequences and not through current().
constexpr std::string_view kOpenString = "\xE2\x80\x9C";   // “
constexpr std::string_view kCloseString = "\xE2\x80\x9D";  // ”
constexpr std::string_view kOpenHex = "\xC2\xAB";          // «
constexpr std::string_view kCloseHex = "\xC2\xBB";         // »

// Disposes a descriptor at scope end unless released.
class StDesc {
public:
    StDesc() { AEInitializeDescInline(&fDesc); }
    ~StDesc() { AEDisposeDesc(&fDesc); }
    StDesc(const StDesc&) = delete;
    StDesc& operator=(const StDesc&) = delete;
    AEDesc* get() { return &fDesc; }
    // Hands the descriptor to the caller, who must dispose it. The member becomes a null
    // descriptor, so the destructor does not free the same data again.
    AEDesc release() {
        AEDesc d = fDesc;
        AEInitializeDescInline(&fDesc);
        return d;
    }

private:
    AEDesc fDesc{typeNull, nullptr};
};

// Reads the format once from left to right, with one method for each form. fPos is the next byte
// to read and fArgs the next argument, so the order of the @ signs in the format must be the order
// of the arguments. A method that succeeds leaves fPos just behind what it read; one that fails
// has set fError through syntax() or failed(). Results under construction sit in an StDesc, so an
// early return frees them.
class Builder {
public:
    // A null source reads as an empty format. The arguments are copied, so the caller's own list
    // is not advanced and the caller still has to end it.
    Builder(const char* source, va_list args) : fSource(source ? source : "") {
        va_copy(fArgs, args);
    }
    ~Builder() { va_end(fArgs); }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    OSStatus buildDesc(AEDesc* out) {
        StDesc desc;
        if (OSStatus err = value(desc.get()))
            return err;
        // The format must hold exactly one value: "1 2" fails at the 2.
        skipSpace();
        if (!atEnd())
            return syntax(aeBuildSyntaxNoEOF);
        *out = desc.release();
        return noErr;
    }

    // key:value pairs up to the end of the format, put into record.
    OSStatus buildParameters(AERecord* record) {
        // An empty format is fine here and adds nothing. Otherwise the pairs go straight into the
        // caller's record, so those read before an error stay in it.
        skipSpace();
        if (atEnd())
            return noErr;
        return keyedItems(record, /*closedByBrace=*/false);
    }

    AEBuildError error() const { return fError; }

private:
    // --- scanning

    bool atEnd() const { return fPos >= fSource.size(); }
    // Gives a zero byte at the end, which matches none of the characters tested for, so callers
    // can look at it without checking atEnd() first.
    char current() const { return atEnd() ? '\0' : fSource[fPos]; }
    bool lookingAt(std::string_view token) const { return fSource.compare(fPos, token.size(), token) == 0; }
    bool take(std::string_view token) {
        if (!lookingAt(token))
            return false;
        fPos += token.size();
        return true;
    }
    void skipSpace() {
        // The cast matters: bytes of UTF-8 text can be negative as plain char, which std::isspace
        // does not allow.
        while (!atEnd() && std::isspace(static_cast<unsigned char>(current())))
            ++fPos;
    }

    // Records where reading stopped, as a byte offset into the format, so a curly quote before it
    // counts as three.
    OSStatus syntax(AEBuildErrorCode code) {
        fError = {code, UInt32(fPos)};
        return errAEBuildSyntaxError;
    }
    // For errors that are not about the grammar, such as a failed descriptor call or a null
    // argument. The code stays aeBuildSyntaxNoErr, and the returned status carries the reason.
    OSStatus failed(OSStatus status) {
        fError = {aeBuildSyntaxNoErr, UInt32(fPos)};
        return status;
    }
    // Reports an unexpected character, or the end of the format when there is none.
    OSStatus unexpected(AEBuildErrorCode code) { return syntax(atEnd() ? aeBuildSyntaxBadEOF : code); }

    // --- values

    OSStatus value(AEDesc* out) {
        skipSpace();
        if (atEnd())
            return syntax(aeBuildSyntaxBadEOF);
        // The first character decides the form, so no form has to be tried and undone, which could
        // not give back arguments already taken.
        char c = current();
        if (c == '{') {
            ++fPos;
            return record(typeAERecord, out);
        }
        if (c == '[') {
            ++fPos;
            return list(out);
        }
        if (c == '@') {
            ++fPos;
            return descriptorArgument(out);
        }
        // Parentheses without a type in front may hold only an @ argument, as in "(@)".
        if (c == '(') {
            ++fPos;
            skipSpace();
            if (!take("@"))
                return unexpected(aeBuildSyntaxBadDesc);
            if (OSStatus err = descriptorArgument(out))
                return err;
            return closeParen();
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)))
            return integer(out);
        if (lookingAt(kOpenString))
            return string(out);
        // Hex bytes carry no type of their own, so they are accepted only inside a coercion.
        if (lookingAt(kOpenHex))
            return syntax(aeBuildSyntaxUncoercedHex);
        if (c == '\'' || std::isalpha(static_cast<unsigned char>(c))) {
            OSType type;
            if (OSStatus err = code(&type))
                return err;
            return typed(type, out);
        }
        return syntax(aeBuildSyntaxBadToken);
    }

    // What follows a code: a typed record, a coercion, or nothing (an 'enum').
    OSStatus typed(OSType type, AEDesc* out) {
        skipSpace();
        if (take("{"))
            return record(type, out);
        if (take("("))
            return coercion(type, out);
        // A code standing alone is itself the value: yes gives an enumerator holding 'yes '.
        if (OSStatus err = AECreateDesc(typeEnumerated, &type, sizeof type, out))
            return failed(err);
        return noErr;
    }

    // Reads what stands in the parentheses after a type. Empty ones make a descriptor without
    // data, @ and hex supply the raw bytes of the type, and anything else is read as a value and
    // converted. For shor(5), the 5 first becomes a 32-bit integer, which AECoerceDesc then turns
    // into 'shor'.
    OSStatus coercion(OSType type, AEDesc* out) {
        skipSpace();
        if (take(")")) {
            if (OSStatus err = AECreateDesc(type, nullptr, 0, out))
                return failed(err);
            return noErr;
        }
        if (take("@")) {
            // A double @ is refused before any argument is taken.
            if (lookingAt("@"))
                return syntax(aeBuildSyntaxUncoercedDoubleAt);
            // Takes two arguments, the size and then the pointer. The size must be passed as a
            // Size: a plain int may be narrower, and varargs do not convert it.
            Size size = va_arg(fArgs, Size);
            const void* data = va_arg(fArgs, const void*);
            // A null pointer is allowed when the size is 0.
            if (size < 0 || (size > 0 && !data))
                return failed(paramErr);
            if (OSStatus err = AECreateDesc(type, data, size, out))
                return failed(err);
            return closeParen();
        }
        if (lookingAt(kOpenHex)) {
            std::vector<UInt8> bytes;
            if (OSStatus err = hex(bytes))
                return err;
            if (OSStatus err = AECreateDesc(type, bytes.data(), Size(bytes.size()), out))
                return failed(err);
            return closeParen();
        }
        // Tested here because value() would accept the list and the failure would then look like a
        // coercion error.
        if (current() == '[')
            return syntax(aeBuildSyntaxCoercedList);
        // The unconverted value is only an intermediate; it is disposed when this returns, and out
        // receives the converted one.
        StDesc inner;
        if (OSStatus err = value(inner.get()))
            return err;
        if (OSStatus err = AECoerceDesc(inner.get(), type, out))
            return failed(err);
        return closeParen();
    }

    OSStatus closeParen() {
        skipSpace();
        return take(")") ? noErr : unexpected(aeBuildSyntaxNoCloseParen);
    }

    OSStatus descriptorArgument(AEDesc* out) {
        // The argument is duplicated, so the caller keeps its descriptor and still has to dispose
        // it.
        const AEDesc* argument = va_arg(fArgs, const AEDesc*);
        if (!argument)
            return failed(paramErr);
        if (OSStatus err = AEDuplicateDesc(argument, out))
            return failed(err);
        return noErr;
    }

    OSStatus record(DescType type, AEDesc* out) {
        StDesc desc;
        if (OSStatus err = AECreateList(nullptr, 0, true, desc.get()))
            return failed(err);
        // The list call has no parameter for a record type, so the type written before the brace
        // is put in afterwards.
        desc.get()->descriptorType = type;
        skipSpace();
        // An empty record is settled here, because keyedItems demands at least one pair.
        if (!take("}")) {
            if (OSStatus err = keyedItems(desc.get(), /*closedByBrace=*/true))
                return err;
        }
        *out = desc.release();
        return noErr;
    }

    // key:value pairs separated by commas, up to '}' (taken) or the end of the format.
    OSStatus keyedItems(AERecord* record, bool closedByBrace) {
        for (;;) {
            skipSpace();
            OSType key;
            // Checked before code() so that the error names a missing key and not a bad token.
            // This is also where a trailing comma fails: after "a:1," a key has to follow.
            if (current() != '\'' && !std::isalpha(static_cast<unsigned char>(current())))
                return unexpected(aeBuildSyntaxNoKey);
            if (OSStatus err = code(&key))
                return err;
            skipSpace();
            if (!take(":"))
                return unexpected(aeBuildSyntaxNoColon);
            // A fresh descriptor for each pair, disposed at the end of each turn, also when the
            // turn ends with continue.
            StDesc item;
            if (OSStatus err = value(item.get()))
                return err;
            if (OSStatus err = AEPutParamDesc(record, key, item.get()))
                return failed(err);
            skipSpace();
            if (take(","))
                continue;
            if (closedByBrace)
                return take("}") ? noErr : unexpected(aeBuildSyntaxNoCloseBrace);
            // Without a brace only the end of the format may close the pairs, so "a:1 b:2" fails
            // at the b for want of a comma.
            return atEnd() ? noErr : syntax(aeBuildSyntaxNoEOF);
        }
    }

    OSStatus list(AEDesc* out) {
        StDesc desc;
        if (OSStatus err = AECreateList(nullptr, 0, false, desc.get()))
            return failed(err);
        skipSpace();
        // An empty list is settled here, since the loop starts by reading a value. For the same
        // reason "[1,]" fails at the closing bracket.
        if (!take("]")) {
            for (;;) {
                StDesc item;
                if (OSStatus err = value(item.get()))
                    return err;
                // Index 0 appends, which keeps the items in the order they are written.
                if (OSStatus err = AEPutDesc(desc.get(), 0, item.get()))
                    return failed(err);
                skipSpace();
                if (take(","))
                    continue;
                if (take("]"))
                    break;
                return unexpected(aeBuildSyntaxNoCloseBracket);
            }
        }
        *out = desc.release();
        return noErr;
    }

    // --- tokens

    // An identifier (letters and digits, a letter first) or a quoted code; at
    // most four characters, padded with spaces.
    OSStatus code(OSType* out) {
        std::string text;
        size_t start = fPos;
        if (take("'")) {
            size_t close = fSource.find('\'', fPos);
            if (close == std::string_view::npos)
                return syntax(aeBuildSyntaxMissingQuote);
            std::u16string chars = ae::UTF8ToUTF16(fSource.substr(fPos, close - fPos));
            // Converted before the length is checked, so the limit counts Mac Roman bytes: an
            // accented letter that takes two bytes in the format counts as one.
            text = ae::UTF16ToMacRoman(chars);
            fPos = close + 1;
        } else {
            while (!atEnd() && std::isalnum(static_cast<unsigned char>(current())))
                text.push_back(fSource[fPos++]);
        }
        if (text.empty() || text.size() > 4) {
            // Goes back to the start of the code, so the reported offset points at it and not
            // behind it.
            fPos = start;
            return syntax(aeBuildSyntaxBadToken);
        }
        // Short codes are filled up on the right, and the first character becomes the highest
        // byte: ab turns into 'ab  ', which is 0x61622020.
        text.resize(4, ' ');
        *out = (OSType(UInt8(text[0])) << 24) | (OSType(UInt8(text[1])) << 16) | (OSType(UInt8(text[2])) << 8) |
               OSType(UInt8(text[3]));
        return noErr;
    }

    // Finds the extent of the digits first, then converts them together with the minus sign.
    OSStatus integer(AEDesc* out) {
        size_t start = fPos;
        if (take("-") && !std::isdigit(static_cast<unsigned char>(current())))
            return syntax(aeBuildSyntaxBadNegative);
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(current())))
            ++fPos;
        SInt64 number = 0;
        auto r = std::from_chars(fSource.data() + start, fSource.data() + fPos, number);
        // The text is known to be digits, so this means a number too large for 64 bits.
        if (r.ec != std::errc()) {
            fPos = start;
            return syntax(aeBuildSyntaxBadToken);
        }
        OSStatus err;
        // The smallest fitting type is used: 2147483647 gives a typeSInt32, while 2147483648 gives
        // a typeSInt64.
        if (number >= INT32_MIN && number <= INT32_MAX) {
            SInt32 value = SInt32(number);
            err = AECreateDesc(typeSInt32, &value, sizeof value, out);
        } else {
            err = AECreateDesc(typeSInt64, &number, sizeof number, out);
        }
        return err ? failed(err) : noErr;
    }

    // The caller has seen the opening quote, so it is skipped unchecked. The text runs to the
    // first closing quote, with no escapes, and is stored in Mac Roman without a terminating zero;
    // an empty string gives a descriptor of size 0.
    OSStatus string(AEDesc* out) {
        fPos += kOpenString.size();
        size_t close = fSource.find(kCloseString, fPos);
        if (close == std::string_view::npos)
            return syntax(aeBuildSyntaxNoCloseString);
        std::string text = ae::UTF16ToMacRoman(ae::UTF8ToUTF16(fSource.substr(fPos, close - fPos)));
        fPos = close + kCloseString.size();
        if (OSStatus err = AECreateDesc(typeChar, text.data(), Size(text.size()), out))
            return failed(err);
        return noErr;
    }

    OSStatus hex(std::vector<UInt8>& bytes) {
        fPos += kOpenHex.size();
        // The first digit of a byte waits here for the second; -1 means that none is waiting.
        int pending = -1;
        for (;;) {
            if (atEnd())
                return syntax(aeBuildSyntaxNoCloseHex);
            if (take(kCloseHex))
                break;
            unsigned char c = static_cast<unsigned char>(current());
            // Space is allowed anywhere, even between the two digits of a byte.
            if (std::isspace(c)) {
                ++fPos;
                continue;
            }
            if (!std::isxdigit(c))
                return syntax(aeBuildSyntaxBadHex);
            int digit = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
            if (pending < 0) {
                pending = digit;
            } else {
                // With 4 waiting and 1 read, this gives 4 << 4 | 1, which is 0x41.
                bytes.push_back(UInt8(pending << 4 | digit));
                pending = -1;
            }
            ++fPos;
        }
        // A digit still waiting at the closing mark means an odd count, as in 412, and no byte is
        // made up for it.
        return pending < 0 ? noErr : syntax(aeBuildSyntaxOddHex);
    }

    std::string_view fSource;
    size_t fPos = 0;
    va_list fArgs;
    AEBuildError fError{aeBuildSyntaxNoErr, 0};
};

}  // namespace

OSStatus vAEBuildDesc(AEDesc* dst, AEBuildError* error, const char* src, va_list args) {
    if (!dst)
        return paramErr;
    // Set first, so that after a failure dst holds a null descriptor that can be disposed without
    // harm. What it held before is not disposed.
    AEInitializeDescInline(dst);
    Builder builder(src, args);
    OSStatus err = builder.buildDesc(dst);
    // Filled in on success too, then with aeBuildSyntaxNoErr and offset 0.
    if (error)
        *error = builder.error();
    return err;
}

OSStatus AEBuildDesc(AEDesc* dst, AEBuildError* error, const char* src, ...) {
    va_list args;
    va_start(args, src);
    OSStatus err = vAEBuildDesc(dst, error, src, args);
    va_end(args);
    return err;
}

// Adds to an event that already exists and does not initialize it, unlike vAEBuildDesc.
OSStatus vAEBuildParameters(AppleEvent* event, AEBuildError* error, const char* format, va_list args) {
    if (!event)
        return paramErr;
    Builder builder(format, args);
    OSStatus err = builder.buildParameters(event);
    if (error)
        *error = builder.error();
    return err;
}

OSStatus AEBuildParameters(AppleEvent* event, AEBuildError* error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    OSStatus err = vAEBuildParameters(event, error, format, args);
    va_end(args);
    return err;
}

OSStatus vAEBuildAppleEvent(AEEventClass theClass, AEEventID theID, DescType addressType, const void* addressData,
                            Size addressLength, AEReturnID returnID, AETransactionID transactionID,
                            AppleEvent* result, AEBuildError* error, const char* paramsFmt, va_list args) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    // Cleared early, because a failure to make the address or the event returns before anything
    // parses the format and fills it in.
    if (error)
        *error = {aeBuildSyntaxNoErr, 0};
    AEAddressDesc address{typeNull, nullptr};
    if (OSStatus err = AECreateDesc(addressType, addressData, addressLength, &address))
        return err;
    AppleEvent event{typeNull, nullptr};
    OSStatus err = AECreateAppleEvent(theClass, theID, &address, returnID, transactionID, &event);
    // The address is needed only to create the event, so it is disposed before the result of that
    // call is looked at.
    AEDisposeDesc(&address);
    if (err)
        return err;
    // A null or empty format gives an event without parameters from args.
    if (paramsFmt && *paramsFmt)
        err = vAEBuildParameters(&event, error, paramsFmt, args);
    // A half-filled event is never handed out: it is disposed here, and result stays the null
    // descriptor set at the start.
    if (err) {
        AEDisposeDesc(&event);
        return err;
    }
    *result = event;
    return noErr;
}

OSStatus AEBuildAppleEvent(AEEventClass theClass, AEEventID theID, DescType addressType, const void* addressData,
                           Size addressLength, AEReturnID returnID, AETransactionID transactionID,
                           AppleEvent* result, AEBuildError* error, const char* paramsFmt, ...) {
    va_list args;
    va_start(args, paramsFmt);
    OSStatus err = vAEBuildAppleEvent(theClass, theID, addressType, addressData, addressLength, returnID,
                                      transactionID, result, error, paramsFmt, args);
    va_end(args);
    return err;
}

// The code is the index into the table, so the names must keep the order of the code values. The
// strings are static and must not be freed.
const char* AEBuildErrorCodeName(AEBuildErrorCode code) {
    static const char* const names[] = {
        "aeBuildSyntaxNoErr",          "aeBuildSyntaxBadToken",       "aeBuildSyntaxBadEOF",
        "aeBuildSyntaxNoEOF",          "aeBuildSyntaxBadNegative",    "aeBuildSyntaxMissingQuote",
        "aeBuildSyntaxBadHex",         "aeBuildSyntaxOddHex",         "aeBuildSyntaxNoCloseHex",
        "aeBuildSyntaxUncoercedHex",   "aeBuildSyntaxNoCloseString",  "aeBuildSyntaxBadDesc",
        "aeBuildSyntaxBadData",        "aeBuildSyntaxNoCloseParen",   "aeBuildSyntaxNoCloseBracket",
        "aeBuildSyntaxNoCloseBrace",   "aeBuildSyntaxNoKey",          "aeBuildSyntaxNoColon",
        "aeBuildSyntaxCoercedList",    "aeBuildSyntaxUncoercedDoubleAt",
    };
    return code < std::size(names) ? names[code] : "aeBuildSyntax(unknown)";
}
