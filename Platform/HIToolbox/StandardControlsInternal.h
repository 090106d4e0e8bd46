#pragma once
// Inside the platform layer: how the nib loader hands a loaded toolkit
// widget to a standard control.

#include "HIToolbox/StandardControls.h"

class QWidget;

// Parameter of the initialize event ('hiob' 2): a QWidget* (typeVoidPtr)
// that the new standard control adopts as its widget, in place of a new one.
enum : EventParamName { kEventParamStandardControlWidget = 'QWid' };

// The class ID of the standard control a loaded widget stands for (by its
// toolkit class), or null when it is none (a plain container).
CFStringRef StandardControlClassIDForWidget(const QWidget* widget);

// A radio group whose radio buttons were just embedded takes its value from
// the one that is on.
void RadioGroupTakeValueFromRadios(HIViewRef group);

// A standard control's widget covers its view: asking the view to be drawn
// again asks the widget too (the toolkit leaves an opaque child alone when
// only its parent is marked). Nothing for another view.
void StandardControlWidgetNeedsDisplay(HIViewRef view);
