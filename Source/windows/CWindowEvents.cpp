// The Carbon event handling of a window: the guarded callback the toolbox
// calls and the dispatcher behind it.

#include "windows/CWindow.h"

#include "Foundation/NSException.h"
#include "controls/WindowContentCoordinates.h"
#include "foundation/AppIdentity.h"
#include "foundation/Backtrace.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "scripting/MAEWindowManager.h"
#include "windows/WindowReference.h"

namespace {

constexpr OSStatus kUserCanceled = -128;

}  // namespace

void CWindow::InstallWindowEventHandler() {
    if (fWindowEventHandler || !windowRef)
        return;
    static const EventTypeSpec kEvents[] = {
        {kEventClassKeyboard, kEventRawKeyDown},          {kEventClassKeyboard, kEventRawKeyRepeat},
        {kEventClassWindow, kEventWindowActivated},       {kEventClassWindow, kEventWindowDeactivated},
        {kEventClassWindow, kEventWindowFocusAcquired},   {kEventClassWindow, kEventWindowFocusRelinquish},
        {kEventClassWindow, kEventWindowGetClickActivation}, {kEventClassWindow, kEventWindowClose},
    };
    if (OSStatus status = ::InstallWindowEventHandler(windowRef, EventHandler, GetEventTypeCount(kEvents),
                                                      kEvents, this, &fWindowEventHandler))
        RaiseOSErr(CODE_LOCATION, status);
}

void CWindow::RemoveWindowEventHandler() {
    if (!fWindowEventHandler)
        return;
    RemoveEventHandler(fWindowEventHandler);
    fWindowEventHandler = nullptr;
}

// The guard between the toolbox and the window: nothing thrown gets through.
OSStatus CWindow::EventHandler(EventHandlerCallRef call, EventRef event, void* userData) {
    auto* self = static_cast<CWindow*>(userData);
    OSStatus result = eventNotHandledErr;
    try {
        result = self->HandleEvent(call, event);
    } catch (NSException* exception) {
        DebugLogAppendString(kDebugLogAtOnce, CFSTR("CWindow::EventHandler caught an unexpected NSException."));
        DebugLogAppendString(kDebugLogAtOnce, exception ? exception->description() : CFSTR("(null)"));
        LogBacktrace();
        result = eventNotHandledErr;
    } catch (const Exception& exception) {
        DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("%@"), CFSTR("CWindow::EventHandler caught an unexpected exception."));
        exception.Log(true);
        result = exception.GetError();
    }
    return result;
}

OSStatus CWindow::HandleEvent(EventHandlerCallRef, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    if (GetEventClass(event) == kEventClassKeyboard)
        return HandleRawKey(event);
    switch (kind) {
    case kEventWindowActivated:
        SetActive(true);
        return eventNotHandledErr;
    case kEventWindowDeactivated:
        SetActive(false);
        return eventNotHandledErr;
    case kEventWindowGetClickActivation:
        return HandleClickActivation(event);
    case kEventWindowClose:
        CloseWithQuestion();
        return noErr;
    case kEventWindowFocusAcquired:
        fViewManager.ActivateFocus();
        if (MAEWindowManager* manager = MAEWindowManager::Get())
            manager->WindowActivated(this);
        Broadcast(kMsgWindowDidBecomeKey);
        return eventNotHandledErr;
    case kEventWindowFocusRelinquish:
        fViewManager.DeactivateFocus();
        if (MAEWindowManager* manager = MAEWindowManager::Get())
            manager->WindowDeactivated(this);
        Broadcast(kMsgWindowDidResignKey);
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

// Raw keys the window does not take itself go to its views.
OSStatus CWindow::HandleRawKey(EventRef event) {
    StWindowReference hold(this);
    return fViewManager.HandleKeyDown(event) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

// A click into the content of an inactive window: the views say whether it
// goes through; clicks elsewhere are the toolbox's.
OSStatus CWindow::HandleClickActivation(EventRef event) {
    WindowPartCode part = 0;
    if (GetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, nullptr, sizeof(part), nullptr,
                          &part) != noErr ||
        part != inContent)
        return eventNotHandledErr;
    HIPoint where = {};
    GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof(where), nullptr, &where);
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof(modifiers), nullptr, &modifiers);
    const HIPoint local = ConvertScreenPointToContent(windowRef, where);
    bool handled = false;
    const OSStatus status = fViewManager.HandleClickThrough(event, FloatPoint{float(local.x), float(local.y)},
                                                            modifiers, GetEventTime(event), true, &handled);
    if (status != noErr && status != dragNotAcceptedErr && status != kUserCanceled)
        DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("Click activation failed: %d"), int(status));
    return noErr;
}

// The close box: the question first, then a close event the script recorder sees.
void CWindow::CloseWithQuestion() {
    try {
        ConfirmCloseAsync(kAESaveOptionAsk, CloseQuestionAnswered, this);
    } catch (const Exception& exception) {
        if (exception.GetError() == kCloseWithSheetErr)
            PlayAlertSound();
        else
            exception.Log(true);
    }
}

void CWindow::CloseQuestionAnswered(int answer, MAEOpenableObject* context) {
    if (answer == kAEAnswerCancel || answer == kAEAnswerStopQuietly || !context)
        return;
    context->SendCloseEvent(answer == kAEAnswerSave ? 0 : 1);
}

