// Zap Gremlins: the core over UTF-16 text and the 'ZapG' event, whose core
// runs on its own task under a progress sheet.

#include "transforms/ZapGremlins.h"

#include "foundation/EntityEncoding.h"
#include "foundation/Exception.h"
#include "scripting/CAERecord.h"
#include "transforms/TextCommandTask.h"

#include <cstdio>
#include <string>

namespace {

// A replacement is at most this many units; a longer one is cut.
constexpr size_t kLongestReplacement = 16;
// The output grows in steps of this many bytes; progress every this many characters.
constexpr size_t kGrowthUnits = 1048576 / sizeof(char16_t);
// All 20 low bits set, so (i & mask) is 0 exactly at multiples of 1048576: at 0, 1048576, 2097152
// and so on. This works only while the step is a power of two.
constexpr long kProgressMask = (1L << 20) - 1;

// Atomic because the application installs the provider while AppendCode may be reading it on the
// task that runs Zap.
std::atomic<ASCIIEquivalentProvider> gASCIIEquivalent{nullptr};

// Judges one UTF-16 unit at a time, so a character above U+FFFF counts as two gremlins. U+0000
// belongs to the nulls alone, and a carriage return (13) is a control. The two modifier bits have
// no influence here.
bool IsGremlin(UniChar c, UInt32 kinds) {
    if (c == 0 && (kinds & kGremlinNulls))
        return true;
    if ((kinds & kGremlinControls) && ((c >= 1 && c <= 31 && c != u'\t' && c != u'\n') || c == 127))
        return true;
    return (kinds & kGremlinNonASCII) && c >= 128;
}

void AppendASCII(std::u16string& out, const char* text) {
    for (; *text; ++text)
        out.push_back(char16_t(static_cast<unsigned char>(*text)));
}

// "\0x" and two hexadecimal digits below U+0100, four from there up; or the
// character's ASCII equivalent when asked for and there is one.
void AppendCode(std::u16string& out, UniChar c, UInt32 kinds) {
    // The pointer is loaded once into a local, so the one tested is the one called. A count of 0
    // means no equivalent and falls through to the code.
    if (kinds & kGremlinUseASCIIEquivalent)
        if (ASCIIEquivalentProvider provider = gASCIIEquivalent.load()) {
            UniChar equivalent[kLongestReplacement];
            if (unsigned count = provider(c, equivalent, kLongestReplacement)) {
                out.append(reinterpret_cast<const char16_t*>(equivalent), count);
                return;
            }
        }
    char code[16];
    // U+0007 gives \0x07, U+00E9 gives \0xE9 and U+2019 gives \0x2019. The longest is 7 units,
    // well inside the buffer.
    std::snprintf(code, sizeof code, c < 0x100 ? "\\0x%02X" : "\\0x%04X", unsigned(c));
    AppendASCII(out, code);
}

// The named entity with kGremlinNamedEntities, else the decimal one; a
// character the table lacks as "&#x" hexadecimal ";".
void AppendEntity(std::u16string& out, UniChar c, UInt32 kinds) {
    // One pool for each character keeps temporary objects from piling up over a long text. The
    // entity has to be copied into out before the pool goes away at the end of the function.
    NSAutoreleasePool pool;
    const EntityTable* table = GetEntityTable();
    const int method = (kinds & kGremlinNamedEntities) ? kEntityMethodNamed : kEntityMethodDecimal;
    // A missing table is handled like a missing entry: both end in the hexadecimal form, for
    // example &#x2019; for U+2019.
    NSString* entity = table ? table->EntityForCharacter(c, method, true) : nullptr;
    if (!entity) {
        char code[16];
        std::snprintf(code, sizeof code, "&#x%X;", unsigned(c));
        AppendASCII(out, code);
        return;
    }
    out += CFStringGetU16(entity);
}

void AppendReplacement(std::u16string& out, UniChar c, UInt32 kinds, OSType action, UniChar replacement) {
    const size_t before = out.size();
    // There is no default case because Zap has already refused unknown actions.
    switch (action) {
    case kZapDelete: break;
    case kZapReplaceWithCharacter: out.push_back(char16_t(replacement)); break;
    case kZapReplaceWithCode: AppendCode(out, c, kinds); break;
    case kZapReplaceWithEntity: AppendEntity(out, c, kinds); break;
    }
    // Zap reserves room for 16 units before each character and relies on this limit. A 20-unit
    // entity keeps its first 16 units and so loses its closing semicolon.
    if (out.size() - before > kLongestReplacement)
        out.resize(before + kLongestReplacement);
}

// Must list the same actions as the switch in AppendReplacement; one added only there would be
// refused by Zap with paramErr.
bool IsKnownAction(OSType action) {
    return action == kZapDelete || action == kZapReplaceWithCharacter || action == kZapReplaceWithCode ||
           action == kZapReplaceWithEntity;
}

// The zapped text into out; userCanceledErr when cancel is set, paramErr for an unknown action.
OSErr Zap(std::u16string& out, long length, const UniChar* chars, UInt32 kinds, OSType action, UniChar replacement,
          bool* changed, MPQueueID progress, const std::atomic<bool>* cancel) {
    *changed = false;
    // Checked before the loop, so an unknown action fails even when the text holds no gremlins.
    if (!IsKnownAction(action))
        return paramErr;
    // A short text reserves its own length, a long one no more than 524288 units at first.
    out.reserve(std::min(size_t(length), kGrowthUnits));
    PostTextCommandProgress(progress, kTextCommandProgressMaximum, length);
    for (long i = 0; i < length; ++i) {
        // Relaxed order is enough, since the flag only says stop and no other data is published
        // through it.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return userCanceledErr;
        if ((i & kProgressMask) == 0)
            PostTextCommandProgress(progress, kTextCommandProgressPosition, i);
        // Tested before each character, so there is room for the longest replacement left by
        // AppendReplacement. More is requested 524288 units (1 MiB) beyond the present capacity.
        if (out.capacity() - out.size() < kLongestReplacement)
            out.reserve(out.capacity() + kGrowthUnits);
        const UniChar c = chars[i];
        if (!IsGremlin(c, kinds)) {
            out.push_back(char16_t(c));
            continue;
        }
        *changed = true;
        AppendReplacement(out, c, kinds, action, replacement);
    }
    // The loop reports only at multiples of 2^20, so this last post brings the position up to the
    // maximum.
    PostTextCommandProgress(progress, kTextCommandProgressPosition, length);
    return noErr;
}

// The kinds the event's booleans choose.
UInt32 KindsOf(const CAERecord& parameters) {
    const auto flag = [&](AEKeyword key) { return parameters.GetBoolean(key, false, kAEFlagQuiet); };
    // Zapping controls includes nulls, whatever the null flag says; that flag is consulted only
    // when controls are not asked for.
    UInt32 kinds = flag(keyZapControls) ? UInt32(kGremlinNulls | kGremlinControls)
                   : flag(keyZapNulls)  ? UInt32(kGremlinNulls)
                                        : 0u;
    if (flag(keyZapNonASCII))
        kinds |= kGremlinNonASCII;
    if (flag(keyZapUseASCIIEquivalent))
        kinds |= kGremlinUseASCIIEquivalent;
    if (flag(keyZapNamedEntities))
        kinds |= kGremlinNamedEntities;
    return kinds;
}

// The 'Zpch' character; raises the read's error when it is missing, paramErr when empty.
UniChar ReplacementOf(const CAERecord& parameters) {
    // Read without the quiet flag, as the replacement is required for this action.
    const ObjectRef<CFStringRef> text = Adopt(parameters.CopyCFString(keyZapReplacement, 0));
    if (!text || CFStringGetLength(text.Get()) < 1)
        RaiseOSErr(CODE_LOCATION, text ? OSStatus(paramErr) : OSStatus(errAEDescNotFound));
    // Only the first UTF-16 unit counts: "ab" replaces with "a".
    return CFStringGetCharacterAtIndex(text.Get(), 0);
}

}  // namespace

void SetASCIIEquivalentProvider(ASCIIEquivalentProvider provider) { gASCIIEquivalent = provider; }
ASCIIEquivalentProvider GetASCIIEquivalentProvider() { return gASCIIEquivalent.load(); }

CFStringRef ZapGremlinsWithProgress(long length, const UniChar* chars, UInt32 kinds, OSType action,
                                    UniChar replacement, bool* changed, MPQueueID progressQueue,
                                    const std::atomic<bool>* cancel, OSErr* err) {
    std::u16string out;
    // Running out of memory while the output grows becomes an error code here, since callers of
    // this function expect err and null, not an exception.
    try {
        *err = Zap(out, length, chars, kinds, action, replacement, changed, progressQueue, cancel);
    } catch (const std::bad_alloc&) {
        *err = memFullErr;
    }
    // Partial output is dropped. *changed may already be true by now, so it means something only
    // when err is noErr.
    if (*err)
        return nullptr;
    CFStringRef result = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(out.data()),
                                                      CFIndex(out.size()));
    if (!result)
        *err = memFullErr;
    return result;
}

CFStringRef ZapGremlins(const UniChar* chars, long length, UInt32 kinds, OSType action, UniChar replacement,
                        bool* changed, OSErr* err) {
    // With no progress queue and no cancel flag the work runs to its end on the calling thread.
    return ZapGremlinsWithProgress(length, chars, kinds, action, replacement, changed, kInvalidID, nullptr, err);
}

OSErr HandleZapGremlinsEvent(const AppleEvent& event, AppleEvent& reply, CAEText* target) {
    return RunTextCommand([&] {
        const bool replyWanted = TextCommandReplyWanted(event);
        const TextCommandText text =
            TextCommandText::Read(event, target, TextCommandText::StringLineBreaks::converted);
        const CAERecord& parameters = CAERecord::Over(event);
        const UInt32 kinds = KindsOf(parameters);
        // The modifier bits alone choose no gremlins. The text is then answered as unchanged,
        // without starting a task or reading the action.
        if (!(kinds & (kGremlinNulls | kGremlinControls | kGremlinNonASCII))) {
            text.Answer(reply, replyWanted, nullptr, text.Characters(), false);
            return;
        }
        const OSType action = parameters.GetEnum(keyZapAction, kZapDelete, kAEFlagQuiet);
        // The character is read only for the action that needs it, and before the task starts, so
        // a missing one fails without showing a sheet.
        const UniChar replacement = action == kZapReplaceWithCharacter ? ReplacementOf(parameters) : 0;
        const std::u16string& source = text.Characters();
        std::u16string result;
        bool changed = false;
        // The task works on source, result and changed by reference; they are used again only
        // after the call has returned its status.
        const OSStatus status = RunTextCommandTask(
            CFSTR("Zapping Gremlins\u2026"), SInt32(source.size()),
            [&](MPQueueID progress, const std::atomic<bool>& cancel) -> OSStatus {
                return Zap(result, long(source.size()), reinterpret_cast<const UniChar*>(source.data()), kinds,
                           action, replacement, &changed, progress, &cancel);
            });
        if (status)
            RaiseOSErr(CODE_LOCATION, status);
        // Reached only on success, so a cancel or an error leaves the target as it was.
        text.Answer(reply, replyWanted, CFSTR("Zap"), result, changed);
    });
}
