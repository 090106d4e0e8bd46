#pragma once
// The one process-wide broadcaster of "TextHook" messages: the text view
// broadcasts its key-event record to it, as transient data, when somebody
// listens. It exists while it has listeners: the first AddTextHookListener
// makes it, the removal of the last listener deletes it, so typing costs
// nothing while nobody listens.

#include "foundation/CBroadcaster.h"

class TextHookBroadcaster : public CBroadcaster {
public:
    // Becomes the process-wide instance when there is none.
    TextHookBroadcaster();
    // Clears the process-wide instance when it is this one.
    ~TextHookBroadcaster() override;

    // The instance, or null.
    static TextHookBroadcaster* GetInstance();
};

// Makes the instance when there is none, then adds the listener to it.
void AddTextHookListener(CListener* listener);
// Removes the listener; the instance goes when it has no listeners left.
void RemoveTextHookListener(CListener* listener);
// False when there is no instance, else whether it has listeners.
bool TextHookHasListeners();
// When the instance exists: "TextHook" with no object and the record as
// transient data.
void BroadcastTextHookChange(void* record);
