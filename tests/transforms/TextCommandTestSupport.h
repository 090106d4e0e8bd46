#pragma once
// Text-command events as a script sends them, run through a handler: the
// direct object as a string or a text object of a real text storage, the
// status and the reply's text read back in UTF-8.

#include "scripting/CAERecord.h"
#include "scripting/CTempAppleEvent.h"
#include "textengine/CTextStorage.h"
#include "transforms/TextCommandEvents.h"

#include <functional>
#include <string>

namespace transformtest {

std::u16string Units(const std::string& utf8);
std::string Utf8(const std::u16string& units);

// What a handler answered: its status, and the reply's direct object as
// text ("(none)" when the reply has none).
struct Outcome {
    OSErr status = noErr;
    std::string reply;
};

using ParameterFiller = std::function<void(CAERecord& event)>;

// The event id with the text (UTF-8) as its direct object, the parameters
// the filler puts, run through the handler without a target.
Outcome RunOnString(TextCommandHandler handler, AEEventID id, const std::string& text,
                    const ParameterFiller& parameters = {});
// The same with no direct object at all.
Outcome RunWithoutText(TextCommandHandler handler, AEEventID id, const ParameterFiller& parameters = {});

// A text storage holding a text, and the text object over all of it.
class Document {
public:
    explicit Document(const std::string& text);
    std::string Text() const;
    CTextStorage* Storage() const { return fStorage.Get(); }
    CAEText* WholeText() const { return fText.Get(); }
    // The kind of the newest undo step ("" without one).
    std::string UndoName() const;
    // The event run through the handler with the whole text as target.
    Outcome Run(TextCommandHandler handler, AEEventID id, const ParameterFiller& parameters = {});

private:
    SmartPtr<CTextStorage> fStorage;
    SmartPtr<CAEText> fText;
};

}  // namespace transformtest
