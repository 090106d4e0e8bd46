#pragma once
// CAEStream: writes nested descriptors (lists of records of lists ...) in one
// pass through the platform's AEStream, and keeps its own stack of open levels
// so that a writer can ask what it is inside: the descriptor type open at the
// current level, the type of the enclosing record, the keyword last written,
// and how many items the current list or record has received.
//
// The scope classes open one level and close it when they go out of scope, so
// that an exception between open and close still leaves the stream balanced.
// Every AEStream failure is raised with its status; a failed call leaves the
// level stack as it was.

#include "AppleEvents/AEStream.h"
#include "Memory/MacMemory.h"
#include "scripting/CAEDesc.h"

class CAEStream {
public:
    // One open level; all fields are signed 32-bit.
    struct Level {
        SInt32 type = 0;        // the descriptor type being written at this level; 0 when none
        SInt32 itemNumber = 0;  // lists and records: one more than the items written; else 0
        SInt32 key = 0;         // the keyword last written at this level
    };

    CAEStream() = default;
    CAEStream(const CAEStream&) = delete;
    CAEStream& operator=(const CAEStream&) = delete;
    // Disposes, letting no exception out.
    virtual ~CAEStream();

    // Discards an open stream and frees the level stack; never raises.
    virtual void Dispose();
    virtual void Open();
    // Hands out what was written (the descriptor, or the event) and frees the stream.
    virtual void Close(AEDesc* result);
    // Discards what was written and starts a fresh stream at depth 0.
    virtual void Reopen();
    virtual void OpenDesc(DescType type);
    virtual DescType GetOpenDescType();
    virtual void WriteData(const void* data, Size size);
    virtual void CloseDesc();
    virtual void WriteDesc(DescType type, const void* data, Size size);
    virtual void WriteAEDesc(const AEDesc& desc);
    virtual void OpenList();
    virtual void CloseList();
    virtual long GetOpenItemCount();
    virtual void OpenRecord(DescType recordType);
    virtual void SetRecordType(DescType type);
    virtual DescType GetRecordType();
    virtual void CloseRecord();
    virtual void WriteKeyDesc(AEKeyword key, DescType type, const void* data, Size size);
    virtual void WriteKey(AEKeyword key);
    virtual void OpenKeyDesc(AEKeyword key, DescType type);
    virtual void OpenKeyList(AEKeyword key);
    virtual void OpenKeyRecord(AEKeyword key, DescType recordType);
    virtual void CreateEvent(AEEventClass eventClass, AEEventID eventID, DescType targetType, const void* targetData,
                             Size targetLength, SInt16 returnID, SInt32 transactionID);
    // Appends parameters to the event; the stream holds the event until Close.
    virtual void OpenEvent(AppleEvent* event);
    virtual void OptionalParam(AEKeyword key);

    // For inspection: the platform stream (null when none is open), the depth of
    // the innermost level, and the room the level stack has.
    AEStreamRef GetStreamRef() const { return fStream; }
    SInt32 GetDepth() const { return fLevels ? Header().depth : 0; }
    SInt32 GetLevelCapacity() const { return fLevels ? Header().capacity : 0; }

    class AEStreamContext;
    class WithAEDesc;
    class WithAERecord;
    class WithAEList;

protected:
    // The level block: this header, then capacity entries.
    struct LevelHeader {
        SInt32 capacity;  // entries the block has room for
        SInt32 depth;     // the innermost level; 0 is the top level
    };

    LevelHeader& Header() const { return *reinterpret_cast<LevelHeader*>(*fLevels); }
    Level* Entries() const { return reinterpret_cast<Level*>(*fLevels + sizeof(LevelHeader)); }
    Level& CurrentLevel();
    void CreateLevels();
    void FreeLevels() noexcept;
    // Room for one more level (enlarged to the current depth plus five).
    void ReserveLevel();
    void PushLevel(DescType type);
    void PopLevel();
    void CountItem();
    // Closes the platform stream without a result, logging a failure.
    void DiscardStream() noexcept;

    AEStreamRef fStream = nullptr;
    Handle fLevels = nullptr;
};

// Scope classes: the constructor opens one level, the destructor closes it
// (a failure to close is logged; nothing leaves the destructor).
class CAEStream::AEStreamContext {
public:
    AEStreamContext(CAEStream& stream, DescType type) : fStream(stream), fType(type) {}
    AEStreamContext(const AEStreamContext&) = delete;
    AEStreamContext& operator=(const AEStreamContext&) = delete;
    virtual ~AEStreamContext();

protected:
    CAEStream& fStream;
    bool fFlag = false;
    DescType fType;
};

class CAEStream::WithAEDesc : public CAEStream::AEStreamContext {
public:
    WithAEDesc(CAEStream& stream, DescType type);
    ~WithAEDesc() override;
};

class CAEStream::WithAERecord : public CAEStream::AEStreamContext {
public:
    WithAERecord(CAEStream& stream, DescType recordType);
    ~WithAERecord() override;
};

class CAEStream::WithAEList : public CAEStream::AEStreamContext {
public:
    explicit WithAEList(CAEStream& stream);
    ~WithAEList() override;
};
