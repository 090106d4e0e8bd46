/*
 * Gathers what the program asks about itself and its surroundings: its name and version from the
 * main bundle, the system version, the length of a machine tick, the place of helper tools, and
 * whether sound is muted. Values that cannot change while the process runs are worked out on first
 * use and kept in function statics. Functions named Copy or Create hand over a reference, while
 * the CFString getters lend one. Screen update batches share a single depth counter, which is
 * raised and restored around the block they run.
 */
#include "foundation/AppIdentity.h"

#include "AudioToolbox/AudioServices.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreFoundation/NSException.h"
#include "HIToolbox/ScreenUpdates.h"
#include "Mach/MachTime.h"
#include "Posix/ChildProcess.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Bounds on the mixer query, whose caller waits for the answer: at most two seconds and 4096 bytes
// of output.
constexpr std::chrono::milliseconds kMixerQueryTimeLimit{2000};
constexpr size_t kMixerAnswerLimit = 4096;


CFStringRef ProductName() {
    static CFStringRef name = CFSTR("Quillet");
    return name;
}

// An Info.plist value of the main bundle when it is a string.
CFStringRef InfoString(CFStringRef key) {
    // The value still belongs to the bundle and must not be released by the caller. A missing
    // value and one of another type both give null.
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle)
        return nullptr;
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// Fills the record from a text (clipped to 255 units); true when the record is
// not empty.
bool FillHFSUniStr255(CFStringRef text, HFSUniStr255* out) {
    // A null text counts as empty, so the record is still written, with length 0. The clip at 255
    // matches the size of the record's character array.
    CFIndex length = text && out ? CFStringGetLength(text) : 0;
    if (length > 255)
        length = 255;
    if (out) {
        out->length = static_cast<UInt16>(length);
        if (length)
            CFStringGetCharacters(text, CFRangeMake(0, length), out->unicode);
    }
    return length > 0;
}

// The parts of a text between "." characters.
std::vector<std::u16string_view> SplitAtDots(std::u16string_view text) {
    // There is at least one part, even for an empty text, and a dot at the end adds an empty one:
    // "10.4." gives "10", "4" and "". The parts are views into the text and must not outlive it.
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = text.find(u'.', start);
        parts.push_back(text.substr(start, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - start));
        if (dot == std::u16string_view::npos)
            return parts;
        start = dot + 1;
    }
}

CFStringRef MakeString(std::u16string_view units) {
    return CFStringCreateWithCharacters(kCFAllocatorDefault, units.data(), static_cast<CFIndex>(units.size()));
}

// intValue of a part: leading white space skipped, 0 for no number.
SInt32 IntValue(std::u16string_view part) {
    return CFStringGetIntValue(Adopt(MakeString(part)));
}

struct TickFactors {
    long double microseconds;
    long double milliseconds;
};

// The timebase fraction turns ticks into nanoseconds, hence the division by 1000 for microseconds.
// With 125/3 a tick is about 41.67 ns, or 0.04167 microseconds. If the system gives no usable
// fraction, 1/1 takes a tick as one nanosecond and avoids dividing by zero.
const TickFactors& Ticks() {
    static const TickFactors factors = [] {
        mach_timebase_info_data_t timebase{1, 1};
        if (mach_timebase_info(&timebase) != KERN_SUCCESS || timebase.denom == 0)
            timebase = {1, 1};
        long double microseconds = static_cast<long double>(timebase.numer) / timebase.denom / 1000.0L;
        return TickFactors{microseconds, microseconds / 1000.0L};
    }();
    return factors;
}

// Counts the batches now running one inside another; 0 outside them.
int gScreenUpdateBatchDepth = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Identity and resources

CFStringRef CopyApplicationName() { return static_cast<CFStringRef>(CFRetain(ProductName())); }

// Only the first "@" gives way to the product name; later ones stay, and a text without one comes
// back as a plain copy. The caller owns the result.
CFStringRef CFStringCreateByInsertingAppName(CFStringRef text) {
    if (!text)
        return nullptr;
    std::u16string units(text->view());
    size_t at = units.find(u'@');
    if (at != std::u16string::npos)
        units.replace(at, 1, ProductName()->view());
    return MakeString(units);
}

// The allocator argument is ignored; both strings are made with the default one. A missing list
// item gives null.
CFStringRef CFStringCreateFromStringListResourceWithAppName(CFAllocatorRef, SInt16 list, SInt16 index) {
    auto item = Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, list, index));
    return item ? CFStringCreateByInsertingAppName(item) : nullptr;
}

// The temporary string lives until the record is filled. A missing item leaves an empty record and
// answers false.
bool GetStringListResourceAsHFSUniStr255WithAppName(HFSUniStr255* out, SInt16 list, SInt16 index) {
    return FillHFSUniStr255(Adopt(CFStringCreateFromStringListResourceWithAppName(kCFAllocatorDefault, list, index)),
                            out);
}

bool GetStringListResourceAsHFSUniStr255(HFSUniStr255* out, SInt16 list, SInt16 index) {
    return FillHFSUniStr255(Adopt(CFStringCreateFromStringListResource(kCFAllocatorDefault, list, index)), out);
}

CFStringRef CopyLocalizedFormattedString(CFStringRef key, CFStringRef table, ...) {
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle || !key)
        return nullptr;
    auto format = Adopt(CFBundleCopyLocalizedString(bundle, key, CFSTR(""), table));
    if (!format)
        return nullptr;
    // The variable arguments are read by the localized format, not by the key, so each translation
    // must take the same argument types in matching positions.
    va_list arguments;
    va_start(arguments, table);
    CFStringRef text = CFStringCreateWithFormatAndArguments(kCFAllocatorDefault, nullptr, format, arguments);
    va_end(arguments);
    return text;
}

CFStringRef GetProductBuildNumberString() { return InfoString(CFSTR("com.orvane.ProductBuildNumber")); }

bool CopyProductBuildNumberCString(char* buffer, int length) {
    if (!buffer || length <= 0)
        return false;
    // Clearing the whole buffer first means that a missing build number also leaves an empty
    // string. The length must include room for the terminating zero.
    memset(buffer, 0, static_cast<size_t>(length));
    CFStringRef build = GetProductBuildNumberString();
    if (build && CFStringGetCString(build, buffer, length, kCFStringEncodingASCII))
        return true;
    memset(buffer, 0, static_cast<size_t>(length));  // no part of a number that does not fit
    return false;
}

SInt32 GetProductBuildNumber() {
    CFStringRef build = GetProductBuildNumberString();
    return build ? CFStringGetIntValue(build) : 0;
}

CFStringRef GetMarketingVersion() { return InfoString(CFSTR("com.orvane.MarketingVersion")); }

CFStringRef CFStringCreateShortVersion(CFStringRef version) {
    if (!version)
        return nullptr;
    std::vector<std::u16string_view> parts = SplitAtDots(version->view());
    // Two parts or fewer are already short and are copied as they are; "10.4.11" becomes "10.4",
    // and so would a version with four parts.
    if (parts.size() < 3)
        return CFStringCreateCopy(kCFAllocatorDefault, version);
    auto first = Adopt(MakeString(parts[0])), second = Adopt(MakeString(parts[1]));
    return CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@.%@"), first.Get(), second.Get());
}

NSString* GetShortMarketingVersion() {
    // Runs once, so a null from a missing marketing version is kept as well.
    static NSString* shortVersion = [] {
        CFStringRef made = CFStringCreateShortVersion(GetMarketingVersion());
        return const_cast<NSString*>(made);  // kept for the process
    }();
    return shortVersion;
}

bool IsPrereleaseBuild() {
    // An odd build number marks a prerelease. A missing number reads as 0, which is even, so it
    // answers false.
    static const bool prerelease = (GetProductBuildNumber() & 1) != 0;
    return prerelease;
}

// From the top, the bits are 8 for major, 4 for minor, 4 for patch and 3 for the stage, with the
// revision in the low 8. 0x01234005 has stage 2 and revision 5 and gives "1.2.3a5"; a patch of 0
// is left out.
CFStringRef CopyVersionString(UInt32 packedVersion) {
    auto major = static_cast<short>(packedVersion >> 24);
    auto minor = static_cast<short>((packedVersion >> 20) & 0xF);
    auto patch = static_cast<short>((packedVersion >> 16) & 0xF);
    UInt32 stage = (packedVersion >> 13) & 0x7;
    auto revision = static_cast<short>(packedVersion & 0xFF);
    char text[64 + 8];
    if (patch != 0)
        snprintf(text, 64, "%hd.%hd.%hd", major, minor, patch);
    else
        snprintf(text, 64, "%hd.%hd", major, minor);
    // Stages 5 to 7 never occur in a valid version; like 0 they add nothing.
    static const char kStageLetters[] = {0, 'd', 'a', 'b', 'f'};
    // 0x8000 in the low half is stage 4 with revision 0, a plain final version, and gets no
    // suffix; 0x8003 would add "f3".
    if ((packedVersion & 0xFFFF) != 0x8000 && stage >= 1 && stage <= 4) {
        char number[7];
        snprintf(number, sizeof number, "%hd", revision);
        size_t used = strlen(text);
        snprintf(text + used, sizeof text - used, "%c%s", kStageLetters[stage], number);
    }
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
}

// Tries the packed number first and falls back to the raw version value as a plain number, telling
// the two apart through isPacked. Callers must look at that flag before comparing or formatting
// the result. When neither can be read the answer is 0 and the flag stays true.
UInt32 GetBundleVersionNumber(CFBundleRef bundle, bool* isPacked) {
    if (isPacked)
        *isPacked = true;
    if (!bundle)
        return 0;
    UInt32 packed = CFBundleGetVersionNumber(bundle);
    if (packed != 0)
        return packed;
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleVersionKey);
    double number = 0;
    if (value && CFGetTypeID(value) == CFStringGetTypeID())
        number = CFStringGetDoubleValue(static_cast<CFStringRef>(value));
    else if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &number);
    // Phrased as a negation so that NaN is refused too. The upper bound is 2 to the 32nd, beyond
    // which the conversion to UInt32 would be undefined; a value of 123456.7 is cut to 123456.
    if (!(number >= 1 && number < 4294967296.0))
        return 0;
    if (isPacked)
        *isPacked = false;
    return static_cast<UInt32>(number);
}

UInt32 PackOSVersion(CFStringRef productVersion) {
    if (!productVersion)
        return 0;
    std::vector<std::u16string_view> parts = SplitAtDots(productVersion->view());
    if (parts.size() != 2 && parts.size() != 3)
        return 0;
    std::string major(parts[0].begin(), parts[0].end());
    // The major digits are read as hexadecimal, so "10" becomes 0x10 and keeps its decimal look.
    // The other parts are read as decimal and keep their low four bits: "10.4.11" packs to 0x104B.
    UInt32 version = static_cast<UInt32>(strtoul(major.c_str(), nullptr, 16)) << 8;
    version |= (static_cast<UInt32>(IntValue(parts[1])) & 0xF) << 4;
    if (parts.size() == 3)
        version |= static_cast<UInt32>(IntValue(parts[2])) & 0xF;
    return version;
}

UInt32 GetOSVersionFromPlist(const char* path) {
    if (!path)
        return 0;
    auto list = Adopt(_CFPropertyListCreateFromFile(Adopt(CFStringCreateWithUTF8(path)), kCFPropertyListImmutable));
    if (!list)
        return 0;
    // Stays 0 unless the file holds a dictionary with a string under ProductVersion that can be
    // packed; GetOSVersion takes 0 as the sign to use its fallback.
    UInt32 version = 0;
    if (CFGetTypeID(list) == CFDictionaryGetTypeID()) {
        CFTypeRef productVersion =
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(list.Get()), CFSTR("ProductVersion"));
        if (productVersion && CFGetTypeID(productVersion) == CFStringGetTypeID())
            version = PackOSVersion(static_cast<CFStringRef>(productVersion));
    }
    return version;
}

UInt32 GetOSVersion() {
    // The file is read once per process. If it is absent or yields 0, the built-in constant stands
    // in, and that choice is kept too.
    static const UInt32 version = [] {
        const char* kSystemVersionFile = "/System/Library/CoreServices/SystemVersion.plist";
        struct stat info;
        if (stat(kSystemVersionFile, &info) == 0) {
            UInt32 read = GetOSVersionFromPlist(kSystemVersionFile);
            if (read != 0)
                return read;
        }
        return kThisSystemOSVersion;
    }();
    return version;
}

// ---------------------------------------------------------------------------
// Machine ticks

void InitTickConversion() { Ticks(); }
// Multiply a difference of two GetMachineTicks values by this to get elapsed microseconds.
long double GetMicrosecondsPerTick() { return Ticks().microseconds; }
long double GetMillisecondsPerTick() { return Ticks().milliseconds; }
UInt64 GetMachineTicks() { return mach_absolute_time(); }

// ---------------------------------------------------------------------------
// Helper tools

CFURLRef CopyHelperURL(CFStringRef name, OSStatus* err) {
    // The status is optional and starts as noErr, so the paths below need to write it only on
    // failure. A URL is built without checking that the helper exists.
    if (err)
        *err = noErr;
    if (!name || CFStringGetLength(name) == 0) {
        if (err)
            *err = paramErr;
        return nullptr;
    }
    auto helpers = Adopt(_CFBundleCopyContentsItemURL(CFBundleGetMainBundle(), CFSTR("Contents/Helpers")));
    CFURLRef url = helpers ? CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, helpers, name, false) : nullptr;
    if (!url && err)
        *err = coreFoundationUnknownErr;
    return url;
}

OSStatus GetHelperPath(CFStringRef name, char* buffer, int size) {
    if (!buffer || size <= 0)
        return paramErr;
    // From here on each failure leaves an empty string in the buffer. An empty name, a missing
    // folder and a path too long for the buffer are all reported as fnfErr.
    buffer[0] = '\0';
    auto url = Adopt(CopyHelperURL(name, nullptr));
    if (!url)
        return fnfErr;
    auto path = Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    bool converted = path && CFStringGetCString(path, buffer, size, kCFStringEncodingUTF8);
    if (!converted) {
        buffer[0] = '\0';
        return fnfErr;
    }
    return noErr;
}

namespace NSBundleHelpers {

NSString* helperPath(NSBundle* bundle) {
    return bundle ? bundle->pathForContentsItem(NSSTR("Contents/Helpers")) : nullptr;
}

NSString* pathForHelper(NSBundle* bundle, NSString* name) { return pathForHelper(bundle, name, nullptr); }

NSString* pathForHelper(NSBundle* bundle, NSString* name, NSString* type) {
    if (!bundle || !name)
        return nullptr;
    NSString* file = name;
    // An empty type counts as none, so no bare dot is added to the name.
    if (type && type->length() > 0) {
        file = name->stringByAppendingPathExtension(type);
        if (!file)
            return nullptr;
    }
    NSString* path = helperPath(bundle)->stringByAppendingPathComponent(file);
    struct stat info;
    // Unlike CopyHelperURL, this answers only for something that exists. stat follows links, so a
    // link whose target is gone counts as missing.
    if (!path || stat(CFStringGetUTF8(path).c_str(), &info) != 0)
        return nullptr;
    return path;
}

}  // namespace NSBundleHelpers

bool IsXcodeRunning() { return false; }

NSURL* CopyXcodeURL() { return nullptr; }

// ---------------------------------------------------------------------------
// Environment services

void PlayAlertSound() { AudioServicesPlayAlertSound(kSystemSoundID_UserPreferredAlert); }

bool IsSoundOutputMuted() {
    // The answer is read in the C locale, whatever language the user speaks.
    std::vector<std::string> environment;
    // LC_ALL overrides the other locale variables. The inherited one is dropped before the new one
    // is added, so the child does not see two entries and possibly heed the wrong one.
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "LC_ALL=", 7) != 0)
            environment.emplace_back(*variable);
    environment.emplace_back("LC_ALL=C");
    const ChildProcessResult result = ChildProcess({"pactl", "get-sink-mute", "@DEFAULT_SINK@"})
                                          .SetSearchesPath(true)
                                          .SetEnvironment(std::move(environment))
                                          .SetStandardError(ChildStream::kDiscard)
                                          .SetTimeLimit(kMixerQueryTimeLimit)
                                          .SetOutputLimit(kMixerAnswerLimit)
                                          .Run();
    // A tool that is missing, fails or runs out of time counts as not muted.
    if (!result.ExitedWithStatusZero())
        return false;
    std::string answer = result.standardOutput;
    // The reply ends with a newline, which would defeat the exact comparison below.
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == ' '))
        answer.pop_back();
    return answer == "Mute: yes";
}

// Runs the block at once, with the depth raised so that IsInScreenUpdateBatch answers true inside
// it. Batches may nest: the depth goes 0, 1, 2 and back, with each disable paired with one enable.
// The two exception types caught below are logged and go no further, so the caller gets no sign
// that the block stopped early.
void PerformWithScreenUpdatesDisabled(const std::function<void()>& block) {
    struct StScreenUpdatesDisabled {
        // Initialized before the constructor body runs, so it holds the depth from before the
        // increment.
        int savedDepth = gScreenUpdateBatchDepth;
        StScreenUpdatesDisabled() {
            DisableScreenUpdates();
            ++gScreenUpdateBatchDepth;
        }
        ~StScreenUpdatesDisabled() {
            gScreenUpdateBatchDepth = savedDepth;
            EnableScreenUpdates();
        }
    } batch;
    // The guard sits outside the try, so updates are still disabled while a handler logs. An
    // exception of another type passes on to the caller, and unwinding restores the depth and
    // updates.
    try {
        if (block)
            block();
    } catch (Exception& exception) {
        exception.Log(true);
    } catch (NSException* exception) {
        auto text = Adopt(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@"), exception));
        SystemLog(CFStringGetUTF8(text));
    }
}

bool IsInScreenUpdateBatch() { return gScreenUpdateBatchDepth != 0; }
