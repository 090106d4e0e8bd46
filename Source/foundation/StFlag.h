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

// The same for a value of any copyable type.
template <class T> class StValueChanger {
public:
    StValueChanger(T& variable, T value) : fVariable(variable), fSaved(variable) { fVariable = value; }
    ~StValueChanger() { fVariable = fSaved; }
    StValueChanger(const StValueChanger&) = delete;
    StValueChanger& operator=(const StValueChanger&) = delete;

private:
    T& fVariable;
    T fSaved;
};
