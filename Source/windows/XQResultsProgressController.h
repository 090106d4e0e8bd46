#pragma once
// XQResultsProgressController: the progress display whose window also shows
// the counts of errors and warnings found so far (a line under the bar,
// shown once either count is set). Threads and life as XQProgressController.

#include "CoreFoundation/CFNumber.h"
#include "windows/XQProgressController.h"

class XQResultsProgressController : public XQProgressController {
public:
    // A new controller (+1) of the nib ("ProgressDialogWithResults" when nil);
    // nil for a nib that does not exist.
    static XQResultsProgressController* createProgressControllerFromNib(NSString* nibName, long count);

    const char* className() const override { return "XQResultsProgressController"; }

    // The counts (copied; nil clears one).
    NSNumber* errorCount() const { return fErrorCount.Get(); }
    void setErrorCount(NSNumber* count);
    NSNumber* warningCount() const { return fWarningCount.Get(); }
    void setWarningCount(NSNumber* count);

protected:
    using XQProgressController::XQProgressController;
    ~XQResultsProgressController() override = default;

private:
    void ShowCounts();
    ObjectRef<NSNumber*> fErrorCount;
    ObjectRef<NSNumber*> fWarningCount;
};
