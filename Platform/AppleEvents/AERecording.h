#pragma once
// The script recorder's side of sending: an event sent with kAEDontExecute
// is never handled; it is handed to the recorder that is attached, if any,
// so that a recorder writes what the user did without it being done twice.

#include "AppleEvents/AEDataModel.h"

#include <functional>

using AERecorder = std::function<void(const AppleEvent& event)>;

// Attaches the recorder (an empty one detaches); answers the previous one.
// Main thread only.
AERecorder AESetRecorder(AERecorder recorder);
// Hands the event to the recorder; nothing without one.
void AEHandToRecorder(const AppleEvent& event);
