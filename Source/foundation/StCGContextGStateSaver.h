#pragma once
// StCGContextGStateSaver: saves a context's graphics state for the life of
// the guard, so that every way out of a drawing routine restores it. A null
// context saves nothing.

#include "Graphics/CGContext.h"

class StCGContextGStateSaver {
public:
    explicit StCGContextGStateSaver(CGContextRef context) : fContext(context) {
        if (fContext) {
            CGContextSaveGState(fContext);
            fSaved = true;
        }
    }
    virtual ~StCGContextGStateSaver() {
        if (fSaved)
            CGContextRestoreGState(fContext);
        fSaved = false;
    }
    StCGContextGStateSaver(const StCGContextGStateSaver&) = delete;
    StCGContextGStateSaver& operator=(const StCGContextGStateSaver&) = delete;

private:
    bool fSaved = false;
    CGContextRef fContext;
};
