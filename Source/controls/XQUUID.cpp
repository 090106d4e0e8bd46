/*
 * Wraps a CFUUID reference in an object and offers its text, its bytes and comparisons. The
 * initialisers create a CFUUID and pass the +1 reference to adopt, which turns a null result into
 * nullptr; the convenience makers autorelease what the initialisers return. Ordering and equality
 * both go through the text form, so the two agree.
 */
#include "controls/XQUUID.h"

// The CFUUID made by an initialiser passes through here, so a failed creation yields no object
// rather than one with a null reference.
XQUUID* XQUUID::adopt(CFUUIDRef uuid) { return uuid ? new XQUUID(Adopt(uuid)) : nullptr; }

XQUUID::~XQUUID() = default;

XQUUID* XQUUID::init() { return adopt(CFUUIDCreate(kCFAllocatorDefault)); }

XQUUID* XQUUID::initWithString(NSString* text) {
    return text ? adopt(CFUUIDCreateFromString(kCFAllocatorDefault, text)) : nullptr;
}

XQUUID* XQUUID::initWithUUIDBytes(CFUUIDBytes bytes) {
    return adopt(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytes));
}

namespace {

XQUUID* Autoreleased(XQUUID* uuid) { return uuid ? static_cast<XQUUID*>(uuid->autorelease()) : nullptr; }

}  // namespace

XQUUID* XQUUID::UUID() { return Autoreleased(init()); }

NSString* XQUUID::UUIDString() {
    XQUUID* uuid = UUID();
    return uuid ? uuid->string() : nullptr;
}

XQUUID* XQUUID::UUIDWithString(NSString* text) { return Autoreleased(initWithString(text)); }

XQUUID* XQUUID::UUIDWithBytes(CFUUIDBytes bytes) { return Autoreleased(initWithUUIDBytes(bytes)); }

NSString* XQUUID::string() const {
    CFStringRef text = CFUUIDCreateString(kCFAllocatorDefault, _uuid);
    return text ? static_cast<NSString*>(_CFMutableObject(CFAutorelease(text))) : nullptr;
}

NSData* XQUUID::data() const {
    CFUUIDBytes value = bytes();
    return NSData::dataWithBytes(&value, sizeof value);
}

CFUUIDBytes XQUUID::bytes() const { return CFUUIDGetUUIDBytes(_uuid); }

NSComparisonResult XQUUID::compare(const XQUUID* other) const {
    NSString* mine = string();
    NSString* theirs = other ? other->string() : nullptr;
    // A missing text sorts first: a value against nil is descending, and two missing texts are the
    // same.
    if (!theirs)
        return mine ? NSOrderedDescending : NSOrderedSame;
    if (!mine)
        return NSOrderedAscending;
    return mine->compare(theirs, NSLiteralSearch);
}

bool XQUUID::isEqualToUUID(const XQUUID* other) const { return compare(other) == NSOrderedSame; }

bool XQUUID::isEqual(const NSObject* other) const {
    auto* uuid = dynamic_cast<const XQUUID*>(other);
    return uuid && isEqualToUUID(uuid);
}

CFHashCode XQUUID::hash() const { return _uuid ? CFHash(_uuid) : 0; }

// Gives the caller a +1 string, unlike string(), which hands back an autoreleased one.
CFStringRef XQUUID::copyDescription() const { return CFUUIDCreateString(kCFAllocatorDefault, _uuid); }
