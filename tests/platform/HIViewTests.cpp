// HIViews in real windows: the tree, hit tests, geometry, state, focus,
// drawing and clicks.

#include "HIToolboxTestSupport.h"
#include "TestSupport.h"

#include "Graphics/CGContext.h"

#include <QImage>

#include <cstring>

#include <gtest/gtest.h>

using namespace hitest;

namespace {

HIViewRef NewView(HIViewRef parent, HIRect frame, bool visible = true) {
    HIObjectRef object = nullptr;
    // A failure is only recorded here, because gtest's ASSERT macros return without a value and
    // can't be used in a function that has a result.
    EXPECT_EQ(HIObjectCreate(kHIViewClassID, nullptr, &object), noErr);
    auto* view = static_cast<HIViewRef>(object);
    // The frame is in the parent's coordinates. Once added, the view belongs to the tree, so tests
    // release one themselves only after taking it out again.
    HIViewSetFrame(view, &frame);
    if (parent)
        HIViewAddSubview(parent, view);
    HIViewSetVisible(view, visible);
    return view;
}

}  // namespace

TEST(HIViewTreeTest, EveryWindowHasARootAndAContentViewBelowTheTitleBar) {
    StWindow window(Bounds(100, 100, 300, 500));
    HIViewRef root = HIViewGetRoot(window);
    HIViewRef content = window.content();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(HIViewGetSuperview(content), root);
    EXPECT_EQ(HIViewGetWindow(content), window.get());
    HIRect frame;
    HIViewGetFrame(root, &frame);
    // The content is 500 - 100 = 400 wide and 300 - 100 = 200 high; the root adds the 22 of the
    // title bar, which makes 222.
    EXPECT_TRUE(CGRectEqualToRect(frame, CGRectMake(0, 0, 400, 222)));
    HIViewGetFrame(content, &frame);
    EXPECT_TRUE(CGRectEqualToRect(frame, CGRectMake(0, 22, 400, 200)));
    EXPECT_TRUE(HIViewIsVisible(content));

    // The content view follows the window and says so.
    HIRect current = CGRectZero;
    // The captured rectangle starts out as zero, so the comparison below also fails if the event
    // never comes.
    StHandler handler(GetControlEventTarget(content), {{kEventClassControl, kEventControlBoundsChanged}},
                      [&](EventHandlerCallRef, EventRef e) {
                          current = Parameter<HIRect>(e, kEventParamControlCurrentBounds, typeHIRect);
                          return noErr;
                      });
    // The size given is that of the content, without the title bar. The new bounds are checked
    // straight afterwards, so the event has to be sent during the call.
    SizeWindow(window, 300, 150, true);
    EXPECT_TRUE(CGRectEqualToRect(current, CGRectMake(0, 22, 300, 150)));
    // The widget covers just the content. That is why toolkit points in these tests need no 22
    // added, while root coordinates do.
    EXPECT_EQ(MacWindowOf(window)->widget->size(), QSize(300, 150));
    EXPECT_EQ(HIViewFindByID(root, {'none', 3}, &content), errUnknownControl);
}

TEST(HIViewTreeTest, SubviewsAreFrontToBackAndMoveBetweenParents) {
    StWindow window(Bounds(100, 100, 300, 500));
    HIViewRef content = window.content();
    HIViewRef a = NewView(content, CGRectMake(0, 0, 10, 10));
    HIViewRef b = NewView(content, CGRectMake(0, 0, 10, 10));
    HIViewRef c = NewView(content, CGRectMake(0, 0, 10, 10));
    // Each added view goes in front of the earlier ones, so three adds give c, b, a from front to
    // back. The first subview is the frontmost, and next means further back.
    EXPECT_EQ(HIViewGetFirstSubview(content), c);
    EXPECT_EQ(HIViewGetNextView(c), b);
    EXPECT_EQ(HIViewGetNextView(b), a);
    EXPECT_EQ(HIViewGetNextView(a), nullptr);
    EXPECT_EQ(HIViewGetLastSubview(content), a);
    EXPECT_EQ(HIViewGetPreviousView(a), b);

    EXPECT_EQ(HIViewAddSubview(c, content), paramErr);  // no cycles
    EXPECT_EQ(HIViewAddSubview(b, b), paramErr);
    // Adding a view that already has a parent moves it. Nothing is removed by hand here, yet b
    // becomes the last view of the content.
    ASSERT_EQ(HIViewAddSubview(c, a), noErr);
    EXPECT_EQ(HIViewGetSuperview(a), c);
    EXPECT_EQ(HIViewGetNextView(b), nullptr);

    // Removing hands the view back to the caller; it has left the window.
    ASSERT_EQ(HIViewRemoveFromSuperview(b), noErr);
    EXPECT_EQ(HIViewGetWindow(b), nullptr);
    // Without a superview there is nothing to leave, so a second removal is refused.
    EXPECT_EQ(HIViewRemoveFromSuperview(b), paramErr);
    // The tree no longer holds the view, and the reference it gave back has to be released here.
    CFRelease(b);

    ControlID id = {'Test', 7};
    SetControlID(a, &id);
    HIViewRef found = nullptr;
    // The search covers the whole tree: by now a sits inside c, not directly in the content.
    EXPECT_EQ(GetControlByID(window, &id, &found), noErr);
    EXPECT_EQ(found, a);
}

TEST(HIViewTreeTest, HitTestsTakeTopAndLeftEdgesAndTheFrontmostDeepestView) {
    StWindow window(Bounds(100, 100, 300, 500));
    HIViewRef content = window.content();
    // In content coordinates back covers x 10 to 110 and y 10 to 60, front x 60 to 160 and y 30 to
    // 80, and inner 15 to 35 both ways, its origin being counted from back. The points below are
    // chosen around these edges and the overlap.
    HIViewRef back = NewView(content, CGRectMake(10, 10, 100, 50));
    HIViewRef front = NewView(content, CGRectMake(60, 30, 100, 50));
    HIViewRef inner = NewView(back, CGRectMake(5, 5, 20, 20));
    // Added last, this view lies in front of all the others and covers the whole content. If
    // hidden views took hits, each point in the table would find it.
    HIViewRef hidden = NewView(content, CGRectMake(0, 0, 400, 200), false);
    (void)hidden;
    // A view owns its top and left edges but not its right and bottom ones: 10, 10 hits back,
    // while x = 110 and x = 160 are already outside. At 109.9, 59.9 both views match and the front
    // one wins. At 15, 15 the shallow search stops at back, and the deep one goes on to inner.
    struct Case {
        HIPoint point;
        HIViewRef shallow;
        HIViewRef deep;
    } cases[] = {
        {{10, 10}, back, back},      {{109.9, 59.9}, front, front}, {{110, 20}, nullptr, nullptr},
        {{9.99, 20}, nullptr, nullptr}, {{15, 15}, back, inner},     {{34.99, 34.99}, back, inner},
        {{35, 35}, back, back},      {{65, 35}, front, front},      {{159, 79}, front, front},
        {{160, 79}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Starts as a pointer that is not null and never followed, so a miss passes only if the
        // call really writes null.
        HIViewRef hit = reinterpret_cast<HIViewRef>(1);
        ASSERT_EQ(HIViewGetSubviewHit(content, &c.point, false, &hit), noErr);
        EXPECT_EQ(hit, c.shallow) << c.point.x << "," << c.point.y;
        HIViewGetSubviewHit(content, &c.point, true, &hit);
        EXPECT_EQ(hit, c.deep) << c.point.x << "," << c.point.y;
    }

    HIPoint point = {1, 2};
    ASSERT_EQ(HIViewConvertPoint(&point, inner, front), noErr);
    // Up from inner and down into front: 1 + 5 + 10 = 16 in the content, less 60 gives -44. In the
    // same way y is 2 + 5 + 10 - 30 = -13.
    EXPECT_EQ(point.x, 10 + 5 + 1 - 60);
    EXPECT_EQ(point.y, 10 + 5 + 2 - 30);
    point = {0, 0};
    HIViewConvertPoint(&point, content, nullptr);  // to the root
    // The content's origin lies 22 below the root's, under the title bar.
    EXPECT_EQ(point.y, 22);
    StWindow other(Bounds(100, 100, 300, 500));
    // Views of two windows have no common ancestor, so there is no path to convert along.
    EXPECT_EQ(HIViewConvertPoint(&point, other.content(), inner), paramErr);
}

TEST(HIViewStateTest, VisibilityEnablingAndActivationAreInheritedAndTold) {
    StWindow window(Bounds(100, 100, 300, 500));
    HIViewRef parent = NewView(window.content(), CGRectMake(0, 0, 100, 100));
    HIViewRef child = NewView(parent, CGRectMake(0, 0, 10, 10));
    std::vector<std::string> log;
    // The handler listens on the child alone, while the calls below change the parent or the
    // window. What is logged is therefore what gets passed down.
    StHandler handler(GetControlEventTarget(child),
                      {{kEventClassControl, kEventControlActivate},
                       {kEventClassControl, kEventControlDeactivate},
                       {kEventClassControl, kEventControlEnabledStateChanged},
                       {kEventClassControl, kEventControlVisibilityChanged}},
                      [&](EventHandlerCallRef, EventRef e) {
                          log.push_back(std::to_string(GetEventKind(e)));
                          return noErr;
                      });

    HIViewSetVisible(parent, false);
    EXPECT_FALSE(HIViewIsVisible(child));
    // Latent visibility is the view's own setting. Hiding the parent leaves it on, so the child
    // shows again as soon as the parent does.
    EXPECT_TRUE(HIViewIsLatentlyVisible(child));
    HIViewSetVisible(parent, true);
    EXPECT_TRUE(HIViewIsVisible(child));

    DisableControl(parent);
    Boolean latent = false;
    // The result takes the parents into account, and the second value is the child's own setting,
    // which starts as false here to prove that it is written.
    EXPECT_FALSE(HIViewIsEnabled(child, &latent));
    EXPECT_TRUE(latent);
    EnableControl(parent);

    // A window that is not active has inactive views; showing it activates them.
    EXPECT_FALSE(IsControlActive(child));
    ShowWindow(window);
    EXPECT_TRUE(IsControlActive(child));
    HideWindow(window);
    // The enabled changes are told to the child twice, off and on, followed by activation when the
    // window is shown and deactivation when it is hidden. Hiding and showing the parent adds
    // nothing, as the child's own visibility never changed.
    EXPECT_EQ(log, (std::vector<std::string>{"161", "161", "9", "10"}));
}

TEST(HIViewStateTest, HiliteAndFeaturesAndProperties) {
    StWindow window(Bounds(100, 100, 300, 500));
    HIViewRef view = NewView(window.content(), CGRectMake(0, 0, 100, 100));
    // No part is -9, so a handler that never ran can't be mistaken for a change from part 0.
    std::pair<ControlPartCode, ControlPartCode> change{-9, -9};
    StHandler handler(GetControlEventTarget(view), {{kEventClassControl, kEventControlHiliteChanged}},
                      [&](EventHandlerCallRef, EventRef e) {
                          change = {Parameter<ControlPartCode>(e, kEventParamControlPreviousPart, typeControlPartCode),
                                    Parameter<ControlPartCode>(e, kEventParamControlCurrentPart, typeControlPartCode)};
                          return noErr;
                      });
    HiliteControl(view, 5);
    EXPECT_EQ(GetControlHilite(view), 5);
    EXPECT_EQ(change, std::make_pair(ControlPartCode(0), ControlPartCode(5)));

    HIViewChangeFeatures(view, kControlSupportsFocus | kHIViewFeatureIsOpaque, 0);
    // The first mask is set and the second cleared. The line before turned two bits on, this one
    // turns the opaque bit off, and only focus support is left.
    HIViewChangeFeatures(view, 0, kHIViewFeatureIsOpaque);
    HIViewFeatures features = 0;
    HIViewGetFeatures(view, &features);
    EXPECT_EQ(features, HIViewFeatures(kControlSupportsFocus));

    void* pointer = &change;
    // A property is a plain run of bytes. What is stored is the pointer's own value, hence its
    // address and its size, and the read below has to bring back the same address.
    ASSERT_EQ(SetControlProperty(view, 'Q*lt', 'Ins*', sizeof pointer, &pointer), noErr);
    ByteCount size = 0;
    void* read = nullptr;
    ASSERT_EQ(GetControlProperty(view, 'Q*lt', 'Ins*', sizeof read, &size, &read), noErr);
    EXPECT_EQ(size, sizeof(void*));
    EXPECT_EQ(read, pointer);
    EXPECT_EQ(RemoveControlProperty(view, 'Q*lt', 'Ins*'), noErr);
    // Asking for the size is enough to see that the property is gone.
    EXPECT_EQ(GetControlPropertySize(view, 'Q*lt', 'Ins*', &size), errControlPropertyNotFound);
}

TEST(HIViewFocusTest, FocusGoesToViewsThatTakeItAndAdvancesInTreeOrder) {
    StWindow window(Bounds(100, 100, 300, 500));
    HIViewRef content = window.content();
    // The three views stand for three cases: plain takes no focus, first declares by a feature
    // that it does, and second has no feature but answers the focus event.
    HIViewRef plain = NewView(content, CGRectMake(0, 0, 10, 10));
    HIViewRef first = NewView(content, CGRectMake(0, 0, 10, 10));
    HIViewRef second = NewView(content, CGRectMake(0, 0, 10, 10));
    HIViewChangeFeatures(first, kControlSupportsFocus, 0);
    std::vector<ControlPartCode> parts;
    StHandler handler(GetControlEventTarget(second), {{kEventClassControl, kEventControlSetFocusPart}},
                      [&](EventHandlerCallRef, EventRef e) {
                          const auto part = Parameter<ControlPartCode>(e, kEventParamControlPart, typeControlPartCode);
                          parts.push_back(part);
                          // Answers with part 3 whatever was asked for, except when focus is being
                          // taken away, where the part has to stay none.
                          if (part != kControlFocusNoPart)
                              SetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, ControlPartCode(3));
                          return noErr;
                      });

    EXPECT_EQ(SetKeyboardFocus(window, plain, kControlFocusNextPart), errCouldntSetFocus);
    // Focus moves in the order the views were added, from back to front, and passes over plain,
    // which can't take it.
    ASSERT_EQ(HIViewAdvanceFocus(content, 0), noErr);
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, first);
    ASSERT_EQ(HIViewAdvanceFocus(content, 0), noErr);
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, second);
    // The part kept is the one the handler wrote into the event, not the "next part" that was
    // asked for.
    EXPECT_EQ(second->focusPart, 3);
    // Shift reverses the direction, from second back to first.
    ASSERT_EQ(HIViewAdvanceFocus(content, shiftKey), noErr);
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, first);
    // Second is asked once when focus arrives and told once when it leaves. The refused attempt on
    // plain does not reach it.
    EXPECT_EQ(parts, (std::vector<ControlPartCode>{kControlFocusNextPart, kControlFocusNoPart}));

    // The focus goes with the view.
    DisposeControl(first);
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, nullptr);
}

TEST(HIViewDrawTest, ADrawEventPaintsTheViewThroughItsContext) {
    StWindow window(Bounds(100, 100, 200, 300));
    HIViewRef view = NewView(window.content(), CGRectMake(20, 10, 50, 30));
    int draws = 0;
    bool hadShape = false;
    StHandler handler(GetControlEventTarget(view), {{kEventClassControl, kEventControlDraw}},
                      [&](EventHandlerCallRef, EventRef e) {
                          ++draws;
                          auto context = Parameter<CGContextRef>(e, kEventParamCGContextRef, typeCGContextRef);
                          hadShape = Parameter<HIShapeRef>(e, kEventParamShape, typeHIShapeRef) != nullptr;
                          HIRect bounds;
                          HIViewGetBounds(view, &bounds);
                          // The fill uses the view's own bounds, which start at 0, 0. It lands in
                          // the right place only if the context was moved to the view's corner
                          // beforehand.
                          CGContextSetRGBFillColor(context, 1, 0, 0, 1);
                          CGContextFillRect(context, bounds);
                          return noErr;
                      });
    ShowWindow(window);
    // Grabbing renders the widget at once, so the handler has run when the image is there, without
    // waiting for the main loop.
    const QImage image = MacWindowOf(window)->widget->grab().toImage();
    EXPECT_GT(draws, 0);
    EXPECT_TRUE(hadShape);
    // The view covers x 20 to 70 and y 10 to 40, with the far edges left out: 20, 10 is its first
    // pixel and 69, 39 its last, while 19, 9 and 70, 40 lie just outside.
    EXPECT_EQ(image.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(69, 39), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(70, 40), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(19, 9), QColor(255, 0, 0));

    draws = 0;
    const HIRect part = CGRectMake(0, 0, 5, 5);
    HIViewSetNeedsDisplayInRect(view, &part, true);
    // Marking a part as dirty only asks for a redraw. The drawing comes later from the main loop,
    // which has to run until then.
    EXPECT_TRUE(testsupport::RunMainLoopUntil([&] { return draws > 0; }));
    draws = 0;
    HIViewRender(view);
    // Rendering is immediate: one draw, with no turn of the main loop between the call and the
    // check.
    EXPECT_EQ(draws, 1);
}

TEST(HIViewClickTest, APressAndReleaseInOnePartHitsTheViewAndSendsItsCommand) {
    StWindow window(Bounds(100, 100, 200, 300));
    ShowWindow(window);
    HIViewRef button = NewView(window.content(), CGRectMake(20, 10, 50, 30));
    SetControlCommandID(button, 'push');
    StHandler hitTest(GetControlEventTarget(button), {{kEventClassControl, kEventControlHitTest}},
                      [](EventHandlerCallRef, EventRef e) {
                          const HIPoint where = Parameter<HIPoint>(e, kEventParamMouseLocation, typeHIPoint);
                          // Splits the button at x = 25 in its own coordinates, part 1 to the left
                          // and part 2 from there on, so that one view has two parts to press and
                          // release in.
                          SetEventParameterValue(e, kEventParamControlPart, typeControlPartCode,
                                                 ControlPartCode(where.x < 25 ? 1 : 2));
                          return noErr;
                      });
    std::vector<ControlPartCode> hits;
    // Listens on the superview, not on the button. A hit the button doesn't handle has to travel
    // up the tree to get here.
    StHandler onHit(GetControlEventTarget(window.content()), {{kEventClassControl, kEventControlHit}},
                    [&](EventHandlerCallRef, EventRef e) {
                        hits.push_back(Parameter<ControlPartCode>(e, kEventParamControlPart, typeControlPartCode));
                        return noErr;
                    });
    HICommandExtended command;
    // The command is caught at the application, the far end of its way, since nothing in the
    // window handles it.
    StHandler onCommand(GetApplicationEventTarget(), {{kEventClassCommand, kEventCommandProcess}},
                        [&](EventHandlerCallRef, EventRef e) {
                            command = Parameter<HICommandExtended>(e, kEventParamDirectObject, typeHICommand);
                            return noErr;
                        });
    Click(window, QPointF(60, 10));  // view point 40, 0: part 2
    EXPECT_EQ(hits, (std::vector<ControlPartCode>{2}));
    EXPECT_EQ(command.commandID, UInt32('push'));
    EXPECT_EQ(command.attributes, UInt32(kHICommandFromControl));
    // The command names the control it came from, and the attribute checked above says that this
    // field of the source is the valid one.
    EXPECT_EQ(command.source.control, button);
    // The highlight lasts only as long as the press.
    EXPECT_EQ(GetControlHilite(button), kControlNoPart);

    // Released over another part: no hit.
    SendMouse(window, QEvent::MouseButtonPress, QPointF(60, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(GetControlHilite(button), 2);
    // Window x 41 is 41 - 20 = 21 in the view, left of 25 and so in part 1, while the press was in
    // part 2. The pointer never left the button, and still no hit is added to the one from the
    // first click.
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(41, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(hits.size(), 1u);
}

TEST(HIViewLifeTest, DisposingAViewTellsItAndItsSubviewsGoWithIt) {
    StWindow window(Bounds(100, 100, 200, 300));
    HIViewRef parent = NewView(window.content(), CGRectMake(0, 0, 50, 50));
    HIViewRef child = NewView(parent, CGRectMake(0, 0, 5, 5));
    std::vector<std::string> log;
    StHandler onParent(GetControlEventTarget(parent), {{kEventClassControl, kEventControlDispose}},
                       [&](EventHandlerCallRef, EventRef) {
                           log.push_back("parent");
                           return noErr;
                       });
    StHandler onChild(GetControlEventTarget(child), {{kEventClassControl, kEventControlDispose}},
                      [&](EventHandlerCallRef, EventRef) {
                          log.push_back("child");
                          return noErr;
                      });
    DisposeControl(parent);
    // The parent hears of it before its child, so its handler runs while the subviews are still in
    // place.
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    EXPECT_EQ(HIViewGetFirstSubview(window.content()), nullptr);
}

TEST(HIViewValueTest, ValuesStayWithinTheirLimitsAndChangesAreTold) {
    StWindow window(Bounds(100, 100, 200, 300));
    HIViewRef view = NewView(window.content(), CGRectMake(0, 0, 50, 50));
    std::vector<UInt32> told;
    StHandler handler(GetControlEventTarget(view),
                      {{kEventClassControl, kEventControlValueFieldChanged},
                       {kEventClassControl, kEventControlTitleChanged}},
                      [&](EventHandlerCallRef, EventRef e) {
                          told.push_back(GetEventKind(e));
                          return noErr;
                      });
    SetControl32BitMaximum(view, 100);
    SetControl32BitValue(view, 250);
    // 250 is cut down to the maximum of 100 instead of being refused.
    EXPECT_EQ(GetControl32BitValue(view), 100);
    SetControl32BitMinimum(view, 150);  // raises the maximum and the value with it
    EXPECT_EQ(GetControl32BitMaximum(view), 150);
    EXPECT_EQ(GetControl32BitValue(view), 150);
    SetControl32BitValue(view, 150);  // no change, nothing told
    SetControlViewSize(view, 20);
    EXPECT_EQ(GetControlViewSize(view), 20);
    // Five setters are called and four changes told: the maximum, the value, the minimum and the
    // view size. Raising the minimum moves three numbers but sends a single event, and setting 150
    // again sends none.
    EXPECT_EQ(told, (std::vector<UInt32>{151, 151, 151, 151}));

    told.clear();
    // The text is a copy owned by the caller. A view without a title gives an empty string, not
    // null, so it can be measured and released like any other.
    CFStringRef text = HIViewCopyText(view);
    EXPECT_EQ(CFStringGetLength(text), 0);
    CFRelease(text);
    ASSERT_EQ(HIViewSetText(view, CFSTR("Title")), noErr);
    text = HIViewCopyText(view);
    EXPECT_TRUE(CFEqual(text, CFSTR("Title")));
    CFRelease(text);
    EXPECT_EQ(told, (std::vector<UInt32>{158}));
}

TEST(HIViewValueTest, TaggedDataAndSizesComeFromTheViewsHandlers) {
    StWindow window(Bounds(100, 100, 200, 300));
    HIViewRef view = NewView(window.content(), CGRectMake(10, 20, 50, 40));
    SInt32 stored = 0;
    StHandler data(GetControlEventTarget(view),
                   {{kEventClassControl, kEventControlSetData}, {kEventClassControl, kEventControlGetData}},
                   [&](EventHandlerCallRef, EventRef e) -> OSStatus {
                       // Declining a foreign tag is what lets the caller see errDataNotSupported
                       // for 'othr'. An error such as the size mismatch below counts as an answer
                       // and comes through unchanged.
                       if (Parameter<ResType>(e, kEventParamControlDataTag, typeEnumeration) != 'valu')
                           return eventNotHandledErr;
                       auto* buffer = Parameter<void*>(e, kEventParamControlDataBuffer, typePtr);
                       const auto size = Parameter<SInt32>(e, kEventParamControlDataBufferSize, typeSInt32);
                       if (GetEventKind(e) == kEventControlSetData) {
                           if (size != sizeof stored)
                               return errDataSizeMismatch;
                           std::memcpy(&stored, buffer, sizeof stored);
                       } else {
                           // A request for the size alone brings no buffer, so copying depends on
                           // there being one that is large enough. The size is written back in
                           // either case, which is how GetControlDataSize gets its 4.
                           if (buffer && size >= SInt32(sizeof stored))
                               std::memcpy(buffer, &stored, sizeof stored);
                           SetEventParameterValue(e, kEventParamControlDataBufferSize, typeSInt32,
                                                  SInt32(sizeof stored));
                       }
                       return noErr;
                   });
    const SInt32 value = 4711;
    EXPECT_EQ(SetControlData(view, 0, 'valu', sizeof value, &value), noErr);
    EXPECT_EQ(SetControlData(view, 0, 'valu', 2, &value), errDataSizeMismatch);
    EXPECT_EQ(SetControlData(view, 0, 'othr', sizeof value, &value), errDataNotSupported);
    Size size = 0;
    EXPECT_EQ(GetControlDataSize(view, 0, 'valu', &size), noErr);
    EXPECT_EQ(size, Size(sizeof value));
    SInt32 read = 0;
    EXPECT_EQ(GetControlData(view, 0, 'valu', sizeof read, &read, nullptr), noErr);
    EXPECT_EQ(read, 4711);

    HISize minimum, maximum;
    // Nothing answers the question yet. The same call succeeds further down, once a handler
    // supplies the sizes.
    EXPECT_EQ(HIViewGetSizeConstraints(view, &minimum, &maximum), errMessageNotSupported);
    QDRect best;
    SInt16 baseline = -1;
    ASSERT_EQ(GetBestControlRect(view, &best, &baseline), noErr);
    // With no handler to suggest a size, the best rectangle is the present frame: x 10, y 20, 50
    // wide and 40 high become top 20, left 10, bottom 60, right 60.
    EXPECT_EQ(best, (QDRect{20, 10, 60, 60}));
    // The baseline began as -1, so 0 here is a value that was written.
    EXPECT_EQ(baseline, 0);
    StHandler sizes(GetControlEventTarget(view), {{kEventClassControl, kEventControlGetSizeConstraints}},
                    [](EventHandlerCallRef, EventRef e) {
                        SetEventParameterValue(e, kEventParamMinimumSize, typeHISize, HISize{10, 5});
                        SetEventParameterValue(e, kEventParamMaximumSize, typeHISize, HISize{500, 50});
                        return noErr;
                    });
    ASSERT_EQ(HIViewGetSizeConstraints(view, &minimum, &maximum), noErr);
    EXPECT_EQ(minimum.width, 10);
    EXPECT_EQ(maximum.height, 50);
}

TEST(HIViewClickTest, AViewMayTrackTheMouseItselfOrTakeAContextualClick) {
    StWindow window(Bounds(100, 100, 200, 300));
    ShowWindow(window);
    HIViewRef view = NewView(window.content(), CGRectMake(0, 0, 100, 50));
    std::vector<std::string> log;
    StHandler handler(GetControlEventTarget(view),
                      {{kEventClassControl, kEventControlTrack},
                       {kEventClassControl, kEventControlHit},
                       {kEventClassControl, kEventControlContextualMenuClick}},
                      [&](EventHandlerCallRef, EventRef e) {
                          log.push_back(std::to_string(GetEventKind(e)));
                          if (GetEventKind(e) == kEventControlTrack)
                              SetEventParameterValue(e, kEventParamControlPart, typeControlPartCode, ControlPartCode(7));
                          if (GetEventKind(e) == kEventControlHit)
                              log.back() += " part " + std::to_string(Parameter<ControlPartCode>(
                                                           e, kEventParamControlPart, typeControlPartCode));
                          return noErr;
                      });
    SendMouse(window, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton);
    SendMouse(window, QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton);
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton, Qt::NoButton);
    // A left press with the Meta modifier has to count as a contextual click, just like the right
    // button before it.
    SendMouse(window, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::MetaModifier);
    SendMouse(window, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton);
    // 51 is the tracking, 1 the hit that follows from it, and 12 the contextual click. The two
    // contextual presses neither track nor hit, and the releases add nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"51", "1 part 7", "12", "12"}));
}

TEST(HIViewClickTest, AnUnansweredClickActivationIsAskedOfTheViewUnderTheClick) {
    StWindow back(Bounds(100, 100, 200, 300));
    HIViewRef view = NewView(back.content(), CGRectMake(0, 0, 100, 50));
    StWindow front(Bounds(300, 300, 400, 400));
    ShowWindow(back);
    // Shown last, this window takes the activation, which leaves the back one inactive and makes a
    // click there a question of activation.
    ShowWindow(front);
    int asked = 0;
    StHandler handler(GetControlEventTarget(view), {{kEventClassControl, kEventControlGetClickActivation}},
                      [&](EventHandlerCallRef, EventRef e) {
                          ++asked;
                          // The event arrives with the answer that will hold if nobody changes it:
                          // activate the window and swallow the click.
                          EXPECT_EQ(Parameter<ClickActivationResult>(e, kEventParamClickActivation,
                                                                     typeClickActivationResult),
                                    UInt32(kActivateAndIgnoreClick));
                          SetEventParameterValue(e, kEventParamClickActivation, typeClickActivationResult,
                                                 ClickActivationResult(kDoNotActivateAndIgnoreClick));
                          return noErr;
                      });
    Click(back, QPointF(5, 5));
    // Click sends a press and a release, but the question is asked once only.
    EXPECT_EQ(asked, 1);
    // The view's answer overrules the default, so the window stays inactive.
    EXPECT_FALSE(IsWindowHilited(back));
}

TEST(HIViewLifeTest, ReleasingAWindowTearsDownItsViewsEvenWhenTheirHandlersUseTheWindow) {
    // A plain reference instead of StWindow, because the release itself is what is tested and has
    // to happen in the middle of the test.
    WindowRef window = nullptr;
    const QDRect bounds = Bounds(100, 100, 200, 300);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window), noErr);
    HIViewRef content = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    HIViewRef view = NewView(content, CGRectMake(0, 0, 50, 50));
    int windowEvents = 0;
    // Catches an event sent to the view from within its dispose handler. It can arrive only if the
    // view is still linked to its window at that moment.
    StHandler onWindow(GetWindowEventTarget(window), {{'test', 1}}, [&](EventHandlerCallRef, EventRef) {
        ++windowEvents;
        return noErr;
    });
    StHandler onDispose(GetControlEventTarget(view), {{kEventClassControl, kEventControlDispose}},
                        [&](EventHandlerCallRef, EventRef) {
                            // Up the tree to the window that is going.
                            StEventRef event('test', 1);
                            SendEventToEventTarget(event, GetControlEventTarget(view));
                            // Retaining and releasing a window that is already being torn down
                            // must not bring its count to zero again and start a second teardown
                            // inside the first.
                            CFRetain(window);
                            CFRelease(window);
                            return noErr;
                        });
    ReleaseWindow(window);
    // Exactly one event: the dispose handler ran once, and the way up from the view to the window
    // was still whole.
    EXPECT_EQ(windowEvents, 1);
    EXPECT_FALSE(IsValidWindowPtr(window));
}
