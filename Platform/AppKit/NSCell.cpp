#include "AppKit/NSCell.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"

#include <cmath>

namespace {

constexpr CGFloat kDisabledFraction = 0.5;

template <class T> void Replace(T*& field, T* value) {
    if (value)
        value->retain();
    if (field)
        field->release();
    field = value;
}

NSString* Key(const char* name) { return NSString::stringWithUTF8String(name); }

void EncodeNumber(NSMutableDictionary* coder, const char* key, long value) {
    coder->setObject(NSNumber::numberWithLong(value), Key(key));
}

// The number under the key into value; false (value kept) when absent.
bool DecodeNumber(const NSDictionary* coder, const char* key, long* value) {
    auto* number = dynamic_cast<NSNumber*>(coder->objectForKey(Key(key)));
    if (number)
        *value = number->longValue();
    return number != nullptr;
}

template <class T> T* DecodeObject(const NSDictionary* coder, const char* key) {
    return dynamic_cast<T*>(coder->objectForKey(Key(key)));
}

}  // namespace

bool NSCellClass::isSubclassOfClass(const NSCellClass* other) const {
    for (const NSCellClass* each = this; each; each = each->superclass)
        if (each == other)
            return true;
    return false;
}

const NSCellClass* NSCell::Class() {
    static const NSCellClass kClass = {"NSCell", nullptr, NSMakeCell<NSCell>};
    return &kClass;
}

NSCell::~NSCell() {
    Replace(fTitle, static_cast<NSString*>(nullptr));
    Replace(fFont, static_cast<NSFont*>(nullptr));
    Replace(fImage, static_cast<NSImage*>(nullptr));
}

void NSCell::setTitle(NSString* title) {
    NSString* copy = title ? static_cast<NSString*>(title->copy()) : nullptr;
    Replace(fTitle, copy);
    if (copy)
        copy->release();
}

void NSCell::setFont(NSFont* font) { Replace(fFont, font); }

void NSCell::setImage(NSImage* image) { Replace(fImage, image); }

void NSCell::encodeWithCoder(NSMutableDictionary* coder) const {
    if (!coder)
        return;
    if (fTitle)
        coder->setObject(fTitle, Key("NSContents"));
    if (fFont)
        coder->setObject(fFont, Key("NSSupport"));
    if (fImage)
        coder->setObject(fImage, Key("NSImage"));
    EncodeNumber(coder, "NSState", fState);
    EncodeNumber(coder, "NSTag", fTag);
    EncodeNumber(coder, "NSAlignment", fAlignment);
    EncodeNumber(coder, "NSEnabled", fEnabled);
    EncodeNumber(coder, "NSBordered", fBordered);
    EncodeNumber(coder, "NSBezeled", fBezeled);
    EncodeNumber(coder, "NSEditable", fEditable);
}

void NSCell::initWithCoder(const NSDictionary* coder) {
    if (!coder)
        return;
    if (auto* title = DecodeObject<NSString>(coder, "NSContents"))
        setTitle(title);
    if (auto* font = DecodeObject<NSFont>(coder, "NSSupport"))
        setFont(font);
    if (auto* image = DecodeObject<NSImage>(coder, "NSImage"))
        setImage(image);
    long value = 0;
    if (DecodeNumber(coder, "NSState", &value))
        fState = value;
    if (DecodeNumber(coder, "NSTag", &value))
        fTag = value;
    if (DecodeNumber(coder, "NSAlignment", &value))
        fAlignment = static_cast<NSTextAlignment>(value);
    if (DecodeNumber(coder, "NSEnabled", &value))
        fEnabled = value != 0;
    if (DecodeNumber(coder, "NSBordered", &value))
        fBordered = value != 0;
    if (DecodeNumber(coder, "NSBezeled", &value))
        fBezeled = value != 0;
    if (DecodeNumber(coder, "NSEditable", &value))
        fEditable = value != 0;
}

void NSCell::drawWithFrame(NSRect frame, NSView*) {
    if (!fImage)
        return;
    const NSSize size = fImage->size();
    const NSRect target = NSMakeRect(frame.origin.x + std::floor((frame.size.width - size.width) / 2),
                                     frame.origin.y + std::floor((frame.size.height - size.height) / 2), size.width,
                                     size.height);
    fImage->drawInRect(target, NSZeroRect, NSCompositeSourceOver, fEnabled ? 1.0 : kDisabledFraction, true);
}

NSControl::NSControl(NSRect frame) : NSView(frame) {}

NSControl::~NSControl() { Replace(fCell, static_cast<NSCell*>(nullptr)); }

void NSControl::setCell(NSCell* cell) { Replace(fCell, cell); }

NSCell* NSControl::cell() const {
    if (!fCell)
        fCell = controlCellClass()->make();
    return fCell;
}

void NSControl::drawRect(NSRect) { cell()->drawWithFrame(bounds(), const_cast<NSControl*>(this)); }
