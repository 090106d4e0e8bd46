#pragma once
// What the items of the status bar and the navigation bar share: their
// localized texts, their one-line text drawing, their small drawn images
// (a document, a padlock, a marker flag, a pair of pages, a gear), and the
// items they append to their menus.
//
// Everything here runs on the main thread. Texts come back +1 (never null:
// a missing key gives the key itself).

#include "HIToolbox/Icons.h"
#include "Graphics/CGContext.h"
#include "HIToolbox/Menus.h"
#include "foundation/Rect.h"

class CStatusBarItem;

// The main bundle's localized text for the key (default table, empty default).
CFStringRef CopyStatusItemText(CFStringRef key);
// Sets the item's help text from the key.
void SetStatusItemHelpText(CStatusBarItem* item, CFStringRef key);

// The width an item gives a text: its measured width (CStatusBarItem::
// MeasureText) rounded up to whole points, so that the bar's whole-point
// layout never cuts it.
float StatusItemTextWidth(CFStringRef text, bool useCache);

// One line of text in the small system font, from left to right on the
// baseline, cut at the end when it does not fit; nothing for a null text.
void DrawStatusItemText(CFStringRef text, float left, float right, float baseline, bool active,
                        CGContextRef context);

// How a small image is shown: pressed (darkened), active, or dimmed.
enum class StatusImageState { normal, pressed, dimmed };
// The state an image is drawn in: pressed, else as the window is active.
StatusImageState StatusImageStateFor(bool pressed, bool active);
// The alpha an image is drawn at in an active (0.75) or inactive (0.4) window.
float StatusImageFraction(bool active);

// 16 x 16 drawings with their top-left corner at (left, top).
void DrawDocumentImage(float left, float top, StatusImageState state, float fraction, const float* tint,
                       CGContextRef context);
void DrawPadlockImage(float left, float top, bool closed, StatusImageState state, float fraction,
                      CGContextRef context);
// The plain document drawing as a 16 x 16 image (+1), or null: the drag
// image of a document and the icon of a file's menu item.
CGImageRef CreateDocumentIconImage();
// The icon drawn as a 16 x 16 image (+1), or null without one.
CGImageRef CreateIconImage(IconRef icon);
// 12 x 12 drawings.
void DrawMarkerImage(float left, float top, StatusImageState state, CGContextRef context);
void DrawCounterpartImage(float left, float top, StatusImageState state, CGContextRef context);
void DrawTextOptionsImage(float left, float top, StatusImageState state, float fraction, CGContextRef context);
// The width of the padlock images (both are as wide).
constexpr float kPadlockImageWidth = 12;
constexpr float kDocumentImageWidth = 16;

// Appends one item; *outItem (when asked) gets its index.
OSStatus AppendStatusMenuItem(MenuRef menu, CFStringRef text, MenuCommand command, MenuItemIndex* outItem);
