/*
 * Hands a sheet's answer to the callback, if one is set, then destroys the delegate.
 */
#include "controls/XTStandardSheetDelegate.h"

#include <memory>

void XTOneShotStandardSheetDelegate::SheetFinished(OSType button, UInt32 sheetKind, void* data) {
    // Deleted even when the callback throws.
    struct Deleter {
        // A local struct can reach the protected destructor; std::default_delete cannot.
        void operator()(XTOneShotStandardSheetDelegate* delegate) const { delete delegate; }
    };
    std::unique_ptr<XTOneShotStandardSheetDelegate, Deleter> self(this);
    if (callback)
        callback(button, sheetKind, data);
}
