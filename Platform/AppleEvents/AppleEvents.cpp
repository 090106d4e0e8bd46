// Apple events: creation and attributes.

#include "AppleEvents/AppleEvents.h"

#include "AppleEvents/AEStorage.h"

#include <algorithm>
#include <atomic>

using namespace ae;

namespace {

// Draws IDs from one process-wide counter, the first being 1. Relaxed ordering is enough because
// only the atomic increment has to be unique. The 16-bit counter wraps, so an ID can come round
// again after 65,534 others.
AEReturnID NextReturnID() {
    static std::atomic<UInt16> counter{0};
    for (;;) {
        auto id = static_cast<AEReturnID>(counter.fetch_add(1, std::memory_order_relaxed) + 1);
        // A previous count of 65534 gives 65535, which as a signed 16-bit ID is -1, the
        // auto-generate marker; the next draw gives 0. Both are passed over and the loop draws
        // again.
        if (id != kAutoGenerateReturnID && id != 0)
            return id;
    }
}

// Answers null for a null event or a descriptor of another kind, which callers turn into
// errAENotAppleEvent. The pointer leads into the event's own storage, so a put through it changes
// the event itself.
std::vector<Item>* AttributesOf(const AppleEvent* event) {
    return event && KindOf(*event) == Kind::event ? &event->dataHandle->attributes : nullptr;
}

// The keywords of the 'optk' attribute (a list of 'keyw' items, or one 'keyw').
std::vector<AEKeyword> OptionalKeywords(const std::vector<Item>& attributes) {
    std::vector<AEKeyword> keywords;
    const Item* optional = FindItem(attributes, keyOptionalKeywordAttr);
    if (!optional)
        return keywords;
    AEDesc list{typeNull, nullptr};
    // Coercing to a list lets a lone keyword run through the same loop as a real list. If the
    // coercion fails, no parameter counts as optional.
    if (AECoerceDesc(&optional->desc, typeAEList, &list))
        return keywords;
    long count = 0;
    AECountItems(&list, &count);
    // Apple event lists are indexed from 1. An item that cannot be read as a keyword is skipped
    // and the rest still count.
    for (long i = 1; i <= count; ++i) {
        AEKeyword keyword;
        if (AEGetNthPtr(&list, i, typeKeyword, nullptr, nullptr, &keyword, sizeof keyword, nullptr) == noErr)
            keywords.push_back(keyword);
    }
    AEDisposeDesc(&list);
    return keywords;
}

// The 'miss' attribute: the first required parameter no handler has read.
OSErr MissedKeyword(const AppleEvent& event, AEDesc* result) {
    auto optional = OptionalKeywords(event.dataHandle->attributes);
    // Parameters are tried in stored order. With one already read, a second named optional and a
    // third unread, the third one's keyword is the answer.
    for (const auto& item : event.dataHandle->items) {
        if (item.wasRead || std::find(optional.begin(), optional.end(), item.keyword) != optional.end())
            continue;
        return AECreateDesc(typeKeyword, &item.keyword, sizeof item.keyword, result);
    }
    return errAEDescNotFound;
}

// Expects a non-null result that the caller has already initialised, since the error paths leave
// it untouched. On success the caller owns the descriptor and must dispose of it.
OSErr GetAttributeAs(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    auto* attributes = AttributesOf(event);
    if (!attributes)
        return errAENotAppleEvent;
    AEDesc found{typeNull, nullptr};
    // This keyword is worked out from the parameters on each call, so an attribute stored under it
    // is not consulted.
    if (keyword == keyMissedKeywordAttr) {
        if (OSErr err = MissedKeyword(*event, &found))
            return err;
    } else {
        const Item* item = FindItem(*attributes, keyword);
        if (!item)
            return errAEDescNotFound;
        if (OSErr err = CopyDesc(item->desc, &found))
            return err;
    }
    // No coercion is needed here, so ownership of the data passes to result and found must not be
    // disposed.
    if (desiredType == typeWildCard || desiredType == found.descriptorType) {
        *result = found;
        return noErr;
    }
    // The coercion fills a separate descriptor, so found is disposed whether or not it succeeded.
    OSErr err = AECoerceDesc(&found, desiredType, result);
    AEDisposeDesc(&found);
    return err;
}

}  // namespace

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result) {
    if (!result)
        return paramErr;
    // Cleared before the remaining checks, so a caller sees an empty descriptor after any later
    // failure.
    AEInitializeDescInline(result);
    if (!target)
        return paramErr;
    if (returnID == kAutoGenerateReturnID)
        returnID = NextReturnID();
    // Built in a local and handed over only when all five attributes are in, so a half-made event
    // never reaches the caller.
    AppleEvent event{typeNull, nullptr};
    if (OSErr err = MakeStructured(typeAppleEvent, Kind::event, &event))
        return err;
    // Each put runs only while err is still zero, so the first error is the one returned.
    OSErr err = AEPutAttributePtr(&event, keyEventClassAttr, typeType, &theAEEventClass, sizeof theAEEventClass);
    if (!err)
        err = AEPutAttributePtr(&event, keyEventIDAttr, typeType, &theAEEventID, sizeof theAEEventID);
    if (!err)
        err = AEPutAttributeDesc(&event, keyAddressAttr, target);
    if (!err)
        err = AEPutAttributePtr(&event, keyReturnIDAttr, typeSInt16, &returnID, sizeof returnID);
    if (!err)
        err = AEPutAttributePtr(&event, keyTransactionIDAttr, typeSInt32, &transactionID, sizeof transactionID);
    if (err) {
        AEDisposeDesc(&event);
        return err;
    }
    *result = event;
    return noErr;
}

OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    if (!theAEDesc)
        return paramErr;
    auto* attributes = AttributesOf(theAppleEvent);
    if (!attributes)
        return errAENotAppleEvent;
    return PutKeyed(*attributes, theAEKeyword, *theAEDesc);
}

OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                        Size dataSize) {
    if (!AttributesOf(theAppleEvent))
        return errAENotAppleEvent;
    AEDesc desc{typeNull, nullptr};
    if (OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &desc))
        return err;
    // The temporary is disposed straight after the put, so the event has to hold its own copy of
    // the data.
    OSErr err = AEPutAttributeDesc(theAppleEvent, theAEKeyword, &desc);
    AEDisposeDesc(&desc);
    return err;
}

OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                         AEDesc* result) {
    if (!result)
        return paramErr;
    AEInitializeDescInline(result);
    return GetAttributeAs(theAppleEvent, theAEKeyword, desiredType, result);
}

OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    AEDesc desc{typeNull, nullptr};
    if (OSErr err = AEGetAttributeDesc(theAppleEvent, theAEKeyword, desiredType, &desc))
        return err;
    OSErr err = CopyOutData(desc, typeCode, dataPtr, maximumSize, actualSize);
    AEDisposeDesc(&desc);
    return err;
}

// The wildcard type asks for the attribute as stored, so type and size describe uncoerced data.
// Either output pointer may be null.
OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode,
                        Size* dataSize) {
    AEDesc desc{typeNull, nullptr};
    if (OSErr err = AEGetAttributeDesc(theAppleEvent, theAEKeyword, typeWildCard, &desc))
        return err;
    if (typeCode)
        *typeCode = desc.descriptorType;
    if (dataSize)
        *dataSize = AEGetDescDataSize(&desc);
    AEDisposeDesc(&desc);
    return noErr;
}
