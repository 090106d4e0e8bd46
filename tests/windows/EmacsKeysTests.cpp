// The Emacs key maps: keys looked up through their prefixes, commands
// translated, key events read as the maps name them (real key presses in a
// window), and the maps edited: unbinding a prefix renumbers the maps behind.

#include "windows/CEmacsKeys.h"

#include "HIToolbox/CarbonEventTargets.h"
#include "HIToolbox/HIViewExtras.h"
#include "HIToolbox/KeyModifiers.h"
#include "HIToolbox/MacWindows.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows the keys through their prefixes from the root: the final entry.
UInt16 LookupSequence(const CEmacsKeys& keys, std::vector<UInt8> sequence) {
    // entry starts at 0, the value for an unbound key, so an empty sequence also gives 0.
    UInt16 map = CEmacsKeys::kRootMap, entry = 0;
    for (UInt8 key : sequence) {
        entry = keys.Lookup(map, key);
        // A command or an unbound key ends the walk, and keys after it are ignored. For {24, 19},
        // key 24 gives 0x8001, which has the flag and becomes the next map; key 19 in that map
        // gives 26, which is returned. A sequence ending on a prefix returns the map reference.
        if (!(entry & CEmacsKeys::kMapFlag))
            return entry;
        map = entry;
    }
    return entry;
}

}  // namespace

TEST(EmacsKeys, KeysAreLookedUpThroughTheirPrefixesAndTranslated) {
    CEmacsKeys keys;
    ASSERT_EQ(keys.LoadDefaultBindings(), noErr);
    // A control key is given by its control code, the letter's place in the alphabet: C-x is 24,
    // C-s is 19. Unbound sequences expect 0 throughout, since entry 0 translates to command 0 and
    // kind 0.
    struct Case {
        std::vector<UInt8> keys;
        UInt16 entry;
        UInt32 command;
        UInt32 kind;
    } cases[] = {
        {{24, 19}, 26, 'save', 5},   // C-x C-s
        {{24, 3}, 24, 'quit', 5},    // C-x C-c
        {{27, 'F'}, 8, 2608, 1},     // Esc F
        {{27, 'T'}, 34, 304, 1},     // Esc T: searched after 18
        {{21}, 19, 2619, 12},        // C-u starts a repeat count
        {{7}, 10, 2610, 6},          // C-g beeps, runs once
        {{23}, 21, 'cut ', 5},
        {{27, 'Z'}, 0, 0, 0},        // not bound
        {{24, 24}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const UInt16 entry = LookupSequence(keys, c.keys);
        EXPECT_EQ(entry, c.entry) << int(c.keys.back());
        UInt32 kind = 0;
        EXPECT_EQ(GetEmacsCommand(entry, &kind), c.command) << entry;
        EXPECT_EQ(kind, c.kind) << entry;
    }
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 24), 0x8001);
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 200), 0) << "key codes of 128 and above are never bound";
    EXPECT_EQ(keys.Lookup(0x8003, 1), 0) << "no such map";
    EXPECT_EQ(keys.Lookup(1, 1), 0) << "not a map reference";
    // An error set on the maps sticks: lookups find nothing, even for a key that was bound a
    // moment ago, and loading returns that same error.
    keys.SetStatus(memFullErr);
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 24), 0);
    EXPECT_EQ(keys.LoadDefaultBindings(), memFullErr);
}

TEST(EmacsKeys, EditingTheMapsKeepsTheReferencesInStep) {
    CEmacsKeys keys;
    ASSERT_EQ(keys.LoadDefaultBindings(), noErr);
    UInt16 made = 0;
    // The default bindings hold the root, 0x8001 for C-x and 0x8002 for Escape, so the new map
    // takes the next reference.
    ASSERT_EQ(keys.MakePrefixKey(CEmacsKeys::kRootMap, 1, &made), noErr);
    EXPECT_EQ(made, 0x8003);
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 1), 0x8003) << "replaces command 1 of C-a";
    CEmacsKeys::BindingIterator at;
    ASSERT_TRUE(keys.FindKeyForMap(0x8003, &at));
    EXPECT_EQ(at.mapRef, CEmacsKeys::kRootMap);
    EXPECT_EQ(at.key, 1);
    // 7 is a plain command number without the map flag. The refused call leaves the key's earlier
    // binding in place.
    EXPECT_EQ(keys.BindKey(CEmacsKeys::kRootMap, 2, 7), paramErr) << "only map references";
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 2), 2);

    // Four maps become three. Those behind the removed 0x8001 move down by one, Escape from 0x8002
    // to 0x8001 and C-a from 0x8003 to 0x8002, and the root's references have to follow them.
    ASSERT_EQ(keys.Unbind(CEmacsKeys::kRootMap, 24), noErr);  // C-x and its map go
    EXPECT_EQ(keys.CountMaps(), 3);
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 24), 0);
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 27), 0x8001) << "the Escape map moved down";
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 1), 0x8002);
    EXPECT_EQ(LookupSequence(keys, {27, 'F'}), 8);

    // Maps bound to each other are deleted once each.
    ASSERT_EQ(keys.BindKey(0x8002, 5, 0x8001), noErr);
    // The two maps now refer to each other through key 5. Unbinding Escape removes 0x8001 and,
    // through it, 0x8002, whose reference back must not delete the first map again. Three maps
    // become one, the root.
    ASSERT_EQ(keys.BindKey(0x8001, 5, 0x8002), noErr);
    ASSERT_EQ(keys.Unbind(CEmacsKeys::kRootMap, 27), noErr);
    EXPECT_EQ(keys.CountMaps(), 1);
    EXPECT_EQ(keys.Lookup(CEmacsKeys::kRootMap, 1), 0) << "a reference to a removed map is cleared";
    CEmacsKeys::BindingIterator search;
    EXPECT_TRUE(keys.FindBinding(2, &search));
    EXPECT_EQ(search.key, 2);
    EXPECT_FALSE(keys.FindBinding(2, &search)) << "each call starts after the last position";
}

TEST(EmacsKeys, KeyPressesAreReadAsControlCodesOrUpperCaseCharacters) {
    QDRect bounds = {100, 100, 300, 400};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window), noErr);
    ShowWindow(window);
    SelectWindow(window);
    struct Read {
        UniChar character;
        UInt8 code;
        bool control;
    };
    // The handler is a plain function and cannot capture, so it reaches this vector through its
    // data pointer. The vector has to outlive the handler.
    std::vector<Read> read;
    static const EventTypeSpec kKeys[] = {{kEventClassKeyboard, kEventRawKeyDown}};
    EventHandlerRef handler = nullptr;
    InstallWindowEventHandler(
        window,
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            // Starts from zeros, so a field the reader does not fill in compares as 0.
            Read r{};
            r.control = ReadEmacsKeyEvent(event, &r.character, &r.code);
            static_cast<std::vector<Read>*>(data)->push_back(r);
            return noErr;
        },
        1, kKeys, &read, &handler);
    // Control with x should read as code 24, and a plain lower-case f as the character F with code
    // 0.
    PlatformDeliverKey(window, 'x', controlKey, true);
    PlatformDeliverKey(window, 'f', 0, true);
    testsupport::RunMainLoopFor(std::chrono::milliseconds(50));
    // Stops the test here if a key is missing, since the checks below index both entries.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0].control);
    EXPECT_EQ(read[0].code, 24);
    EXPECT_FALSE(read[1].control);
    EXPECT_EQ(read[1].character, 'F');
    EXPECT_EQ(read[1].code, 0);
    RemoveEventHandler(handler);
    ReleaseWindow(window);
}
