/*
 * Turns a parsed command line and its resolved paths into one Apple event ready to be sent.
 * BuildFindRequest creates the event first, because every later step adds to it: the scope flags,
 * the search string, the options record and the file list. The first error ends the build and is
 * returned, so the event may then be only partly filled. Intermediate descriptors belong to
 * StAEDesc objects and are disposed on each way out.
 */
#include "FindToolRequest.h"

#include "AppleEvents/AppleEvents.h"
#include "AppleEvents/AESend.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "foundation/ObjectRef.h"

namespace {

constexpr AEEventClass kFindEventClass = FourCharCodeFromText("Q*lt");
constexpr AEEventID kFindEventID = FourCharCodeFromText("Find");
constexpr OSType kGrepMode = FourCharCodeFromText("Grep");

// A string that cannot be made into a CFString gives an empty result, not an error.
std::u16string UTF16(const std::string& utf8) {
    auto string = Adopt(CFStringCreateWithUTF8(utf8));
    std::u16string units;
    if (!string)
        return units;
    // The length counts UTF-16 units, so a character beyond U+FFFF takes two of them and the
    // buffer still fits exactly.
    units.resize(size_t(CFStringGetLength(string)));
    CFStringGetCharacters(string, CFRangeMake(0, CFIndex(units.size())), reinterpret_cast<UniChar*>(units.data()));
    return units;
}

OSErr PutText(AERecord* record, AEKeyword keyword, const std::string& utf8) {
    const std::u16string units = UTF16(utf8);
    // The size is in bytes: "abc" has three units and is put as 6 bytes.
    return AEPutKeyPtr(record, keyword, typeUnicodeText, units.data(), Size(units.size() * sizeof(char16_t)));
}

OSErr PutTextItem(AEDescList* list, const std::string& utf8) {
    const std::u16string units = UTF16(utf8);
    // Index 0 appends, which keeps the patterns in command-line order.
    return AEPutPtr(list, 0, typeUnicodeText, units.data(), Size(units.size() * sizeof(char16_t)));
}

OSErr BuildOptions(const FindToolCommandLine& line, StAEDesc* options) {
    if (OSErr err = AECreateList(nullptr, 0, true, options->Ptr()))
        return err;
    for (const FindToolFlagEntry& entry : line.options) {
        // The value of the entry is not consulted here: being in the list is what switches an
        // option on. typeTrue needs no data because the type itself is the value.
        OSErr err = entry.keyword == 'SMod'
                        ? AEPutKeyPtr(options->Ptr(), entry.keyword, typeEnumerated, &kGrepMode, sizeof kGrepMode)
                        : AEPutKeyPtr(options->Ptr(), entry.keyword, typeTrue, nullptr, 0);
        if (err)
            return err;
    }
    if (!line.namePatterns.empty()) {
        StAEDesc patterns;
        if (OSErr err = AECreateList(nullptr, 0, false, patterns.Ptr()))
            return err;
        for (const std::string& pattern : line.namePatterns) {
            if (OSErr err = PutTextItem(patterns.Ptr(), pattern))
                return err;
        }
        if (OSErr err = AEPutKeyDesc(options->Ptr(), 'Npat', patterns.Ptr()))
            return err;
    }
    if (OSErr err = AEPutKeyPtr(options->Ptr(), 'Rrsl', line.gui ? typeFalse : typeTrue, nullptr, 0))
        return err;
    return AEPutKeyPtr(options->Ptr(), 'Orsl', line.gui ? typeTrue : typeFalse, nullptr, 0);
}

OSErr BuildFileList(const std::vector<FindToolPath>& paths, StAEDesc* files) {
    if (OSErr err = AECreateList(nullptr, 0, false, files->Ptr()))
        return err;
    for (const FindToolPath& each : paths) {
        auto url = Adopt(CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(each.path.data()), CFIndex(each.path.size()), each.isFolder));
        // A null URL skips the conversion, so both failures end in the one check below.
        auto bytes = Adopt(url ? CFURLCreateData(nullptr, url, kCFStringEncodingUTF8, true) : nullptr);
        if (!bytes)
            return coreFoundationUnknownErr;
        if (OSErr err = AEPutPtr(files->Ptr(), 0, typeFileURL, CFDataGetBytePtr(bytes), Size(CFDataGetLength(bytes))))
            return err;
    }
    return noErr;
}

}  // namespace

OSStatus BuildFindRequest(const FindToolCommandLine& line, const std::vector<FindToolPath>& paths, pid_t application,
                          StAEDesc* event) {
    StAEDesc target;
    // The copy fixes the data at the four bytes the descriptor carries, whatever the width of
    // pid_t.
    const SInt32 pid = application;
    if (OSErr err = AECreateDesc(typeKernelProcessID, &pid, sizeof pid, target.Ptr()))
        return err;
    if (OSErr err = AECreateAppleEvent(kFindEventClass, kFindEventID, target.Ptr(), kAutoGenerateReturnID,
                                       kAnyTransactionID, event->Ptr()))
        return err;
    for (const FindToolFlagEntry& entry : line.scope) {
        if (OSErr err = AEPutParamPtr(event->Ptr(), entry.keyword, entry.value ? typeTrue : typeFalse, nullptr, 0))
            return err;
    }
    if (OSErr err = PutText(event->Ptr(), keyDirectObject, line.searchString))
        return err;
    // Putting these into the event copies them, so both originals are still disposed here when the
    // function ends.
    StAEDesc options, files;
    if (OSErr err = BuildOptions(line, &options))
        return err;
    if (OSErr err = AEPutParamDesc(event->Ptr(), 'Opts', options.Ptr()))
        return err;
    if (OSErr err = BuildFileList(paths, &files))
        return err;
    return AEPutParamDesc(event->Ptr(), 'FnIn', files.Ptr());
}
