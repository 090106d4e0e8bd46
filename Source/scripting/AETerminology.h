#pragma once
// The application's scripting terminology: the suites, events, parameters,
// classes, properties and elements of its 'aete' dictionary (resource 0),
// read once on first use and kept for the process.
//
// Every name of the dictionary is a name record in one table; the suites are
// in another. Each kind of entry is also kept in a list in the order of its
// creation. Entries and records are never removed; the store owns them.
// Main thread only.

#include "AppleEvents/AEDataModel.h"
#include "CoreServices/Forks.h"
#include "Memory/MacMemory.h"
#include "scripting/TerminologyParser.h"
#include "scripting/TerminologyTable.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Kinds of name records and entries.
enum : UInt8 {
    kAETermSuiteKind = 0,
    kAETermEventKind = 1,
    kAETermParameterKind = 2,
    kAETermClassKind = 3,
    kAETermPropertyKind = 4,
    kAETermElementKind = 5,
};

// Bits of the match mask of FindName and FindNameByString. The low byte
// selects the flag bits that must be equal.
enum : UInt16 {
    kAETermMatchFlagBits = 0x00FF,
    kAETermMatchEntry = 0x1000,
    kAETermMatchCode = 0x2000,
    kAETermMatchName = 0x4000,  // case-insensitive, diacritics significant
    kAETermMatchKind = 0x8000,
    kAETermAddNameMask = 0xBF07,  // what AddName takes for "the same record"
};

struct AETermEntry;
struct AETermSuite;
struct AETermEvent;
struct AETermParameter;
struct AETermClass;
struct AETermProperty;
struct AETermElement;

struct AETermNameRecord {
    OSType code = 0;  // suite ID, event ID, keyword, class ID or property code
    AETermEntry* entry = nullptr;
    UInt16 kindAndFlags = 0;  // the kind in the high byte, the flags' low byte in the low byte
    std::string name;         // Mac OS Roman, at most 255 bytes
    std::string description;

    UInt8 Kind() const { return static_cast<UInt8>(kindAndFlags >> 8); }
    UInt8 Flags() const { return static_cast<UInt8>(kindAndFlags); }
};

struct AETermEntry {
    explicit AETermEntry(UInt8 k) : kind(k) {}
    AETermEntry(const AETermEntry&) = delete;
    AETermEntry& operator=(const AETermEntry&) = delete;

    UInt8 kind;
    // [0] the name, [1] the plural name (a record whose flags have bit 0 set).
    AETermNameRecord* names[2] = {nullptr, nullptr};
    AETermEntry* next = nullptr;  // the next entry of its list
};

struct AETermSuite : AETermEntry {
    explicit AETermSuite(OSType id) : AETermEntry(kAETermSuiteKind), suiteID(id) {}
    OSType suiteID;
    UInt16 level = 0;
    UInt16 version = 0;
    TerminologyTable<AETermClass> classes;  // without duplicates
    TerminologyTable<AETermEvent> events;   // without duplicates
};

struct AETermEvent : AETermEntry {
    AETermEvent(AEEventClass cls, AEEventID id) : AETermEntry(kAETermEventKind), eventClass(cls), eventID(id) {}
    AEEventClass eventClass;
    AEEventID eventID;
    AETermSuite* suite = nullptr;  // the suite whose ID is the event class
    // The high bytes of the reply flags (high byte) and of the direct
    // parameter's flags (low byte): optional, list, enumerated, changes state,
    // reference, target. Set once.
    UInt16 flags = 0;
    bool hasFlags = false;
    TerminologyTable<AETermParameter> parameters;  // without duplicates
};

struct AETermParameter : AETermEntry {
    AETermParameter(AEKeyword key, AETermEvent* e) : AETermEntry(kAETermParameterKind), keyword(key), event(e) {}
    AEKeyword keyword;
    AETermEvent* event;
};

struct AETermClass : AETermEntry {
    explicit AETermClass(DescType id) : AETermEntry(kAETermClassKind), classID(id) {}
    DescType classID;
    DescType type = typeWildCard;
    // In order of appearance, duplicates kept.
    TerminologyTable<AETermProperty> properties;
    TerminologyTable<AETermElement> elements;
    TerminologyTable<AETermClass> superclasses;
};

struct AETermProperty : AETermEntry {
    AETermProperty(DescType code, AETermClass* cls) : AETermEntry(kAETermPropertyKind), propertyCode(code), ownerClass(cls) {}
    DescType propertyCode;
    AETermClass* ownerClass;
};

struct AETermElement : AETermEntry {
    AETermElement(DescType form, AETermClass* container, AETermClass* element)
        : AETermEntry(kAETermElementKind), keyForm(form), containerClass(container->classID),
          containerEntry(container), elementClass(element) {}
    DescType keyForm;
    DescType containerClass;
    AETermClass* containerEntry;
    AETermClass* elementClass;
};

// A list of entries in creation order (linked through their next field).
template <class T> struct AETermList {
    T* head = nullptr;
    T* tail = nullptr;

    void Append(T* entry) {
        if (tail)
            tail->next = entry;
        else
            head = entry;
        tail = entry;
    }
    static T* Next(const T* entry) { return static_cast<T*>(entry->next); }
};

class AETerminology {
public:
    AETerminology();
    AETerminology(const AETerminology&) = delete;
    AETerminology& operator=(const AETerminology&) = delete;
    virtual ~AETerminology();

    // The process's store, made and loaded from 'aete' 0 on the first call.
    static AETerminology* Get();

    // Reads the 'aete' resource with the ID from the application's resources;
    // a missing resource leaves the store as it is. A resource that does not
    // hold a well-formed dictionary is logged and leaves the store unchanged.
    virtual void Load(ResID id);
    // Feeds the store from the resource's bytes. The whole resource is checked
    // first: a malformed one raises errAECorruptData before anything is added.
    virtual void Parse(Handle resource, ResID id);
    virtual void AddNameRecord(AETermNameRecord* record);
    virtual void AddSuiteEntry(AETermSuite* suite);
    // The first name record that matches under the mask (see the kAETermMatch bits).
    virtual AETermNameRecord* FindName(UInt8 kind, OSType code, const AETermEntry* entry, UInt16 flags,
                                       UInt16 matchMask) const;
    virtual AETermNameRecord* FindNameByString(UInt8 kind, std::string_view name, const AETermEntry* entry,
                                               UInt16 flags, UInt16 matchMask) const;
    // Makes a name record unless one of the same kind, low flag bits, code
    // and entry exists, and links it into the entry (a slot taken stays).
    virtual AETermNameRecord* AddName(UInt8 kind, OSType code, UInt32 flags, std::string_view name,
                                      std::string_view description, AETermEntry* entry);
    // The Get operations find an entry by its codes ('****' matches any code)
    // and make it when create is set and there is none; otherwise null.
    virtual AETermSuite* GetSuite(OSType suiteID, bool create);
    virtual AETermSuite* AddSuite(OSType suiteID, UInt16 level, UInt16 version, std::string_view name,
                                  std::string_view description);
    virtual AETermEvent* GetEvent(AEEventClass eventClass, AEEventID eventID, bool create);
    virtual AETermParameter* GetParameter(AEEventClass eventClass, AEEventID eventID, AEKeyword keyword,
                                          bool create);
    // flags: the reply flags in the high 16 bits, the direct parameter's in the low 16.
    virtual AETermEvent* AddEvent(AEEventClass eventClass, AEEventID eventID, UInt32 flags, std::string_view name,
                                  std::string_view description, AETermSuite* suite);
    virtual AETermParameter* AddParameter(AEKeyword keyword, DescType type, UInt16 flags, std::string_view name,
                                          std::string_view description, AETermEvent* event);
    virtual AETermClass* GetClass(DescType classID, bool create);
    virtual AETermProperty* GetProperty(DescType classID, DescType propertyCode, bool create);
    virtual AETermElement* GetElement(DescType containerClass, DescType elementClass, DescType keyForm,
                                      bool create);
    virtual AETermClass* AddClass(DescType classID, DescType type, UInt16 flags, std::string_view name,
                                  std::string_view description, AETermSuite* suite);
    virtual AETermProperty* AddProperty(DescType propertyCode, DescType type, UInt16 flags, std::string_view name,
                                        std::string_view description, AETermClass* cls);
    virtual AETermElement* AddElement(DescType keyForm, DescType elementClass, UInt16 flags, AETermClass* cls);

    // The tables and lists, for reading.
    const TerminologyTable<AETermNameRecord>& NameTable() const { return fNames; }
    const TerminologyTable<AETermSuite>& SuiteTable() const { return fSuiteTable; }
    const AETermList<AETermSuite>& Suites() const { return fSuiteList; }
    const AETermList<AETermEvent>& Events() const { return fEventList; }
    const AETermList<AETermParameter>& Parameters() const { return fParameterList; }
    const AETermList<AETermClass>& Classes() const { return fClassList; }
    const AETermList<AETermProperty>& Properties() const { return fPropertyList; }
    const AETermList<AETermElement>& Elements() const { return fElementList; }

    // The property codes of the class: depth first, the codes of each
    // superclass in order (recursively), then the class's own; duplicates
    // stay. A superclass that is already being expanded on the way down (a
    // cycle in the dictionary) is skipped.
    void CollectPropertyCodes(const AETermClass* cls, std::vector<DescType>& codes) const;

private:
    AETermNameRecord* FindMatchingName(UInt8 kind, OSType code, std::string_view name, const AETermEntry* entry,
                                       UInt16 flags, UInt16 matchMask) const;

    TerminologyTable<AETermNameRecord> fNames;
    TerminologyTable<AETermSuite> fSuiteTable;

    std::deque<AETermNameRecord> fNameRecords;
    std::deque<AETermSuite> fSuiteEntries;
    std::deque<AETermEvent> fEventEntries;
    std::deque<AETermParameter> fParameterEntries;
    std::deque<AETermClass> fClassEntries;
    std::deque<AETermProperty> fPropertyEntries;
    std::deque<AETermElement> fElementEntries;

    AETermList<AETermSuite> fSuiteList;
    AETermList<AETermEvent> fEventList;
    AETermList<AETermParameter> fParameterList;
    AETermList<AETermClass> fClassList;
    AETermList<AETermProperty> fPropertyList;
    AETermList<AETermElement> fElementList;
};

// Appends the property codes of the class (inherited ones first, see
// CollectPropertyCodes) to the handle as 32-bit codes, then a 0 terminator;
// only the terminator when the class is not in the dictionary. Answers the
// Memory Manager's error when the handle cannot grow.
OSErr AEGetClassPropertyCodes(DescType classID, Handle codes);
