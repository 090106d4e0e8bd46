/*
 * Font names and descriptors are resolved here against the installed fonts, and the resulting
 * fonts are turned into Qt fonts for measuring and painting. A name is first split into a
 * descriptor, which is then matched with the font database before a font is made. A font keeps
 * just strings, a size and a pitch flag; metric calls build a Qt font from these each time and
 * measure it on one shared 72-dpi device. The Qt font handed out for painting comes from the same
 * builder, so both agree on family and face. The font database needs a running Qt GUI application.
 */
#include "Graphics/NSFontQt.h"

#include "CoreFoundation/CFNumber.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

QString ToQString(const NSString* text) {
    if (!text)
        return {};
    // The explicit length keeps embedded NULs, and the QString takes its own copy of the units, so
    // it may outlive the source.
    return QString(reinterpret_cast<const QChar*>(text->units()), static_cast<qsizetype>(text->length()));
}

NSString* ToNSString(const std::string& utf8) {
    return static_cast<NSString*>(const_cast<NSString*>(CFStringCreateWithUTF8(utf8))->autorelease());
}

NSFont* Autoreleased(NSFont* font) { return static_cast<NSFont*>(font->autorelease()); }

// A NaN size also fails the test and gets the default.
CGFloat SizeOrDefault(CGFloat size) { return size > 0 ? size : NSFont::systemFontSize(); }

// The installed family of that name (compared without regard to case), or "".
QString InstalledFamily(const QString& name) {
    if (name.isEmpty())
        return {};
    // The answer is the database's spelling, not the caller's: asking for "courier" may give
    // "Courier". Fonts made from either spelling then compare equal, as NSFont::isEqual compares
    // exact strings.
    for (const QString& family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    return {};
}

// The face of the family with that style name, or "" when it has none.
QString InstalledFace(const QString& family, const QString& face) {
    for (const QString& style : QFontDatabase::styles(family))
        if (style.compare(face, Qt::CaseInsensitive) == 0)
            return style;
    return {};
}

// Starts from a system font of the right pitch, so an empty family still gives a usable font. A
// named face has to come from the database, which turns the style name into weight and slant.
QFont MakeQFont(const std::string& family, const std::string& face, CGFloat pointSize, bool fixedPitch) {
    QFont font = fixedPitch ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                            : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!face.empty())
        font = QFontDatabase::font(QString::fromStdString(family), QString::fromStdString(face),
                                   static_cast<int>(pointSize));
    else if (!family.empty())
        font.setFamily(QString::fromStdString(family));
    // The database call takes whole points, so 12.5 goes in as 12 and is restored to 12.5 here. On
    // the other paths this replaces the system font's own size.
    font.setPointSizeF(pointSize);
    return font;
}

void Assign(NSString*& field, NSString* value) {
    // The copy is made before the old value is released, since the new value may be the field's
    // own string or be kept alive by it. The field owns the copy; a null value just clears it.
    NSString* copy = value ? static_cast<NSString*>(value->copy()) : nullptr;
    if (field)
        field->release();
    field = copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// NSFontDescriptor

NSFontDescriptor::NSFontDescriptor(NSString* family, NSString* face, CGFloat size)
    : fFamily(nullptr), fFace(nullptr), fSize(size) {
    // Null becomes an empty string, so both fields are non-null for the descriptor's whole life
    // and hash and isEqual can use them untested.
    Assign(fFamily, family ? family : NSSTR(""));
    Assign(fFace, face ? face : NSSTR(""));
}

NSFontDescriptor::~NSFontDescriptor() {
    Assign(fFamily, nullptr);
    Assign(fFace, nullptr);
}

CFTypeID NSFontDescriptor::TypeID() {
    static const CFTypeID typeID = _CFRegisterTypeID("NSFontDescriptor");
    return typeID;
}

CFTypeID NSFontDescriptor::typeID() const { return TypeID(); }

CFHashCode NSFontDescriptor::hash() const { return fFamily->hash() * 31 + fFace->hash() + std::hash<double>()(fSize); }

bool NSFontDescriptor::isEqual(const NSObject* other) const {
    auto* descriptor = dynamic_cast<const NSFontDescriptor*>(other);
    return descriptor && descriptor->fFamily->isEqual(fFamily) && descriptor->fFace->isEqual(fFace) &&
           descriptor->fSize == fSize;
}

CFStringRef NSFontDescriptor::copyDescription() const {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("NSFontDescriptor family=\"%@\" face=\"%@\" size=%g"),
                                    fFamily, fFace, fSize);
}

NSFontDescriptor* NSFontDescriptor::fontDescriptorWithName(NSString* name, CGFloat size) {
    if (!name || name->length() == 0)
        return nullptr;
    QString text = ToQString(name);
    QString family = text;
    QString face;
    // An installed family may itself contain a dash, so the whole name is tried first. Otherwise
    // the last dash splits it: "Courier-Bold" becomes "Courier" and "Bold". "Courier-" leaves an
    // empty face, meaning the regular one, and a name whose only dash comes first stays whole as a
    // family.
    if (InstalledFamily(text).isEmpty()) {
        qsizetype dash = text.lastIndexOf('-');
        if (dash > 0) {
            family = text.left(dash);
            face = text.mid(dash + 1);
        }
    }
    auto* descriptor = new NSFontDescriptor(ToNSString(family.toStdString()), ToNSString(face.toStdString()), size);
    return static_cast<NSFontDescriptor*>(descriptor->autorelease());
}

NSDictionary* NSFontDescriptor::archivedDictionary() const {
    NSMutableDictionary* archive = NSMutableDictionary::dictionary();
    archive->setObject(fFamily, NSSTR("family"));
    archive->setObject(fFace, NSSTR("face"));
    archive->setObject(NSNumber::numberWithDouble(fSize), NSSTR("size"));
    return archive;
}

NSFontDescriptor* NSFontDescriptor::fontDescriptorWithArchivedDictionary(const NSObject* archive) {
    auto* dictionary = dynamic_cast<const NSDictionary*>(archive);
    if (!dictionary)
        return nullptr;
    auto* family = dynamic_cast<NSString*>(dictionary->objectForKey(NSSTR("family")));
    NSObject* face = dictionary->objectForKey(NSSTR("face"));
    NSObject* size = dictionary->objectForKey(NSSTR("size"));
    // A missing face or size is accepted but one of the wrong type is not; the static casts below
    // rely on this check.
    if (!family || family->length() == 0 || (face && !dynamic_cast<NSString*>(face)) ||
        (size && !dynamic_cast<NSNumber*>(size)))
        return nullptr;
    // A missing size is stored as 0, which fontWithDescriptor later replaces with the system size
    // if its caller gives none either.
    CGFloat points = size ? static_cast<NSNumber*>(size)->doubleValue() : 0;
    auto* descriptor = new NSFontDescriptor(family, static_cast<NSString*>(face), points);
    return static_cast<NSFontDescriptor*>(descriptor->autorelease());
}

// ---------------------------------------------------------------------------
// NSFont

NSFont::NSFont(std::string family, CGFloat pointSize, bool fixedPitch)
    : NSFont(std::move(family), std::string(), pointSize, fixedPitch) {}

NSFont::NSFont(std::string family, std::string face, CGFloat pointSize, bool fixedPitch)
    : fFamily(std::move(family)), fFace(std::move(face)), fPointSize(pointSize), fFixedPitch(fixedPitch) {}

CFTypeID NSFont::TypeID() {
    static const CFTypeID type = _CFRegisterTypeID("NSFont");
    return type;
}

CFTypeID NSFont::typeID() const { return TypeID(); }

// Uses the same fields as isEqual, so equal fonts hash alike; the pitch flag is left out of both.
CFHashCode NSFont::hash() const {
    return std::hash<std::string>()(fFamily) * 31 + std::hash<std::string>()(fFace) + std::hash<CGFloat>()(fPointSize);
}

bool NSFont::isEqual(const NSObject* other) const {
    auto* font = dynamic_cast<const NSFont*>(other);
    return font && font->fFamily == fFamily && font->fFace == fFace && font->fPointSize == fPointSize;
}

CFStringRef NSFont::copyDescription() const {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("\"%@ %gpt\""), fontName(), fPointSize);
}

NSFont* NSFont::fontWithName(NSString* name, CGFloat size) {
    NSFontDescriptor* descriptor = NSFontDescriptor::fontDescriptorWithName(name, size);
    // The size is made positive here, so the descriptor's own size is not consulted on this path.
    return descriptor ? fontWithDescriptor(descriptor, SizeOrDefault(size)) : nullptr;
}

NSFont* NSFont::fontWithDescriptor(NSFontDescriptor* descriptor, CGFloat size) {
    if (!descriptor)
        return nullptr;
    QString family = InstalledFamily(ToQString(descriptor->family()));
    if (family.isEmpty())
        return nullptr;
    QString face;
    if (descriptor->face()->length() > 0) {
        face = InstalledFace(family, ToQString(descriptor->face()));
        // A named face that is not installed fails the whole request instead of falling back to
        // the regular face.
        if (face.isEmpty())
            return nullptr;
    }
    // The caller's size wins, then the descriptor's, then the system's: 0 with a descriptor of 9
    // gives 9, and 0 with 0 gives 13.
    if (size <= 0)
        size = SizeOrDefault(descriptor->pointSize());
    bool fixedPitch = QFontDatabase::isFixedPitch(family, face);
    return Autoreleased(new NSFont(family.toStdString(), face.toStdString(), size, fixedPitch));
}

NSFont* NSFont::systemFontOfSize(CGFloat size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // QFontInfo gives the family actually matched, which can differ from the one the system font
    // asks for.
    return Autoreleased(new NSFont(QFontInfo(font).family().toStdString(), SizeOrDefault(size), false));
}

NSFont* NSFont::userFixedPitchFontOfSize(CGFloat size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QString family = QFontInfo(font).family();
    // The database's spelling is preferred, but the resolved name is kept when it is not listed,
    // so this maker still returns a font.
    QString installed = InstalledFamily(family);
    return Autoreleased(
        new NSFont((installed.isEmpty() ? family : installed).toStdString(), SizeOrDefault(size), true));
}

CGFloat NSFont::systemFontSize() { return 13; }

CGFloat NSFont::smallSystemFontSize() { return 11; }

NSString* NSFont::fontName() const { return ToNSString(fFace.empty() ? fFamily : fFamily + "-" + fFace); }

NSString* NSFont::familyName() const { return ToNSString(fFamily); }

NSString* NSFont::faceName() const { return ToNSString(fFace); }

NSFontDescriptor* NSFont::fontDescriptor() const {
    auto* descriptor = new NSFontDescriptor(familyName(), faceName(), fPointSize);
    return static_cast<NSFontDescriptor*>(descriptor->autorelease());
}

CGFloat NSFont::ascender() const {
    return QFontMetricsF(MakeQFont(fFamily, fFace, fPointSize, fFixedPitch), NSFontReferenceDevice()).ascent();
}

CGFloat NSFont::descender() const {
    // Qt reports the descent as a positive distance, hence the sign change.
    return -QFontMetricsF(MakeQFont(fFamily, fFace, fPointSize, fFixedPitch), NSFontReferenceDevice()).descent();
}

CGFloat NSFont::leading() const { return QFontMetricsF(MakeQFont(fFamily, fFace, fPointSize, fFixedPitch), NSFontReferenceDevice()).leading(); }

CGSize NSFont::maximumAdvancement() const {
    return CGSizeMake(QFontMetricsF(MakeQFont(fFamily, fFace, fPointSize, fFixedPitch), NSFontReferenceDevice()).maxWidth(), 0);
}

CGFloat NSFont::widthOfString(const NSString* string) const {
    if (!string || string->length() == 0)
        return 0;
    return QFontMetricsF(MakeQFont(fFamily, fFace, fPointSize, fFixedPitch), NSFontReferenceDevice()).horizontalAdvance(ToQString(string));
}

CGRect NSFont::boundingRectOfString(const NSString* string) const {
    if (!string || string->length() == 0)
        return CGRectZero;
    const QFontMetricsF metrics(MakeQFont(fFamily, fFace, fPointSize, fFixedPitch), NSFontReferenceDevice());
    // With an ascent of 10 and a descent of 3, the origin's y is -3 and the height 13, putting the
    // top at 10. The width is the advance, not the extent of the ink.
    return CGRectMake(0, -metrics.descent(), metrics.horizontalAdvance(ToQString(string)),
                      metrics.ascent() + metrics.descent());
}

QFont NSFontGetQFont(const NSFont* font) {
    if (!font)
        return QFont();
    return MakeQFont(CFStringGetUTF8(font->familyName()), CFStringGetUTF8(font->faceName()), font->pointSize(),
                     font->isFixedPitch());
}

QFont NSFontGetPaintingQFont(const NSFont* font) {
    QFont qfont = NSFontGetQFont(font);
    // A pixel size overrides the point size, so the painter's resolution does not scale the text.
    // It must be a whole number above 0: 12.4 becomes 12, 12.5 becomes 13 and 0.3 is raised to 1.
    qfont.setPixelSize(std::max(1, int(std::lround(font->pointSize()))));
    return qfont;
}

QColor NSColorGetQColor(const NSColor* color) {
    CGFloat r = 0, g = 0, b = 0, a = 1;
    if (color)
        color->getRed(&r, &g, &b, &a);
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QPaintDevice* NSFontReferenceDevice() {
    // Made on the first call and kept, so callers may hold the pointer without owning it. One
    // pixel is enough because measuring needs just the resolution.
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Qt takes the resolution in dots per metre: 72 / 0.0254 is about 2834.6, rounded to 2835.
        image->setDotsPerMeterX(2835);
        image->setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}
