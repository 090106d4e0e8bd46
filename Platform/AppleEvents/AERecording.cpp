#include "AppleEvents/AERecording.h"

#include <utility>

namespace {

AERecorder& Recorder() {
    static AERecorder recorder;
    return recorder;
}

}  // namespace

AERecorder AESetRecorder(AERecorder recorder) { return std::exchange(Recorder(), std::move(recorder)); }

void AEHandToRecorder(const AppleEvent& event) {
    // A copy, so that a recorder may detach itself while it runs.
    if (AERecorder recorder = Recorder())
        recorder(event);
}
