#pragma once
// StFlag: sets a flag for the life of a scope and gives it back its earlier
// value on every way out, exceptions included.

class StFlag {
public:
    explicit StFlag(bool& flag, bool value = true) : fFlag(flag), fSaved(flag) { fFlag = value; }
    ~StFlag() { fFlag = fSaved; }
    StFlag(const StFlag&) = delete;
    StFlag& operator=(const StFlag&) = delete;

private:
    bool& fFlag;
    bool fSaved;
};
