// The stream builder: AEStream calls with a stack of open levels beside them.

#include "scripting/CAEStream.h"

#include "foundation/Exception.h"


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
    return Entries()[Header().depth];
}

namespace {

Size LevelBlockSize(SInt32 capacity) {
    return Size(sizeof(CAEStream::Level)) * capacity + Size(2 * sizeof(SInt32));
}

}  // namespace

void CAEStream::CreateLevels() {
    FreeLevels();
    Handle levels = NewHandleClear(LevelBlockSize(kInitialLevelCapacity));
    if (!levels) {
        OSErr err = MemError();
        RaiseOSErr(CODE_LOCATION, err ? err : memFullErr);
    }
    fLevels = levels;
    Header() = LevelHeader{kInitialLevelCapacity, 0};
}

void CAEStream::FreeLevels() noexcept {
    if (!fLevels)
        return;
    DisposeHandle(fLevels);
    fLevels = nullptr;
    if (OSErr err = MemError())
        LogErrorAtLocation(CODE_LOCATION, err);
}

void CAEStream::ReserveLevel() {
    if (!fLevels)
        CreateLevels();
    LevelHeader header = Header();
    if (header.depth + 1 < header.capacity)
        return;
    SInt32 capacity = header.depth + kLevelGrowth;
    SetHandleSize(fLevels, LevelBlockSize(capacity));
    if (OSErr err = MemError())
        RaiseOSErr(CODE_LOCATION, err);
    Header().capacity = capacity;
}

void CAEStream::PushLevel(DescType type) {
    CurrentLevel().type = SInt32(type);
    SInt32 depth = ++Header().depth;
    Entries()[depth] = Level{0, 1, 0};
}

void CAEStream::PopLevel() {
    if (fLevels && Header().depth > 0)
        --Header().depth;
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
    FreeLevels();
}

void CAEStream::Open() {
    if (fStream)
        RaiseOSErr(CODE_LOCATION, paramErr);  // Reopen is for an open stream
    CreateLevels();
    fStream = AEStreamOpen();
    if (!fStream) {
        FreeLevels();
        RaiseOSErr(CODE_LOCATION, memFullErr);
    }
}

void CAEStream::Close(AEDesc* result) {
    OSStatus err = AEStreamClose(fStream, result);
    fStream = nullptr;
    FreeLevels();
    RaiseIfFailed(err, CODE_LOCATION);
}

void CAEStream::Reopen() {
    DiscardStream();
    if (!fLevels)
        CreateLevels();
    Header().depth = 0;
    Entries()[0] = Level{};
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
        FreeLevels();
        RaiseOSErr(CODE_LOCATION, memFullErr);
    }
}

void CAEStream::OpenEvent(AppleEvent* event) {
    if (fStream)
        RaiseOSErr(CODE_LOCATION, paramErr);
    CreateLevels();
    fStream = AEStreamOpenEvent(event);
    if (!fStream) {
        FreeLevels();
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
    if (fLevels && Header().depth > 0)
        Entries()[Header().depth - 1].type = SInt32(type);
}

DescType CAEStream::GetRecordType() {
    if (!fLevels || Header().depth == 0)
        return 0;
    return DescType(Entries()[Header().depth - 1].type);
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
