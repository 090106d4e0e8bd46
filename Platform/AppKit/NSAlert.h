#pragma once
// NSAlert: a modal alert, asked through the modal-answers service so that
// tests answer it and display-less runs take its default.

#include "CoreFoundation/CFString.h"
#include "HIToolbox/MacWindows.h"

#include <functional>

#include <vector>

class NSError;

using NSModalResponse = NSInteger;
enum : NSModalResponse {
    NSAlertFirstButtonReturn = 1000,
    NSAlertSecondButtonReturn = 1001,
    NSAlertThirdButtonReturn = 1002,
    // The answers of the alert made by alertWithMessageText(...).
    NSAlertDefaultReturn = 1,
    NSAlertAlternateReturn = 0,
    NSAlertOtherReturn = -1,
};

enum NSAlertStyle : NSUInteger {
    NSAlertStyleWarning = 0,
    NSAlertStyleInformational = 1,
    NSAlertStyleCritical = 2,
};

class NSAlert : public NSObject {
public:
    NSAlert() = default;

    // The classic form: default, alternate and other buttons; runModal answers
    // NSAlertDefaultReturn, NSAlertAlternateReturn or NSAlertOtherReturn.
    static NSAlert* alertWithMessageText(NSString* message, NSString* defaultButton, NSString* alternateButton,
                                         NSString* otherButton, NSString* informativeText);

    // An alert for the error: its localized description as the message, its
    // recovery suggestion (else its failure reason) as the informative text,
    // and one OK button. Autoreleased.
    static NSAlert* alertWithError(NSError* error);

    void setMessageText(NSString* text);
    void setInformativeText(NSString* text);
    void setAlertStyle(NSAlertStyle style) { fStyle = style; }
    // Buttons answer NSAlertFirstButtonReturn + their index.
    void addButtonWithTitle(NSString* title);

    NSString* messageText() const { return fMessage; }
    NSString* informativeText() const { return fInformative; }

    NSModalResponse runModal();

    // The buttons in the order added. Each answers a tag (by default
    // NSAlertFirstButtonReturn + its index); a transparent button is not shown
    // but is what dismissing the alert (Escape) presses.
    NSInteger buttonCount() const { return NSInteger(fButtons.size()); }
    NSString* buttonTitleAt(NSInteger index) const;
    void setTagOfButtonAt(NSInteger index, NSInteger tag);
    NSInteger tagOfButtonAt(NSInteger index) const;
    void setTransparentButtonAt(NSInteger index, bool transparent);
    bool isTransparentButtonAt(NSInteger index) const;

    // Runs the alert as a sheet on the window: returns at once, asks the
    // window-modal question on the next turn of the main loop and calls the
    // handler with the tag of the pressed button. The alert and the window
    // stay alive until the handler has run; the window counts the sheet as
    // attached until orderOutSheet (or the end of the handler).
    void beginSheetModalForWindow(WindowRef window, std::function<void(NSModalResponse)> handler);
    // Takes the sheet off its window (nothing when it is not up).
    void orderOutSheet();
    bool isSheetVisible() const { return fSheetWindow != nullptr; }

protected:
    ~NSAlert() override;

private:
    NSString* fMessage = nullptr;
    NSString* fInformative = nullptr;
    std::vector<NSString*> fButtons;
    NSAlertStyle fStyle = NSAlertStyleWarning;
    bool fClassic = false;
    std::vector<NSInteger> fTags;
    std::vector<bool> fTransparent;
    WindowRef fSheetWindow = nullptr;  // retained while the sheet is up
};
