/*
 * Keeps one process-wide copy of the settings, whose function pointers are null until
 * SetTextViewFindSettings replaces them.
 */
#include "textview/TextViewFindSettings.h"

namespace {

TextViewFindSettings& Installed() {
    static TextViewFindSettings settings;
    return settings;
}

}  // namespace

void SetTextViewFindSettings(const TextViewFindSettings& settings) { Installed() = settings; }

const TextViewFindSettings& GetTextViewFindSettings() { return Installed(); }
