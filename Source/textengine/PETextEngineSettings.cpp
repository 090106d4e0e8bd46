/*
 * Holds one process-wide settings record behind a mutex and copies it whole in or out, so a reader
 * never sees half of an update. The antialiasing test works on such a copy.
 */
#include "textengine/PETextEngineSettings.h"

#include <mutex>

namespace {

std::mutex& SettingsLock() {
    static std::mutex lock;
    return lock;
}

PETextEngineSettings& Settings() {
    static PETextEngineSettings settings;
    return settings;
}

}  // namespace

void PEGetTextEngineSettings(PETextEngineSettings* settings) {
    if (!settings)
        return;
    std::lock_guard<std::mutex> hold(SettingsLock());
    *settings = Settings();
}

void PESetTextEngineSettings(const PETextEngineSettings* settings) {
    if (!settings)
        return;
    std::lock_guard<std::mutex> hold(SettingsLock());
    Settings() = *settings;
}

bool PEShouldAntialiasFont(CGFloat pointSize, bool fixedPitch) {
    PETextEngineSettings settings;
    PEGetTextEngineSettings(&settings);
    SInt16 threshold = fixedPitch ? settings.fixedWidthSmoothingThreshold : settings.proportionalSmoothingThreshold;
    // With a threshold of 12, size 12 is not smoothed but 12.5 is.
    return threshold < 0 || pointSize > threshold;
}
