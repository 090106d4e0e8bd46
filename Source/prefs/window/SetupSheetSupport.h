#pragma once
// What the setup window's small sheets share: adding a made view (+1) to its
// parent, and showing a sheet at the top centre of the window it belongs to.

#include "AppKit/NSView.h"
#include "AppKit/NSWindow.h"

// Adds the view to the parent, which keeps it; answers the view.
template <class T> T* Place(NSView* parent, T* view) {
    parent->addSubview(view);
    view->release();
    return view;
}

// Places the sheet at the top centre of the parent's content (where it is
// when there is no parent), shows it and gives the field the keys.
inline void ShowSheetAtTopOf(NSWindow* sheet, NSWindow* parent, NSView* firstField) {
    if (parent) {
        const NSRect content = parent->contentRectForFrameRect(parent->frame());
        NSRect frame = sheet->frame();
        frame.origin.x = content.origin.x + (content.size.width - frame.size.width) / 2;
        frame.origin.y = content.origin.y + content.size.height - frame.size.height;
        sheet->setFrame(frame, false);
    }
    sheet->makeKeyAndOrderFront();
    sheet->makeFirstResponder(firstField);
}
