#pragma once
// CTolvarFindManager: the find manager the application makes. Over the
// single-document commands of CFindManager it adds find all and extract in
// one document, and the multi-file requests: with the multi-file switch of
// the settings on ('MFS?'), find, find all and extract become a multi-file
// 'Q*lt' event ('Find' or 'Extr') over the settings' places ('FnIn') sent to
// the program without waiting; the multi-file commands (find, replace all,
// extract) always travel as such an event, with the switch off over the
// target's text alone, waiting for the search to finish.
//
// Main thread. Errors raise (errAECoercionFail when a command needs a target
// and has none); settings changed on the way stay changed.

#include "find/CFindManager.h"

class CTolvarFindManager : public CFindManager {
public:
    explicit CTolvarFindManager(FindPasteboard pasteboard = FindPasteboard());
    ~CTolvarFindManager() override;

    bool DoFindCommand(CTextView* target, int command, bool selectionOnly) override;

private:
    bool MultiFileSwitch() const;
    // Find all (4) or extract (6) in the target's text alone.
    bool FindAllInDocument(CTextView* target, int command, bool selectionOnly);
    // Builds and sends the multi-file request of the command; answers false.
    bool SendMultiFileRequest(CTextView* target, int command);
};
