// Drags over the toolkit's drag and drop.
//
// Flavours travel as MIME types: every flavour that is not sender-only as
// "application/x-quillet-drag-flavor;item=<n>;type=<8 hex digits>" (n: the
// item's index from 1), so that another instance of the program reads every
// item back; and for other programs the first item's text ('utf8', 'utxt' or
// 'TEXT') as text/plain and every item's 'furl' or 'url ' in text/uri-list.
// A drop from elsewhere becomes a drag of the items in our own form, or else
// one item per URL ('furl' for file URLs, 'url ' otherwise) and one of the
// plain text ('utf8' and 'utxt'), unless every URL is a file's (the text
// then only names them). A drop of a colour alone (the toolkit's colour
// data, no other data) is a drag without items whose pasteboard holds the
// colour. Sender-only flavours never leave the process: a drop from
// elsewhere has none, whatever its types.

#include "HIToolbox/DragInternal.h"
#include "HIToolbox/Pasteboard.h"
#include "HIToolbox/KeyTranslation.h"
#include "HIToolbox/MacWindowInternal.h"

#include "Graphics/NSColor.h"
#include "Graphics/CGImageQt.h"

#include <QColor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QStringConverter>
#include <QUrl>
#include <QWidget>

namespace {

const QString kFlavorFormat = QStringLiteral("application/x-quillet-drag-flavor;item=%1;type=%2");
const QRegularExpression kFlavorFormatPattern(
    QStringLiteral("^application/x-quillet-drag-flavor;item=([0-9]{1,5});type=([0-9a-f]{8})$"));
const QString kPlainText = QStringLiteral("text/plain");
const QString kUriList = QStringLiteral("text/uri-list");

constexpr FlavorType kUTF8Flavor = 'utf8';
constexpr FlavorType kUTF16Flavor = 'utxt';
constexpr FlavorType kMacRomanFlavor = 'TEXT';
constexpr FlavorType kFileURLFlavor = 'furl';
constexpr FlavorType kURLFlavor = 'url ';

QByteArray BytesOf(const DragFlavorRecord& flavor) {
    return QByteArray(reinterpret_cast<const char*>(flavor.data.data()), qsizetype(flavor.data.size()));
}

// The bytes of a flavour, promises kept; empty when there are none.
bool FlavorBytes(DragRef drag, DragItemRef item, FlavorType type, QByteArray* out) {
    OSErr status = noErr;
    DragFlavorRecord* flavor = drag->FindFlavor(item, type, &status);
    if (!flavor || drag->KeepPromise(item, flavor) != noErr)
        return false;
    flavor = drag->FindFlavor(item, type, &status);
    *out = BytesOf(*flavor);
    return true;
}

QString TextOfFirstItem(DragRef drag) {
    if (drag->items.empty())
        return {};
    const DragItemRef item = drag->items.front().reference;
    QByteArray bytes;
    if (FlavorBytes(drag, item, kUTF8Flavor, &bytes))
        return QString::fromUtf8(bytes);
    if (FlavorBytes(drag, item, kUTF16Flavor, &bytes))
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    if (FlavorBytes(drag, item, kMacRomanFlavor, &bytes)) {
        CFStringRef string = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.constData()),
                                                     bytes.size(), kCFStringEncodingMacRoman, false);
        if (!string)
            return {};
        const QString text = QString::fromStdString(CFStringGetUTF8(string));
        CFRelease(string);
        return text;
    }
    return {};
}

QByteArray URIListOf(DragRef drag) {
    QByteArray list;
    for (const DragItemRecord& item : drag->items) {
        QByteArray bytes;
        if (FlavorBytes(drag, item.reference, kFileURLFlavor, &bytes) ||
            FlavorBytes(drag, item.reference, kURLFlavor, &bytes))
            list += bytes + "\r\n";
    }
    return list;
}

// The mime data of a drag made here: formats as the drag stands, bytes
// asked of the drag (its send proc) when a receiver wants them.
class DragMimeData : public QMimeData {
public:
    explicit DragMimeData(DragRef drag) : fDrag(drag) {}
    DragRef Drag() const { return LiveDrag(fDrag); }

    QStringList formats() const override {
        QStringList list;
        DragRef drag = Drag();
        if (!drag)
            return list;
        bool text = false;
        bool urls = false;
        for (size_t index = 0; index < drag->items.size(); ++index)
            for (const DragFlavorRecord& flavor : drag->items[index].flavors) {
                if (flavor.flags & flavorSenderOnly)
                    continue;
                list << kFlavorFormat.arg(index + 1).arg(flavor.type, 8, 16, QLatin1Char('0'));
                text |= index == 0 && (flavor.type == kUTF8Flavor || flavor.type == kUTF16Flavor ||
                                       flavor.type == kMacRomanFlavor);
                urls |= flavor.type == kFileURLFlavor || flavor.type == kURLFlavor;
            }
        if (text)
            list << kPlainText;
        if (urls)
            list << kUriList;
        return list;
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        DragRef drag = Drag();
        if (!drag)
            return {};
        if (mimeType == kPlainText)
            return TextOfFirstItem(drag);
        if (mimeType == kUriList)
            return URIListOf(drag);
        const QRegularExpressionMatch match = kFlavorFormatPattern.match(mimeType);
        if (!match.hasMatch())
            return {};
        const size_t index = match.captured(1).toULong();
        const FlavorType type = match.captured(2).toUInt(nullptr, 16);
        if (index < 1 || index > drag->items.size())
            return {};
        OSErr status = noErr;
        const DragItemRef item = drag->items[index - 1].reference;
        DragFlavorRecord* flavor = drag->FindFlavor(item, type, &status);
        if (!flavor || (flavor->flags & flavorSenderOnly))
            return {};
        QByteArray bytes;
        if (!FlavorBytes(drag, item, type, &bytes))
            return {};
        return bytes;
    }

private:
    DragRef fDrag;
};

CFDataRef CreateData(const QByteArray& bytes) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.constData()), bytes.size());
}

// The colour on the drag's pasteboard, in the form colour readers take.
void PutColorOnPasteboard(DragRef drag, const QColor& color) {
    PasteboardRef pasteboard = nullptr;
    if (!color.isValid() || GetDragPasteboard(drag, &pasteboard) != noErr)
        return;
    const QColor rgb = color.toRgb();
    CFDataRef data =
        NSColor::colorWithCalibratedRed(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF())->copyPasteboardData();
    if (PasteboardClear(pasteboard) == noErr)
        PasteboardPutItemFlavor(pasteboard, reinterpret_cast<PasteboardItemID>(uintptr_t(1)), NSPasteboardTypeColor, data, kPasteboardFlavorNoFlags);
    CFRelease(data);
}

// A drag of the data of another process (or of the toolkit), +1.
DragRef NewDragFromMimeData(const QMimeData* mime) {
    std::vector<std::vector<ForeignDragFlavor>> items;
    std::vector<CFDataRef> made;
    auto flavor = [&](FlavorType type, const QByteArray& bytes) {
        CFDataRef data = CreateData(bytes);
        made.push_back(data);
        return ForeignDragFlavor{type, data};
    };
    for (const QString& format : mime->formats()) {
        const QRegularExpressionMatch match = kFlavorFormatPattern.match(format);
        if (!match.hasMatch())
            continue;
        const size_t index = match.captured(1).toULong();
        if (index < 1 || index > 4096)
            continue;
        if (items.size() < index)
            items.resize(index);
        items[index - 1].push_back(flavor(match.captured(2).toUInt(nullptr, 16), mime->data(format)));
    }
    std::erase_if(items, [](const auto& item) { return item.empty(); });
    if (items.empty()) {
        bool onlyFiles = mime->hasUrls();
        for (const QUrl& url : mime->urls()) {
            const QByteArray bytes = url.toEncoded();
            onlyFiles &= url.isLocalFile();
            if (!bytes.isEmpty())
                items.push_back({flavor(url.isLocalFile() ? kFileURLFlavor : kURLFlavor, bytes)});
        }
        // Files come with their names as plain text (or the toolkit makes that
        // up from the list): a drop of files is the files alone.
        if (mime->hasFormat(kPlainText) && !onlyFiles) {
            const QString text = mime->text();
            const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            items.push_back({flavor(kUTF8Flavor, text.toUtf8()), flavor(kUTF16Flavor, utf16)});
        }
    }
    DragRef drag = nullptr;
    NewForeignDrag(items, &drag);
    for (CFDataRef data : made)
        CFRelease(data);
    if (drag && items.empty() && mime->hasColor())
        PutColorOnPasteboard(drag, qvariant_cast<QColor>(mime->colorData()));
    return drag;
}

// Hands the toolkit's drag events of the watched windows to the tracking.
class DragEventFilter : public QObject {
public:
    static DragEventFilter& Shared() {
        static auto* filter = new DragEventFilter;
        return *filter;
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return Move(object, static_cast<QDropEvent*>(event));
        case QEvent::DragLeave:
            return Leave(object);
        case QEvent::Drop:
            return Drop(object, static_cast<QDropEvent*>(event));
        default:
            return false;
        }
    }

private:
    MacWindow* WindowOf(QObject* object) const {
        auto* widget = qobject_cast<QWidget*>(object);
        for (MacWindow* window : fWatched.keys(widget))
            if (MacWindowOf(window))
                return window;
        return nullptr;
    }

    // The drag of the event: the one made here, or one made of the data.
    DragRef DragOf(QObject* object, const QDropEvent* event) {
        if (event->source())
            if (auto* mime = dynamic_cast<const DragMimeData*>(event->mimeData()))
                return mime->Drag();
        if (DragRef foreign = LiveDrag(fForeign.value(object)))
            return foreign;
        DragRef made = NewDragFromMimeData(event->mimeData());
        fForeign.insert(object, made);
        return made;
    }

    void ForgetForeign(QObject* object) {
        if (DragRef foreign = LiveDrag(fForeign.take(object)))
            DisposeDrag(foreign);
    }

    HIPoint GlobalPoint(MacWindow* window, const QDropEvent* event) const {
        return window->GlobalOfWidgetPoint(event->position());
    }

    bool Move(QObject* object, QDropEvent* event) {
        MacWindow* window = WindowOf(object);
        if (!window)
            return false;
        DragRef drag = DragOf(object, event);
        if (!drag)
            return false;
        DragDriverMoveTo(drag, GlobalPoint(window, event),
                         EventModifiers(MacModifiersFromQt(int(event->modifiers()))));
        event->acceptProposedAction();
        return true;
    }

    bool Leave(QObject* object) {
        MacWindow* window = WindowOf(object);
        if (!window)
            return false;
        if (DragRef foreign = LiveDrag(fForeign.value(object))) {
            DragDriverCancel(foreign);
            ForgetForeign(object);
        } else if (DragRef own = LiveDrag(fOwnDrag)) {
            DragLeaveWindow(own);
        }
        return true;
    }

    bool Drop(QObject* object, QDropEvent* event) {
        MacWindow* window = WindowOf(object);
        if (!window)
            return false;
        DragRef drag = DragOf(object, event);
        if (!drag)
            return false;
        DragDriverMoveTo(drag, GlobalPoint(window, event),
                         EventModifiers(MacModifiersFromQt(int(event->modifiers()))));
        const OSErr status =
            DragDriverDrop(drag, EventModifiers(MacModifiersFromQt(int(event->modifiers()))));
        if (status == noErr)
            event->acceptProposedAction();
        else
            event->ignore();
        ForgetForeign(object);
        return true;
    }

public:
    void Watch(MacWindow* window) {
        if (!window->widget || fWatched.value(window) == window->widget)
            return;
        fWatched.insert(window, window->widget);
        window->widget->setAcceptDrops(true);
        window->widget->installEventFilter(this);
    }
    void SetOwnDrag(DragRef drag) { fOwnDrag = drag; }

private:
    QHash<MacWindow*, QPointer<QWidget>> fWatched;
    QHash<QObject*, DragRef> fForeign;
    DragRef fOwnDrag = nullptr;
};

bool DisplayRunsDrags() {
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

void WatchWindowForToolkitDrags(WindowRef window) {
    if (MacWindow* w = MacWindowOf(window))
        DragEventFilter::Shared().Watch(w);
}

OSErr RunToolkitDrag(DragRef drag) {
    if (!DisplayRunsDrags())
        return unsupportedForPlatformErr;
    MacWindow* sender = MacWindowOf(drag->senderWindow);
    if (!sender || !sender->widget)
        return unsupportedForPlatformErr;
    auto* qdrag = new QDrag(sender->widget);
    qdrag->setMimeData(new DragMimeData(drag));
    if (drag->image) {
        qdrag->setPixmap(QPixmap::fromImage(drag->image->Image()));
        qdrag->setHotSpot(QPoint(int(-drag->imageOffset.x), int(-drag->imageOffset.y)));
    }
    DragEventFilter::Shared().SetOwnDrag(drag);
    const Qt::DropAction action = qdrag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    DragEventFilter::Shared().SetOwnDrag(nullptr);
    qdrag->deleteLater();
    if (!LiveDrag(drag))
        return noErr;
    if (!drag->finished) {
        // Dropped on another program (or cancelled): no window of ours took it.
        if (action == Qt::IgnoreAction) {
            DragDriverCancel(drag);
            return userCanceledErr;
        }
        DragLeaveWindow(drag);
        drag->dropAction = action == Qt::MoveAction ? kDragActionMove
                           : action == Qt::LinkAction ? kDragActionAlias
                                                      : kDragActionCopy;
        drag->finished = true;
        drag->dropStatus = noErr;
    }
    return noErr;
}
