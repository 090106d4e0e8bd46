/*
 * Feeds a terminology store from the points of a parser walk. Each handler passes on what the
 * parser holds at that moment, with the suite, event or class remembered from an earlier point as
 * its owner. Parameters, properties and elements are dropped when no event or class is open, so
 * the walk's mask must include the opening points too. The handlers all answer false, so none of
 * them stops the walk.
 */
#include "scripting/TerminologyScanner.h"

#include "scripting/AETerminology.h"

TerminologyScanner::TerminologyScanner(const void* resource, Size size, AETerminology* store)
    : TerminologyParser(resource, size), fStore(store) {}

bool TerminologyScanner::OnSuite() {
    const SuiteValues& suite = Suite();
    fCurrentSuite =
        fStore->AddSuite(suite.suiteID, suite.level, suite.version, suite.name.view(), suite.name.view());
    return false;
}

bool TerminologyScanner::OnSuiteEnd() {
    fCurrentSuite = nullptr;
    return false;
}

bool TerminologyScanner::OnEvent() {
    const ItemValues& event = Item();
    // The reply's flags fill the high half, the direct parameter's the low half: 0x8000 and 0x1000
    // give 0x80001000.
    UInt32 flags = (UInt32(Term().flags) << 16) | event.directFlags;
    fCurrentEvent = fStore->AddEvent(event.code, event.code2, flags, event.name.view(), event.description.view(),
                                     fCurrentSuite);
    // Must follow AddEvent, because OnParameter files the reply under fCurrentEvent.
    if (Term().type != typeNull)  // the reply, which is the current parameter now
        OnParameter();
    return false;
}

bool TerminologyScanner::OnParameter() {
    const TermValues& parameter = Term();
    if (!fCurrentEvent)
        return false;
    fStore->AddParameter(parameter.code, parameter.type, parameter.flags, parameter.name.view(),
                         parameter.description.view(), fCurrentEvent);
    return false;
}

bool TerminologyScanner::OnEventEnd() {
    fCurrentEvent = nullptr;
    return false;
}

bool TerminologyScanner::OnClass() {
    fCurrentClass = fStore->GetClass(Item().code, true);
    fClassNameFlags = 0;
    return false;
}

bool TerminologyScanner::OnProperty() {
    const TermValues& property = Term();
    if (!fCurrentClass)  // only a walk that skipped the class's header
        return false;
    // The two special codes describe the class itself, so they are not stored as properties.
    if (property.code == kAETermSuperclassCode)
        fCurrentClass->superclasses.Append(fStore->GetClass(property.type, true));
    else if (property.code == kAETermClassNameFlagsCode)
        fClassNameFlags = property.flags;
    else
        fStore->AddProperty(property.code, property.type, property.flags, property.name.view(),
                            property.description.view(), fCurrentClass);
    return false;
}

bool TerminologyScanner::OnKeyForm() {
    if (!fCurrentClass)
        return false;
    fStore->AddElement(Term().keyForm, Term().code, 0, fCurrentClass);
    return false;
}

// The class is added only at its end because its name flags arrive among its properties, after
// OnClass.
bool TerminologyScanner::OnClassEnd() {
    const ItemValues& cls = Item();
    fStore->AddClass(cls.code, typeObjectSpecifier, fClassNameFlags, cls.name.view(), cls.description.view(),
                     fCurrentSuite);
    fCurrentClass = nullptr;
    return false;
}
