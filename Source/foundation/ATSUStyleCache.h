#pragma once
// The per-pane cache of ATSUI styles keyed by colour: a mutable dictionary
// that a text pane owns, key the NSColor, value an NSValue holding an
// ATSUStyle that the cache owns. The pane flushes it when its colours change
// and disposes of it with the pane. Main thread only.

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFDictionary.h"
#include "Graphics/ATSUnicode.h"

#include <functional>

// Sets up a new style for the colour in place of the plain colour attribute.
using ATSUStyleCustomizer = std::function<void(ATSUStyle style, const NSColor* color)>;

// A new empty cache (+1).
CFMutableDictionaryRef CreateATSUStyleCache();
// 0 for a nil colour or cache; the cached style for an equal colour; else a
// new style (0 when it cannot be made) set up by the customizer, or without
// one given the colour as its RGB-alpha attribute (tag 288), then cached.
// The style belongs to the cache.
ATSUStyle GetATSUStyleForColor(CFMutableDictionaryRef cache, const NSColor* color,
                               const ATSUStyleCustomizer& customizer = nullptr);
// Disposes every cached style and empties the cache.
void FlushATSUStyleCache(CFMutableDictionaryRef cache);
// Flushes the cache and releases it; nothing escapes.
void DisposeATSUStyleCache(CFMutableDictionaryRef cache) noexcept;
