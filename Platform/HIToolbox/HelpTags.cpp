#include "HIToolbox/HelpTags.h"

namespace {

constexpr OSType kHelpCreator = 'HMgr';
constexpr OSType kHelpCallbackTag = 'ccbk';

Duration gTagDelay = 500;

}  // namespace

OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentUPP callback) {
    if (!control)
        return paramErr;
    if (!callback) {
        RemoveControlProperty(control, kHelpCreator, kHelpCallbackTag);
        return noErr;
    }
    return SetControlProperty(control, kHelpCreator, kHelpCallbackTag, sizeof callback, &callback);
}

OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentUPP* outCallback) {
    if (!control || !outCallback)
        return paramErr;
    *outCallback = nullptr;
    ByteCount size = 0;
    const OSStatus status =
        GetControlProperty(control, kHelpCreator, kHelpCallbackTag, sizeof *outCallback, &size, outCallback);
    return status == errControlPropertyNotFound ? OSStatus(noErr) : status;
}

OSStatus HMRequestControlHelpContent(ControlRef control, Point globalMouse, HMContentProvidedType* outProvided,
                                     HMHelpContentRec* outContent) {
    if (!control || !outProvided || !outContent)
        return paramErr;
    *outProvided = kHMContentNotProvided;
    *outContent = HMHelpContentRec();
    HMControlContentUPP callback = nullptr;
    if (OSStatus status = HMGetControlContentCallback(control, &callback))
        return status;
    if (!callback)
        return noErr;
    return callback(control, globalMouse, kHMSupplyContent, outProvided, outContent);
}

OSStatus HMDisposeControlHelpContent(ControlRef control, HMHelpContentRec* content) {
    if (!control || !content)
        return paramErr;
    HMControlContentUPP callback = nullptr;
    HMGetControlContentCallback(control, &callback);
    if (!callback)
        return noErr;
    HMContentProvidedType provided = kHMContentNotProvided;
    return callback(control, Point{0, 0}, kHMDisposeContent, &provided, content);
}

OSStatus HMInstallWindowContentCallback(WindowRef window, HMWindowContentUPP callback) {
    if (!window)
        return errInvalidWindowRef;
    if (!callback) {
        const OSStatus status = RemoveWindowProperty(window, kHelpCreator, kHelpCallbackTag);
        return status == errWindowPropertyNotFound ? OSStatus(noErr) : status;
    }
    return SetWindowProperty(window, kHelpCreator, kHelpCallbackTag, sizeof callback, &callback);
}

OSStatus HMGetWindowContentCallback(WindowRef window, HMWindowContentUPP* outCallback) {
    if (!window)
        return errInvalidWindowRef;
    if (!outCallback)
        return paramErr;
    *outCallback = nullptr;
    ByteCount size = 0;
    HMWindowContentUPP callback = nullptr;
    const OSStatus status = GetWindowProperty(window, kHelpCreator, kHelpCallbackTag, sizeof callback, &size, &callback);
    if (status == errWindowPropertyNotFound)
        return noErr;
    if (status == noErr && size == sizeof callback)
        *outCallback = callback;
    return status;
}

OSStatus HMRequestWindowHelpContent(WindowRef window, Point globalMouse, HMContentProvidedType* outProvided,
                                    HMHelpContentRec* outContent) {
    if (!outProvided || !outContent)
        return paramErr;
    *outProvided = kHMContentNotProvided;
    *outContent = HMHelpContentRec();
    HMWindowContentUPP callback = nullptr;
    if (OSStatus status = HMGetWindowContentCallback(window, &callback))
        return status;
    if (!callback)
        return noErr;
    return callback(window, globalMouse, kHMSupplyContent, outProvided, outContent);
}

OSStatus HMDisposeWindowHelpContent(WindowRef window, HMHelpContentRec* content) {
    if (!content)
        return paramErr;
    HMWindowContentUPP callback = nullptr;
    if (OSStatus status = HMGetWindowContentCallback(window, &callback))
        return status;
    if (!callback)
        return noErr;
    HMContentProvidedType provided = kHMContentNotProvided;
    return callback(window, Point{0, 0}, kHMDisposeContent, &provided, content);
}

OSStatus HMSetTagDelay(Duration delay) {
    if (delay < 0)
        return paramErr;
    gTagDelay = delay;
    return noErr;
}

OSStatus HMGetTagDelay(Duration* outDelay) {
    if (!outDelay)
        return paramErr;
    *outDelay = gTagDelay;
    return noErr;
}
