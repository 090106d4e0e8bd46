/*
 * Builds a text-command event, calls a handler on it directly and reads the status and the reply's
 * text back. The public ways in share one local Run: a string travels as the direct object with no
 * target, whereas a Document passes its text object as the target and puts no direct object in the
 * event. Document keeps the storage and the text object together, so that a test can look at the
 * text and its undo steps after a handler has changed them. Conversions between UTF-8 and UTF-16
 * go through a CFString.
 */
#include "TextCommandTestSupport.h"

#include <gtest/gtest.h>

namespace transformtest {

std::u16string Units(const std::string& utf8) {
    auto string = Adopt(CFStringCreateWithUTF8(utf8));
    return CFStringGetU16(string.Get());
}

std::string Utf8(const std::u16string& units) {
    auto string = Adopt(CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                                     CFIndex(units.size())));
    return CFStringGetUTF8(string.Get());
}

namespace {

Outcome Run(TextCommandHandler handler, AEEventID id, const std::string* text, const ParameterFiller& parameters,
            CAEText* target) {
    OSErr err = noErr;
    CTempAppleEvent event(kTextCommandEventClass, id, &err);
    EXPECT_EQ(err, noErr);
    if (text) {
        auto string = Adopt(CFStringCreateWithUTF8(*text));
        event.PutCFString(keyDirectObject, string.Get(), 0);
    }
    // An empty filler is skipped, as calling an empty std::function throws. The filler runs after
    // the direct object is put and just before the handler, so it can also set attributes.
    if (parameters)
        parameters(event);
    CAETempRecord reply;
    Outcome outcome;
    outcome.status = handler(*event.Ptr(), *reply.Ptr(), target);
    // Read whatever the status was. A missing answer becomes "(none)", which keeps it apart from
    // an empty text.
    auto answer = Adopt(reply.CopyCFString(keyDirectObject, kAEFlagQuiet));
    outcome.reply = answer ? CFStringGetUTF8(answer.Get()) : "(none)";
    return outcome;
}

}  // namespace

Outcome RunOnString(TextCommandHandler handler, AEEventID id, const std::string& text,
                    const ParameterFiller& parameters) {
    return Run(handler, id, &text, parameters, nullptr);
}

Outcome RunWithoutText(TextCommandHandler handler, AEEventID id, const ParameterFiller& parameters) {
    return Run(handler, id, nullptr, parameters, nullptr);
}

Document::Document(const std::string& text) : fStorage(CTextStorage::Create(nullptr)) {
    auto string = Adopt(CFStringCreateWithUTF8(text));
    EXPECT_EQ(fStorage->SetText(string.Get()), noErr);
    // The text object is made without a view, so only the storage takes part in a change.
    fText = CAEText::Create(fStorage.Get(), nullptr, kAETextClassText, 1);
}

std::string Document::Text() const {
    OSStatus err = noErr;
    auto text = Adopt(fStorage->CopyText(&err));
    return text ? CFStringGetUTF8(text.Get()) : "(none)";
}

std::string Document::UndoName() const {
    const TextUndoStep* step = fStorage->GetNewestUndoStep();
    // Both a storage without steps and a step without a name give the empty string.
    return step && step->kind ? CFStringGetUTF8(step->kind.Get()) : "";
}

Outcome Document::Run(TextCommandHandler handler, AEEventID id, const ParameterFiller& parameters) {
    // The namespace is needed: inside the class, the plain name would find this method and hide
    // the local function.
    return transformtest::Run(handler, id, nullptr, parameters, fText.Get());
}

}  // namespace transformtest
