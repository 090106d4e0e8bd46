#pragma once
// CZendrelTextDocument: the application's text document. Beyond the text
// document it answers the find-and-mark command ('Q*lt'/'F&Mk'): the 'FMKo'
// record's '----' search pattern and 'Repl' name pattern mark every match,
// 'ClMk' (default false) clearing the old markers first.

#include "documents/CTextDocument.h"

class CZendrelTextDocument : public CTextDocument {
public:
    static SmartPtr<CZendrelTextDocument> New();

    // Marks the document changed when markers were made; raises otherwise.
    int HandleFindAndMarkEvent(TAEServerEvent& event, AEResolveState& target);
    int HandleEvent(TAEServerEvent& event, AEResolveState& target, AEFlags flags, AEResolveState* location) override;

protected:
    CZendrelTextDocument() = default;
    ~CZendrelTextDocument() override = default;
};
