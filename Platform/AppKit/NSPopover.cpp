// The popover panel over Qt widgets.

#include "AppKit/NSPopover.h"

#include "AppKit/NSScreen.h"
#include "AppKit/NSStringQt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <map>

namespace {

// Least distance in points that NSPopoverPlacementFor keeps between the panel and the left and
// right screen edges.
constexpr CGFloat kScreenMargin = 16;

// Height of the first screen, the reference of the Cocoa y axis.
CGFloat FirstScreenHeight() {
    NSArray* screens = NSScreen::screens();
    // Without screens the height is 0; the conversions below still run, giving mirrored y values.
    if (CFArrayGetCount(screens) == 0)
        return 0;
    return static_cast<const NSScreen*>(CFArrayGetValueAtIndex(screens, 0))->frame().size.height;
}

// Recorded when a control is added. The static_casts below rely on it matching the widget's real
// class.
enum class ControlKind { kCheckBox, kRadio, kLabel, kTextField, kPopUp, kButton };

// The widget pointer does not own, so an entry has to leave the map before its widget is deleted.
// group matters for radio buttons only.
struct Control {
    ControlKind kind;
    QWidget* widget = nullptr;  // owned by the page
    int group = 0;
};

// The frameless window: draws the background and the callout, reports
// losing the activation and Escape.
class PopoverWindow : public QWidget {
public:
    // The translucent background lets the desktop show around the rounded corners and beside the
    // callout, where paintEvent draws nothing.
    PopoverWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    unsigned long edge = NSPopover::kCalloutTop;
    // Distance of the callout's tip from the right edge, not the left: in a window 300 wide, an
    // offset of 100 puts the tip at x = 200.
    CGFloat offset = 0;
    std::function<void()> resignKey;
    std::function<void()> cancel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal calloutHeight = NSPopover::kCalloutHeight;
        const qreal halfWidth = NSPopover::kCalloutWidth / 2;
        const bool top = edge == NSPopover::kCalloutTop;
        const bool bottom = edge == NSPopover::kCalloutBottom;
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp
        // and inside the window. The body then gives up the callout's height on the side where the
        // callout sits; for any other edge value it fills the window.
        QRectF body(0.5, 0.5, width() - 1.0, height() - 1.0);
        if (top)
            body.setTop(body.top() + calloutHeight);
        if (bottom)
            body.setBottom(body.bottom() - calloutHeight);
        QPainterPath path;
        path.addRoundedRect(body, 5, 5);
        const qreal tip = width() - offset;
        if (top || bottom) {
            QPainterPath callout;
            // The triangle's base reaches one pixel into the body so that the two shapes overlap.
            // united then yields a single outline without a line between body and callout.
            const qreal base = top ? body.top() + 1 : body.bottom() - 1;
            const qreal point = top ? 0.5 : height() - 0.5;
            callout.moveTo(tip - halfWidth, base);
            callout.lineTo(tip, point);
            callout.lineTo(tip + halfWidth, base);
            callout.closeSubpath();
            path = path.united(callout);
        }
        painter.fillPath(path, QColor(236, 236, 236));
        painter.setPen(QColor(160, 160, 160));
        painter.drawPath(path);
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // ActivationChange arrives on gaining activation as well as on losing it, hence the
        // isActiveWindow test. A window that is already hidden reports nothing.
        if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && resignKey)
            resignKey();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Escape is swallowed only when a handler is set; otherwise it takes Qt's normal path.
        if (event->key() == Qt::Key_Escape && cancel) {
            cancel();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

}  // namespace

// Everything behind the panel. The window owns the layouts, tabs and controls through Qt's parent
// links; pages and controls are only indexes into them by key, and must be kept in step when
// widgets go.
struct NSPopover::Widgets {
    PopoverWindow window;
    QVBoxLayout* layout = nullptr;
    QFormLayout* plainPage = nullptr;
    QTabWidget* tabs = nullptr;
    std::vector<std::pair<QString, QWidget*>> pages;
    std::map<QString, Control> controls;
    // Set only while a fade runs; the finished handler in fadeOut clears it together with fading.
    QPropertyAnimation* fade = nullptr;
    bool fading = false;

    // Where the next control goes: the page added last, whichever tab is selected. With no pages
    // it is a plain form directly in the window, made on first use. The cast holds because addPage
    // gives each page a QFormLayout.
    QFormLayout* currentForm() {
        if (!pages.empty())
            return static_cast<QFormLayout*>(pages.back().second->layout());
        if (!plainPage) {
            plainPage = new QFormLayout();
            layout->addLayout(plainPage);
        }
        return plainPage;
    }
    // Null for an unknown key. The pointer stays good until the control's entry is erased, as map
    // nodes do not move.
    const Control* find(CFStringRef key) const {
        auto it = controls.find(NSStringGetQString(key));
        return it == controls.end() ? nullptr : &it->second;
    }
    // Adding the row gives the widget its parent and so its owner. Without a caption it spans both
    // columns. A key used again leads to the newer widget from then on.
    void add(CFStringRef key, ControlKind kind, QWidget* widget, CFStringRef caption, int group = 0) {
        QFormLayout* form = currentForm();
        if (caption)
            form->addRow(NSStringGetQString(caption), widget);
        else
            form->addRow(widget);
        controls[NSStringGetQString(key)] = Control{kind, widget, group};
    }
    // Widens the margin on the callout's side by the callout's height, so that controls stay
    // within the body that paintEvent draws. Has to run again whenever the edge changes.
    void margins() {
        const int callout = int(NSPopover::kCalloutHeight);
        const bool top = window.edge == NSPopover::kCalloutTop;
        const bool bottom = window.edge == NSPopover::kCalloutBottom;
        layout->setContentsMargins(12, 10 + (top ? callout : 0), 12, 10 + (bottom ? callout : 0));
    }
};

NSPopover::NSPopover() : fWidgets(std::make_unique<Widgets>()) {
    fWidgets->layout = new QVBoxLayout(&fWidgets->window);
    fWidgets->margins();
}

NSPopover::~NSPopover() = default;

void NSPopover::addPage(CFStringRef key, CFStringRef title) {
    Widgets& w = *fWidgets;
    // The tab widget is made with the first page, so a panel without pages shows no tab bar.
    // Controls added before that stay in the plain form above it.
    if (!w.tabs) {
        w.tabs = new QTabWidget();
        w.layout->addWidget(w.tabs);
    }
    auto* page = new QWidget();
    page->setLayout(new QFormLayout());
    w.tabs->addTab(page, NSStringGetQString(title));
    w.pages.emplace_back(NSStringGetQString(key), page);
}

void NSPopover::removePage(CFStringRef key) {
    Widgets& w = *fWidgets;
    const QString name = NSStringGetQString(key);
    auto it = std::find_if(w.pages.begin(), w.pages.end(), [&](const auto& page) { return page.first == name; });
    if (it == w.pages.end())
        return;
    QWidget* page = it->second;
    // The control entries go first, while the page still exists: isAncestorOf needs live widgets,
    // and the entries would dangle after the delete.
    for (auto control = w.controls.begin(); control != w.controls.end();)
        control = page->isAncestorOf(control->second.widget) ? w.controls.erase(control) : std::next(control);
    // removeTab only detaches the page, so it is deleted separately at the end.
    w.tabs->removeTab(w.tabs->indexOf(page));
    w.pages.erase(it);
    delete page;
}

void NSPopover::selectPage(CFStringRef key) {
    // An unknown key changes nothing. tabs is used only inside the loop, where a page exists and
    // therefore the tab widget too.
    for (const auto& [name, page] : fWidgets->pages)
        if (name == NSStringGetQString(key))
            fWidgets->tabs->setCurrentWidget(page);
}

bool NSPopover::hasPage(CFStringRef key) const {
    return std::any_of(fWidgets->pages.begin(), fWidgets->pages.end(),
                       [&](const auto& page) { return page.first == NSStringGetQString(key); });
}

NSString* NSPopover::selectedPage() const {
    const Widgets& w = *fWidgets;
    if (!w.tabs)
        return nullptr;
    for (const auto& [name, page] : w.pages)
        if (page == w.tabs->currentWidget())
            return NSStringCreateAutoreleased(name);
    return nullptr;
}

void NSPopover::addCheckBox(CFStringRef key, CFStringRef title, std::function<void(bool)> changed) {
    auto* box = new QCheckBox(NSStringGetQString(title));
    // clicked, unlike toggled, is silent when the state is set from code: setState does not call
    // back, while click and a person's click do.
    QObject::connect(box, &QCheckBox::clicked, [changed = std::move(changed)](bool on) {
        if (changed)
            changed(on);
    });
    fWidgets->add(key, ControlKind::kCheckBox, box, nullptr);
}

void NSPopover::addRadioButton(CFStringRef key, CFStringRef title, int group, std::function<void()> clicked) {
    auto* radio = new QRadioButton(NSStringGetQString(title));
    // Qt's own exclusion would join all radio buttons with the same parent, whatever their group.
    // It is off, and the handler below does the grouping by number, also across pages.
    radio->setAutoExclusive(false);
    QObject::connect(radio, &QRadioButton::clicked, [this, radio, group, clicked = std::move(clicked)] {
        // Without Qt's exclusion a click on a selected button turns it off; setting it to checked
        // here turns it on again. setChecked does not emit clicked, so the handler is not
        // re-entered.
        for (auto& [name, control] : fWidgets->controls)
            if (control.kind == ControlKind::kRadio && control.group == group)
                static_cast<QRadioButton*>(control.widget)->setChecked(control.widget == radio);
        if (clicked)
            clicked();
    });
    fWidgets->add(key, ControlKind::kRadio, radio, nullptr, group);
}

void NSPopover::addLabel(CFStringRef key, CFStringRef caption) {
    auto* label = new QLabel();
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fWidgets->add(key, ControlKind::kLabel, label, caption);
}

void NSPopover::addTextField(CFStringRef key, CFStringRef caption, std::function<void(CFStringRef)> didEndEditing) {
    auto* field = new QLineEdit();
    // Fires on Return or when the field loses focus, not on each keystroke. The text handed over
    // is autoreleased, so a handler that keeps it must retain or copy it.
    QObject::connect(field, &QLineEdit::editingFinished, [field, didEndEditing = std::move(didEndEditing)] {
        if (!didEndEditing)
            return;
        NSString* text = NSStringCreateAutoreleased(field->text());
        didEndEditing(text);
    });
    fWidgets->add(key, ControlKind::kTextField, field, caption);
}

void NSPopover::addPopUp(CFStringRef key, CFStringRef caption, std::function<void(int)> chosen) {
    auto* popUp = new QComboBox();
    // activated reports a choice made by a person, or by choose; selecting an item with
    // selectPopUpItem does not emit it.
    QObject::connect(popUp, &QComboBox::activated, [chosen = std::move(chosen)](int index) {
        if (chosen)
            chosen(index);
    });
    fWidgets->add(key, ControlKind::kPopUp, popUp, caption);
}

void NSPopover::addButton(CFStringRef key, CFStringRef title, std::function<void()> clicked) {
    auto* button = new QPushButton(NSStringGetQString(title));
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [clicked = std::move(clicked)] {
        if (clicked)
            clicked();
    });
    fWidgets->add(key, ControlKind::kButton, button, nullptr);
}

void NSPopover::setPopUpItems(CFStringRef key, const std::vector<PopUpItem>& items) {
    const Control* control = fWidgets->find(key);
    if (!control || control->kind != ControlKind::kPopUp)
        return;
    auto* popUp = static_cast<QComboBox*>(control->widget);
    // Drops the old selection along with the items; a caller that wants it back selects it again.
    popUp->clear();
    for (const PopUpItem& item : items) {
        if (item.kind == PopUpItem::Kind::kSeparator) {
            // A separator takes up an index of its own, so index i in the pop-up remains items[i]
            // in the list given.
            popUp->insertSeparator(popUp->count());
            continue;
        }
        // Four spaces stand for each level, so an indent of 2 puts 8 spaces before the title;
        // text() trims them off again. The tag is stored as qint64, the type popUpItemTag asks
        // for.
        popUp->addItem(QString(item.indent * 4, QLatin1Char(' ')) + NSStringGetQString(item.title),
                       QVariant::fromValue<qint64>(item.tag));
        if (item.kind == PopUpItem::Kind::kHeader)
            if (auto* model = qobject_cast<QStandardItemModel*>(popUp->model()))
                model->item(popUp->count() - 1)->setEnabled(false);
    }
}

void NSPopover::selectPopUpItem(CFStringRef key, int index) {
    // Does not call the chosen handler. An index of -1 clears the selection.
    if (const Control* control = fWidgets->find(key); control && control->kind == ControlKind::kPopUp)
        static_cast<QComboBox*>(control->widget)->setCurrentIndex(index);
}

int NSPopover::selectedPopUpItem(CFStringRef key) const {
    const Control* control = fWidgets->find(key);
    // -1 means either that nothing is selected or that the key names no pop-up.
    return control && control->kind == ControlKind::kPopUp ? static_cast<QComboBox*>(control->widget)->currentIndex()
                                                           : -1;
}

int NSPopover::popUpItemCount(CFStringRef key) const {
    const Control* control = fWidgets->find(key);
    return control && control->kind == ControlKind::kPopUp ? static_cast<QComboBox*>(control->widget)->count() : 0;
}

int64_t NSPopover::popUpItemTag(CFStringRef key, int index) const {
    const Control* control = fWidgets->find(key);
    if (!control || control->kind != ControlKind::kPopUp)
        return 0;
    // Separators and indexes out of range carry no data and give 0, the same as a missing pop-up;
    // a real tag of 0 cannot be told from these.
    return static_cast<QComboBox*>(control->widget)->itemData(index).value<qint64>();
}

bool NSPopover::state(CFStringRef key) const {
    const Control* control = fWidgets->find(key);
    auto* button = control ? qobject_cast<QAbstractButton*>(control->widget) : nullptr;
    // Push buttons are not checkable here, so they answer false, as do missing keys and controls
    // that are not buttons.
    return button && button->isChecked();
}

// Changes this one button without running its handler. For a radio button the others in its group
// keep their state, so the caller turns those off itself.
void NSPopover::setState(CFStringRef key, bool on) {
    const Control* control = fWidgets->find(key);
    if (auto* button = control ? qobject_cast<QAbstractButton*>(control->widget) : nullptr)
        button->setChecked(on);
}

bool NSPopover::isEnabled(CFStringRef key) const {
    const Control* control = fWidgets->find(key);
    return control && control->widget->isEnabled();
}

void NSPopover::setEnabled(CFStringRef key, bool enabled) {
    if (const Control* control = fWidgets->find(key))
        control->widget->setEnabled(enabled);
}

NSString* NSPopover::text(CFStringRef key) const {
    const Control* control = fWidgets->find(key);
    if (!control)
        return nullptr;
    if (auto* button = qobject_cast<QAbstractButton*>(control->widget))
        return NSStringCreateAutoreleased(button->text());
    if (auto* label = qobject_cast<QLabel*>(control->widget))
        return NSStringCreateAutoreleased(label->text());
    if (auto* field = qobject_cast<QLineEdit*>(control->widget))
        return NSStringCreateAutoreleased(field->text());
    // Reached only by pop-ups, since the other kinds were handled above. A new control kind needs
    // its own branch before this cast.
    return NSStringCreateAutoreleased(static_cast<QComboBox*>(control->widget)->currentText().trimmed());
}

// Pop-ups are left alone. Setting a field this way does not count as the end of editing, so its
// handler is not called; typeText does that.
void NSPopover::setText(CFStringRef key, CFStringRef text) {
    const Control* control = fWidgets->find(key);
    if (!control)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(control->widget))
        button->setText(NSStringGetQString(text));
    else if (auto* label = qobject_cast<QLabel*>(control->widget))
        label->setText(NSStringGetQString(text));
    else if (auto* field = qobject_cast<QLineEdit*>(control->widget))
        field->setText(NSStringGetQString(text));
}

bool NSPopover::hasControl(CFStringRef key) const { return fWidgets->find(key) != nullptr; }

void NSPopover::click(CFStringRef key) {
    const Control* control = fWidgets->find(key);
    if (auto* button = control ? qobject_cast<QAbstractButton*>(control->widget) : nullptr)
        button->click();
}

void NSPopover::typeText(CFStringRef key, CFStringRef text) {
    const Control* control = fWidgets->find(key);
    if (!control || control->kind != ControlKind::kTextField)
        return;
    auto* field = static_cast<QLineEdit*>(control->widget);
    // The text is set before the signal because the handler reads it back from the field. Emitting
    // directly makes this work without keyboard focus.
    field->setText(NSStringGetQString(text));
    emit field->editingFinished();
}

void NSPopover::choose(CFStringRef key, int index) {
    const Control* control = fWidgets->find(key);
    if (!control || control->kind != ControlKind::kPopUp)
        return;
    auto* popUp = static_cast<QComboBox*>(control->widget);
    if (index < 0 || index >= popUp->count())
        return;
    // The selection changes before the signal, so a handler asking selectedPopUpItem sees the new
    // index. The signal goes out even when that item was already selected.
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
}

NSSize NSPopover::fittingSize() const {
    // Takes the larger value for width and height separately: a hint of 200 by 90 and a minimum of
    // 180 by 100 give 200 by 100. The margins are included, and their sum is equal for a top and a
    // bottom callout, so the size can be measured before the edge is chosen.
    const QSize size = fWidgets->window.sizeHint().expandedTo(fWidgets->window.minimumSizeHint());
    return NSMakeSize(size.width(), size.height());
}

NSRect NSPopover::frame() const {
    const QRect geometry = fWidgets->window.geometry();
    // Qt measures y down to the top edge, Cocoa up to the bottom edge. On a first screen 1000
    // high, a window at Qt y 200 with height 300 has Cocoa y 1000 - (200 + 300) = 500.
    return NSMakeRect(geometry.x(), FirstScreenHeight() - (geometry.y() + geometry.height()), geometry.width(),
                      geometry.height());
}

void NSPopover::setFrame(NSRect frame) {
    // The inverse of frame(): with the same numbers, 1000 - (500 + 300) = 200. Fractions are then
    // cut off, as Qt's geometry is in whole units.
    const CGFloat top = FirstScreenHeight() - (frame.origin.y + frame.size.height);
    fWidgets->window.setGeometry(int(frame.origin.x), int(top), int(frame.size.width), int(frame.size.height));
}

unsigned long NSPopover::calloutEdge() const { return fWidgets->window.edge; }

void NSPopover::setCalloutEdge(unsigned long edge) {
    fWidgets->window.edge = edge;
    // The margins follow the edge, or controls would lie under the callout; the repaint moves the
    // callout itself.
    fWidgets->margins();
    fWidgets->window.update();
}

CGFloat NSPopover::calloutOffset() const { return fWidgets->window.offset; }

void NSPopover::setCalloutOffset(CGFloat offset) {
    fWidgets->window.offset = offset;
    fWidgets->window.update();
}

void NSPopover::makeKeyAndOrderFront() {
    QWidget& window = fWidgets->window;
    // A finished fade leaves the opacity at 0, so it is restored before showing; otherwise the
    // window would be open but invisible.
    window.setWindowOpacity(1.0);
    window.show();
    window.raise();
    window.activateWindow();
}

void NSPopover::orderOut() { fWidgets->window.hide(); }
bool NSPopover::isVisible() const { return fWidgets->window.isVisible(); }
bool NSPopover::isKeyWindow() const { return fWidgets->window.isActiveWindow(); }
CGFloat NSPopover::alphaValue() const { return fWidgets->window.windowOpacity(); }
bool NSPopover::isFading() const { return fWidgets->fading; }

bool NSPopover::fadeOut(double seconds, std::function<void()> done) {
    Widgets& w = *fWidgets;
    // A second request during a fade is refused and its done is dropped; only the first one's will
    // run.
    if (w.fading)
        return false;
    w.fading = true;
    w.fade = new QPropertyAnimation(&w.window, "windowOpacity", &w.window);
    w.fade->setDuration(int(seconds * 1000));
    // Starts from the present opacity, so a window that is already partly transparent does not
    // jump. Seconds become milliseconds: 0.25 gives 250.
    w.fade->setStartValue(w.window.windowOpacity());
    w.fade->setEndValue(0.0);
    QObject::connect(w.fade, &QPropertyAnimation::finished, &w.window, [this, done = std::move(done)] {
        fWidgets->window.hide();  // still fading: losing key status on the way starts nothing
        // The state is cleared before done runs, so done may show the panel again or start another
        // fade.
        fWidgets->fading = false;
        // Deleted later because this code runs inside the animation's own signal.
        fWidgets->fade->deleteLater();
        fWidgets->fade = nullptr;
        if (done)
            done();
    });
    w.fade->start();
    return true;
}

// An empty function turns the report off; both callers in the window test for that.
void NSPopover::setResignKeyHandler(std::function<void()> handler) { fWidgets->window.resignKey = std::move(handler); }
void NSPopover::setCancelHandler(std::function<void()> handler) { fWidgets->window.cancel = std::move(handler); }

// Places the panel so that its callout points at the anchor. Sideways shifts change x and the
// offset by the same amount, which keeps x + width - offset equal to anchor.x. Only x is limited
// to the screen; y follows from the anchor alone.
NSPopoverPlacement NSPopoverPlacementFor(NSPoint anchor, NSSize size, NSRect screen) {
    NSPopoverPlacement placement{};
    placement.calloutOffset = size.width / 2;
    // In the lowest quarter there is little room below, so the panel stands on the anchor with its
    // callout at the bottom; elsewhere it hangs below. For a screen from 0 to 900 the boundary is
    // 225, which itself counts as low.
    const bool lowestQuarter = anchor.y <= screen.origin.y + screen.size.height / 4;
    placement.calloutEdge = lowestQuarter ? NSPopover::kCalloutBottom : NSPopover::kCalloutTop;
    CGFloat x = anchor.x - placement.calloutOffset;
    const CGFloat y = lowestQuarter ? anchor.y : anchor.y - size.height;
    const CGFloat leftLimit = screen.origin.x + kScreenMargin;
    const CGFloat rightLimit = screen.origin.x + screen.size.width - kScreenMargin;
    if (x < leftLimit) {
        // Anchor x 100, width 300, screen from 0: x starts at -50 and moves 66 to 16, the offset
        // grows from 150 to 216, and 16 + 300 - 216 is 100 again.
        placement.calloutOffset += leftLimit - x;
        x = leftLimit;
    } else if (x + size.width > rightLimit) {
        // Anchor x 1400, width 300, screen 1440 wide: the right side would be at 1550 against a
        // limit of 1424. The excess of 126 moves x from 1250 to 1124 and cuts the offset from 150
        // to 24; the tip stays at 1400.
        const CGFloat excess = x + size.width - rightLimit;
        placement.calloutOffset -= excess;
        x -= excess;
    }
    placement.frame = NSMakeRect(x, y, size.width, size.height);
    return placement;
}

// Global points count y down from the top of the first screen: with a height of 1000, y 200
// becomes 800.
NSPoint NSPopoverCocoaPointForGlobal(CGFloat x, CGFloat y) { return NSMakePoint(x, FirstScreenHeight() - y); }

NSRect NSPopoverScreenFrameFor(NSPoint point) {
    NSArray* screens = NSScreen::screens();
    const CFIndex count = CFArrayGetCount(screens);
    for (CFIndex i = 0; i < count; ++i) {
        auto* screen = static_cast<const NSScreen*>(CFArrayGetValueAtIndex(screens, i));
        const NSRect visible = screen->visibleFrame();
        // The visible frame decides which screen matches, but the full frame is returned. Right
        // and top edges are excluded, so a point on the border of two adjoining areas belongs to
        // one of them.
        if (point.x >= visible.origin.x && point.y >= visible.origin.y &&
            point.x < visible.origin.x + visible.size.width && point.y < visible.origin.y + visible.size.height)
            return screen->frame();
    }
    // A point in no visible frame gets the first screen; without screens the result is an empty
    // rectangle.
    return count ? static_cast<const NSScreen*>(CFArrayGetValueAtIndex(screens, 0))->frame() : NSZeroRect;
}
