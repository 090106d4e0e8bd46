#pragma once
// The menu commands of the text view that run as events to the application:
// each builds a 'Q*lt' event aimed at the window's selection or at the
// view's whole text, hands a copy to the script recorder and sends the event
// without waiting for a reply, so that the application's dispatch runs it as
// if a script had sent it. Exchange runs directly; Select Paragraph sends
// 'misc'/'slct'. Main thread.

#include "scripting/CAEDesc.h"
#include "scripting/CAERecord.h"
#include "transforms/TextCommandEvents.h"

#include <functional>

class CTextView;

// out := with useSelection the selection property ('sele') of the window that
// shows the text, else the text object's own specifier.
OSErr MakeTextCommandTarget(bool useSelection, CAEText* text, CAEDesc& out);

// The event id of class 'Q*lt' aimed as MakeTextCommandTarget says, its
// parameters put by fill (may be empty), handed to the recorder and sent to
// the application without waiting for a reply.
OSErr SendTextCommandEvent(AEEventID id, bool useSelection, CAEText* text,
                           const std::function<void(CAERecord&)>& fill);
// The whole text of the view as a text object ('ctxt' 1).
SmartPtr<CAEText> TextCommandTextObject(CTextView* view);
// The commands that work on the selection when it is not empty or has
// several ranges, and on the whole text otherwise.
bool TargetsSelection(CTextView* view);

OSErr SendShiftEvent(CAEText* text, bool bySpace, bool right);
OSErr SendRemoveLineBreaksEvent(CAEText* text);
OSErr SendAddLineBreaksEvent(CAEText* text);
// With showDialog false, 'Rwrp' with the saved Rewrap_* settings; with
// showDialog true the Rewrap dialog on the text's view (TextCommandDialogs.h).
OSErr SendRewrapEvent(CAEText* text, bool showDialog);
// 'IQuo' (with prefix; paramErr without one), 'RQuo' or 'SQuo', after a
// single-range selection has been extended to whole lines.
OSErr SendQuoteEvent(CAEText* text, OSType eventID, CFStringRef prefix);

// Exchange on the view's selection ("Exchange"); userCanceledErr, with an
// alert sound, when there is nothing to exchange.
OSErr ExchangeCharactersOrWords(CTextView* view, bool words);
// Selects the nearest pair of brackets or curly quotes around the selection
// (with or without the delimiters), skipping strings and comments as the
// language colours them; false, the selection unchanged, when there is none.
bool BalanceSelection(CTextView* view, bool includeDelimiters);
// The paragraph around the selection selected through 'misc'/'slct'.
OSErr SelectParagraph(CTextView* view);

// The text view's commands 215, 302, 303, 304, 307-313, 323-326 and 332, and
// those of the text-command dialogs (TextCommandDialogs.h); -1 for another.
int SendTextViewCommand(CTextView* view, UInt32 command);
// Installs SendTextViewCommand as the text view's sender.
void InstallTextCommandSenders();
