#pragma once
// Inside the platform layer: contexts over a QPainter the caller owns (a
// widget's paint event, a print device), and the painter behind a context.

#include "Graphics/CGContext.h"

class QPainter;

// A context drawing through painter, which must outlive it; the painter's
// state is saved now and restored when the context goes.
CGContextRef CGContextCreateWithQPainter(QPainter* painter);
QPainter* CGContextGetQPainter(CGContextRef context);
