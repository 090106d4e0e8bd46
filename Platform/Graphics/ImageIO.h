#pragma once
// ImageIO: reading images from files (image sources) and writing them
// (image destinations), over the toolkit's image readers and writers.
// Sources read their file when made; a destination writes its file at
// CGImageDestinationFinalize. Sources and destinations are CF objects
// (CFRelease).

#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFURL.h"
#include "Graphics/CGImage.h"

class CGImageSource;
using CGImageSourceRef = CGImageSource*;
class CGImageDestination;
using CGImageDestinationRef = CGImageDestination*;

// The type identifier of PNG files.
extern CFStringRef const kUTTypePNG;

// A source over the file at the URL (+1), or null when it is no file URL or
// holds no image the readers know.
CGImageSourceRef CGImageSourceCreateWithURL(CFURLRef url, CFDictionaryRef options);
size_t CGImageSourceGetCount(CGImageSourceRef source);
// The image at index (+1), null past the last.
CGImageRef CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, CFDictionaryRef options);

// A destination for count images of the type (+1); null for a type other
// than PNG, a count other than 1, or a URL that is no file URL.
CGImageDestinationRef CGImageDestinationCreateWithURL(CFURLRef url, CFStringRef type, size_t count,
                                                      CFDictionaryRef options);
void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, CFDictionaryRef properties);
// Writes the file (replacing one that is there, atomically); false when no
// image was added or the file could not be written.
bool CGImageDestinationFinalize(CGImageDestinationRef destination);
