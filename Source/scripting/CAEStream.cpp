// The stream builder: AEStream calls with a stack of open levels beside them.

#include "scripting/CAEStream.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <new>

namespace {

constexpr SInt32 kInitialLevelCapacity = 4;
constexpr SInt32 kLevelGrowth = 5;

void RaiseIfFailed(OSStatus err, const LocationInCode& where) {
    if (err)
        RaiseOSErr(where, err);
}

}  // namespace

CAEStream::~CAEStream() {
    try {
        Dispose();
    } catch (...) {
        LogErrorAtLocation(CODE_LOCATION, kForeignExceptionErr, "an exception was raised while disposing a stream");
    }
}

// ---------------------------------------------------------------------------
// The level stack

CAEStream::Level& CAEStream::CurrentLevel() {
    if (!fLevels)
        CreateLevels();
    return fLevels->entries[size_t(fLevels->depth)];
}

void CAEStream::CreateLevels() {
    auto levels = std::unique_ptr<LevelStack>(new (std::nothrow) LevelStack);
    if (levels)
        levels->entries.reset(new (std::nothrow) Level[kInitialLevelCapacity]);
    if (!levels || !levels->entries)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    levels->capacity = kInitialLevelCapacity;
    levels->depth = 0;
    fLevels = std::move(levels);
}

void CAEStream::ReserveLevel() {
    if (!fLevels)
        CreateLevels();
    LevelStack& levels = *fLevels;
    if (levels.depth + 1 < levels.capacity)
        return;
    SInt32 capacity = levels.depth + kLevelGrowth;
    std::unique_ptr<Level[]> entries(new (std::nothrow) Level[size_t(capacity)]);
    if (!entries)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    std::copy(levels.entries.get(), levels.entries.get() + levels.depth + 1, entries.get());
    levels.entries = std::move(entries);
    levels.capacity = capacity;
}

void CAEStream::PushLevel(DescType type) {
    CurrentLevel().type = SInt32(type);
    ++fLevels->depth;
    fLevels->entries[size_t(fLevels->depth)] = Level{0, 1, 0};
}

void CAEStream::PopLevel() {
    if (fLevels && fLevels->depth > 0)
        --fLevels->depth;
}

void CAEStream::CountItem() {
    Level& level = CurrentLevel();
    if (level.itemNumber > 0)
        ++level.itemNumber;
}

void CAEStream::DiscardStream() noexcept {
    if (!fStream)
        return;
    OSStatus err = AEStreamClose(fStream, nullptr);
    fStream = nullptr;
    if (err)
        LogErrorAtLocation(CODE_LOCATION, err);
}

// ---------------------------------------------------------------------------
// Opening and closing the stream

void CAEStream::Dispose() {
    DiscardStream();
    fLevels.reset();
}

void CAEStream::Open() {
    if (fStream)
        RaiseOSErr(CODE_LOCATION, paramErr);  // Reopen is for an open stream
    CreateLevels();
    fStream = AEStreamOpen();
    if (!fStream) {
        fLevels.reset();
        RaiseOSErr(CODE_LOCATION, memFullErr);
    }
}

void CAEStream::Close(AEDesc* result) {
    OSStatus err = AEStreamClose(fStream, result);
    fStream = nullptr;
    fLevels.reset();
    RaiseIfFailed(err, CODE_LOCATION);
}

void CAEStream::Reopen() {
    DiscardStream();
    if (!fLevels)
        CreateLevels();
    fLevels->depth = 0;
    fLevels->entries[0] = Level{};
    fStream = AEStreamOpen();
    if (!fStream)
        RaiseOSErr(CODE_LOCATION, memFullErr);
}

void CAEStream::CreateEvent(AEEventClass eventClass, AEEventID eventID, DescType targetType, const void* targetData,
                            Size targetLength, SInt16 returnID, SInt32 transactionID) {
    if (fStream)
        RaiseOSErr(CODE_LOCATION, paramErr);
    CreateLevels();
    fStream = AEStreamCreateEvent(eventClass, eventID, targetType, targetData, targetLength, returnID, transactionID);
    if (!fStream) {
        fLevels.reset();
        RaiseOSErr(CODE_LOCATION, memFullErr);
    }
}

void CAEStream::OpenEvent(AppleEvent* event) {
    if (fStream)
        RaiseOSErr(CODE_LOCATION, paramErr);
    CreateLevels();
    fStream = AEStreamOpenEvent(event);
    if (!fStream) {
        fLevels.reset();
        RaiseOSErr(CODE_LOCATION, memFullErr);
    }
}

void CAEStream::OptionalParam(AEKeyword key) { RaiseIfFailed(AEStreamOptionalParam(fStream, key), CODE_LOCATION); }

// ---------------------------------------------------------------------------
// Descriptors

void CAEStream::OpenDesc(DescType type) {
    RaiseIfFailed(AEStreamOpenDesc(fStream, type), CODE_LOCATION);
    CurrentLevel().type = SInt32(type);
}

DescType CAEStream::GetOpenDescType() { return fLevels ? DescType(CurrentLevel().type) : 0; }

void CAEStream::WriteData(const void* data, Size size) {
    RaiseIfFailed(AEStreamWriteData(fStream, data, size), CODE_LOCATION);
}

void CAEStream::CloseDesc() {
    RaiseIfFailed(AEStreamCloseDesc(fStream), CODE_LOCATION);
    CurrentLevel().type = 0;
    CountItem();
}

void CAEStream::WriteDesc(DescType type, const void* data, Size size) {
    RaiseIfFailed(AEStreamWriteDesc(fStream, type, data, size), CODE_LOCATION);
    CountItem();
}

void CAEStream::WriteAEDesc(const AEDesc& desc) {
    RaiseIfFailed(AEStreamWriteAEDesc(fStream, &desc), CODE_LOCATION);
    CountItem();
}

// ---------------------------------------------------------------------------
// Lists and records

void CAEStream::OpenList() {
    ReserveLevel();  // memory first, so that a failure leaves the platform stream as it was
    RaiseIfFailed(AEStreamOpenList(fStream), CODE_LOCATION);
    PushLevel(typeAEList);
}

void CAEStream::CloseList() {
    RaiseIfFailed(AEStreamCloseList(fStream), CODE_LOCATION);
    PopLevel();
}

long CAEStream::GetOpenItemCount() { return fLevels ? CurrentLevel().itemNumber : 0; }

void CAEStream::OpenRecord(DescType recordType) {
    ReserveLevel();
    RaiseIfFailed(AEStreamOpenRecord(fStream, recordType), CODE_LOCATION);
    PushLevel(recordType);
}

void CAEStream::SetRecordType(DescType type) {
    RaiseIfFailed(AEStreamSetRecordType(fStream, type), CODE_LOCATION);
    if (fLevels && fLevels->depth > 0)
        fLevels->entries[size_t(fLevels->depth - 1)].type = SInt32(type);
}

DescType CAEStream::GetRecordType() {
    if (!fLevels || fLevels->depth == 0)
        return 0;
    return DescType(fLevels->entries[size_t(fLevels->depth - 1)].type);
}

void CAEStream::CloseRecord() {
    RaiseIfFailed(AEStreamCloseRecord(fStream), CODE_LOCATION);
    PopLevel();
    CountItem();
}

// ---------------------------------------------------------------------------
// Keyed items

void CAEStream::WriteKeyDesc(AEKeyword key, DescType type, const void* data, Size size) {
    RaiseIfFailed(AEStreamWriteKeyDesc(fStream, key, type, data, size), CODE_LOCATION);
    CurrentLevel().key = SInt32(key);
    CountItem();
}

void CAEStream::WriteKey(AEKeyword key) {
    RaiseIfFailed(AEStreamWriteKey(fStream, key), CODE_LOCATION);
    CurrentLevel().key = SInt32(key);
}

void CAEStream::OpenKeyDesc(AEKeyword key, DescType type) {
    RaiseIfFailed(AEStreamOpenKeyDesc(fStream, key, type), CODE_LOCATION);
    Level& level = CurrentLevel();
    level.type = SInt32(type);
    level.key = SInt32(key);
}

void CAEStream::OpenKeyList(AEKeyword key) {
    WriteKey(key);
    OpenList();
}

void CAEStream::OpenKeyRecord(AEKeyword key, DescType recordType) {
    WriteKey(key);
    OpenRecord(recordType);
}

// ---------------------------------------------------------------------------
// Scope classes

CAEStream::AEStreamContext::~AEStreamContext() = default;

namespace {

template <class Close> void CloseQuietly(Close&& close, const LocationInCode& where) noexcept {
    try {
        close();
    } catch (const Exception& e) {
        LogErrorAtLocation(where, e.GetError(), "a stream level could not be closed");
    } catch (...) {
        LogErrorAtLocation(where, kForeignExceptionErr, "a stream level could not be closed");
    }
}

}  // namespace

CAEStream::WithAEDesc::WithAEDesc(CAEStream& stream, DescType type) : AEStreamContext(stream, type) {
    fStream.OpenDesc(type);
}

CAEStream::WithAEDesc::~WithAEDesc() {
    CloseQuietly([this] { fStream.CloseDesc(); }, CODE_LOCATION);
}

CAEStream::WithAERecord::WithAERecord(CAEStream& stream, DescType recordType) : AEStreamContext(stream, recordType) {
    fStream.OpenRecord(recordType);
}

CAEStream::WithAERecord::~WithAERecord() {
    CloseQuietly([this] { fStream.CloseRecord(); }, CODE_LOCATION);
}

CAEStream::WithAEList::WithAEList(CAEStream& stream) : AEStreamContext(stream, typeAEList) { fStream.OpenList(); }

CAEStream::WithAEList::~WithAEList() {
    CloseQuietly([this] { fStream.CloseList(); }, CODE_LOCATION);
}
