#pragma once
// The storage behind AEDesc (internal to the Apple-event stand-in).

#include "AppleEvents/AEDataModel.h"

#include <atomic>
#include <vector>

namespace ae {

enum class Kind : UInt8 { data = 0, list = 1, record = 2, event = 3 };

struct Item {
    AEKeyword keyword;
    AEDesc desc;         // owned
    bool wasRead = false;  // event parameters: read by a getter (for 'miss')
};

// Deep copy of a descriptor; answers the status.
OSErr CopyDesc(const AEDesc& from, AEDesc* to);

}  // namespace ae

struct OpaqueAEDataStorageType {
    explicit OpaqueAEDataStorageType(ae::Kind k) : kind(k) {}
    ~OpaqueAEDataStorageType();
    OpaqueAEDataStorageType(const OpaqueAEDataStorageType&) = delete;
    OpaqueAEDataStorageType& operator=(const OpaqueAEDataStorageType&) = delete;

    ae::Kind kind;
    // Data storage is never changed once made (replacing data makes new
    // storage), so the copies of a data descriptor share it: this many
    // descriptors hold it, and the last one disposed deletes it. Lists,
    // records and events are copied item by item and have one holder.
    std::atomic<int> holders{1};
    std::vector<UInt8> bytes;            // data
    std::vector<ae::Item> items;         // list items, record and event parameters
    std::vector<ae::Item> attributes;    // events
};

namespace ae {

inline Kind KindOf(const AEDesc& desc) { return desc.dataHandle ? desc.dataHandle->kind : Kind::data; }
inline bool IsStructured(const AEDesc& desc) { return desc.dataHandle && desc.dataHandle->kind != Kind::data; }
inline bool HasItems(const AEDesc& desc) { return IsStructured(desc); }
inline bool HasKeyedItems(const AEDesc& desc) {
    return desc.dataHandle && (desc.dataHandle->kind == Kind::record || desc.dataHandle->kind == Kind::event);
}

// Types whose data is never a record (a 'reco' is not retyped to them).
bool IsDataType(DescType type);

// A new structured descriptor of the given type and kind.
OSErr MakeStructured(DescType type, Kind kind, AEDesc* result);

// The item with the keyword, or null.
Item* FindItem(std::vector<Item>& items, AEKeyword keyword);
const Item* FindItem(const std::vector<Item>& items, AEKeyword keyword);

// Puts a copy of desc under the keyword (replacing one that is there).
OSErr PutKeyed(std::vector<Item>& items, AEKeyword keyword, const AEDesc& desc);

// The data of a plain data descriptor (null when it has none).
inline const UInt8* DataBytes(const AEDesc& desc) {
    return desc.dataHandle && !desc.dataHandle->bytes.empty() ? desc.dataHandle->bytes.data() : nullptr;
}
inline Size DataSize(const AEDesc& desc) {
    return desc.dataHandle && desc.dataHandle->kind == Kind::data ? Size(desc.dataHandle->bytes.size()) : 0;
}

// Writes the flattened form of the descriptor (AEFlattenDesc) to out, which
// holds AESizeOfFlattenedDesc bytes: for a caller that sized it already.
void WriteFlattenedDesc(const AEDesc& desc, UInt8* out);

// Copies the (coerced) descriptor's data into the caller's buffer.
OSErr CopyOutData(const AEDesc& desc, DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);

}  // namespace ae
