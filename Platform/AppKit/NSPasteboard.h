#pragma once
// NSPasteboard: the Cocoa face of the pasteboards of HIToolbox/Pasteboard.h
// (one store per name; the general pasteboard is the system clipboard). The
// Cocoa names of the general, find and drag pasteboards reach the same
// pasteboards as the Carbon names. What is written goes into the first item;
// what is read comes from it. Types are type identifiers (the legacy names
// below are the identifiers they stand for, except the URL type, which keeps
// its own name).

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFString.h"

#include <memory>

using NSPasteboardType = NSString*;
using NSPasteboardName = NSString*;

extern NSString* const NSPasteboardNameGeneral;  // "Apple CFPasteboard general"
extern NSString* const NSPasteboardNameFind;     // "Apple CFPasteboard find"
extern NSString* const NSPasteboardNameDrag;     // "Apple CFPasteboard drag"
extern NSString* const NSGeneralPboard;
extern NSString* const NSFindPboard;
extern NSString* const NSDragPboard;

extern NSString* const NSPasteboardTypeString;   // "public.utf8-plain-text"
extern NSString* const NSPasteboardTypeURL;      // "public.url"
extern NSString* const NSPasteboardTypeFileURL;  // "public.file-url"
extern NSString* const NSStringPboardType;       // the same as NSPasteboardTypeString
extern NSString* const NSURLPboardType;          // "Apple URL pasteboard type"

class NSPasteboard : public NSObject {
public:
    static NSPasteboard* generalPasteboard();
    static NSPasteboard* pasteboardWithName(NSString* name);
    static NSPasteboard* pasteboardWithUniqueName();

    const char* className() const override { return "NSPasteboard"; }

    NSString* name() const;
    // Grows with every change of the contents, by anyone.
    NSInteger changeCount() const;

    // Empties the pasteboard and makes this object its writer; answers the change count.
    NSInteger clearContents();
    // The same; the types are announced by the data set afterwards (nothing
    // here keeps promises). The owner is not used.
    NSInteger declareTypes(NSArray* newTypes, NSObject* owner);

    // The first item's types (autoreleased array of strings; empty when there is no item).
    NSArray* types() const;
    // The first of the types that the first item has, or nil.
    NSString* availableTypeFromArray(NSArray* types) const;

    // Writing needs the pasteboard cleared by this object first; false otherwise,
    // or when the type is already there.
    bool setData(NSData* data, NSString* type);
    // Text types in their encodings (UTF-8 for any other type).
    bool setString(NSString* string, NSString* type);
    // The list in the XML property-list form.
    bool setPropertyList(NSObject* plist, NSString* type);

    NSData* dataForType(NSString* type) const;
    NSString* stringForType(NSString* type) const;
    NSObject* propertyListForType(NSString* type) const;

    struct Impl;

protected:
    NSPasteboard();
    ~NSPasteboard() override;

private:
    std::unique_ptr<Impl> fImpl;
};
