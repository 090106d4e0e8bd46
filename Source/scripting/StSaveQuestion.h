#pragma once
// StSaveQuestion: one save question at a time for a window. While the
// question about closing a window, or a document it shows, is up (a modal
// question runs the event loop, so that a script's close or a second click
// of the close box can arrive meanwhile), a second request to ask about the
// same window is not asked: the asker treats it as cancelled. Questions are
// keyed by their parent window; a question without a window is keyed by the
// object it asks about. Main thread only.

class StSaveQuestion {
public:
    // Marks the key as asking for the object's life. A null key marks nothing.
    explicit StSaveQuestion(const void* key);
    ~StSaveQuestion();
    StSaveQuestion(const StSaveQuestion&) = delete;
    StSaveQuestion& operator=(const StSaveQuestion&) = delete;

    // Whether a question keyed so is up.
    static bool IsUp(const void* key);

private:
    const void* fKey;
};
