#pragma once
// A text view as the font panel's target: the panel shows the view's font
// and tab width, and a font or tab width chosen in the panel changes the
// view (and marks its document changed, so that the settings are saved with
// its state). The editing window's font-panel target forwards to these.
//
// Failure: a change the view refuses is shown with ShowErrorAlert; a tab
// width of 0 or less plays the alert sound and shows the old width again.
// Main thread only.

class CTextView;
class NSFont;

// Nothing unless the view's window is the key window: the view's font becomes
// the panel's selected font and, while the panel is visible, its tab-width
// field shows the view's tab width.
void TextViewUpdateFontPanel(CTextView* view);
// Nothing for a null font or the view's own font.
void TextViewChangeFont(CTextView* view, NSFont* font);
void TextViewChangeTabWidth(CTextView* view, int width);

// A text view becoming active makes itself the font panel's target through
// this hook, which the application installs (the targets live above this
// layer); without one nothing happens.
using TextViewActivatedHook = void (*)(CTextView* view);
void SetTextViewActivatedHook(TextViewActivatedHook hook);
void TellTextViewActivated(CTextView* view);
