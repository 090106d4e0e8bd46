#pragma once
// Inside the platform layer: the region behind a shape.

#include "Graphics/HIShape.h"

#include <QRegion>

QRegion HIShapeGetQRegion(HIShapeRef shape);
HIShapeRef HIShapeCreateWithQRegion(const QRegion& region);
