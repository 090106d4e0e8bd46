#include "foundation/NSCharacterSetAdditions.h"

#include "foundation/StringEscaping.h"

#include <cstring>

namespace {

NSCharacterSet* Autoreleased(NSObject* set) { return static_cast<NSCharacterSet*>(set->autorelease()); }

// A set kept for the life of the process.
NSCharacterSet* KeptSetWithCharacters(std::u16string_view characters) {
    NSMutableCharacterSet* building = new NSMutableCharacterSet();
    for (UniChar c : characters)
        building->addCharactersInRange(NSMakeRange(c, 1));
    NSCharacterSet* set = static_cast<NSCharacterSet*>(building->copy());
    building->release();
    set->makeImmortal();
    return set;
}

}  // namespace

namespace NSCharacterSetAdditions {

NSCharacterSet* _characterSetFromCharClassesInCategoryTable(const char* table, UInt32 size, const char* classes) {
    if (!table || !classes)
        return nullptr;
    auto inClasses = [classes](char letter) { return letter != 0 && strchr(classes, letter) != nullptr; };
    NSMutableCharacterSet* building = new NSMutableCharacterSet();
    // Runs of members go in as ranges.
    UInt32 c = 1;
    while (c < size) {
        if (!inClasses(table[c])) {
            ++c;
            continue;
        }
        UInt32 end = c + 1;
        while (end < size && inClasses(table[end]))
            ++end;
        building->addCharactersInRange(NSMakeRange(c, end - c));
        c = end;
    }
    NSObject* set = building->copy();
    building->release();
    return Autoreleased(set);
}

NSCharacterSet* characterSetFromWordCharsInCategoryTable(const char* table) {
    return _characterSetFromCharClassesInCategoryTable(table, kCategoryTableSize, "a");
}

NSCharacterSet* characterSetFromWordCharsInUniCategoryTable(const char* table) {
    return _characterSetFromCharClassesInCategoryTable(table, kUniCategoryTableSize, "a");
}

NSCharacterSet* characterSetFromBreakCharsInCategoryTable(const char* table) {
    return _characterSetFromCharClassesInCategoryTable(table, kCategoryTableSize, "-");
}

NSCharacterSet* characterSetFromBreakCharsInUniCategoryTable(const char* table) {
    return _characterSetFromCharClassesInCategoryTable(table, kUniCategoryTableSize, "-");
}

NSCharacterSet* characterSetFromCharClassesInCategoryTable(const char* table, const char* classes) {
    return _characterSetFromCharClassesInCategoryTable(table, kCategoryTableSize, classes);
}

NSCharacterSet* characterSetFromCharClassesInUniCategoryTable(const char* table, const char* classes) {
    return _characterSetFromCharClassesInCategoryTable(table, kUniCategoryTableSize, classes);
}

NSCharacterSet* shellSpecialCharacters() {
    static NSCharacterSet* set = KeptSetWithCharacters(ShellSpecialCharacterList());
    return set;
}

NSCharacterSet* hexadecimalCharacters() {
    static NSCharacterSet* set = KeptSetWithCharacters(u"0123456789ABCDEFabcdef");
    return set;
}

}  // namespace NSCharacterSetAdditions
