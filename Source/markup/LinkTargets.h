#pragma once
// What a markup document offers to links: the href of its base element
// (looked for before the body start tag), and its link targets: in mode 0
// the ids and names of anchors and div elements, in mode 1 those of image
// maps, in mode 2 every id and the names of anchors. The text is only read.

#include "markup/SGMLParser.h"

#include <optional>
#include <vector>

enum : SInt32 {
    kLinkTargetsNamedAnchors = 0,
    kLinkTargetsImageMaps = 1,
    kLinkTargetsAll = 2,
};

// The base element's href; none when there is none (or a base element without href).
std::optional<std::u16string> FindBaseHREF(const UniChar* text, SInt32 length);
// The targets in document order (with addHash each as "#" + name); *err the scan's result.
std::vector<std::u16string> CollectLinkTargets(SInt32 length, const UniChar* text, SInt32 mode, OSErr* err,
                                               bool addHash = false);
