// AEStream: a stack of open levels; each completed descriptor is moved into
// the level below it.

#include "AppleEvents/AEStream.h"

#include "AppleEvents/AEStorage.h"

#include <new>
#include <utility>
#include <vector>

using namespace ae;

namespace {

// Builds nested Apple-event descriptors piece by piece. A call that adds something asks
// canTakeItem whether the innermost level accepts a descriptor, then either makes a finished one
// and gives it to takeItem, or pushes a Level that closeLevel later pops and hands down the same
// way. NewStream puts in the bottom level, which stays until AEStreamClose, so current() has a
// level to return throughout the stream's life. Ownership of descriptors is passed by hand:
// whoever takes one nulls the source, and the stream's destructor disposes what is still on the
// stack.
enum class LevelKind { top, event, list, record, data };

// Has no destructor that disposes desc, so a Level can be moved, or shifted when the vector grows,
// without freeing the handle. The code that drops a Level must therefore dispose its desc or move
// it out first.
struct Level {
    LevelKind kind;
    AEDesc desc{typeNull, nullptr};  // the list, record or event being filled; the top level's result
    DescType dataType = typeNull;    // data levels: the type given to AEStreamOpenDesc
    std::vector<UInt8> bytes;        // data levels: the bytes written so far
    AEKeyword pendingKey = 0;        // record and event levels: the key of the next descriptor
    bool hasPendingKey = false;
    bool topWritten = false;         // the top level of a plain stream: its one descriptor came

    explicit Level(LevelKind k) : kind(k) {}
};

// Moves a descriptor into a list (appended) or under a keyword (replacing an
// item of that keyword); on failure the descriptor is disposed.
OSErr MoveIntoItems(std::vector<Item>& items, AEKeyword keyword, bool keyed, AEDesc& desc) {
    if (keyed) {
        // Writing a keyword twice keeps one item: the later descriptor takes the earlier one's
        // place and position. wasRead is cleared because the new value has not been read by a
        // getter.
        if (Item* existing = FindItem(items, keyword)) {
            AEDisposeDesc(&existing->desc);
            existing->desc = std::exchange(desc, AEDesc{typeNull, nullptr});
            existing->wasRead = false;
            return noErr;
        }
    }
    // The item receives a plain copy of the handle, so desc is nulled only after push_back
    // succeeds; until then desc is still the owner and can be disposed in the catch. Either way
    // the caller is left with nothing to free.
    try {
        items.push_back({keyed ? keyword : AEKeyword(typeWildCard), desc, false});
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(&desc);
        return memFullErr;
    }
    AEInitializeDescInline(&desc);
    return noErr;
}

}  // namespace

struct OpaqueAEStreamRef {
    std::vector<Level> levels;

    OpaqueAEStreamRef() = default;
    OpaqueAEStreamRef(const OpaqueAEStreamRef&) = delete;
    OpaqueAEStreamRef& operator=(const OpaqueAEStreamRef&) = delete;
    ~OpaqueAEStreamRef() {
        for (auto& level : levels)
            AEDisposeDesc(&level.desc);
    }

    Level& current() { return levels.back(); }

    // Whether the innermost level takes a descriptor now.
    bool canTakeItem() {
        // A pending key is what lets a record or event accept a descriptor. An open data level
        // refuses one because it collects only raw bytes.
        Level& level = current();
        switch (level.kind) {
        case LevelKind::top: return !level.topWritten;
        case LevelKind::list: return true;
        case LevelKind::record:
        case LevelKind::event: return level.hasPendingKey;
        case LevelKind::data: return false;
        }
        return false;
    }

    // Puts a completed descriptor into the innermost level (canTakeItem was asked).
    OSErr takeItem(AEDesc& item) {
        Level& level = current();
        switch (level.kind) {
        case LevelKind::top:
            level.desc = std::exchange(item, AEDesc{typeNull, nullptr});
            level.topWritten = true;
            return noErr;
        case LevelKind::list: return MoveIntoItems(level.desc.dataHandle->items, 0, false, item);
        case LevelKind::record:
        case LevelKind::event:
            // The key is used up even if storing fails for lack of memory; the item is then
            // disposed and a new key must be written.
            level.hasPendingKey = false;
            return MoveIntoItems(level.desc.dataHandle->items, level.pendingKey, true, item);
        case LevelKind::data: break;
        }
        AEDisposeDesc(&item);
        return errAEStreamBadNesting;
    }

    // When the vector cannot grow, the parameter still holds its descriptor, so it is disposed
    // here and callers need no clean-up of their own.
    OSErr push(Level&& level) {
        try {
            levels.push_back(std::move(level));
        } catch (const std::bad_alloc&) {
            AEDisposeDesc(&level.desc);
            return memFullErr;
        }
        return noErr;
    }

    // Pops the innermost level, which must be of the given kind, and hands its
    // descriptor to the level below.
    OSErr closeLevel(LevelKind kind) {
        // The size test keeps the bottom level from being popped, since current() relies on it.
        if (levels.size() < 2 || current().kind != kind)
            return errAEStreamBadNesting;
        AEDesc desc{typeNull, nullptr};
        // The bytes become a descriptor only now. If that fails, the level has not been popped, so
        // its bytes are kept and the close can be tried again.
        if (kind == LevelKind::data) {
            const Level& open = current();
            if (OSErr err = AECreateDesc(open.dataType, open.bytes.data(), Size(open.bytes.size()), &desc))
                return err;
        } else {
            desc = std::exchange(current().desc, AEDesc{typeNull, nullptr});
        }
        // The pop must come first so that takeItem sees the parent. The parent was asked
        // canTakeItem when this level was opened, and its pending key is still set, because calls
        // in between worked on levels above it.
        levels.pop_back();
        return takeItem(desc);
    }

    // The new container is not linked to its parent until closeLevel, so an abandoned one never
    // shows up in the parent's items.
    OSErr openStructured(LevelKind kind, DescType type, Kind storageKind) {
        if (!canTakeItem())
            return errAEStreamBadNesting;
        Level level(kind);
        if (OSErr err = MakeStructured(type, storageKind, &level.desc))
            return err;
        return push(std::move(level));
    }
};

namespace {

AEStreamRef NewStream(LevelKind topKind, AEDesc* topDesc) {
    auto* stream = new (std::nothrow) OpaqueAEStreamRef;
    if (!stream)
        return nullptr;
    Level top(topKind);
    if (topDesc)
        top.desc = std::exchange(*topDesc, AEDesc{typeNull, nullptr});
    if (stream->push(std::move(top)) != noErr) {
        delete stream;
        return nullptr;
    }
    return stream;
}

// Looks at the bottom level, not the innermost, so the answer stays the same while lists or
// records are open above the event.
bool IsEventStream(AEStreamRef ref) { return ref->levels.front().kind == LevelKind::event; }

}  // namespace

AEStreamRef AEStreamOpen() { return NewStream(LevelKind::top, nullptr); }

OSStatus AEStreamClose(AEStreamRef ref, AEDesc* desc) {
    if (!ref)
        return paramErr;
    OSStatus status = noErr;
    if (desc) {
        AEInitializeDescInline(desc);
        // More than one level means something is still open. The result is moved out before the
        // delete, because the destructor disposes whatever the levels still hold.
        if (ref->levels.size() != 1)
            status = errAEStreamBadNesting;
        else
            *desc = std::exchange(ref->levels.front().desc, AEDesc{typeNull, nullptr});
    }
    delete ref;
    return status;
}

OSStatus AEStreamOpenDesc(AEStreamRef ref, DescType newType) {
    if (!ref)
        return paramErr;
    if (!ref->canTakeItem())
        return errAEStreamBadNesting;
    Level level(LevelKind::data);
    level.dataType = newType;
    return ref->push(std::move(level));
}

OSStatus AEStreamWriteData(AEStreamRef ref, const void* data, Size length) {
    // A null pointer is accepted with length 0. Successive calls append: writes of 3 and then 5
    // bytes give one descriptor of 8 bytes.
    if (!ref || length < 0 || (length > 0 && !data))
        return paramErr;
    Level& level = ref->current();
    if (level.kind != LevelKind::data)
        return errAEStreamBadNesting;
    auto* bytes = static_cast<const UInt8*>(data);
    try {
        level.bytes.insert(level.bytes.end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSStatus AEStreamCloseDesc(AEStreamRef ref) {
    if (!ref)
        return paramErr;
    return ref->closeLevel(LevelKind::data);
}

OSStatus AEStreamWriteDesc(AEStreamRef ref, DescType newType, const void* data, Size length) {
    if (!ref)
        return paramErr;
    // Asked before the descriptor is made, so a refused call has nothing to free and a pending key
    // stays pending.
    if (!ref->canTakeItem())
        return errAEStreamBadNesting;
    AEDesc item{typeNull, nullptr};
    if (OSErr err = AECreateDesc(newType, data, length, &item))
        return err;
    return ref->takeItem(item);
}

OSStatus AEStreamWriteAEDesc(AEStreamRef ref, const AEDesc* desc) {
    if (!ref || !desc)
        return paramErr;
    if (!ref->canTakeItem())
        return errAEStreamBadNesting;
    // The stream takes ownership of what it stores, so it is given a duplicate and the caller
    // still disposes the original.
    AEDesc item{typeNull, nullptr};
    if (OSErr err = AEDuplicateDesc(desc, &item))
        return err;
    return ref->takeItem(item);
}

OSStatus AEStreamOpenList(AEStreamRef ref) {
    if (!ref)
        return paramErr;
    return ref->openStructured(LevelKind::list, typeAEList, Kind::list);
}

OSStatus AEStreamCloseList(AEStreamRef ref) {
    if (!ref)
        return paramErr;
    return ref->closeLevel(LevelKind::list);
}

OSStatus AEStreamOpenRecord(AEStreamRef ref, DescType newType) {
    if (!ref)
        return paramErr;
    // The storage made here is Kind::record, so a type that means a list, nothing or a wildcard is
    // refused. AEStreamSetRecordType applies the same test.
    if (newType == typeAEList || newType == typeNull || newType == typeWildCard)
        return paramErr;
    return ref->openStructured(LevelKind::record, newType, Kind::record);
}

OSStatus AEStreamSetRecordType(AEStreamRef ref, DescType newType) {
    if (!ref)
        return paramErr;
    if (newType == typeAEList || newType == typeNull || newType == typeWildCard)
        return paramErr;
    Level& level = ref->current();
    if (level.kind != LevelKind::record)
        return errAEStreamBadNesting;
    // Only the type changes; items already written stay. A list or descriptor open inside the
    // record must be closed first, as it would be the innermost level.
    level.desc.descriptorType = newType;
    return noErr;
}

OSStatus AEStreamCloseRecord(AEStreamRef ref) {
    if (!ref)
        return paramErr;
    return ref->closeLevel(LevelKind::record);
}

OSStatus AEStreamWriteKey(AEStreamRef ref, AEKeyword key) {
    if (!ref)
        return paramErr;
    Level& level = ref->current();
    // A second key is refused while one still waits for its descriptor, so a key is not silently
    // overwritten.
    if ((level.kind != LevelKind::record && level.kind != LevelKind::event) || level.hasPendingKey)
        return errAEStreamBadNesting;
    level.pendingKey = key;
    level.hasPendingKey = true;
    return noErr;
}

OSStatus AEStreamWriteKeyDesc(AEStreamRef ref, AEKeyword key, DescType newType, const void* data, Size length) {
    // Also covers a null ref, which comes back as paramErr before ref is used below.
    if (OSStatus err = AEStreamWriteKey(ref, key))
        return err;
    OSStatus err = AEStreamWriteDesc(ref, newType, data, length);
    if (err)
        ref->current().hasPendingKey = false;  // the stream stays as it was
    return err;
}

OSStatus AEStreamOpenKeyDesc(AEStreamRef ref, AEKeyword key, DescType newType) {
    if (OSStatus err = AEStreamWriteKey(ref, key))
        return err;
    OSStatus err = AEStreamOpenDesc(ref, newType);
    // Nothing was pushed on failure, so current() is still the level that received the key.
    if (err)
        ref->current().hasPendingKey = false;
    return err;
}

AEStreamRef AEStreamCreateEvent(AEEventClass clazz, AEEventID id, DescType targetType, const void* targetData,
                                Size targetLength, SInt16 returnID, SInt32 transactionID) {
    AEDesc target{typeNull, nullptr};
    if (AECreateDesc(targetType, targetData, targetLength, &target))
        return nullptr;
    AppleEvent event{typeNull, nullptr};
    OSErr err = AECreateAppleEvent(clazz, id, &target, returnID, transactionID, &event);
    AEDisposeDesc(&target);
    if (err)
        return nullptr;
    AEStreamRef stream = NewStream(LevelKind::event, &event);
    AEDisposeDesc(&event);  // left null when the stream took it
    return stream;
}

AEStreamRef AEStreamOpenEvent(AppleEvent* event) {
    // Checked before anything is taken, so a refused descriptor stays with the caller. KindOf
    // answers data for a descriptor without storage, which refuses an empty one too.
    if (!event || KindOf(*event) != Kind::event)
        return nullptr;
    return NewStream(LevelKind::event, event);
}

OSStatus AEStreamOptionalParam(AEStreamRef ref, AEKeyword key) {
    if (!ref)
        return paramErr;
    if (!IsEventStream(ref))
        return errAEStreamBadNesting;
    AppleEvent& event = ref->levels.front().desc;
    AEDesc optional{typeNull, nullptr};
    // Reads the list, appends to it and puts it back. The first key finds no attribute and starts
    // an empty list; a second call then stores a list of two. Index 0 in AEPutPtr means append.
    // The attribute is written only if the append worked.
    OSErr err = AEGetAttributeDesc(&event, keyOptionalKeywordAttr, typeAEList, &optional);
    if (err == errAEDescNotFound)
        err = AECreateList(nullptr, 0, false, &optional);
    if (!err)
        err = AEPutPtr(&optional, 0, typeKeyword, &key, sizeof key);
    if (!err)
        err = AEPutAttributeDesc(&event, keyOptionalKeywordAttr, &optional);
    AEDisposeDesc(&optional);
    return err;
}
