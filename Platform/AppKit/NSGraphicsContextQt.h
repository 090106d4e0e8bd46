#pragma once
// Inside the platform layer: the painter of the current graphics context and
// compositing through it.

#include "AppKit/NSGraphicsContext.h"

#include <QPainter>

#include <functional>

// The painter of the current context, or null.
QPainter* CurrentPainter();
QPainter::CompositionMode CompositionModeFor(NSCompositingOperation operation);
// Runs draw with the operation in force (plus-darker exactly on bitmaps).
void CompositeLayer(QPainter* painter, NSCompositingOperation operation, const std::function<void(QPainter&)>& draw);
