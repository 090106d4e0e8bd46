#pragma once
// StValueChanger: sets a variable for the life of a scope and gives it back
// its earlier value on every way out, exceptions included; StFlag is the
// same for a flag.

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

class StFlag : public StValueChanger<bool> {
public:
    explicit StFlag(bool& flag, bool value = true) : StValueChanger<bool>(flag, value) {}
};
