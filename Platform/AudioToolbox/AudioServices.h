#pragma once
// System sounds: the user's alert sound is the desktop's beep.

#include "CoreFoundation/CFBase.h"

using SystemSoundID = UInt32;
constexpr SystemSoundID kSystemSoundID_UserPreferredAlert = 0x00001000;

void AudioServicesPlayAlertSound(SystemSoundID sound);
