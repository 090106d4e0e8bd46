#pragma once
// StFileDescriptor: the one holder of a POSIX file descriptor (a file, a pipe
// end, a socket). It owns the descriptor it is given, closes it when it goes
// or is reset, and hands it on by move or by Release. A negative value holds
// nothing; no operation raises.
//
// Closing calls close() once and never again for that number, whatever it
// answers: on Linux the descriptor is released even when close fails with
// EINTR, so a retry could close a descriptor another thread has just been
// given. Close answers close's outcome for a caller that must know whether
// the bytes reached the file (0, or the errno value, EINTR included); the
// destructor and Reset let it go unreported.

class StFileDescriptor {
public:
    StFileDescriptor() noexcept = default;
    explicit StFileDescriptor(int descriptor) noexcept : fDescriptor(descriptor < 0 ? -1 : descriptor) {}
    ~StFileDescriptor() { Reset(); }
    StFileDescriptor(StFileDescriptor&& other) noexcept : fDescriptor(other.Release()) {}
    StFileDescriptor& operator=(StFileDescriptor&& other) noexcept;
    StFileDescriptor(const StFileDescriptor&) = delete;
    StFileDescriptor& operator=(const StFileDescriptor&) = delete;

    // The descriptor, or -1; the holder keeps it.
    int Get() const noexcept { return fDescriptor; }
    bool IsOpen() const noexcept { return fDescriptor >= 0; }
    // Ownership passes to the caller; the holder is then empty.
    [[nodiscard]] int Release() noexcept;
    // Closes what is held (unless it is the same descriptor) and takes the new one.
    void Reset(int descriptor = -1) noexcept;
    // Closes now: 0, or close's errno value (the holder is empty either way;
    // 0 when it held nothing).
    int Close() noexcept;

private:
    int fDescriptor = -1;
};
