#pragma once
// PETextEngineSettings: the process-wide settings of the text engine, read
// and set together: whether the yen sign and the backslash are exchanged on
// typing, and the font-smoothing thresholds (fonts of that size or smaller
// are drawn without antialiasing; -1 smooths every size).

#include "CoreFoundation/CFBase.h"

struct PETextEngineSettings {
    bool yenExchange = false;
    SInt16 fixedWidthSmoothingThreshold = -1;
    SInt16 proportionalSmoothingThreshold = -1;
};

void PEGetTextEngineSettings(PETextEngineSettings* settings);
void PESetTextEngineSettings(const PETextEngineSettings* settings);
// Whether a font of that size and pitch is drawn antialiased.
bool PEShouldAntialiasFont(CGFloat pointSize, bool fixedPitch);
