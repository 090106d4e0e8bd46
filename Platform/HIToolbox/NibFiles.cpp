/*
 * Builds Carbon windows from Qt Designer .ui files kept in a nib folder. A nib reference is found
 * through a bundle and holds just the folder's path; making a window loads one .ui file of that
 * folder into a temporary Qt widget tree. That tree is then walked depth first: standard widgets
 * are handed to the controls that adopt them, and the rest only describe a view by their geometry
 * and dynamic properties. A value in the file that can't be read fails the whole window, which is
 * then released with the views already in it.
 */
#include "HIToolbox/NibFiles.h"

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "HIToolbox/HIViewInternal.h"
#include "HIToolbox/StandardControlsInternal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUiLoader>
#include <QWidget>
#include <QXmlStreamReader>

#include <memory>
#include <optional>
#include <string>

// Made by CreateNibReferenceWithCFBundle and freed by DisposeNibReference. No file stays open;
// each window made from it reads its .ui file afresh.
struct OpaqueIBNibRef {
    std::string folder;  // the nib's folder
};

namespace {

// A name from the caller that must name one item of a folder.
bool IsPlainFileName(const std::string& name) {
    // A slash or a dot name would lead out of the folder, and an embedded NUL would end the path
    // early in a C call. "Main" passes; "../Main" does not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

struct NamedValue {
    const char* name;
    UInt32 value;
};

constexpr NamedValue kWindowClasses[] = {
    {"document", kDocumentWindowClass},   {"modal", kModalWindowClass},
    {"movableModal", kMovableModalWindowClass}, {"alert", kAlertWindowClass},
    {"movableAlert", kMovableAlertWindowClass}, {"floating", kFloatingWindowClass},
    {"utility", kUtilityWindowClass},     {"sheet", kSheetWindowClass},
    {"sheetAlert", kSheetAlertWindowClass}, {"toolbar", kToolbarWindowClass},
    {"plain", kPlainWindowClass},         {"help", kHelpWindowClass},
    {"overlay", kOverlayWindowClass},     {"simple", kSimpleWindowClass},
    {"altPlain", kAltPlainWindowClass},   {"drawer", kDrawerWindowClass},
};

// Names are joined with '|' in the file. Some values are several bits at once, such as
// standardDocument, so names may overlap; ReadAttributes ORs them, which makes repeats harmless.
constexpr NamedValue kWindowAttributes[] = {
    {"closeBox", kWindowCloseBoxAttribute},
    {"horizontalZoom", kWindowHorizontalZoomAttribute},
    {"verticalZoom", kWindowVerticalZoomAttribute},
    {"fullZoom", kWindowFullZoomAttribute},
    {"collapseBox", kWindowCollapseBoxAttribute},
    {"resizable", kWindowResizableAttribute},
    {"noActivates", kWindowNoActivatesAttribute},
    {"standardHandler", kWindowStandardHandlerAttribute},
    {"liveResize", kWindowLiveResizeAttribute},
    {"standardDocument", kWindowStandardDocumentAttributes},
    {"standardFloating", kWindowStandardFloatingAttributes},
};

// The match is exact, case included: "sheet" is found, "Sheet" gives nullopt.
template <size_t N> std::optional<UInt32> ValueNamed(const NamedValue (&table)[N], const QString& name) {
    for (const NamedValue& entry : table)
        if (name == QLatin1String(entry.name))
            return entry.value;
    return std::nullopt;
}

// A number, or a name of the table; nullopt for anything else.
template <size_t N> std::optional<UInt32> ReadNamedProperty(const QVariant& property, const NamedValue (&table)[N]) {
    bool isNumber = false;
    // Base 0 takes the base from the prefix: "0x10" is 16, "010" is 8, "10" is 10. A number is not
    // checked against the table; for a window class CreateNewWindow has the last word.
    const UInt32 number = property.toString().trimmed().toUInt(&isNumber, 0);
    if (isNumber)
        return number;
    return ValueNamed(table, property.toString().trimmed());
}

// A number, or names joined with '|'. An absent property reads as an empty string, which is no
// number and has no parts, so it yields 0 and not an error.
std::optional<UInt32> ReadAttributes(const QVariant& property) {
    bool isNumber = false;
    const UInt32 number = property.toString().trimmed().toUInt(&isNumber, 0);
    if (isNumber)
        return number;
    UInt32 attributes = 0;
    for (const QString& name : property.toString().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const std::optional<UInt32> bit = ValueNamed(kWindowAttributes, name.trimmed());
        // One unknown name rejects the whole list instead of being dropped. "closeBox|" passes
        // because empty parts are skipped, but "closeBox| " fails: the blank part is trimmed to an
        // empty name.
        if (!bit)
            return std::nullopt;
        attributes |= *bit;
    }
    return attributes;
}

// Four characters (an OSType) or a number; 0 when absent.
std::optional<UInt32> ReadCode(const QVariant& property) {
    if (!property.isValid())
        return 0;
    const QString text = property.toString();
    // This test comes before the number and without trimming, so spaces count as characters and
    // four digits are a code: "save" gives 0x73617665 and "1234" gives 0x31323334, while "12345"
    // goes on to be read as a number.
    if (text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; }))
        return UInt32(text[0].unicode()) << 24 | UInt32(text[1].unicode()) << 16 | UInt32(text[2].unicode()) << 8 |
               UInt32(text[3].unicode());
    bool isNumber = false;
    const UInt32 number = text.trimmed().toUInt(&isNumber, 0);
    if (isNumber)
        return number;
    return std::nullopt;
}

// The caller releases the result. Both sides use 16-bit units, so the size counts units and
// surrogate pairs pass through unchanged.
CFStringRef CreateCFString(const QString& text) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

// The child widgets of a widget, in the order of the file.
QList<QWidget*> ChildWidgets(QWidget* widget) {
    return widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// Plain views, group boxes and radio groups hold the views of their
// children; the other controls' children are parts of their widgets.
bool EmbedsChildren(CFStringRef standardClass) {
    // A null class stands for a plain HIView or for a class named by viewClass, so custom views
    // get their children embedded too.
    return !standardClass || CFEqual(standardClass, StandardControlClassIDOfKind(kControlKindGroupBox)) ||
           CFEqual(standardClass, StandardControlClassIDOfKind(kControlKindRadioGroup));
}

// Makes the view a loaded widget stands for and puts it in the parent.
OSStatus AddViewForWidget(QWidget* widget, HIViewRef parent) {
    // What the widget says of itself, read before a control adopts it (which
    // moves it and changes its geometry).
    const QRect geometry = widget->geometry();
    // isHidden tells of the widget's own state. The loaded tree is never shown, so isVisible would
    // be false for every widget.
    const bool hidden = widget->isHidden();
    // Set only when the widget itself was disabled; isEnabled would also be false for each child
    // of a disabled parent.
    const bool disabled = widget->testAttribute(Qt::WA_ForceDisabled);
    const std::optional<UInt32> signature = ReadCode(widget->property("controlSignature"));
    const std::optional<UInt32> command = ReadCode(widget->property("commandID"));
    bool hasID = false;
    const SInt32 id = widget->property("controlID").toInt(&hasID);
    // An absent controlID becomes 0, but one that is present and not a number is an error. This is
    // checked before the object exists, so there is nothing to release.
    if (!signature || !command || (widget->property("controlID").isValid() && !hasID))
        return kIBCarbonRuntimeObjectNotOfRequestedType;
    const QList<QWidget*> children = ChildWidgets(widget);

    const QString viewClass = widget->property("viewClass").toString();
    // A viewClass in the file wins and the widget is not adopted. Otherwise a standard control
    // class is used if the widget has one, else a plain HIView. Only the string made from
    // viewClass is owned here, hence the conditional CFRelease below.
    CFStringRef standardClass = viewClass.isEmpty() ? StandardControlClassIDForWidget(widget) : nullptr;
    CFStringRef classID = viewClass.isEmpty() ? (standardClass ? standardClass : kHIViewClassID) : CreateCFString(viewClass);
    StEventRef initialize(kEventClassHIObject, kEventHIObjectInitialize);
    if (standardClass) {
        void* adopted = widget;
        SetEventParameter(initialize, kEventParamStandardControlWidget, typeVoidPtr, sizeof adopted, &adopted);
    }
    HIObjectRef object = nullptr;
    OSStatus status = HIObjectCreate(classID, initialize, &object);
    if (!viewClass.isEmpty())
        CFRelease(classID);
    if (status != noErr)
        return status == paramErr ? OSStatus(kIBCarbonRuntimeObjectNotOfRequestedType) : status;
    auto* view = static_cast<HIViewRef>(object);
    // The class name comes from the file and may name an HIObject that is no view. Nothing else
    // holds the object yet, so it is released here.
    if (!HIObjectIsOfClass(object, kHIViewClassID)) {
        CFRelease(object);
        return kIBCarbonRuntimeObjectNotOfRequestedType;
    }
    const HIRect frame = CGRectMake(geometry.x(), geometry.y(), geometry.width(), geometry.height());
    HIViewSetFrame(view, &frame);
    const ControlID controlID = {*signature, hasID ? id : 0};
    SetControlID(view, &controlID);
    SetControlCommandID(view, *command);
    // Stored as UTF-8 bytes without a terminator; CopyNibViewIdentifier takes the length from the
    // property's size. A widget without an object name gets no property.
    if (const QByteArray identifier = widget->objectName().toUtf8(); !identifier.isEmpty())
        SetControlProperty(view, kNibViewPropertyCreator, kNibViewIdentifierTag, ByteCount(identifier.size()),
                           identifier.constData());
    HIViewAddSubview(parent, view);  // the tree holds it from here
    // The cancel and default buttons are registered with the view's window, so this has to follow
    // HIViewAddSubview.
    if (widget->property("cancelButton").toBool()) {
        const Boolean cancel = true;
        SetControlData(view, kControlEntireControl, kControlPushButtonCancelTag, sizeof cancel, &cancel);
        SetWindowCancelButton(HIViewGetWindow(view), view);
    }
    Boolean isDefault = false;
    // The default state is asked of the finished control, not read from a property of the file. A
    // view that does not know the tag returns an error and is passed over.
    if (GetControlData(view, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault,
                       nullptr) == noErr &&
        isDefault)
        SetWindowDefaultButton(HIViewGetWindow(view), view);
    if (disabled)
        DisableControl(view);
    HIViewSetVisible(view, !hidden);
    if (!EmbedsChildren(standardClass))
        return noErr;
    // The first failure ends the walk. Views added so far stay in the tree, and MakeWindow
    // releases them with the window.
    for (QWidget* child : children)
        if (OSStatus childStatus = AddViewForWidget(child, view))
            return childStatus;
    // Must follow the loop, since a group's radios become its subviews there. It is called for
    // each view that embeds children, not just for radio groups.
    RadioGroupTakeValueFromRadios(view);
    return noErr;
}

// The container gets no view of its own: for the top-level widget, the window's content view takes
// its place.
OSStatus AddViewsForChildren(QWidget* container, HIViewRef parent) {
    for (QWidget* child : ChildWidgets(container))
        if (OSStatus status = AddViewForWidget(child, parent))
            return status;
    return noErr;
}

// The loader keeps only the size of the top-level widget's geometry; the
// content's place is read from the file itself.
std::optional<QRect> TopLevelGeometry(QIODevice& file) {
    QXmlStreamReader xml(&file);
    // Counts nested widget elements, so that only the geometry at depth 1, the top-level widget's,
    // is taken and not a child's.
    int widgetDepth = 0;
    bool inGeometry = false;
    QRect rect;
    int found = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // The depth drops only at the end of a widget element, as the tests before it
        // short-circuit. Reading stops when the top-level widget closes.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("widget") && --widgetDepth == 0)
            break;
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("property"))
            inGeometry = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("widget")) {
            ++widgetDepth;
        } else if (widgetDepth == 1 && xml.name() == QLatin1String("property") &&
                   xml.attributes().value(QLatin1String("name")) == QLatin1String("geometry")) {
            inGeometry = true;
        } else if (inGeometry && widgetDepth == 1) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("x") || name == QLatin1String("y") || name == QLatin1String("width") ||
                name == QLatin1String("height")) {
                bool ok = false;
                // readElementText also consumes the element's end tag, so the loop goes on with
                // the next sibling.
                const int value = xml.readElementText().trimmed().toInt(&ok);
                if (!ok)
                    return std::nullopt;
                // Moving keeps the size and resizing keeps the corner, so the four values may come
                // in any order: x 20 and width 300 give left 20 and right 319 either way.
                if (name == QLatin1String("x"))
                    rect.moveLeft(value);
                else if (name == QLatin1String("y"))
                    rect.moveTop(value);
                else if (name == QLatin1String("width"))
                    rect.setWidth(value);
                else
                    rect.setHeight(value);
                ++found;
            }
        }
    }
    // A missing or repeated value makes the count differ from 4, and the caller then falls back to
    // the loaded widget's size.
    if (xml.hasError() || found != 4)
        return std::nullopt;
    return rect;
}

OSStatus MakeWindow(QWidget* top, const QRect& geometry, WindowRef* outWindow) {
    // Without the property the window is a document window; a property that can't be read is an
    // error, not a default.
    const std::optional<UInt32> windowClass = top->property("windowClass").isValid()
                                                  ? ReadNamedProperty(top->property("windowClass"), kWindowClasses)
                                                  : std::optional<UInt32>(kDocumentWindowClass);
    const std::optional<UInt32> attributes = ReadAttributes(top->property("windowAttributes"));
    if (!windowClass || !attributes)
        return kIBCarbonRuntimeObjectNotOfRequestedType;
    // The order is top, left, bottom, right, with the far edges exclusive; QRect's own bottom()
    // and right() are one less. A 300 by 200 rectangle at x 20, y 40 gives {40, 20, 240, 320}.
    const QDRect content = {SInt16(geometry.top()), SInt16(geometry.left()), SInt16(geometry.top() + geometry.height()),
                            SInt16(geometry.left() + geometry.width())};
    WindowRef window = nullptr;
    OSStatus status = CreateNewWindow(*windowClass, *attributes, &content, &window);
    if (status != noErr)
        return status == errInvalidWindowClass ? OSStatus(kIBCarbonRuntimeObjectNotOfRequestedType) : status;
    if (!top->windowTitle().isEmpty()) {
        CFStringRef title = CreateCFString(top->windowTitle());
        SetWindowTitleWithCFString(window, title);
        CFRelease(title);
    }
    HIViewRef contentView = nullptr;
    HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &contentView);
    status = contentView ? AddViewsForChildren(top, contentView) : OSStatus(errUnknownControl);
    // The window is not yet handed out, so it is released here and the caller's result stays null.
    if (status != noErr) {
        ReleaseWindow(window);
        return status;
    }
    *outWindow = window;
    return noErr;
}

}  // namespace

// A null bundle means the main bundle. Once the arguments pass, the result is cleared, so a later
// failure leaves it null.
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib) {
    if (!nibName || !outNib)
        return paramErr;
    *outNib = nullptr;
    if (!IsPlainFileName(CFStringGetUTF8(nibName)))
        return kIBCarbonRuntimeCantFindNibFile;
    CFURLRef url = CFBundleCopyResourceURL(bundle ? bundle : CFBundleGetMainBundle(), nibName, CFSTR("nib"), nullptr);
    if (!url)
        return kIBCarbonRuntimeCantFindNibFile;
    std::string folder = _CFURLGetFileSystemPath(url);
    CFRelease(url);
    // The resource must be a folder, since windows are looked up as files inside it.
    if (!QFileInfo(QString::fromStdString(folder)).isDir())
        return kIBCarbonRuntimeCantFindNibFile;
    *outNib = new OpaqueIBNibRef{std::move(folder)};
    return noErr;
}

// Returns null for a view without a stored identifier; otherwise the caller releases the string.
CFStringRef CopyNibViewIdentifier(HIViewRef view) {
    ByteCount size = 0;
    if (!view || GetControlPropertySize(view, kNibViewPropertyCreator, kNibViewIdentifierTag, &size) != noErr)
        return nullptr;
    std::string bytes(size, '\0');
    if (GetControlProperty(view, kNibViewPropertyCreator, kNibViewIdentifierTag, size, nullptr, bytes.data()) != noErr)
        return nullptr;
    return CFStringCreateWithUTF8(bytes);
}

OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNib) {
    return CreateNibReferenceWithCFBundle(nullptr, nibName, outNib);
}

OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow) {
    if (!nib || !windowName || !outWindow)
        return paramErr;
    *outWindow = nullptr;
    const std::string name = CFStringGetUTF8(windowName);
    if (!IsPlainFileName(name))
        return kIBCarbonRuntimeCantFindObject;
    QFile file(QString::fromStdString(nib->folder + "/" + name + ".ui"));
    if (!QFileInfo(file).isFile())
        return kIBCarbonRuntimeCantFindObject;
    // Qt can't make widgets without a QApplication; a plain QCoreApplication is not enough.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !file.open(QIODevice::ReadOnly))
        return kIBCarbonRuntimeObjectNotOfRequestedType;
    // Windows are built from the standard widgets only. The loader looks for
    // designer plug-ins under the library paths as it is made; with the paths
    // emptied meanwhile it loads none (one of them brings in a second UI
    // toolkit the program never uses, megabytes of it).
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    QUiLoader loader;
    // The paths belong to the whole process, so they are put back as soon as the loader is made,
    // before it loads the file.
    QCoreApplication::setLibraryPaths(libraryPaths);
    // Relative paths in the .ui file, such as icons, are resolved from its own folder.
    loader.setWorkingDirectory(QFileInfo(file).absoluteDir());
    std::unique_ptr<QWidget> top(loader.load(&file));
    // Loading has read the file through; TopLevelGeometry parses it again from the start.
    if (!top || !file.seek(0))
        return kIBCarbonRuntimeObjectNotOfRequestedType;
    const std::optional<QRect> geometry = TopLevelGeometry(file);
    return MakeWindow(top.get(), geometry ? *geometry : QRect(QPoint(0, 0), top->size()), outWindow);
}

// Windows already made keep no link to the reference, so it may go before them. Null is accepted.
void DisposeNibReference(IBNibRef nib) { delete nib; }
