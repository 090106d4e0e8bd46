/*
 * Keeps an indexed, in-memory copy of the application's 'aete' dictionary and answers lookups by
 * code or by name. The first Get loads resource 0: Load fetches the bytes, and Parse walks them
 * once to validate and once more with a scanner that fills this store. AddSuite, AddEvent and
 * their siblings find or create an entry by its codes, then link it to its owner, so adding the
 * same codes again reuses the entry. Entries live in deques and refer to each other by raw
 * pointer, which relies on their addresses staying fixed while the store grows.
 */
#include "scripting/AETerminology.h"

#include "CoreServices/Resources.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/TerminologyScanner.h"

#include <algorithm>
#include <memory>

namespace {

constexpr ResType kAETerminologyResourceType = 'aete';

// Counted strings hold at most 255 bytes.
std::string CountedString(std::string_view text) { return std::string(text.substr(0, 255)); }

// Only the wanted side acts as a wildcard: asking for '****' accepts whatever is stored, but an
// entry stored under '****' is not found by asking for 'docu'.
bool Matches(OSType wanted, OSType code) { return wanted == typeWildCard || wanted == code; }

// The caller owns the returned string and must allow for null.
CFStringRef CreateMacRomanString(std::string_view bytes) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                   static_cast<CFIndex>(bytes.size()), kCFStringEncodingMacRoman, false);
}

// Names compare without regard to case; diacritics count.
bool SameName(std::string_view a, std::string_view b) {
    // Identical bytes need no Core Foundation strings. Otherwise the comparison has to know the
    // encoding: in Mac OS Roman 0x8E and 0x83 are the two cases of the same accented letter, which
    // an ASCII case fold would miss.
    if (a == b)
        return true;
    auto first = Adopt(CreateMacRomanString(a));
    auto second = Adopt(CreateMacRomanString(b));
    // A string that could not be made counts as a mismatch.
    return first && second && CFStringCompare(first, second, kCFCompareCaseInsensitive) == kCFCompareEqualTo;
}

// Gives a resource back to the Resource Manager when it goes out of scope.
class StResource {
public:
    explicit StResource(Handle h) : fHandle(h) {}
    // A copy would release the same handle twice.
    StResource(const StResource&) = delete;
    StResource& operator=(const StResource&) = delete;
    ~StResource() {
        if (fHandle)
            ReleaseResource(fHandle);
    }
    Handle get() const { return fHandle; }

private:
    Handle fHandle;
};

// Walks in creation order and stops at the first match, so a wildcard request yields the oldest
// entry that fits.
template <class T, class Match> T* FindInList(const AETermList<T>& list, Match match) {
    for (T* entry = list.head; entry; entry = AETermList<T>::Next(entry))
        if (match(*entry))
            return entry;
    return nullptr;
}

}  // namespace

AETerminology::AETerminology() = default;

AETerminology::~AETerminology() = default;

AETerminology* AETerminology::Get() {
    // Made once and kept for the process.
    static AETerminology* const store = [] {
        // The unique_ptr frees the store if Load raises; the static then stays uninitialised and
        // the next call tries again. After release() nothing deletes the store, so pointers into
        // it stay valid until the process ends.
        auto made = std::make_unique<AETerminology>();
        made->Load(0);
        return made.release();
    }();
    return store;
}

// ---------------------------------------------------------------------------
// Loading

void AETerminology::Load(ResID id) {
    StResource resource(Get1Resource(kAETerminologyResourceType, id));
    if (!resource.get()) {
        // Only resNotFound passes in silence. Other errors are logged, and loading still returns
        // normally.
        if (ResError() != resNotFound)
            SystemLog("The scripting dictionary 'aete' " + std::to_string(id) + " could not be read (error " +
                      std::to_string(ResError()) + ").");
        return;
    }
    try {
        Parse(resource.get(), id);
    } catch (const Exception& e) {
        // Damage to the dictionary is survivable and ends here; any other failure, such as a lack
        // of memory, goes on to the caller.
        if (e.GetOSStatus() != errAECorruptData)
            throw;
        SystemLog("The scripting dictionary 'aete' " + std::to_string(id) +
                  " is damaged; the application has no scripting terminology.");
    }
}

void AETerminology::Parse(Handle resource, ResID) {
    if (!resource)
        RaiseOSErr(CODE_LOCATION, nilHandleErr);
    Size size = GetHandleSize(resource);
    // Both walkers below read through the dereferenced handle, so the block must not move while
    // they run.
    HLock(resource);
    {
        // This pass has no store to write to. It must finish before the scanner starts, because
        // entries already added could not be taken back if damage turned up halfway.
        TerminologyParser check(*resource, size);
        check.Walk(0, nullptr, nullptr);
    }
    TerminologyScanner scanner(*resource, size, this);
    scanner.Walk(kTermOnAll, nullptr, nullptr);
    HUnlock(resource);
}

// ---------------------------------------------------------------------------
// Names

void AETerminology::AddNameRecord(AETermNameRecord* record) { fNames.Append(record); }

void AETerminology::AddSuiteEntry(AETermSuite* suite) { fSuiteTable.AppendUnique(suite); }

// Linear search in which each mask bit switches on one test; a test left out of the mask ignores
// its argument. With kAETermMatchEntry set, a null entry matches only records that have no entry.
AETermNameRecord* AETerminology::FindMatchingName(UInt8 kind, OSType code, std::string_view name,
                                                  const AETermEntry* entry, UInt16 flags, UInt16 matchMask) const {
    UInt8 flagBits = static_cast<UInt8>(matchMask & kAETermMatchFlagBits);
    for (UInt32 i = 0, count = fNames.Count(); i < count; ++i) {
        AETermNameRecord* record = fNames.At(i);
        // XOR leaves the differing bits, and the mask keeps those that matter: flags 0x01 against
        // 0x00 under 0x07 give 1, so the record is skipped.
        if (((record->Flags() ^ flags) & flagBits) != 0)
            continue;
        if ((matchMask & kAETermMatchKind) && record->Kind() != kind)
            continue;
        if ((matchMask & kAETermMatchCode) && record->code != code)
            continue;
        if ((matchMask & kAETermMatchEntry) && record->entry != entry)
            continue;
        // Tested last, so strings are compared only for records that passed the cheaper tests.
        if ((matchMask & kAETermMatchName) && !SameName(record->name, name))
            continue;
        return record;
    }
    return nullptr;
}

AETermNameRecord* AETerminology::FindName(UInt8 kind, OSType code, const AETermEntry* entry, UInt16 flags,
                                          UInt16 matchMask) const {
    // The name bit is cleared because the empty name passed here is a placeholder, not something
    // to match. FindNameByString does the same with the code.
    return FindMatchingName(kind, code, {}, entry, flags, matchMask & ~kAETermMatchName);
}

AETermNameRecord* AETerminology::FindNameByString(UInt8 kind, std::string_view name, const AETermEntry* entry,
                                                  UInt16 flags, UInt16 matchMask) const {
    return FindMatchingName(kind, 0, name, entry, flags, matchMask & ~kAETermMatchCode);
}

AETermNameRecord* AETerminology::AddName(UInt8 kind, OSType code, UInt32 flags, std::string_view name,
                                         std::string_view description, AETermEntry* entry) {
    UInt8 lowFlags = static_cast<UInt8>(flags);
    // The mask has no name bit, so a second name for the same kind, code, entry and low three flag
    // bits is dropped and the first one stays. The entry does count: 'pnam' in two classes gives
    // two records.
    AETermNameRecord* record = FindName(kind, code, entry, lowFlags, kAETermAddNameMask);
    if (!record) {
        AETermNameRecord& made = fNameRecords.emplace_back();
        made.code = code;
        made.entry = entry;
        // For example, a class (kind 3) with flags 0x01 is stored as 0x0301.
        made.kindAndFlags = static_cast<UInt16>((kind << 8) | lowFlags);
        made.name = CountedString(name);
        made.description = CountedString(description);
        record = &made;
        AddNameRecord(record);
    }
    if (entry) {
        // Bit kAEUTPlural picks the slot, so a singular and a plural name can sit side by side on
        // one entry.
        AETermNameRecord*& slot = entry->names[(record->Flags() & (1u << kAEUTPlural)) ? 1 : 0];
        if (!slot)
            slot = record;
    }
    return record;
}

// ---------------------------------------------------------------------------
// Suites and events

AETermSuite* AETerminology::GetSuite(OSType suiteID, bool create) {
    AETermSuite* suite =
        FindInList(fSuiteList, [&](const AETermSuite& s) { return Matches(suiteID, s.suiteID); });
    if (!suite && create) {
        // emplace_back on a deque leaves existing elements where they are. A vector could move
        // them and break the list links and the pointers held by other entries.
        suite = &fSuiteEntries.emplace_back(suiteID);
        fSuiteList.Append(suite);
    }
    return suite;
}

AETermSuite* AETerminology::AddSuite(OSType suiteID, UInt16 level, UInt16 version, std::string_view name,
                                     std::string_view description) {
    AETermSuite* suite = GetSuite(suiteID, true);
    // When a suite is added again, the higher number wins: levels 1 and then 2 leave 2, in either
    // order.
    suite->level = std::max(suite->level, level);
    suite->version = std::max(suite->version, version);
    AddSuiteEntry(suite);
    AddName(kAETermSuiteKind, suiteID, 0, name, description, suite);
    return suite;
}

AETermEvent* AETerminology::GetEvent(AEEventClass eventClass, AEEventID eventID, bool create) {
    AETermEvent* event = FindInList(fEventList, [&](const AETermEvent& e) {
        return Matches(eventClass, e.eventClass) && Matches(eventID, e.eventID);
    });
    if (!event && create) {
        event = &fEventEntries.emplace_back(eventClass, eventID);
        // Looks the suite up without creating it, so the pointer is null when no suite with that
        // ID exists yet.
        event->suite = GetSuite(eventClass, false);
        fEventList.Append(event);
    }
    return event;
}

AETermParameter* AETerminology::GetParameter(AEEventClass eventClass, AEEventID eventID, AEKeyword keyword,
                                             bool create) {
    AETermParameter* parameter = FindInList(fParameterList, [&](const AETermParameter& p) {
        return Matches(eventClass, p.event->eventClass) && Matches(eventID, p.event->eventID) &&
               Matches(keyword, p.keyword);
    });
    if (!parameter && create) {
        // A parameter cannot exist without its event, so the event is created first if needed.
        // Linking the parameter into the event's table is left to AddParameter.
        AETermEvent* event = GetEvent(eventClass, eventID, true);
        parameter = &fParameterEntries.emplace_back(keyword, event);
        fParameterList.Append(parameter);
    }
    return parameter;
}

AETermEvent* AETerminology::AddEvent(AEEventClass eventClass, AEEventID eventID, UInt32 flags,
                                     std::string_view name, std::string_view description, AETermSuite* suite) {
    AETermEvent* event = GetEvent(eventClass, eventID, true);
    if (!event->hasFlags) {
        UInt16 replyFlags = static_cast<UInt16>(flags >> 16);
        UInt16 directFlags = static_cast<UInt16>(flags);
        // Keeps the high byte of each half: flags 0x80001000 split into 0x8000 and 0x1000 and pack
        // to 0x8010. hasFlags makes the first declaration final, even when its flags are 0.
        event->flags = static_cast<UInt16>((replyFlags & 0xFF00) | (directFlags >> 8));
        event->hasFlags = true;
    }
    AddName(kAETermEventKind, eventID, flags, name, description, event);
    // This is the suite that declares the event, which may differ from event->suite, the one found
    // by event class.
    if (suite)
        suite->events.AppendUnique(event);
    return event;
}

AETermParameter* AETerminology::AddParameter(AEKeyword keyword, DescType, UInt16 flags, std::string_view name,
                                             std::string_view description, AETermEvent* event) {
    if (!event)
        RaiseOSErr(CODE_LOCATION, paramErr);
    AETermParameter* parameter = GetParameter(event->eventClass, event->eventID, keyword, true);
    AddName(kAETermParameterKind, keyword, flags, name, description, parameter);
    parameter->event->parameters.AppendUnique(parameter);
    return parameter;
}

// ---------------------------------------------------------------------------
// Classes

AETermClass* AETerminology::GetClass(DescType classID, bool create) {
    AETermClass* cls = FindInList(fClassList, [&](const AETermClass& c) { return Matches(classID, c.classID); });
    if (!cls && create) {
        cls = &fClassEntries.emplace_back(classID);
        fClassList.Append(cls);
    }
    return cls;
}

AETermProperty* AETerminology::GetProperty(DescType classID, DescType propertyCode, bool create) {
    AETermProperty* property = FindInList(fPropertyList, [&](const AETermProperty& p) {
        return Matches(classID, p.ownerClass->classID) && Matches(propertyCode, p.propertyCode);
    });
    if (!property && create) {
        AETermClass* cls = GetClass(classID, true);
        property = &fPropertyEntries.emplace_back(propertyCode, cls);
        fPropertyList.Append(property);
    }
    return property;
}

AETermElement* AETerminology::GetElement(DescType containerClass, DescType elementClass, DescType keyForm,
                                         bool create) {
    AETermElement* element = FindInList(fElementList, [&](const AETermElement& e) {
        return Matches(containerClass, e.containerClass) && Matches(elementClass, e.elementClass->classID) &&
               Matches(keyForm, e.keyForm);
    });
    if (!element && create) {
        // Either class may not have been declared yet. It is then created bare, and a later
        // AddClass finds the same entry and names it.
        AETermClass* container = GetClass(containerClass, true);
        AETermClass* contained = GetClass(elementClass, true);
        element = &fElementEntries.emplace_back(keyForm, container, contained);
        fElementList.Append(element);
    }
    return element;
}

AETermClass* AETerminology::AddClass(DescType classID, DescType, UInt16 flags, std::string_view name,
                                     std::string_view description, AETermSuite* suite) {
    AETermClass* cls = GetClass(classID, true);
    AddName(kAETermClassKind, classID, flags, name, description, cls);
    if (suite)
        suite->classes.AppendUnique(cls);
    return cls;
}

AETermProperty* AETerminology::AddProperty(DescType propertyCode, DescType, UInt16 flags, std::string_view name,
                                           std::string_view description, AETermClass* cls) {
    if (!cls)
        RaiseOSErr(CODE_LOCATION, paramErr);
    AETermProperty* property = GetProperty(cls->classID, propertyCode, true);
    AddName(kAETermPropertyKind, propertyCode, flags, name, description, property);
    // Append, not AppendUnique: a property declared twice in a class is one entry listed twice,
    // and its code is collected twice.
    cls->properties.Append(property);
    return property;
}

AETermElement* AETerminology::AddElement(DescType keyForm, DescType elementClass, UInt16, AETermClass* cls) {
    if (!cls)
        RaiseOSErr(CODE_LOCATION, paramErr);
    // The key form is part of the identity, so one element class reachable by two forms gives two
    // entries.
    AETermElement* element = GetElement(cls->classID, elementClass, keyForm, true);
    cls->elements.Append(element);
    return element;
}

// ---------------------------------------------------------------------------
// Property codes

namespace {

// path holds only the chain from the starting class down to this one, not all classes seen. If D
// inherits from B and C, and both from A, the order is A, B, A, C, D.
void CollectCodes(const AETermClass* cls, std::vector<const AETermClass*>& path, std::vector<DescType>& codes) {
    path.push_back(cls);
    for (UInt32 i = 0, count = cls->superclasses.Count(); i < count; ++i) {
        const AETermClass* superclass = cls->superclasses.At(i);
        if (std::find(path.begin(), path.end(), superclass) == path.end())
            CollectCodes(superclass, path, codes);
    }
    for (UInt32 i = 0, count = cls->properties.Count(); i < count; ++i)
        codes.push_back(cls->properties.At(i)->propertyCode);
    // Leaving the chain lets a sibling branch expand this class again.
    path.pop_back();
}

}  // namespace

void AETerminology::CollectPropertyCodes(const AETermClass* cls, std::vector<DescType>& codes) const {
    if (!cls)
        return;
    std::vector<const AETermClass*> path;
    CollectCodes(cls, path, codes);
}

OSErr AEGetClassPropertyCodes(DescType classID, Handle codes) {
    return Exception::CatchOSErrors([&]() -> OSErr {
        std::vector<DescType> list;
        // The lookup does not create, so asking about an unknown class adds nothing to the
        // dictionary.
        if (AETerminology* store = AETerminology::Get())
            store->CollectPropertyCodes(store->GetClass(classID, false), list);
        // The terminator also keeps the list from being empty. Two codes make 3 × 4 = 12 bytes,
        // appended after whatever the handle already holds.
        list.push_back(0);
        return PtrAndHand(list.data(), codes, static_cast<Size>(list.size() * sizeof(DescType)));
    });
}
