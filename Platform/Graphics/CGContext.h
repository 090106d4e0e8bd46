#pragma once
// The drawing context type. Contexts are made by the drawing layer; code that
// only passes them on needs nothing more than the type.

class CGContext;
using CGContextRef = CGContext*;
