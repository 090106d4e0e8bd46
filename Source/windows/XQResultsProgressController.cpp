/*
 * Two optional counts are kept, and setting either rebuilds the whole results line from both. The
 * setters act on the panel directly instead of going through the main queue, so they belong on the
 * main thread.
 */
#include "windows/XQResultsProgressController.h"

#include "AppKit/ProgressPanel.h"

namespace {

ObjectRef<NSNumber*> CopyOf(NSNumber* number) {
    // The copy arrives with a reference of its own, which Adopt takes over without adding another.
    return number ? Adopt(static_cast<NSNumber*>(number->copy())) : nullptr;
}

long ValueOf(const ObjectRef<NSNumber*>& number) { return number ? number->longValue() : 0; }

}  // namespace

XQResultsProgressController* XQResultsProgressController::createProgressControllerFromNib(NSString* nibName,
                                                                                          long count) {
    if (!nibName)
        nibName = NSSTR("ProgressDialogWithResults");
    if (!IsKnownProgressNib(nibName))
        return nullptr;
    return new XQResultsProgressController(nibName, count);
}

void XQResultsProgressController::setErrorCount(NSNumber* count) {
    fErrorCount = CopyOf(count);
    ShowCounts();
}

void XQResultsProgressController::setWarningCount(NSNumber* count) {
    fWarningCount = CopyOf(count);
    ShowCounts();
}

void XQResultsProgressController::ShowCounts() {
    // Null differs from zero: the line goes only when both counts are null. With 3 errors and no
    // warning count it reads 3 and 0.
    if (!fErrorCount && !fWarningCount) {
        progressPanel().SetResultsLine(nullptr);
        return;
    }
    auto line = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Errors: %ld    Warnings: %ld"),
                                               ValueOf(fErrorCount), ValueOf(fWarningCount)));
    progressPanel().SetResultsLine(line.Get());
}
