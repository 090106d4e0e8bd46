#pragma once
// XTStandardSheetDelegate: what a finished standard alert sheet reports to.
// button is the tag of the pressed button ('ok  ', 'not!' or 'othr');
// sheetKind and data are the values the caller gave when it began the alert.

#include "CoreFoundation/CFBase.h"

class XTStandardSheetDelegate {
public:
    XTStandardSheetDelegate() = default;
    XTStandardSheetDelegate(const XTStandardSheetDelegate&) = delete;
    XTStandardSheetDelegate& operator=(const XTStandardSheetDelegate&) = delete;
    virtual ~XTStandardSheetDelegate() {}

    virtual void SheetFinished(OSType button, UInt32 sheetKind, void* data) = 0;
};

using StandardSheetCallback = void (*)(OSType button, UInt32 sheetKind, void* data);

// A delegate over a plain function that deletes itself after its one answer.
// Make it with new; the alert it is given to ends its life.
class XTOneShotStandardSheetDelegate : public XTStandardSheetDelegate {
public:
    explicit XTOneShotStandardSheetDelegate(StandardSheetCallback callback) : callback(callback) {}

    void SheetFinished(OSType button, UInt32 sheetKind, void* data) override;

    StandardSheetCallback callback = nullptr;

protected:
    ~XTOneShotStandardSheetDelegate() override = default;
};
