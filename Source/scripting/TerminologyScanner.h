#pragma once
// The walk over an 'aete' resource that feeds a terminology store: suites,
// events with their parameters (the reply and the direct parameter included),
// classes with their properties, superclasses ('c@#^'), name flags ('c@#!')
// and elements (one per key form).

#include "scripting/TerminologyParser.h"

class AETerminology;
struct AETermSuite;
struct AETermEvent;
struct AETermClass;

class TerminologyScanner : public TerminologyParser {
public:
    TerminologyScanner(const void* resource, Size size, AETerminology* store);

    bool OnSuite() override;
    bool OnEvent() override;
    bool OnParameter() override;
    bool OnEventEnd() override;
    bool OnClass() override;
    bool OnProperty() override;
    bool OnKeyForm() override;
    bool OnClassEnd() override;
    bool OnSuiteEnd() override;

private:
    AETerminology* fStore;
    AETermSuite* fCurrentSuite = nullptr;
    AETermEvent* fCurrentEvent = nullptr;
    AETermClass* fCurrentClass = nullptr;
    UInt16 fClassNameFlags = 0;
};
