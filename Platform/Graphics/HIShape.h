#pragma once
// HIShape: an area of a view made of pixel rectangles, for invalidation,
// selection outlines and hit tests. Shapes belong to the CF family
// (CFRetain/CFRelease). An immutable shape (HIShapeRef) is fixed when it is
// made; a mutable one (HIMutableShapeRef) is changed by the operations that
// take one. Rectangles are widened outward to whole pixels.

#include "CoreFoundation/CFBase.h"
#include "Graphics/CGGeometry.h"

class HIShape;
using HIShapeRef = const HIShape*;
using HIMutableShapeRef = HIShape*;

CFTypeID HIShapeGetTypeID();

HIShapeRef HIShapeCreateEmpty();
// Null for a null rect pointer.
HIShapeRef HIShapeCreateWithRect(const CGRect* rect);
HIShapeRef HIShapeCreateCopy(HIShapeRef shape);
HIShapeRef HIShapeCreateIntersection(HIShapeRef a, HIShapeRef b);
HIShapeRef HIShapeCreateUnion(HIShapeRef a, HIShapeRef b);
HIShapeRef HIShapeCreateDifference(HIShapeRef a, HIShapeRef b);
HIMutableShapeRef HIShapeCreateMutable();
HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape);
HIMutableShapeRef HIShapeCreateMutableWithRect(const CGRect* rect);

bool HIShapeIsEmpty(HIShapeRef shape);
bool HIShapeIsRectangular(HIShapeRef shape);
bool HIShapeContainsPoint(HIShapeRef shape, const CGPoint* point);
bool HIShapeIntersectsRect(HIShapeRef shape, const CGRect* rect);
// Writes and answers the bounding box (CGRectZero for an empty shape).
CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* outRect);

// paramErr for a null shape or rect.
OSStatus HIShapeSetEmpty(HIMutableShapeRef shape);
OSStatus HIShapeUnionWithRect(HIMutableShapeRef shape, const CGRect* rect);
OSStatus HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy);
// result = a op b (result may be a or b).
OSStatus HIShapeUnion(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result);
OSStatus HIShapeIntersect(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result);
OSStatus HIShapeDifference(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result);

// Calls proc for each rectangle of the shape, top to bottom, left to right;
// stops at the first non-zero answer, which is returned.
enum : int { kHIShapeEnumerateRect = 2 };
using HIShapeEnumerateProcPtr = OSStatus (*)(int message, HIShapeRef shape, const CGRect* rect, void* refcon);
OSStatus HIShapeEnumerate(HIShapeRef shape, uint32_t options, HIShapeEnumerateProcPtr proc, void* refcon);
