#pragma once
// Who the application is and where it runs: its name, build and versions,
// the system version, the machine clock's tick factors, its helper tools,
// and a few services of the running environment.

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"

#include <functional>

// ---------------------------------------------------------------------------
// Identity and resources.

// The product name "Quillet" (a retained reference to the kept string).
CFStringRef CopyApplicationName();

// The item with its first "@" replaced by the product name.
CFStringRef CFStringCreateFromStringListResourceWithAppName(CFAllocatorRef allocator, SInt16 list, SInt16 index);
// A text with its first "@" replaced by the product name (+1).
CFStringRef CFStringCreateByInsertingAppName(CFStringRef text);
// The item as a length-prefixed record, clipped to 255 units; true when not empty.
bool GetStringListResourceAsHFSUniStr255WithAppName(HFSUniStr255* out, SInt16 list, SInt16 index);
bool GetStringListResourceAsHFSUniStr255(HFSUniStr255* out, SInt16 list, SInt16 index);
// The main bundle's localized string for the key (default "") used as a format.
CFStringRef CopyLocalizedFormattedString(CFStringRef key, CFStringRef table, ...);

// The Info.plist's "com.orvane.ProductBuildNumber" (not owned), or null.
CFStringRef GetProductBuildNumberString();
// Zeroes the buffer, then writes the build number as ASCII; false when it is
// missing or does not fit.
bool CopyProductBuildNumberCString(char* buffer, int length);
// The build number's value; 0 when missing.
SInt32 GetProductBuildNumber();
// The Info.plist's "com.orvane.MarketingVersion" (not owned), or null.
CFStringRef GetMarketingVersion();
// The first two parts of the marketing version ("3.1.4" -> "3.1"); a version
// of fewer than three parts is its own short form. Kept.
NSString* GetShortMarketingVersion();
// The same rule for any version text (+1; null for null).
CFStringRef CFStringCreateShortVersion(CFStringRef version);
// True when the build number is odd (a missing one counts as 0).
bool IsPrereleaseBuild();

// The text of a packed ("vers") version: "3.1.4d3", "3.1".
CFStringRef CopyVersionString(UInt32 packedVersion);
// The bundle's packed version (isPacked true), else its version key read as a
// number (isPacked false); 0 when neither is usable.
UInt32 GetBundleVersionNumber(CFBundleRef bundle, bool* isPacked);

// The system version as 0xMMmb, made once.
UInt32 GetOSVersion();
// The same read from a SystemVersion.plist at the path; 0 when it cannot be.
UInt32 GetOSVersionFromPlist(const char* path);
// The packing of a "ProductVersion" text: "10.11.6" -> 0x10B6; 0 unless it
// has two or three parts.
UInt32 PackOSVersion(CFStringRef productVersion);
// What this system answers: it is not a Mac, and every feature that asks
// for a newer Mac system is present here.
constexpr UInt32 kThisSystemOSVersion = 0x10F0;

// ---------------------------------------------------------------------------
// Machine ticks.

// Makes the tick factors once; called from the program entry.
void InitTickConversion();
long double GetMicrosecondsPerTick();
long double GetMillisecondsPerTick();
// The machine clock in ticks (monotonic).
UInt64 GetMachineTicks();

// ---------------------------------------------------------------------------
// Helper tools and developer tools.

// The helper of that name in the bundle's Helpers folder (+1), or null:
// paramErr for a null or empty name, coreFoundationUnknownErr when no URL can be made.
CFURLRef CopyHelperURL(CFStringRef name, OSStatus* err);
// Its path as UTF-8 in the buffer; "" and fnfErr when that fails.
OSStatus GetHelperPath(CFStringRef name, char* buffer, int size);

// The helper methods of NSBundle.
namespace NSBundleHelpers {
// The bundle's "Contents/Helpers" folder.
NSString* helperPath(NSBundle* bundle);
NSString* pathForHelper(NSBundle* bundle, NSString* name);
// nil for a nil name or when no file is there; a non-empty type is added as
// the extension.
NSString* pathForHelper(NSBundle* bundle, NSString* name, NSString* type);
}  // namespace NSBundleHelpers

// No developer tools of that kind run on this system: false and nil.
bool IsXcodeRunning();
NSURL* CopyXcodeURL();

// ---------------------------------------------------------------------------
// Environment services (main thread).

// The user's alert sound: the system's beep.
void PlayAlertSound();
// Whether the default sound output is muted, as the PulseAudio (or PipeWire)
// command `pactl get-sink-mute @DEFAULT_SINK@` tells, run from PATH for at
// most two seconds. Without pactl, or when it fails, times out or answers
// something else than "Mute: yes" / "Mute: no", there is no mixer this program
// can ask, and sound is taken as on (false): a beep too many is better than an
// alert the user never hears.
bool IsSoundOutputMuted();
// Runs the block with screen updates off; an error record or NSException it
// throws is logged and swallowed, anything else passes on. Updates are on
// again on every way out.
void PerformWithScreenUpdatesDisabled(const std::function<void()>& block);
bool IsInScreenUpdateBatch();
