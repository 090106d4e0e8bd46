#include "scripting/TerminologyParser.h"

#include "foundation/Exception.h"

TerminologyParser::TerminologyParser(const void* resource, Size size)
    : fStart(static_cast<const UInt8*>(resource)), fSize(resource && size > 0 ? size : 0) {
    Rewind();
}

TerminologyParser::~TerminologyParser() = default;

void TerminologyParser::Rewind() {
    fPosition = 0;
    fState = kStateSuite;
    fCorrupt = false;
    fPoint = 0;
    fSuiteIndex = 0;
    fSuite = {};
    fItem = {};
    fTerm = {};
    fMajorVersion = ReadByte();
    fMinorVersion = ReadByte();
    fLanguage = ReadWord();
    fScript = ReadWord();
    fSuiteCount = ReadWord();
}

bool TerminologyParser::OnSuite() { return false; }
bool TerminologyParser::OnEvent() { return false; }
bool TerminologyParser::OnParameter() { return false; }
bool TerminologyParser::OnEventEnd() { return false; }
bool TerminologyParser::OnClass() { return false; }
bool TerminologyParser::OnProperty() { return false; }
bool TerminologyParser::OnElement() { return false; }
bool TerminologyParser::OnKeyForm() { return false; }
bool TerminologyParser::OnClassEnd() { return false; }
bool TerminologyParser::OnComparison() { return false; }
bool TerminologyParser::OnEnumeration() { return false; }
bool TerminologyParser::OnEnumerator() { return false; }
bool TerminologyParser::OnEnumerationEnd() { return false; }
bool TerminologyParser::OnSuiteEnd() { return false; }
bool TerminologyParser::OnEnd() { return false; }

bool TerminologyParser::Walk(UInt32 mask, TerminologyWalkProc routine, void* userValue) {
    if (fCorrupt)
        Corrupt();
    while (fState != kStateEnd) {
        UInt32 point = Step();
        if (point && (mask & point) && CallPoint(point, routine, userValue))
            return true;
    }
    return false;
}

bool TerminologyParser::CallPoint(UInt32 point, TerminologyWalkProc routine, void* userValue) {
    fPoint = point;
    if (routine)
        return routine(this, userValue);
    switch (point) {
        case kTermOnSuite: return OnSuite();
        case kTermOnEvent: return OnEvent();
        case kTermOnParameter: return OnParameter();
        case kTermOnEventEnd: return OnEventEnd();
        case kTermOnClass: return OnClass();
        case kTermOnProperty: return OnProperty();
        case kTermOnElement: return OnElement();
        case kTermOnClassEnd: return OnClassEnd();
        case kTermOnKeyForm: return OnKeyForm();
        case kTermOnComparison: return OnComparison();
        case kTermOnEnumeration: return OnEnumeration();
        case kTermOnEnumerator: return OnEnumerator();
        case kTermOnEnumerationEnd: return OnEnumerationEnd();
        case kTermOnSuiteEnd: return OnSuiteEnd();
        case kTermOnEnd: return OnEnd();
        default: return false;
    }
}

// Each step reads what comes next in the current state, sets the state that
// follows it and answers the point reached. The state is set before the
// callback runs, so a walk stopped there resumes right after it.
UInt32 TerminologyParser::Step() {
    switch (fState) {
        case kStateSuite: return StepSuite();
        case kStateEvent: return StepEvent();
        case kStateParameter: return StepParameter();
        case kStateClass: return StepClass();
        case kStateProperty: return StepProperty();
        case kStateElement: return StepElement();
        case kStateKeyForm: return StepKeyForm();
        case kStateComparison: return StepComparison();
        case kStateEnumeration: return StepEnumeration();
        case kStateEnumerator: return StepEnumerator();
        default: Corrupt();
    }
}

UInt32 TerminologyParser::StepSuite() {
    if (fSuiteIndex == fSuiteCount) {
        if (fPosition != fSize)  // the counts do not account for every byte
            Corrupt();
        fState = kStateEnd;
        return kTermOnEnd;
    }
    ++fSuiteIndex;
    fSuite = {};
    fSuite.name = ReadString();
    fSuite.description = ReadString();
    Pad();
    fSuite.suiteID = ReadLong();
    fSuite.level = ReadWord();
    fSuite.version = ReadWord();
    fSuite.eventCount = ReadWord();
    fState = kStateEvent;
    return kTermOnSuite;
}

UInt32 TerminologyParser::StepEvent() {
    if (fSuite.eventIndex == fSuite.eventCount) {
        fSuite.classCount = ReadWord();
        fState = kStateClass;
        return 0;
    }
    ++fSuite.eventIndex;
    ReadEventHeader();
    fState = kStateParameter;
    return kTermOnEvent;
}

void TerminologyParser::ReadEventHeader() {
    fItem = {};
    fTerm = {};
    fItem.name = ReadString();
    fItem.description = ReadString();
    Pad();
    fItem.code = ReadLong();
    fItem.code2 = ReadLong();
    fTerm.code = kAETermReplyKeyword;
    fTerm.type = ReadLong();
    fTerm.description = ReadString();
    Pad();
    fTerm.flags = ReadWord();
    fItem.directType = ReadLong();
    fItem.directDescription = ReadString();
    Pad();
    fItem.directFlags = ReadWord();
    fItem.count = ReadWord() + (fItem.directType != typeNull ? 1 : 0);
}

UInt32 TerminologyParser::StepParameter() {
    if (fItem.index == fItem.count) {
        fState = kStateEvent;
        return kTermOnEventEnd;
    }
    ++fItem.index;
    if (fItem.index == 1 && fItem.directType != typeNull) {
        fTerm = {};
        fTerm.code = kAETermDirectKeyword;
        fTerm.type = fItem.directType;
        fTerm.description = fItem.directDescription;
        fTerm.flags = fItem.directFlags;
    } else {
        ReadParameterOrProperty();
    }
    return kTermOnParameter;
}

void TerminologyParser::ReadParameterOrProperty() {
    fTerm = {};
    fTerm.name = ReadString();
    Pad();
    fTerm.code = ReadLong();
    fTerm.type = ReadLong();
    fTerm.description = ReadString();
    Pad();
    fTerm.flags = ReadWord();
}

UInt32 TerminologyParser::StepClass() {
    if (fSuite.classIndex == fSuite.classCount) {
        fSuite.comparisonCount = ReadWord();
        fState = kStateComparison;
        return 0;
    }
    ++fSuite.classIndex;
    fItem = {};
    fTerm = {};
    fItem.name = ReadString();
    Pad();
    fItem.code = ReadLong();
    fItem.description = ReadString();
    Pad();
    fItem.count = ReadWord();
    fState = kStateProperty;
    return kTermOnClass;
}

UInt32 TerminologyParser::StepProperty() {
    if (fItem.index == fItem.count) {
        fItem.count2 = ReadWord();
        fState = kStateElement;
        return 0;
    }
    ++fItem.index;
    ReadParameterOrProperty();
    return kTermOnProperty;
}

UInt32 TerminologyParser::StepElement() {
    if (fItem.index2 == fItem.count2) {
        fState = kStateClass;
        return kTermOnClassEnd;
    }
    ++fItem.index2;
    fTerm = {};
    fTerm.code = ReadLong();
    fTerm.keyFormCount = ReadWord();
    fState = kStateKeyForm;
    return kTermOnElement;
}

UInt32 TerminologyParser::StepKeyForm() {
    if (fTerm.keyFormIndex == fTerm.keyFormCount) {
        fState = kStateElement;
        return 0;
    }
    ++fTerm.keyFormIndex;
    fTerm.keyForm = ReadLong();
    return kTermOnKeyForm;
}

UInt32 TerminologyParser::StepComparison() {
    if (fSuite.comparisonIndex == fSuite.comparisonCount) {
        fSuite.enumerationCount = ReadWord();
        fState = kStateEnumeration;
        return 0;
    }
    ++fSuite.comparisonIndex;
    fTerm = {};
    fTerm.name = ReadString();
    Pad();
    fTerm.code = ReadLong();
    fTerm.description = ReadString();
    Pad();
    return kTermOnComparison;
}

UInt32 TerminologyParser::StepEnumeration() {
    if (fSuite.enumerationIndex == fSuite.enumerationCount) {
        fState = kStateSuite;
        return kTermOnSuiteEnd;
    }
    ++fSuite.enumerationIndex;
    fItem = {};
    fTerm = {};
    fItem.code = ReadLong();
    fItem.count = ReadWord();
    fState = kStateEnumerator;
    return kTermOnEnumeration;
}

UInt32 TerminologyParser::StepEnumerator() {
    if (fItem.index == fItem.count) {
        fState = kStateEnumeration;
        return kTermOnEnumerationEnd;
    }
    ++fItem.index;
    fTerm = {};
    fTerm.name = ReadString();
    Pad();
    fTerm.code = ReadLong();
    fTerm.description = ReadString();
    Pad();
    return kTermOnEnumerator;
}

// ---------------------------------------------------------------------------
// Reading, checked against the resource's size.

void TerminologyParser::Corrupt() {
    fCorrupt = true;
    RaiseOSErr(CODE_LOCATION, errAECorruptData);
}

void TerminologyParser::Need(Size count) {
    if (count > fSize - fPosition)
        Corrupt();
}

UInt8 TerminologyParser::ReadByte() {
    Need(1);
    return fStart[fPosition++];
}

UInt16 TerminologyParser::ReadWord() {
    Need(2);
    UInt16 value = static_cast<UInt16>((fStart[fPosition] << 8) | fStart[fPosition + 1]);
    fPosition += 2;
    return value;
}

UInt32 TerminologyParser::ReadLong() {
    Need(4);
    const UInt8* p = fStart + fPosition;
    fPosition += 4;
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}

TerminologyString TerminologyParser::ReadString() {
    TerminologyString string;
    string.length = ReadByte();
    Need(string.length);
    string.bytes = fStart + fPosition;
    fPosition += string.length;
    return string;
}

void TerminologyParser::Pad() {
    if (fPosition % 2 != 0) {
        Need(1);
        ++fPosition;
    }
}
