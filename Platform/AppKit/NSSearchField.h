#pragma once
// NSSearchField: the text field of a filter. It draws a rounded focus ring;
// typing changes it live (the change handler hears every change); Escape
// empties a field that has text and tells the change handler, and goes on
// as for any field when it is empty already (a panel then closes). The
// arrow keys Up and Down are offered to the command handler as "moveUp:"
// and "moveDown:" (what a delegate's control:textView:doCommandBySelector:
// hears); a command it does not take goes on as for any field. Main thread
// only.

#include "AppKit/NSTextField.h"

#include <functional>

class NSSearchField : public NSTextField {
public:
    // initWithFrame: (+1): an editable search field, empty.
    explicit NSSearchField(NSRect frame);
    const char* className() const override { return "NSSearchField"; }

    // The command handler gets "moveUp:" and "moveDown:" (the arrows),
    // "insertNewline:" (Return, Enter) and "cancelOperation:" (Escape; when
    // the handler does not take it, Escape empties a field that holds text).
    // Answers whether it took the command.
    using CommandHandler = std::function<bool(NSSearchField*, SEL)>;
    void setCommandHandler(CommandHandler handler) { fCommand = std::move(handler); }

    void keyDown(NSEvent* event) override;

protected:
    ~NSSearchField() override = default;

private:
    CommandHandler fCommand;
};
