/*
 * Makes icons out of Qt images: a lookup picks or draws a QImage, and IconOf wraps it as a counted
 * IconRef. GetIconRef tries the theme first and draws a picture when that gives nothing, while
 * GetIconRefFromTypeInfo has no drawn fallback and reports noSuchIconErr. CompositeIconRef takes
 * the images back out of two icons and paints them into a third. Each entry point clears its
 * output once the arguments pass, so a later failure leaves null there.
 */
#include "HIToolbox/Icons.h"

#include "Graphics/CGImageQt.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconSize = 32;

// A drawn stand-in for when the theme has no icon of that name.
QImage DrawnIcon(OSType type) {
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    switch (type) {
    case kGenericFolderIcon:
        painter.setBrush(QColor(110, 170, 230));
        // With a pen one unit wide, edges at half coordinates fill whole pixels: the line at 2.5
        // covers 2 to 3. Whole coordinates would smear it over two pixels under antialiasing.
        painter.drawRect(QRectF(2.5, 6.5, 12, 4));
        painter.drawRect(QRectF(2.5, 9.5, 27, 18));
        break;
    case kAliasBadgeIcon: {
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(1.5, 19.5, 11, 11));
        QPainterPath arrow;
        arrow.moveTo(4, 28);
        arrow.lineTo(9, 23);
        arrow.moveTo(6, 23);
        arrow.lineTo(9, 23);
        arrow.lineTo(9, 26);
        painter.setPen(QPen(Qt::black, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(arrow);
        break;
    }
    default: {
        QPainterPath page;
        page.moveTo(6.5, 2.5);
        page.lineTo(20.5, 2.5);
        page.lineTo(26.5, 8.5);
        page.lineTo(26.5, 29.5);
        page.lineTo(6.5, 29.5);
        page.closeSubpath();
        painter.setBrush(Qt::white);
        painter.drawPath(page);
        break;
    }
    }
    return image;
}

const char* ThemeName(OSType type) {
    switch (type) {
    case kGenericFolderIcon: return "folder";
    case kGenericDocumentIcon: return "text-x-generic";
    default: return nullptr;  // the badge is always our own: themes have none that fits
    }
}

// The icon retains the CGImage, so the reference made here is released straight away. Should no
// icon come about, the result stays null and callers turn that into noSuchIconErr.
IconRef IconOf(const QImage& image) {
    CGImageRef cgImage = CGImageCreateWithQImage(image);
    IconRef icon = nullptr;
    CreateIconRefFromImage(cgImage, &icon);
    CGImageRelease(cgImage);
    return icon;
}

QImage ThemeImage(const QString& name) {
    const QIcon icon = QIcon::fromTheme(name);
    return icon.isNull() ? QImage() : icon.pixmap(kIconSize, kIconSize).toImage();
}

QString QStringOf(CFStringRef text) {
    if (!text)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text->units()), qsizetype(text->length()));
}

}  // namespace

OSErr GetIconRef(SInt16, OSType creator, OSType iconType, IconRef* outIcon) {
    if (!outIcon)
        return paramErr;
    *outIcon = nullptr;
    if (creator != kSystemIconsCreator ||
        (iconType != kGenericFolderIcon && iconType != kGenericDocumentIcon && iconType != kAliasBadgeIcon))
        return noSuchIconErr;
    QImage image;
    // The alias badge has no theme name, so its image stays null here and goes on to DrawnIcon.
    if (const char* name = ThemeName(iconType))
        image = ThemeImage(QString::fromLatin1(name));
    if (image.isNull())
        image = DrawnIcon(iconType);
    *outIcon = IconOf(image);
    return *outIcon ? OSErr(noErr) : OSErr(noSuchIconErr);
}

OSStatus GetIconRefFromTypeInfo(OSType, OSType, CFStringRef extension, CFStringRef mimeType, IconServicesUsageFlags,
                                IconRef* outIcon) {
    if (!outIcon || (!extension && !mimeType))
        return paramErr;
    *outIcon = nullptr;
    static const QMimeDatabase database;
    // The extension wins when both tags are given. MatchExtension looks at the name alone, so no
    // file "x.png" need exist to find the type of "png".
    const QMimeType mime = extension
                               ? database.mimeTypeForFile(QStringLiteral("x.") + QStringOf(extension),
                                                          QMimeDatabase::MatchExtension)
                               : database.mimeTypeForName(QStringOf(mimeType));
    // The database answers an unknown extension with its default type, which is valid but says
    // nothing about the file.
    if (!mime.isValid() || mime.isDefault())
        return noSuchIconErr;
    QImage image = ThemeImage(mime.iconName());
    if (image.isNull())
        image = ThemeImage(mime.genericIconName());
    if (!image.isNull())
        *outIcon = IconOf(image);
    return *outIcon ? OSErr(noErr) : OSErr(noSuchIconErr);
}

OSErr CompositeIconRef(IconRef background, IconRef foreground, IconRef* outComposite) {
    if (!outComposite)
        return paramErr;
    *outComposite = nullptr;
    CGImageRef back = _IconRefGetImage(background);
    CGImageRef front = _IconRefGetImage(foreground);
    if (!back || !front)
        return noSuchIconErr;
    // Painting goes to a copy, which leaves the background icon's own pixels as they were.
    QImage image = back->Image().copy();
    QPainter painter(&image);
    painter.drawImage(QRect(0, 0, image.width(), image.height()), front->Image());
    // The painter must finish before the image is wrapped.
    painter.end();
    *outComposite = IconOf(image);
    return *outComposite ? OSErr(noErr) : OSErr(noSuchIconErr);
}
