#pragma once
// The text view's Change Case, Zap Gremlins, Entab, Detab and Rewrap
// commands with their option dialogs. Every form ends in the command's
// 'Q*lt' event sent to the application (TextCommandSenders.h), whose
// handler changes the text as one undo step, so that a script recorder sees
// the command:
//   Change Case: 305 the dialog, 306 the last choice made in it (its code as
//     stored), 333-337 upper, lower, words, sentences, lines;
//   Zap Gremlins: 314 the dialog, 315 the stored choices;
//   Entab 316 and Detab 318 the dialog asking for the width, 317 and 319
//     the stored width (none stored: the view's tab width);
//   Rewrap: 311 the dialog (SendRewrapEvent with showDialog).
// A dialog starts from the command's preferences, stores the confirmed
// choices back and then sends the event; Cancel changes nothing.
//
// Main thread. The dialog forms show errors with the error alert; the
// direct forms answer them.

#include "CoreFoundation/CFDictionary.h"

#include <functional>

class CTextView;
class CWindow;

// Whether the command is one of the above, and the command run: its status.
bool ObeysTextCommandDialog(UInt32 command);
OSStatus ObeyTextCommandDialog(CTextView* view, UInt32 command);

OSStatus RunChangeCaseDialog(CTextView* view);
// 'Case' with the action ('Rase', 'Lowr', 'CapW', 'CapS', 'CapL'), aimed at
// the selection or the whole text; the status of building and sending it.
OSStatus SendChangeCaseEvent(CTextView* view, OSType action);

OSStatus RunRewrapDialog(CTextView* view);

OSStatus RunZapGremlinsDialog(CTextView* view);
// 'ZapG' from the stored choices; raises (13601 for a replacement character
// asked for but not stored).
void SendZapGremlinsEvent(CTextView* view);

OSStatus RunEntabDetabDialog(CTextView* view, bool entab);
void ConvertTabsWithStoredWidth(CTextView* view, bool entab);  // raises
// 'Entb' or 'Detb' with the width's low 16 bits; raises.
void SendTabConversionEvent(bool entab, CTextView* view, int width);

// The stored choices as the dialogs' callers keep them (+1): {"ChangeCaseAction":
// "RaiseCase" ...}; the seven Zap Gremlins keys; {"TabWidth": n}.
CFDictionaryRef CreateChangeCaseSettingsFromPrefs();
CFDictionaryRef CreateZapGremlinsSettingsFromPrefs();

// The dialogs as sheets editing a stored set of options (not interactive):
// on OK done gets the edited settings in the callers' keys; Cancel: nothing.
enum class TextCommandDialog { changeCase, zapGremlins, entabDetab };
using TextCommandOptionsDone = std::function<void(CFDictionaryRef settings)>;
OSStatus RunTextCommandOptionsSheet(TextCommandDialog dialog, CWindow* parent, CFDictionaryRef settings,
                                    TextCommandOptionsDone done);
