#pragma once
// XQUUID: an immutable universally unique identifier, for unique names and
// keys. Every XQUUID holds a valid identifier; the makers answer nil when
// none can be made. Usable from any thread.

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFUUID.h"
#include "foundation/ObjectRef.h"

class XQUUID : public NSObject {
public:
    // A freshly generated identifier (autoreleased), and the text of one.
    static XQUUID* UUID();
    static NSString* UUIDString();
    // Read from the 36-character text form; nil when the text is not one.
    static XQUUID* UUIDWithString(NSString* text);
    // Exactly those bytes (always an XQUUID itself).
    static XQUUID* UUIDWithBytes(CFUUIDBytes bytes);

    // The initialisers (+1): a new identifier; one read from text; one of the
    // bytes. Nil when the platform cannot make it.
    static XQUUID* init();
    static XQUUID* initWithString(NSString* text);
    static XQUUID* initWithUUIDBytes(CFUUIDBytes bytes);

    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" as the platform writes it
    // (autoreleased); nil when it cannot be made.
    NSString* string() const;
    NSData* data() const;  // the 16 bytes (autoreleased)
    CFUUIDBytes bytes() const;

    // The literal comparison of the two text forms.
    NSComparisonResult compare(const XQUUID* other) const;
    bool isEqualToUUID(const XQUUID* other) const;
    // NO for nil and for objects that are not XQUUIDs.
    bool isEqual(const NSObject* other) const override;
    CFHashCode hash() const override;
    CFStringRef copyDescription() const override;
    const char* className() const override { return "XQUUID"; }

protected:
    ~XQUUID() override;

private:
    explicit XQUUID(ObjectRef<CFUUIDRef> uuid) : _uuid(std::move(uuid)) {}
    // Takes the reference (+1) over; nil for none.
    static XQUUID* adopt(CFUUIDRef uuid);

    ObjectRef<CFUUIDRef> _uuid;
};
