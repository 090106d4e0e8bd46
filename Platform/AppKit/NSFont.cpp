/*
 * Describes a font by family, size and a fixed-pitch flag, and asks Qt for lookup and measuring.
 * The makers settle the family name, pass the size through SizeOrDefault and return an
 * autoreleased object. No QFont is stored: widthOfString builds one through MakeQFont whenever it
 * measures non-empty text.
 */
#include "AppKit/NSFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <functional>

namespace {

// Starts from the system font of the wanted pitch, so an empty family still gives a usable font.
QFont MakeQFont(const std::string& family, CGFloat pointSize, bool fixedPitch) {
    QFont font = fixedPitch ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                            : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!family.empty())
        font.setFamily(QString::fromStdString(family));
    font.setPointSizeF(pointSize);
    return font;
}

CGFloat SizeOrDefault(CGFloat size) { return size > 0 ? size : NSFont::systemFontSize(); }

NSFont* Autoreleased(NSFont* font) { return static_cast<NSFont*>(font->autorelease()); }

}  // namespace

NSFont::NSFont(std::string family, CGFloat pointSize, bool fixedPitch)
    : fFamily(std::move(family)), fPointSize(pointSize), fFixedPitch(fixedPitch) {}

CFTypeID NSFont::TypeID() {
    static const CFTypeID type = _CFRegisterTypeID("NSFont");
    return type;
}

CFTypeID NSFont::typeID() const { return TypeID(); }

// The pitch is left out: equal fonts still hash alike, and fonts that differ in pitch alone merely
// collide.
CFHashCode NSFont::hash() const {
    return std::hash<std::string>()(fFamily) ^ std::hash<CGFloat>()(fPointSize);
}

bool NSFont::isEqual(const NSObject* other) const {
    auto* font = dynamic_cast<const NSFont*>(other);
    return font && font->fFamily == fFamily && font->fPointSize == fPointSize && font->fFixedPitch == fFixedPitch;
}

CFStringRef NSFont::copyDescription() const {
    return CFStringCreateWithUTF8("\"" + fFamily + " " + std::to_string(fPointSize) + "\"");
}

NSFont* NSFont::fontWithName(NSString* name, CGFloat size) {
    if (!name || name->length() == 0)
        return nullptr;
    QString family = QString::fromStdString(CFStringGetUTF8(name));
    // The match ignores case but the caller's spelling is stored, so fonts made as "arial" and
    // "Arial" do not compare equal.
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        return nullptr;
    return Autoreleased(new NSFont(family.toStdString(), SizeOrDefault(size), false));
}

NSFont* NSFont::systemFontOfSize(CGFloat size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // QFontInfo gives the family actually matched, which can differ from the one the system font
    // requests.
    return Autoreleased(new NSFont(QFontInfo(font).family().toStdString(), SizeOrDefault(size), false));
}

NSFont* NSFont::userFixedPitchFontOfSize(CGFloat size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return Autoreleased(new NSFont(QFontInfo(font).family().toStdString(), SizeOrDefault(size), true));
}

CGFloat NSFont::systemFontSize() { return 13; }

CGFloat NSFont::smallSystemFontSize() { return 11; }

NSString* NSFont::fontName() const {
    return const_cast<NSString*>(static_cast<const NSString*>(CFAutorelease(CFStringCreateWithUTF8(fFamily))));
}

NSString* NSFont::familyName() const { return fontName(); }

CGFloat NSFont::widthOfString(const NSString* string) const {
    if (!string || string->length() == 0)
        return 0;
    // The length counts UTF-16 units, the same 16-bit units as QChar, so a surrogate pair counts
    // as two.
    QString text(reinterpret_cast<const QChar*>(string->units()), static_cast<qsizetype>(string->length()));
    return QFontMetricsF(MakeQFont(fFamily, fPointSize, fFixedPitch)).horizontalAdvance(text);
}
