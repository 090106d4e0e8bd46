// Descriptors, lists and records.

#include "AppleEvents/AEDataModel.h"

#include "AppleEvents/AEStorage.h"

#include <utility>

#include <algorithm>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// Storage

OpaqueAEDataStorageType::~OpaqueAEDataStorageType() {
    // An Item leaves its descriptor alone when it is destroyed, so the storage has to dispose each
    // one here. Disposing a nested list or record deletes its storage, which runs this destructor
    // again, so a whole tree is freed from its root.
    for (auto& item : items)
        AEDisposeDesc(&item.desc);
    for (auto& item : attributes)
        AEDisposeDesc(&item.desc);
}

namespace ae {

namespace {

// Appends copies of the items to the target, keeping their order, keywords and wasRead marks. On
// failure the items already copied stay in the target, and CopyDesc frees them by deleting the
// storage that holds them.
OSErr CopyItems(const std::vector<Item>& from, std::vector<Item>& to) {
    // This may throw bad_alloc, which is not caught here: the try block in CopyDesc turns it into
    // memFullErr.
    to.reserve(from.size());
    for (const auto& item : from) {
        Item copy{item.keyword, {typeNull, nullptr}, item.wasRead};
        if (OSErr err = CopyDesc(item.desc, &copy.desc))
            return err;
        try {
            to.push_back(copy);
        } catch (const std::bad_alloc&) {
            // The copy is not in the vector yet, so no destructor would release it.
            AEDisposeDesc(&copy.desc);
            return memFullErr;
        }
    }
    return noErr;
}

}  // namespace

// Copies by kind: plain data is shared by counting one more holder, while lists, records and
// events get new storage with their items copied recursively. The target is reset before the
// source is read, so the two must not be the same descriptor; AEDuplicateDesc checks for that.
OSErr CopyDesc(const AEDesc& from, AEDesc* to) {
    AEInitializeDescInline(to);
    if (!from.dataHandle) {
        to->descriptorType = from.descriptorType;
        return noErr;
    }
    if (from.dataHandle->kind == Kind::data) {
        // Relaxed order is enough, as the source descriptor already holds the storage and keeps it
        // alive during the increment. Since the bytes are now shared, they must not be changed in
        // place, or the other holders would see the change.
        from.dataHandle->holders.fetch_add(1, std::memory_order_relaxed);
        to->descriptorType = from.descriptorType;
        to->dataHandle = from.dataHandle;
        return noErr;
    }
    // Structured storage is edited in place by the put and delete calls, so sharing it would make
    // an edit of one copy show up in the other. The data descriptors inside are still shared,
    // which keeps copying a large list cheap.
    auto* storage = new (std::nothrow) OpaqueAEDataStorageType(from.dataHandle->kind);
    if (!storage)
        return memFullErr;
    try {
        storage->bytes = from.dataHandle->bytes;
        OSErr err = CopyItems(from.dataHandle->items, storage->items);
        if (!err)
            err = CopyItems(from.dataHandle->attributes, storage->attributes);
        if (err) {
            // Deleting the storage also disposes the items copied so far.
            delete storage;
            return err;
        }
    } catch (const std::bad_alloc&) {
        delete storage;
        return memFullErr;
    }
    // The target is filled in only after everything has succeeded; until then it stays {typeNull,
    // null}.
    to->descriptorType = from.descriptorType;
    to->dataHandle = storage;
    return noErr;
}

OSErr MakeStructured(DescType type, Kind kind, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    auto* storage = new (std::nothrow) OpaqueAEDataStorageType(kind);
    if (!storage)
        return memFullErr;
    result->descriptorType = type;
    result->dataHandle = storage;
    return noErr;
}

// Searches linearly and returns the first match. The pointer leads into the vector, so it is valid
// only until items are added or erased.
Item* FindItem(std::vector<Item>& items, AEKeyword keyword) {
    auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.keyword == keyword; });
    return it == items.end() ? nullptr : &*it;
}

const Item* FindItem(const std::vector<Item>& items, AEKeyword keyword) {
    // The cast only serves to share the search above, which changes nothing; the result is const
    // again.
    return FindItem(const_cast<std::vector<Item>&>(items), keyword);
}

// Puts the descriptor under the keyword, taking it over (disposed on failure).
OSErr PutKeyedTaking(std::vector<Item>& items, AEKeyword keyword, AEDesc taken) {
    // An existing item keeps its position and only its descriptor changes. The new value counts as
    // unread, even if the old one had been read.
    if (Item* existing = FindItem(items, keyword)) {
        AEDisposeDesc(&existing->desc);
        existing->desc = taken;
        existing->wasRead = false;
        return noErr;
    }
    try {
        items.push_back({keyword, taken, false});
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(&taken);
        return memFullErr;
    }
    return noErr;
}

// The copy is complete before the old value is disposed, so the descriptor may be the very item it
// replaces, and a failed copy leaves the items as they were.
OSErr PutKeyed(std::vector<Item>& items, AEKeyword keyword, const AEDesc& desc) {
    AEDesc copy{typeNull, nullptr};
    if (OSErr err = CopyDesc(desc, &copy))
        return err;
    return PutKeyedTaking(items, keyword, copy);
}

// Reports the type and the full size, then copies what fits: for 10 bytes of data and a
// maximumSize of 4, actualSize gets 10 and 4 bytes are copied. With a null dataPtr or a
// maximumSize of 0 it only reports. A negative maximumSize gives paramErr, but the type and size
// have been stored by then.
OSErr CopyOutData(const AEDesc& desc, DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    Size size = AEGetDescDataSize(&desc);
    if (typeCode)
        *typeCode = desc.descriptorType;
    if (actualSize)
        *actualSize = size;
    if (maximumSize < 0)
        return paramErr;
    if (dataPtr && maximumSize > 0 && size > 0)
        return AEGetDescData(&desc, dataPtr, maximumSize);
    return noErr;
}

}  // namespace ae

using namespace ae;

namespace {

// The item list of a list, record or event; null for anything else.
std::vector<Item>* ItemsOf(const AEDesc* desc) {
    return desc && IsStructured(*desc) ? &desc->dataHandle->items : nullptr;
}

// Like ItemsOf, but a plain list gives null as well. Callers answer that null with errAENotAEDesc,
// where callers of ItemsOf answer errAEWrongDataType.
std::vector<Item>* KeyedItemsOf(const AEDesc* desc) {
    return desc && HasKeyedItems(*desc) ? &desc->dataHandle->items : nullptr;
}

// The 0-based position of a 1-based index, or -1.
long ItemPosition(const std::vector<Item>& items, long index) {
    // With 3 items, index 3 gives position 2, while 0 and 4 give -1.
    return index >= 1 && index <= long(items.size()) ? index - 1 : -1;
}

// Coercion is skipped when the stored type already fits, so the result is then a plain CopyDesc.
// Either way the caller owns the result and has to dispose it.
OSErr GetItemAs(const Item& item, DescType desiredType, AEDesc* result) {
    if (desiredType == typeWildCard || desiredType == item.desc.descriptorType)
        return CopyDesc(item.desc, result);
    return AECoerceDesc(&item.desc, desiredType, result);
}

OSErr GetItemPtr(const Item& item, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize,
                 Size* actualSize) {
    if (desiredType == typeWildCard || desiredType == item.desc.descriptorType)
        return CopyOutData(item.desc, typeCode, dataPtr, maximumSize, actualSize);
    // The coerced descriptor is temporary, so it is disposed whether or not the copy succeeds. The
    // type and size reported are those after coercion, not those stored.
    AEDesc coerced{typeNull, nullptr};
    if (OSErr err = AECoerceDesc(&item.desc, desiredType, &coerced))
        return err;
    OSErr err = CopyOutData(coerced, typeCode, dataPtr, maximumSize, actualSize);
    AEDisposeDesc(&coerced);
    return err;
}

}  // namespace

// ---------------------------------------------------------------------------
// Descriptors

void AEInitializeDesc(AEDesc* desc) {
    if (desc)
        AEInitializeDescInline(desc);
}

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    // A null dataPtr is accepted only together with size 0.
    if (dataSize < 0 || (dataSize > 0 && !dataPtr))
        return paramErr;
    if (typeCode == typeNull)
        return noErr;
    // A record may carry a type of its own, so beyond lists and events each type that IsDataType
    // does not recognise has to be considered. Other recognised types keep their bytes as they
    // are, even if these begin with "AEFL".
    bool mayBeStructured = typeCode == typeAEList || typeCode == typeAppleEvent || !IsDataType(typeCode);
    // The size is tested first so that memcmp does not read past a shorter buffer.
    if (mayBeStructured && dataSize >= 4 && std::memcmp(dataPtr, "AEFL", 4) == 0) {
        // The data of a list, record or event (AEGetDescData) makes that descriptor again.
        AEDesc structured{typeNull, nullptr};
        if (AEUnflattenDesc(dataPtr, dataSize, &structured) == noErr && IsStructured(structured)) {
            // The type asked for wins over the one in the flattened data, so a record can come
            // back under another type.
            structured.descriptorType = typeCode;
            *result = structured;
            return noErr;
        }
        // Failing to unflatten is no error: the bytes are then stored below as plain data.
        // Disposing covers the case where unflattening worked but gave a descriptor that is not
        // structured.
        AEDisposeDesc(&structured);
    }
    if (dataSize > 0) {
        auto* storage = new (std::nothrow) OpaqueAEDataStorageType(Kind::data);
        if (!storage)
            return memFullErr;
        try {
            auto* bytes = static_cast<const UInt8*>(dataPtr);
            storage->bytes.assign(bytes, bytes + dataSize);
        } catch (const std::bad_alloc&) {
            delete storage;
            return memFullErr;
        }
        result->dataHandle = storage;
    }
    // The type is set last, so running out of memory leaves {typeNull, null}. With size 0 the type
    // is kept and the handle stays null.
    result->descriptorType = typeCode;
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
    if (!desc)
        return noErr;
    OpaqueAEDataStorageType* storage = desc->dataHandle;
    // Structured storage has a single owner and is deleted at once. Data storage is deleted by its
    // last holder: fetch_sub returns the count before the decrement, so with two holders the first
    // dispose sees 2 and keeps the bytes, and the second sees 1 and deletes them. The
    // acquire-release order makes the other holders' accesses finish before the deletion.
    if (storage && (storage->kind != Kind::data || storage->holders.fetch_sub(1, std::memory_order_acq_rel) == 1))
        delete storage;
    AEInitializeDescInline(desc);
    return noErr;
}

OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
    if (!desc || !result)
        return paramErr;
    // CopyDesc would reset the target first and so lose the source's handle.
    if (desc == result)
        return noErr;
    return CopyDesc(*desc, result);
}

Size AEGetDescDataSize(const AEDesc* desc) {
    if (!desc || !desc->dataHandle)
        return 0;
    if (desc->dataHandle->kind == Kind::data)
        return Size(desc->dataHandle->bytes.size());
    // By the layout given in the header, an empty list counts 4 + 4 + 4 + 1 + 4 = 17 bytes.
    return AESizeOfFlattenedDesc(desc);
}

OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize) {
    if (!desc || maximumSize < 0 || (maximumSize > 0 && !dataPtr))
        return paramErr;
    if (!desc->dataHandle || maximumSize == 0)
        return noErr;
    if (desc->dataHandle->kind == Kind::data) {
        const auto& bytes = desc->dataHandle->bytes;
        // Copies the smaller of the two sizes; the rest of a larger buffer is left untouched.
        std::memcpy(dataPtr, bytes.data(), std::min<size_t>(bytes.size(), size_t(maximumSize)));
        return noErr;
    }
    // AEFlattenDesc refuses a buffer that is too small, so a partial read flattens into a
    // temporary buffer and copies its beginning. With 17 bytes needed and room for 8, the caller
    // gets the first 8.
    Size needed = AESizeOfFlattenedDesc(desc);
    if (needed <= maximumSize)
        return AEFlattenDesc(desc, static_cast<Ptr>(dataPtr), maximumSize, nullptr);
    std::vector<char> whole(static_cast<size_t>(needed));
    if (OSErr err = AEFlattenDesc(desc, whole.data(), needed, nullptr))
        return err;
    std::memcpy(dataPtr, whole.data(), size_t(maximumSize));
    return noErr;
}

OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* desc) {
    if (!desc)
        return paramErr;
    // The replacement is made before the old data is disposed, so dataPtr may point into the old
    // data, and a failure leaves the descriptor unchanged.
    AEDesc replacement{typeNull, nullptr};
    if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &replacement))
        return err;
    AEDisposeDesc(desc);
    *desc = replacement;
    return noErr;
}

Boolean AECheckIsRecord(const AEDesc* desc) { return desc && IsStructured(*desc); }

// ---------------------------------------------------------------------------
// Lists

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList) {
    // A null resultList is answered by MakeStructured with paramErr.
    return isRecord ? MakeStructured(typeAERecord, Kind::record, resultList)
                    : MakeStructured(typeAEList, Kind::list, resultList);
}

OSErr AECountItems(const AEDescList* list, long* count) {
    if (!count)
        return paramErr;
    *count = 0;
    // For an event this counts the parameters; its attributes are kept in a separate vector. On a
    // wrong type the caller finds a count of 0.
    auto* items = ItemsOf(list);
    if (!items)
        return errAEWrongDataType;
    *count = long(items->size());
    return noErr;
}

namespace {

// The list's items when the index can be put at (0 or count + 1: appended), else null with *err.
std::vector<Item>* ItemsToPutAt(AEDescList* list, long index, OSErr* err) {
    *err = noErr;
    if (!list || KindOf(*list) != Kind::list) {
        *err = errAEWrongDataType;
        return nullptr;
    }
    auto& items = list->dataHandle->items;
    // With 3 items, 0 to 4 are accepted: 1 to 3 replace, 0 and 4 append.
    if (index < 0 || index > long(items.size()) + 1) {
        *err = errAEIllegalIndex;
        return nullptr;
    }
    return &items;
}

// Puts the descriptor at the checked index, taking it over (disposed on failure).
OSErr PutListItemTaking(std::vector<Item>& items, long index, AEDesc taken) {
    if (index == 0 || index == long(items.size()) + 1) {
        try {
            items.push_back({typeWildCard, taken, false});
        } catch (const std::bad_alloc&) {
            AEDisposeDesc(&taken);
            return memFullErr;
        }
        return noErr;
    }
    // The index is now between 1 and the count. The old descriptor has to be disposed before it is
    // overwritten, or its storage would leak.
    AEDisposeDesc(&items[size_t(index - 1)].desc);
    items[size_t(index - 1)].desc = taken;
    return noErr;
}

}  // namespace

OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc) {
    if (!desc)
        return paramErr;
    OSErr err = noErr;
    // The list and index are checked before copying, so a bad index costs no copy.
    std::vector<Item>* items = ItemsToPutAt(list, index, &err);
    if (!items)
        return err;
    AEDesc copy{typeNull, nullptr};
    // Copying before the list is changed allows a list to be put into itself, or one of its own
    // items to be put again.
    if (OSErr copyErr = CopyDesc(*desc, &copy))
        return copyErr;
    return PutListItemTaking(*items, index, copy);
}

// The new descriptor is put as it is made: no copy of it is taken.
OSErr AEPutPtr(AEDescList* list, long index, DescType typeCode, const void* dataPtr, Size dataSize) {
    OSErr err = noErr;
    std::vector<Item>* items = ItemsToPutAt(list, index, &err);
    if (!items)
        return err;
    AEDesc item{typeNull, nullptr};
    if (OSErr madeErr = AECreateDesc(typeCode, dataPtr, dataSize, &item))
        return madeErr;
    return PutListItemTaking(*items, index, item);
}

OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    auto* items = ItemsOf(list);
    if (!items)
        return errAEWrongDataType;
    long position = ItemPosition(*items, index);
    if (position < 0)
        return errAEIllegalIndex;
    Item& item = (*items)[size_t(position)];
    // The keyword is stored before the coercion, so it is set even if that fails.
    if (keyword)
        *keyword = item.keyword;
    OSErr err = GetItemAs(item, desiredType, result);
    // The mark can be set through a const list because the items lie behind the handle, which
    // const does not cover.
    if (!err)
        item.wasRead = true;
    return err;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize) {
    auto* items = ItemsOf(list);
    if (!items)
        return errAEWrongDataType;
    long position = ItemPosition(*items, index);
    if (position < 0)
        return errAEIllegalIndex;
    Item& item = (*items)[size_t(position)];
    if (keyword)
        *keyword = item.keyword;
    OSErr err = GetItemPtr(item, desiredType, typeCode, dataPtr, maximumSize, actualSize);
    // Success is enough for the mark: a truncated copy, or a call that asks only for type and
    // size, counts as a read too.
    if (!err)
        item.wasRead = true;
    return err;
}

// Reports type and size as stored, without coercion and without marking the item as read.
OSErr AESizeOfNthItem(const AEDescList* list, long index, DescType* typeCode, Size* dataSize) {
    auto* items = ItemsOf(list);
    if (!items)
        return errAEWrongDataType;
    long position = ItemPosition(*items, index);
    if (position < 0)
        return errAEIllegalIndex;
    const AEDesc& desc = (*items)[size_t(position)].desc;
    if (typeCode)
        *typeCode = desc.descriptorType;
    if (dataSize)
        *dataSize = AEGetDescDataSize(&desc);
    return noErr;
}

OSErr AEDeleteItem(AEDescList* list, long index) {
    auto* items = ItemsOf(list);
    if (!items)
        return errAEWrongDataType;
    long position = ItemPosition(*items, index);
    if (position < 0)
        return errAEIllegalIndex;
    AEDisposeDesc(&(*items)[size_t(position)].desc);
    // Later items move down by one: after deleting item 1 of 3, the former item 2 is item 1. A
    // loop that deletes several items should therefore run from the end.
    items->erase(items->begin() + position);
    return noErr;
}

// ---------------------------------------------------------------------------
// Parameters

OSErr AEPutParamDesc(AppleEvent* record, AEKeyword keyword, const AEDesc* desc) {
    if (!desc)
        return paramErr;
    auto* items = KeyedItemsOf(record);
    if (!items)
        return errAENotAEDesc;
    return PutKeyed(*items, keyword, *desc);
}

OSErr AEPutParamDescTakingOver(AppleEvent* record, AEKeyword keyword, AEDesc* desc) {
    if (!desc)
        return paramErr;
    // The caller's descriptor is emptied at once, so from here on there is one owner on each path,
    // and the early return has to dispose it.
    AEDesc taken = std::exchange(*desc, AEDesc{typeNull, nullptr});
    auto* items = KeyedItemsOf(record);
    if (!items) {
        AEDisposeDesc(&taken);
        return errAENotAEDesc;
    }
    return PutKeyedTaking(*items, keyword, taken);
}

// The new descriptor is put as it is made: no copy of it is taken.
OSErr AEPutParamPtr(AppleEvent* record, AEKeyword keyword, DescType typeCode, const void* dataPtr, Size dataSize) {
    auto* items = KeyedItemsOf(record);
    if (!items)
        return errAENotAEDesc;
    AEDesc item{typeNull, nullptr};
    if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &item))
        return err;
    return PutKeyedTaking(*items, keyword, item);
}

OSErr AEAppendItemsTakingOver(AEDescList* list, AEDescList* from) {
    if (!list || !from)
        return paramErr;
    if (KindOf(*list) != Kind::list || KindOf(*from) != Kind::list)
        return errAEWrongDataType;
    std::vector<Item>& to = list->dataHandle->items;
    std::vector<Item>& taken = from->dataHandle->items;
    try {
        // Reserving is the step that can run out of memory. It comes first, so a failure leaves
        // both lists unchanged, and the insert needs no reallocation.
        to.reserve(to.size() + taken.size());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    to.insert(to.end(), taken.begin(), taken.end());  // the items' storage moves with them
    // Until this line both vectors hold the same handles. Clearing drops them without disposing,
    // which leaves the target as the sole owner.
    taken.clear();
    return noErr;
}

OSErr AETakeParamDesc(AppleEvent* record, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    auto* items = KeyedItemsOf(record);
    if (!items)
        return errAENotAEDesc;
    auto item = std::find_if(items->begin(), items->end(), [keyword](const Item& i) { return i.keyword == keyword; });
    if (item == items->end())
        return errAEDescNotFound;
    // Nothing is coerced here: a different type is refused and the parameter stays in the record.
    if (desiredType != typeWildCard && item->desc.descriptorType != desiredType)
        return errAECoercionFail;
    *result = item->desc;
    // The descriptor now belongs to the result, so it must not be disposed when its item is
    // erased, unlike in AEDeleteParam.
    items->erase(item);
    return noErr;
}

OSErr AEGetParamDesc(const AppleEvent* record, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    auto* items = KeyedItemsOf(record);
    if (!items)
        return errAENotAEDesc;
    Item* item = FindItem(*items, keyword);
    if (!item)
        return errAEDescNotFound;
    // The result is a copy and the parameter stays in the record, where it can be read again.
    OSErr err = GetItemAs(*item, desiredType, result);
    if (!err)
        item->wasRead = true;
    return err;
}

OSErr AEGetParamPtr(const AppleEvent* record, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* dataPtr, Size maximumSize, Size* actualSize) {
    auto* items = KeyedItemsOf(record);
    if (!items)
        return errAENotAEDesc;
    Item* item = FindItem(*items, keyword);
    if (!item)
        return errAEDescNotFound;
    OSErr err = GetItemPtr(*item, desiredType, actualType, dataPtr, maximumSize, actualSize);
    if (!err)
        item->wasRead = true;
    return err;
}

// Gives the stored type and size, so a buffer sized from it may not suit AEGetParamPtr when that
// coerces to another type. The parameter is not marked as read.
OSErr AESizeOfParam(const AppleEvent* record, AEKeyword keyword, DescType* typeCode, Size* dataSize) {
    auto* items = KeyedItemsOf(record);
    if (!items)
        return errAENotAEDesc;
    const Item* item = FindItem(*items, keyword);
    if (!item)
        return errAEDescNotFound;
    if (typeCode)
        *typeCode = item->desc.descriptorType;
    if (dataSize)
        *dataSize = AEGetDescDataSize(&item->desc);
    return noErr;
}

OSErr AEDeleteParam(AppleEvent* record, AEKeyword keyword) {
    auto* items = KeyedItemsOf(record);
    if (!items)
        return errAENotAEDesc;
    auto it = std::find_if(items->begin(), items->end(), [&](const Item& i) { return i.keyword == keyword; });
    if (it == items->end())
        return errAEDescNotFound;
    // Erasing the item would not free its storage, so the descriptor is disposed first.
    AEDisposeDesc(&it->desc);
    items->erase(it);
    return noErr;
}
