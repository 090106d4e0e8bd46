#pragma once
// XQUserScriptPanelController: the argument panel a script brings along: an
// interface file the script's author made (a Designer ".ui" file, as every
// window layout here), shown as a dialog before the script runs; the values
// entered go to the script (as options or variables, by its argument
// descriptions). The panel's widgets speak to the controller by their
// identifiers (objectName):
//   "okButton", "cancelButton"   among the content's direct children: the
//                                 buttons that end the panel (Return and
//                                 Escape press them);
//   "args.<key>"                 a control bound to the argument <key>: a
//                                 check box or a radio group holds a number, a
//                                 text field a string;
//   "chooseFilePath_<key>"       a button that chooses a file or folder for
//                                 <key> (only the part up to a further "_"),
//                                 starting at the current choice.
// The argument descriptions are "<name>-arguments.plist" beside the interface
// file (a dictionary; argumentsInfo), read once.
//
// Compiling: the interface file is checked by loading it and kept in the
// cache ("CachedCompiledNibs" in the user's caches folder, under the file's
// whole path) with the file's modification date; it is made again only when
// that date changed. Nothing removes cached panels.
//
// Life: Make gives a new controller (null when the panel cannot be compiled:
// the caller reports kUserScriptPanelNotCompiledErr); each run calls its
// completion once, with whether OK ended it, the values (also on Cancel) and
// the descriptions, and the controller deletes itself on the next turn of
// the event loop. Main thread only.

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "windows/XTNibDialogController.h"

#include <functional>
#include <map>
#include <string>

class CWindow;

enum : OSStatus { kUserScriptPanelNotCompiledErr = 20068 };

class XQUserScriptPanelController : public XTNibDialogController {
public:
    using Completion = std::function<void(bool ok, CFDictionaryRef arguments, CFDictionaryRef argumentsInfo)>;

    // The interface file and the initial values (null: none).
    static XQUserScriptPanelController* Make(CFURLRef interfaceFile, CFDictionaryRef initialArguments);
    // Application-modal: returns when the panel was closed.
    OSStatus RunModalWithCompletion(Completion completion);
    // A sheet on the window: returns at once.
    OSStatus RunModalForWindow(CWindow* window, Completion completion);

    CFDictionaryRef CopyArguments() const;      // +1
    CFDictionaryRef CopyArgumentsInfo() const;  // +1, null without descriptions
    // Lets the user choose a file or folder for the key (in the panel's
    // bound control too); nothing when the user cancels.
    void ChooseFilePathForKey(CFStringRef key);

    // The cached panel of the interface file (+1), made or made again when
    // needed; null for a file that is missing or not a panel.
    static CFURLRef CopyCompiledNib(CFURLRef interfaceFile);
    static std::string CompiledNibCachePath(const std::string& interfaceFile);
    // The initial values kept for the script in the preference
    // "UserScriptArguments_<absolute path>" (+1): a plain dictionary, of
    // which only strings, numbers and booleans are taken; null without one.
    static CFDictionaryRef CopyRememberedArguments(const std::string& scriptPath);

private:
    XQUserScriptPanelController(CFBundleRef compiled, CFDictionaryRef initial, CFDictionaryRef info);
    OSStatus SetUpDialog(XTNibDialog* dialog) override;
    OSStatus HandleCommand(XTNibDialog* dialog, HICommand* command) override;
    OSStatus ModalDialogEnded(XTNibDialog* dialog, HICommand* command) override;
    OSStatus SheetEnded(XTNibDialog* dialog, HICommand* command) override;
    void ConnectViews(HIViewRef parent, bool direct);
    void ShowArgument(CFStringRef key);
    void TakeBoundValues();
    void Finish(const HICommand* command);

    ObjectRef<CFMutableDictionaryRef> fArguments;
    ObjectRef<CFDictionaryRef> fArgumentsInfo;
    std::map<std::string, HIViewRef> fBoundViews;         // argument key -> control
    std::map<UInt32, ObjectRef<CFStringRef>> fChoosers;    // command -> argument key
    Completion fCompletion;
};
