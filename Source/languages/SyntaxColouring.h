#pragma once
// Colouring the text of one drawn segment: each stretch gets the colour of
// its run's kind in the run's language; stretches of plain code are split
// into words that are looked up as keywords (and as indexed symbols); then
// the highlighted ranges that lie wholly inside the segment, or cover it, are
// put back into the plain text colour. Main thread (text drawing). The
// storage owns the runs and the module; nothing here is kept but one shared
// word-character table and the language it was filled for.

#include "Graphics/NSColor.h"
#include "CoreFoundation/CFSet.h"

#include <functional>
#include <vector>

class CFoldList;
class CTextStorage;

// Colours [start, start + length) of the segment (offsets from its start);
// force paints even the plain text colour.
using SegmentPainter = std::function<void(SInt32 start, SInt32 length, NSColor* color, bool force)>;

struct SegmentHighlight {
    SInt32 start;  // text offsets
    SInt32 end;
};

// The segment [segmentStart, segmentStart + length) of the storage's text.
// Words are read through the visible text: the collapsed folds of the pane
// drawing it (null: none) end a word, so hidden text never joins one.
void ColourTextSegment(CTextStorage* storage, SInt32 segmentStart, SInt32 length, CFSetRef indexedSymbols,
                       const std::vector<SegmentHighlight>& highlights, NSColor* plainColor,
                       const SegmentPainter& paint, const CFoldList* collapsedFolds = nullptr);

// Makes the storage's panes colour every segment they draw (the engine's
// segment-drawing hook).
void InstallSyntaxColouring(CTextStorage* storage);
// Makes every storage created from now on colour its segments so.
void InstallSyntaxColouringForNewStorages();
