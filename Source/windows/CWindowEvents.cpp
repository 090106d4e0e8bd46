// The Carbon event handling of a window: the guarded callback the toolbox
// calls, the dispatcher behind it, the help tags of the window and the
// process-wide handler that shows them at once while Option is held.

#include "windows/CWindow.h"

#include "Dispatch/Dispatch.h"
#include "CoreFoundation/NSException.h"
#include "AppKit/NSCursor.h"
#include "HIToolbox/WindowEvents.h"
#include "controls/DropStatusReport.h"
#include "foundation/DrawingUtilities.h"
#include "documents/CDocument.h"
#include "foundation/AppIdentity.h"
#include "foundation/Backtrace.h"
#include "foundation/BroadcastMessages.h"
#include "foundation/CPrefManager.h"
#include "foundation/DebugLog.h"
#include "foundation/ErrorAlerts.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/AEUtilities.h"
#include "scripting/CAEObjectSpecifier.h"
#include "windows/AlertSheets.h"
#include "windows/FrontTextView.h"
#include "windows/MAEWindowManager.h"
#include "windows/ScreenPlacement.h"
#include "windows/WindowFitting.h"
#include "windows/WindowCommandStatus.h"
#include "windows/WindowReference.h"

#include <cmath>
#include <set>

namespace {

// The largest value an SInt16 holds. A toolbox Point stores its sides as SInt16, so no larger size
// can be asked for with kEventParamDimensions.
constexpr SInt16 kIdealZoomSize = 32767;
// CloseAllLater picks between these two: 122 when the shortcut preference is on and the window has
// a document, 105 otherwise.
constexpr UInt32 kCloseAllCommand = 105;
constexpr UInt32 kCloseAllSwappedCommand = 122;
constexpr UInt32 kMoveToTrashCommand = 118;
// A mask over the two lowest reason bits. Either bit is enough: reasons 1, 2 or 5 leave the window
// alone, while reason 4 goes on to ConstrainToScreen.
constexpr UInt32 kConstrainReasonsLeftAlone = 0x3;
constexpr WindowDefPartCode kWindowDefContentPart = 1;

// The windows a close question holds a reference on, until it is answered.
std::set<CWindow*>& WindowsHeldForCloseQuestions() {
    // One set for the whole process, built at the first call. A pointer in it stands for exactly
    // one reference taken by HoldForCloseQuestion, so insert and erase must stay paired with
    // retain and release.
    static std::set<CWindow*> windows;
    return windows;
}

// A window with a retain count of 0 is not counted and is left out. insert().second is true only
// for a newcomer, so a second close question on the same window, asked while the first is open,
// takes no second reference.
void HoldForCloseQuestion(CWindow* window) {
    if (window->GetRetainCount() > 0 && WindowsHeldForCloseQuestions().insert(window).second)
        TObjectRetain(static_cast<TObject*>(window));
}

// erase returns 0 for a window that was not held, so calling this twice, or for an uncounted
// window, does nothing. The pointer leaves the set before the release, because the release may
// destroy the window. Callers must not touch the window afterwards.
void ReleaseAfterCloseQuestion(CWindow* window) {
    if (window && WindowsHeldForCloseQuestions().erase(window))
        TObjectRelease(static_cast<TObject*>(window));
}

// The help-tag delay that Option put aside (0: none).
Duration gSavedTagDelay = 0;
// Set only after a successful install, so after a failure the next window tries again. It is not
// cleared when a window goes: the one handler serves all windows.
bool gModifierHandlerInstalled = false;

// T must be the C type that belongs to the event type, since its size is what the toolbox may
// fill. Callers that ignore the result give the variable a starting value first, so a missing
// parameter leaves them with a known default.
template <class T> bool ReadParameter(EventRef event, EventParamName name, EventParamType type, T* value) {
    return GetEventParameter(event, name, type, nullptr, sizeof *value, nullptr, value) == noErr;
}

// The click that zooms to the largest size: Command with the zoom box.
bool IsCommandZoomClick() {
    // The event being handled is a window event that does not carry the click, so the mouse event
    // behind it is looked up. A zoom that starts from a menu or a key has no mouse-down here and
    // answers false.
    EventRef current = GetCurrentInputEvent();
    if (!current || GetEventClass(current) != kEventClassMouse || GetEventKind(current) != kEventMouseDown)
        return false;
    WindowPartCode part = 0;
    UInt32 modifiers = 0;
    return ReadParameter(current, kEventParamWindowPartCode, typeWindowPartCode, &part) && part == inZoomOut &&
           ReadParameter(current, kEventParamKeyModifiers, typeUInt32, &modifiers) && (modifiers & cmdKey);
}

OSStatus SetDimensions(EventRef event, SInt16 width, SInt16 height) {
    // A Point has its vertical field first, so the height leads: 640 wide by 480 high becomes
    // {480, 640}.
    const Point size = {height, width};
    return SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
}

// A close refused because a sheet is open only beeps, as in CloseWithQuestion. Other errors get an
// alert, and noErr stays silent.
void ReportCommandStatus(OSStatus status) {
    if (status == kCloseWithSheetErr)
        PlayAlertSound();
    else if (status != noErr)
        ShowErrorAlert(status);
}

// A rectangle rounded outward to whole points; empty for infinite coordinates.
QDRect WholePointsOutward(const Rect& rect) {
    // Converting an infinite value or a NaN to SInt16 is undefined in C++, so all four edges are
    // checked before any of them is rounded.
    if (!std::isfinite(rect.top) || !std::isfinite(rect.left) || !std::isfinite(rect.bottom) ||
        !std::isfinite(rect.right))
        return QDRect{0, 0, 0, 0};
    auto down = [](float v) { return SInt16(std::floor(v)); };
    auto up = [](float v) { return SInt16(std::ceil(v)); };
    // Edges from 10.2 to 20.3 become 10 to 21. When both edges are equal, both are rounded down:
    // 10.2 to 10.2 gives 10 to 10, where rounding the far edge up would turn an empty rectangle
    // into one a point high or wide.
    return QDRect{down(rect.top), down(rect.left), rect.bottom == rect.top ? down(rect.bottom) : up(rect.bottom),
                  rect.right == rect.left ? down(rect.right) : up(rect.right)};
}

// Gives back the strings that HelpContentCallback stored in the record. Both entries are emptied
// afterwards, so disposing of the same record again releases nothing twice.
void ReleaseTagContent(HMHelpContentRec* content) {
    for (HMHelpContent& entry : content->content) {
        if (entry.contentType == kHMCFStringContent && entry.tagCFString)
            CFRelease(entry.tagCFString);
        entry.tagCFString = nullptr;
        entry.contentType = kHMNoContent;
    }
}

FloatPoint ContentPointOfGlobal(WindowRef window, Point global) {
    const HIPoint local = ConvertScreenPointToContent(window, HIPoint{CGFloat(global.h), CGFloat(global.v)});
    return FloatPoint::FromCGPoint(local);
}

// A window that is in front for help tags: the active document window, or a
// visible floating one.
bool SomeWindowTakesHelpTags() {
    if (ActiveNonFloatingWindow())
        return true;
    WindowRef floating = GetFrontWindowOfClass(kFloatingWindowClass, true);
    return floating && IsWindowVisible(floating);
}

}  // namespace

// ---------------------------------------------------------------------------
// Installing and removing.

void CWindow::InstallWindowEventHandler() {
    // A second call finds the handler in place and does nothing, so events are not delivered
    // twice. Without a toolbox window there is nothing to install on, and the call can be repeated
    // once there is one.
    if (fWindowEventHandler || !windowRef)
        return;
    // Each kind listed here has its case in HandleEvent. A case added there stays unreached until
    // its kind is listed here too.
    static const EventTypeSpec kEvents[] = {
        {kEventClassCommand, kEventCommandProcess},
        {kEventClassKeyboard, kEventRawKeyDown},
        {kEventClassKeyboard, kEventRawKeyRepeat},
        {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
        {kEventClassWindow, kEventWindowGetClickActivation},
        {kEventClassWindow, kEventWindowBoundsChanged},
        {kEventClassWindow, kEventWindowResizeCompleted},
        {kEventClassWindow, kEventWindowDragCompleted},
        {kEventClassWindow, kEventWindowCursorChange},
        {kEventClassWindow, kEventWindowClose},
        {kEventClassWindow, kEventWindowCloseAll},
        {kEventClassWindow, kEventWindowPathSelect},
        {kEventClassWindow, kEventWindowGetIdealSize},
        {kEventClassWindow, kEventWindowGetMinimumSize},
        {kEventClassWindow, kEventWindowGetMaximumSize},
        {kEventClassWindow, kEventWindowConstrain},
        {kEventClassWindow, kEventWindowHandleActivate},
        {kEventClassWindow, kEventWindowHandleDeactivate},
        {kEventClassWindow, kEventWindowGetIdealStandardState},
        {kEventClassWindow, kEventWindowProxyBeginDrag},
        {kEventClassWindow, kEventWindowProxyEndDrag},
        {kEventClassWindow, kEventWindowToolbarSwitchMode},
        {kEventClassWindow, kEventWindowFocusAcquired},
        {kEventClassWindow, kEventWindowFocusRelinquish},
        {kEventClassWindow, kEventWindowGetFullScreenContentSize},
        {kEventClassWindow, kEventWindowFullScreenEnterStarted},
        {kEventClassWindow, kEventWindowFullScreenExitCompleted},
    };
    // The leading :: picks the toolbox function over the method of the same name. The toolbox
    // keeps "this" as a plain pointer, so RemoveWindowEventHandler has to run before the object
    // goes away. On failure the raise leaves before the help handlers are set up.
    if (OSStatus status = ::InstallWindowEventHandler(windowRef, EventHandler, GetEventTypeCount(kEvents),
                                                      kEvents, this, &fWindowEventHandler))
        RaiseOSErr(CODE_LOCATION, status);
    InstallHelpAndModifierHandlers();
}

void CWindow::InstallHelpAndModifierHandlers() {
    // This callback takes no user data, which is why HelpContentCallback finds its CWindow through
    // the WindowRef.
    HMInstallWindowContentCallback(windowRef, HelpContentCallback);
    if (gModifierHandlerInstalled)
        return;
    static const EventTypeSpec kModifiers[] = {{kEventClassKeyboard, kEventRawKeyModifiersChanged}};
    // Installed on the dispatcher target, which sees events before they are sent on to a window,
    // so Option is noticed whichever window has the focus. No window is passed as user data; the
    // handler looks up the one under the mouse.
    if (InstallEventHandler(GetEventDispatcherTarget(), ModifierKeyHandler, GetEventTypeCount(kModifiers),
                            kModifiers, nullptr, nullptr) == noErr)
        gModifierHandlerInstalled = true;
}

void CWindow::RemoveWindowEventHandler() {
    if (!fWindowEventHandler)
        return;
    RemoveEventHandler(fWindowEventHandler);
    // Clearing the field is what lets InstallWindowEventHandler install again. The modifier
    // handler stays, because other windows share it.
    fWindowEventHandler = nullptr;
}

// ---------------------------------------------------------------------------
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
        // An NSException carries no OSStatus, so the event counts as not handled and the toolbox
        // goes on with its own handling. An Exception does have an error code, and that code is
        // returned instead.
        result = eventNotHandledErr;
    } catch (const Exception& exception) {
        DebugLogAppendFormat(kDebugLogAtOnce, CFSTR("%@"),
                             CFSTR("CWindow::EventHandler caught an unexpected exception."));
        exception.Log(true);
        result = exception.GetError();
    }
    return result;
}

// The class is decided first, because event kind numbers are unique only within their class. noErr
// ends the event here, while eventNotHandledErr lets the standard window handler have it. So cases
// that merely take note of something, such as the focus changes, do their work and still return
// eventNotHandledErr.
OSStatus CWindow::HandleEvent(EventHandlerCallRef call, EventRef event) {
    const UInt32 kind = GetEventKind(event);
    switch (GetEventClass(event)) {
    case kEventClassCommand:
        return kind == kEventCommandProcess ? HandleCommandProcess(event) : OSStatus(eventNotHandledErr);
    case kEventClassKeyboard:
        return kind == kEventRawKeyDown || kind == kEventRawKeyRepeat ? HandleRawKey(event)
                                                                      : OSStatus(eventNotHandledErr);
    case kEventClassTextInput:
        return kind == kEventTextInputUnicodeForKeyEvent ? HandleTextInput(call, event)
                                                         : OSStatus(eventNotHandledErr);
    case kEventClassWindow:
        break;
    default:
        return eventNotHandledErr;
    }
    switch (kind) {
    case kEventWindowGetClickActivation:
        return HandleClickActivation(call, event);
    case kEventWindowBoundsChanged:
        RememberUserState(event);
        return noErr;
    case kEventWindowResizeCompleted:
    case kEventWindowDragCompleted:
        RecordBoundsChange();
        return eventNotHandledErr;
    case kEventWindowCursorChange:
        return HandleCursorChange(call, event);
    case kEventWindowClose:
        CloseWithQuestion();
        return noErr;
    case kEventWindowCloseAll:
        CloseAllLater();
        return noErr;
    case kEventWindowPathSelect:
        return HandlePathSelect(event);
    case kEventWindowGetIdealSize:
    case kEventWindowGetMinimumSize:
    case kEventWindowGetMaximumSize:
        return HandleSizeRequest(event, kind);
    case kEventWindowConstrain:
        return HandleConstrain(event);
    case kEventWindowHandleActivate:
    case kEventWindowHandleDeactivate:
        // The window's own state changes first, so that the later handlers find it up to date.
        // They have then had the event through CallNextEventHandler, so noErr ends it here.
        SetActive(kind == kEventWindowHandleActivate);
        CallNextEventHandler(call, event);
        return noErr;
    case kEventWindowGetIdealStandardState:
        return HandleStandardState(event);
    case kEventWindowProxyBeginDrag: {
        DragRef drag = nullptr;
        ReadParameter(event, kEventParamDragRef, typeDragRef, &drag);
        return ApplyExtraState(drag) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
    }
    case kEventWindowProxyEndDrag:
        return HandleProxyEndDrag(event);
    case kEventWindowToolbarSwitchMode:
        return HandleToolbarButton(event);
    case kEventWindowFocusAcquired:
        // The focus is set before the window manager and the listeners are told, so both find the
        // views already active. The relinquish case keeps the same order.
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
    case kEventWindowGetFullScreenContentSize:
        return HandleFullScreenContentSize(event);
    case kEventWindowFullScreenEnterStarted:
        FullScreenEnterStarted();
        return noErr;
    case kEventWindowFullScreenExitCompleted:
        FullScreenExitCompleted();
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

// ---------------------------------------------------------------------------
// Commands and keys.

// The close command goes through the application's menu manager, as the
// menu's Close does; without one the window's standard handling closes it.
OSStatus CWindow::HandleCommandProcess(EventRef event) {
    HICommand command;
    if (!ReadParameter(event, kEventParamDirectObject, typeHICommand, &command) ||
        command.commandID != kHICommandClose)
        return eventNotHandledErr;
    const OSStatus status = SendWindowCommand(kHICommandClose, windowRef);
    if (status == eventNotHandledErr)
        return eventNotHandledErr;
    // From here the event counts as handled even when the command failed. The failure has been
    // reported, and passing the event on would let the standard handling close the window after
    // all.
    ReportCommandStatus(status);
    return noErr;
}

// Raw keys reach the window only when no text view takes them as text.
OSStatus CWindow::HandleRawKey(EventRef event) {
    // Declining the raw key lets the toolbox turn it into a text input event, which comes back
    // through HandleTextInput. Handling it here as well would make one key press act twice.
    if (GetFrontTextView())
        return eventNotHandledErr;
    // DispatchKeyDown uses the window again after HandleKeyDown has run, and a key may close the
    // window, so the reference has to last until the end of this method.
    StWindowReference hold(this);
    return DispatchKeyDown(this, event) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

OSStatus CWindow::HandleTextInput(EventHandlerCallRef call, EventRef event) {
    MFrontTextView* view = GetFrontTextView();
    return view ? view->HandleTextInputEvent(call, event) : OSStatus(eventNotHandledErr);
}

bool CWindow::DispatchKeyDown(CWindow* window, EventRef event) {
    if (!window || !event)
        return false;
    // The window is asked first, with the key already decoded. If it declines, the lambda's
    // eventNotHandledErr comes back as the status and the views get the raw event. An error while
    // reading the key takes the same path.
    const OSStatus status = ReadKeyEvent(event, [window](UniChar character, UInt32 keyCode, UInt32 modifiers,
                                                         double when) -> OSStatus {
        return window->HandleKeyDown(character, keyCode, modifiers, when) ? OSStatus(noErr)
                                                                          : OSStatus(eventNotHandledErr);
    });
    if (status == noErr)
        return true;
    return window->fViewManager.HandleKeyDown(event);
}

// ---------------------------------------------------------------------------
// Clicks, frames and the cursor.

// A click into the content of an inactive window: a view that starts a drag
// takes it and the window stays behind; otherwise the window comes forward
// (a floating window also handles the click).
OSStatus CWindow::HandleClickActivation(EventHandlerCallRef call, EventRef event) {
    WindowPartCode part = 0;
    WindowDefPartCode definitionPart = 0;
    bool inContentPart = false;
    // The definition part is looked at only when the event has no window part code. With neither
    // of them the click does not count as one in the content.
    if (ReadParameter(event, kEventParamWindowPartCode, typeWindowPartCode, &part))
        inContentPart = part == inContent;
    else if (ReadParameter(event, kEventParamWindowDefPart, typeWindowDefPartCode, &definitionPart))
        inContentPart = definitionPart == kWindowDefContentPart;
    if (!inContentPart) {
        CallNextEventHandler(call, event);
        return eventNotHandledErr;
    }
    HIPoint where = {};
    ReadParameter(event, kEventParamMouseLocation, typeHIPoint, &where);
    UInt32 modifiers = 0;
    ReadParameter(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
    const HIPoint local = ConvertScreenPointToContent(windowRef, where);
    bool handled = false;
    const OSStatus status = fViewManager.HandleClickThrough(event, FloatPoint::FromCGPoint(local),
                                                            modifiers, GetEventTime(event), true, &handled);
    // dragNotAcceptedErr and userCanceledErr are ordinary ends of a drag and are not reported.
    // Other errors are, but they do not change the activation chosen below, which depends on
    // handled alone.
    if (status != noErr && status != dragNotAcceptedErr && status != userCanceledErr)
        ReportDropStatus(status);
    // handled is tested before isFloating, so a drag that starts in a floating window leaves that
    // window where it is too. The choice travels back in the event parameter, not in the return
    // value.
    const ClickActivationResult activation =
        handled ? kDoNotActivateAndIgnoreClick : isFloating ? kActivateAndHandleClick : kActivateAndIgnoreClick;
    SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult, sizeof activation, &activation);
    return noErr;
}

// Where the user put the unzoomed window is where a zoom returns to.
void CWindow::RememberUserState(EventRef event) {
    // While the window is zoomed its bounds are the zoomed frame. Storing them would overwrite the
    // very place the next zoom has to return to.
    if (!windowRef || IsZoomed())
        return;
    UInt32 attributes = 0;
    ReadParameter(event, kEventParamAttributes, typeUInt32, &attributes);
    // Where the window is not controlled by Cocoa, only a change marked as a user's drag counts,
    // so a move made by the program does not become the user state. For a Cocoa-controlled window
    // the mark is not asked for and any change counts.
    if (!IsCocoaControlled() && !(attributes & kWindowBoundsChangeUserDrag))
        return;
    // The stand-in's zoom states are content bounds.
    const QDRect user = QDRectRoundedOutward(GetBounds());
    SetWindowUserState(windowRef, &user);
}

// A move or resize the user made goes to a script recorder as the 'pbnd'
// the window now has; the window itself is not set again.
void CWindow::RecordBoundsChange() {
    // The move has already happened, so a failure to record it is logged and goes no further. Any
    // failure jumps to the catch, past WindowZoomed.
    try {
        CAEObjectSpecifier bounds;
        if (!MakeSpecifier(bounds, 0, nullptr, nullptr))
            RaiseOSErr(CODE_LOCATION, errAENoSuchObject);
        bounds.SetProperty('pbnd');
        QDRect structure = {};
        if (OSStatus status = GetWindowBounds(windowRef, kWindowStructureRgn, &structure))
            RaiseOSErr(CODE_LOCATION, status);
        if (OSErr err = AESendToSelf('core', 'setd', kAEDontExecute, nullptr, "'----':@, 'data':qdrt(@)",
                                     bounds.Ptr(), Size(sizeof structure), &structure))
            RaiseOSErr(CODE_LOCATION, err);
        WindowZoomed();
    } catch (const Exception& exception) {
        exception.Log(false);
    }
}

// The cursor of the view under the mouse in an active window, else the arrow.
OSStatus CWindow::HandleCursorChange(EventHandlerCallRef call, EventRef event) {
    CallNextEventHandler(call, event);
    NSCursor* cursor = nullptr;
    if (IsActive()) {
        HIPoint where = {};
        // When the event has no location, the present mouse position stands in. It is asked for in
        // global 72-dpi coordinates, to suit the conversion to content coordinates below.
        if (!ReadParameter(event, kEventParamMouseLocation, typeHIPoint, &where))
            HIGetMousePosition(kHICoordSpace72DPIGlobal, nullptr, &where);
        UInt32 modifiers = 0;
        if (!ReadParameter(event, kEventParamKeyModifiers, typeUInt32, &modifiers))
            modifiers = GetCurrentEventKeyModifiers();
        const HIPoint local = ConvertScreenPointToContent(windowRef, where);
        cursor = fViewManager.CopyCursorAt(FloatPoint::FromCGPoint(local), modifiers);
    }
    (cursor ? cursor : NSCursor::arrowCursor())->set();
    // The cursor from CopyCursorAt is owned here and must be released once it is set. The shared
    // arrow, used for an inactive window or when no view has a cursor, is not owned and must not
    // be released.
    if (cursor)
        cursor->release();
    return eventNotHandledErr;
}

// An ordinary zoom leaves the ideal size to the toolbox. With Command on the zoom box both sides
// become kIdealZoomSize. The minimum and maximum are answered on every request, from the window's
// own limits.
OSStatus CWindow::HandleSizeRequest(EventRef event, UInt32 kind) {
    SInt16 width = 0, height = 0;
    switch (kind) {
    case kEventWindowGetIdealSize:
        if (!IsCommandZoomClick())
            return eventNotHandledErr;
        width = height = kIdealZoomSize;
        break;
    case kEventWindowGetMinimumSize:
        GetMinimumSize(&width, &height);
        break;
    default:
        GetMaximumSize(&width, &height);
        break;
    }
    return SetDimensions(event, width, height);
}

OSStatus CWindow::HandleConstrain(EventRef event) {
    UInt32 reasons = 0;
    ReadParameter(event, kEventParamReason, typeUInt32, &reasons);
    if (reasons & kConstrainReasonsLeftAlone)
        return eventNotHandledErr;
    const Rect bounds = GetBounds();
    if (!bounds.IsEmpty())
        ConstrainToScreen(*this, bounds);
    // noErr keeps the standard constraining from running as well. That holds for empty bounds too,
    // which are left as they are.
    return noErr;
}

// The zoomed frame on the screen that holds most of the window.
OSStatus CWindow::HandleStandardState(EventRef event) {
    // This is the same click for which HandleSizeRequest answers with the largest size, so the
    // usual standard frame must not be supplied here.
    if (IsCommandZoomClick())
        return eventNotHandledErr;
    NSScreen* screen = GetBestScreenForRect(GetBounds(), false, nullptr);
    const Rect frame = GetStandardFrame(screen);
    // Edges become an origin and a size: left 100, top 50, right 900, bottom 650 gives the origin
    // (100, 50) and a size of 800 by 600.
    const HIRect state = CGRectMake(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    return SetEventParameter(event, kEventParamBounds, typeHIRect, sizeof state, &state);
}

// ---------------------------------------------------------------------------
// Closing.

// The close box: the question first, then a close event the script recorder sees.
void CWindow::CloseWithQuestion() {
    // The question holds the window (when it is counted) until it is answered.
    HoldForCloseQuestion(this);
    // The window is held before the question is asked, so an answer finds the reference to release
    // however soon it comes. asked stays false both when ConfirmCloseAsync returns an error and
    // when it throws.
    bool asked = false;
    try {
        asked = ConfirmCloseAsync(kAESaveOptionAsk, CloseQuestionAnswered, this) == noErr;
    } catch (Exception& exception) {
        if (exception.GetError() == kCloseWithSheetErr)
            PlayAlertSound();
        else
            exception.Display();
    }
    // Without a question no answer will come to give the reference back, so it is dropped here.
    // This has to stay the last step, since the object may be gone after it.
    if (!asked)
        ReleaseAfterCloseQuestion(this);
}

void CWindow::CloseQuestionAnswered(int answer, MAEOpenableObject* context) {
    // The cast is made before the close event is sent, while the object is still there, and gives
    // null for a null context or one that is not a CWindow.
    auto* window = dynamic_cast<CWindow*>(context);
    // Cancelling or stopping quietly sends nothing. Save sends 0 and the remaining answers send 1.
    if (answer != kAEAnswerCancel && answer != kAEAnswerStopQuietly && context)
        context->SendCloseEvent(answer == kAEAnswerSave ? 0 : 1);
    // Reached for every answer, so a cancelled question gives its reference back too. It comes
    // after SendCloseEvent because the reference is what keeps the window alive while it is being
    // closed.
    ReleaseAfterCloseQuestion(window);
}

// Close All runs from the main queue, once this event has been answered.
void CWindow::CloseAllLater() {
    CPrefManager* preferences = CPrefManager::Shared();
    // The choice is made now, as it depends on this window having a document. Without a preference
    // manager the commands are not swapped.
    const bool swapped = preferences && preferences->GetBoolean(CFSTR("AutoSwapCloseShortcuts")) && HasDocument();
    const UInt32 command = swapped ? kCloseAllSwappedCommand : kCloseAllCommand;
    // The block takes the command number by value and not the window, which may be gone by the
    // time the main queue gets to it.
    dispatch_async(dispatch_get_main_queue(), [command] { SendWindowCommand(command, nullptr); });
}

// ---------------------------------------------------------------------------
// The title bar: the path menu, the proxy icon and the toolbar button.

OSStatus CWindow::HandlePathSelect(EventRef event) {
    MenuRef menu = nullptr;
    // With no menu of its own the window declines the event, and the toolbox shows its standard
    // path menu.
    if (CopyExtraState(&menu) != noErr || !menu)
        return eventNotHandledErr;
    const OSStatus status = SetEventParameter(event, kEventParamMenuRef, typeMenuRef, sizeof menu, &menu);
    ReleaseMenu(menu);
    return status == noErr ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

// After the proxy icon was dragged: onto the Trash, the document goes
// there; elsewhere, the file may have moved or been renamed by the drag.
OSStatus CWindow::HandleProxyEndDrag(EventRef event) {
    // A local pointer, so that the checks, the move to the Trash and the rebinding all work on one
    // document even if fCurrentDocument changes on the way.
    SmartPtr<CDocument> document(fCurrentDocument);
    if (!document || !document->HasFile())
        return noErr;
    CAEDesc remote;
    // A document that answers true here is neither moved to the Trash nor bound to another file.
    // An answer of any other type than a boolean counts as false.
    if (document->GetPropertyData('FTP?', remote, typeBoolean, kAEFlagQuiet | kAEFlagCoercionQuiet, nullptr,
                                  nullptr) == typeBoolean &&
        remote.GetBoolean())
        return noErr;
    DragRef drag = nullptr;
    DragActions action = kDragActionNothing;
    if (ReadParameter(event, kEventParamDragRef, typeDragRef, &drag) && GetDragDropAction(drag, &action) == noErr &&
        (action & kDragActionDelete)) {
        // A document with unsaved changes goes through the command itself. Otherwise SheetFinished
        // is called as if OK had been pressed in the sheet of that command, so the user is not
        // asked.
        if (document->IsDirty()) {
            int result = noErr;
            if (ObeyCommand(kMoveToTrashCommand, &result) && result != noErr)
                ReportDropStatus(result);
        } else {
            SheetFinished(kAlertOKButtonTag, kMoveToTrashCommand, nullptr);
        }
        return noErr;
    }
    FSRef proxy;
    // An FSRef still finds its file after a move or rename on the same volume, so the URL made
    // from it has the present path. If no URL can be made, the document keeps the file record it
    // had.
    if (windowRef && HIWindowGetProxyFSRef(windowRef, &proxy) == noErr) {
        if (auto url = Adopt(CFURLCreateFromFSRef(nullptr, &proxy))) {
            AEFileRecord file(const_cast<NSURL*>(url.Get()));
            document->BindToFileRecord(&file);
        }
    }
    return noErr;
}

// The toolbar button shows or hides the status bar: of this window, or with
// Option of every window, through a script so that a recorder writes it.
OSStatus CWindow::HandleToolbarButton(EventRef event) {
    WindowRef target = nullptr;
    // The window to change is the one the event names. If that is no CWindow, the click ends here
    // without an error.
    ReadParameter(event, kEventParamDirectObject, typeWindowRef, &target);
    CWindow* window = GetCWindowFromWindowRef(target);
    if (!window)
        return noErr;
    CAEDesc shown;
    // If the property cannot be read as a boolean, the bar counts as hidden, so the click shows
    // it.
    const bool isShown = window->GetPropertyData('Stat', shown, typeBoolean, kAEFlagQuiet | kAEFlagCoercionQuiet,
                                                 nullptr, nullptr) == typeBoolean &&
                         shown.GetBoolean();
    const Boolean value = !isShown;
    CAETempDesc reply;
    // With Option every window gets the same value, the opposite of this window's state; they are
    // not toggled one by one. If this window shows its bar and two others hide theirs, all three
    // end up hidden.
    if (GetCurrentEventKeyModifiers() & optionKey)
        return AESendToSelf('core', 'setd', 0, reply.Ptr(),
                            "'----':'obj '{ 'form':'prop', 'want':type('prop'), 'seld':type('Stat'), "
                            "'from':'obj '{ 'want':type('cwin'), 'from':'null'(), 'form':'indx', "
                            "'seld':'abso'('all ') } }, 'data':'bool'(@) ",
                            Size(sizeof value), &value);
    CAEObjectSpecifier specifier;
    if (!window->MakeSpecifier(specifier, 0, nullptr, nullptr))
        return errAENoSuchObject;
    return AESendToSelf('core', 'setd', 0, reply.Ptr(),
                        "'----':obj {form:prop, want:type(prop), seld:type(Stat), from:(@)}, data:bool(@)",
                        specifier.Ptr(), Size(sizeof value), &value);
}

// ---------------------------------------------------------------------------
// Help tags.

OSStatus CWindow::HelpContentCallback(WindowRef window, Point globalMouse, HMContentRequest request,
                                      HMContentProvidedType* outContentProvided, HMHelpContentRec* ioHelpContent) {
    if (!ioHelpContent)
        return noErr;
    // Disposing comes before the window is looked up, so the strings are released even when the
    // window has become inactive or has gone since the tag was supplied.
    if (request == kHMDisposeContent) {
        ReleaseTagContent(ioHelpContent);
        return noErr;
    }
    CWindow* self = GetCWindowFromWindowRef(window);
    if (request != kHMSupplyContent || !self || !self->IsActive() || !outContentProvided)
        return noErr;
    *outContentProvided = kHMContentNotProvided;
    CFStringRef mainText = nullptr, extendedText = nullptr;
    Rect hot;
    // Starts from the side already in the record, so a view that has no preference leaves it
    // unchanged.
    short side = ioHelpContent->tagSide;
    if (!self->GetHelpTagContentAt(ContentPointOfGlobal(window, globalMouse), &mainText, &extendedText, &hot, &side))
        return noErr;
    // Rounding outward keeps the hot area from becoming smaller than the view's: 10.4 to 20.6
    // becomes 10 to 21. Both corners are then converted to screen coordinates and rounded again,
    // as the conversion may give fractions.
    const QDRect local = WholePointsOutward(hot);
    const HIPoint topLeft = ConvertContentPointToScreen(window, HIPoint{CGFloat(local.left), CGFloat(local.top)});
    const HIPoint bottomRight =
        ConvertContentPointToScreen(window, HIPoint{CGFloat(local.right), CGFloat(local.bottom)});
    ioHelpContent->absHotRect =
        WholePointsOutward(Rect(float(topLeft.y), float(topLeft.x), float(bottomRight.y), float(bottomRight.x)));
    ioHelpContent->version = kMacHelpVersion;
    ioHelpContent->tagSide = side;
    ioHelpContent->content[kHMMinimumContentIndex] = HMHelpContent();
    ioHelpContent->content[kHMMaximumContentIndex] = HMHelpContent();
    // A tag needs a minimum text to be shown, so the extended text serves for both. It is copied
    // because ReleaseTagContent releases each entry, and sharing one reference would release it
    // twice.
    if (!mainText && extendedText)
        mainText = CFStringCreateCopy(nullptr, extendedText);
    if (mainText) {
        // The record owns the strings from here on, until the toolbox asks for the content to be
        // disposed of.
        ioHelpContent->content[kHMMinimumContentIndex] = {kHMCFStringContent, mainText};
        *outContentProvided = kHMContentProvided;
    }
    if (extendedText)
        ioHelpContent->content[kHMMaximumContentIndex] = {kHMCFStringContent, extendedText};
    return noErr;
}

// Every path returns eventNotHandledErr, so the other handlers still see the modifier change.
OSStatus CWindow::ModifierKeyHandler(EventHandlerCallRef, EventRef event, void*) {
    UInt32 modifiers = 0;
    ReadParameter(event, kEventParamKeyModifiers, typeUInt32, &modifiers);
    if (!(modifiers & optionKey)) {
        // Option is up: the delay that was put aside goes back and the saved value returns to 0.
        // With a delay of 700, Option down saves 700 and sets 0, and Option up sets 700 and saves
        // 0.
        if (gSavedTagDelay != 0) {
            HMSetTagDelay(gSavedTagDelay);
            gSavedTagDelay = 0;
        }
        return eventNotHandledErr;
    }
    // A saved delay means that Option is already in effect, as when Shift is pressed in addition,
    // so there is nothing more to do.
    if (gSavedTagDelay != 0 || !SomeWindowTakesHelpTags())
        return eventNotHandledErr;
    HIPoint mouse = {};
    HIGetMousePosition(kHICoordSpace72DPIGlobal, nullptr, &mouse);
    WindowRef window = nullptr;
    // A Point takes the vertical coordinate first, hence y before x.
    if (FindWindow(Point{SInt16(mouse.y), SInt16(mouse.x)}, &window) != inContent)
        return eventNotHandledErr;
    CWindow* self = GetCWindowFromWindowRef(window);
    if (!self)
        return eventNotHandledErr;
    const HIPoint local = ConvertScreenPointToContent(window, mouse);
    if (!self->HasHelpTagAt(FloatPoint::FromCGPoint(local)))
        return eventNotHandledErr;
    Duration delay = 0;
    HMGetTagDelay(&delay);
    // A delay of 0 is not saved, because 0 in gSavedTagDelay means that none was put aside.
    if (delay != 0) {
        gSavedTagDelay = delay;
        HMSetTagDelay(0);
    }
    return eventNotHandledErr;
}

// ---------------------------------------------------------------------------
// What the events ask of the window.

bool CWindow::GetHelpTagContentAt(FloatPoint where, CFStringRef* mainText, CFStringRef* extendedText, Rect* area,
                                  short* side) {
    CView* view = fViewManager.FindHelpTagView(where);
    return view && view->GetHelpTagContent(where, mainText, extendedText, area, side);
}

bool CWindow::HasHelpTagAt(FloatPoint where) {
    CFStringRef mainText = nullptr, extendedText = nullptr;
    Rect area;
    short side = kHMDefaultSide;
    const bool has = GetHelpTagContentAt(where, &mainText, &extendedText, &area, &side);
    // The strings come back owned by the caller, so they are adopted here and released on return.
    auto heldMain = Adopt(mainText), heldExtended = Adopt(extendedText);  // only whether there is a tag counts
    return has;
}

// noErr with a null menu means that there is nothing to add, which HandlePathSelect takes as a
// reason to decline the event.
OSStatus CWindow::CopyExtraState(MenuRef* out) {
    if (out)
        *out = nullptr;
    return noErr;
}

// With false, HandleEvent leaves the start of a proxy drag to the standard handling.
bool CWindow::ApplyExtraState(DragRef) { return false; }

MFrontTextView* CWindow::GetFrontTextView() {
    // EnsureFocus has to come before GetFocusView, so that there is a focus view to ask for. A
    // focus view that takes no text gives null as well, and raw keys then go through
    // DispatchKeyDown.
    if (!fViewManager.IsAttached() || !fViewManager.EnsureFocus())
        return nullptr;
    return dynamic_cast<MFrontTextView*>(fViewManager.GetFocusView());
}
