#pragma once
// The delegates that own the accessory views of the Insert File Contents
// and Insert Folder Listing open panels: the options a person sets beside
// the chosen items. Each makes its accessory view (check boxes and radio
// buttons) with the option values it is given; a click on one of them
// changes the option property at once, and the panel's completion reads the
// properties.
//
// Life: reference counted; the command that runs the panel makes the
// delegate (+1), hands its accessory view to the panel, and releases the
// delegate after the completion. The delegate owns its accessory view and
// its option values (retained). Main thread only.

#include "AppKit/NSView.h"
#include "CoreFoundation/CFNumber.h"

class NSButton;

class InsertFilesPanelDelegate : public NSObject {
public:
    explicit InsertFilesPanelDelegate(bool includeSeparators);
    const char* className() const override { return "InsertFilesPanelDelegate"; }

    NSView* accessoryView() const { return fAccessoryView; }
    void setAccessoryView(NSView* view);
    // A boolean: each file preceded by a separator line and its name.
    NSNumber* includeSeparators() const { return fIncludeSeparators; }
    void setIncludeSeparators(NSNumber* value);

protected:
    ~InsertFilesPanelDelegate() override;

private:
    NSView* fAccessoryView = nullptr;
    NSNumber* fIncludeSeparators = nullptr;
};

// The listing styles of Insert Folder Listing.
enum : NSInteger {
    kListingStyleIndented = 0,
    kListingStyleFlat = 1,
};

class InsertListingPanelDelegate : public NSObject {
public:
    InsertListingPanelDelegate(bool showInvisibles, NSInteger listingStyle);
    const char* className() const override { return "InsertListingPanelDelegate"; }

    NSView* accessoryView() const { return fAccessoryView; }
    void setAccessoryView(NSView* view);
    // A boolean: invisible items are listed too.
    NSNumber* showInvisibles() const { return fShowInvisibles; }
    void setShowInvisibles(NSNumber* value);
    // kListingStyleIndented or kListingStyleFlat.
    NSNumber* listingStyle() const { return fListingStyle; }
    void setListingStyle(NSNumber* value);

protected:
    ~InsertListingPanelDelegate() override;

private:
    NSView* fAccessoryView = nullptr;
    NSNumber* fShowInvisibles = nullptr;
    NSNumber* fListingStyle = nullptr;
    NSButton* fIndentedButton = nullptr;  // subviews of the accessory view
    NSButton* fFlatButton = nullptr;
    void ChooseStyle(NSInteger style);
};
