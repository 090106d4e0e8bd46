#pragma once
// TextFactoryReplaceAllController: the options of a text factory's
// "ReplaceAll" action: the search string, the replacement and whether the
// search string is a grep pattern (the nib "TextFactoryReplaceAll": 10 the
// search field, 11 the replacement, 12 Grep). Without Grep both strings are
// shown and typed with backslash escapes (\t, \n, \f, \r, \\ and \x{HH}),
// so that invisible characters can be seen and entered; with Grep they are
// shown as stored, since patterns have escapes of their own. The other keys
// of the options ("CaseSensitive", "MatchWords", "RecordReplaceResults")
// pass through unchanged.
//
// OK is enabled while the search string is not empty; with Grep, OK first
// compiles the pattern (case-insensitive, not anchored) and on failure
// shows the error and keeps the dialog open.
//
// Life: as TextTransformDialogController. Main thread.

#include "transforms/TextTransformDialogController.h"

class TextFactoryReplaceAllController : public TextTransformDialogController {
public:
    TextFactoryReplaceAllController();

    // The stored options in the dialog's form (+1), and back (+1).
    static CFMutableDictionaryRef CreateInternalForm(CFDictionaryRef stored);
    static CFDictionaryRef CreateStoredForm(CFDictionaryRef internal);
    // The status of compiling the search string as the dialog's OK does.
    static OSStatus ValidatePattern(CFDictionaryRef internal);

protected:
    bool ShouldEnableOKButton() override;
    CFMutableDictionaryRef CreateInternalized(CFDictionaryRef external) override;
    CFDictionaryRef CreateExternalized(CFDictionaryRef internal) override;
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
};

// Runs the dialog as a sheet on the window over the options; on OK the
// dictionary's contents are replaced by the new options and the callback
// (may be null) is called with the user data. Cancel changes nothing.
OSStatus RunReplaceAllOptionsSheet(CWindow* window, CFMutableDictionaryRef options, void (*callback)(void*),
                                   void* userData);
