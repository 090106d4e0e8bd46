/*
 * Loads a text into a new untitled document, names it after the given file ("main.c" gives "main.c
 * output") and opens it in a new editing window.
 */
#include "editingwindow/ModuleOutputWindow.h"

#include "documents/CZendrelTextDocument.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"

OSStatus ShowModuleOutputWindow(CFStringRef text, CFURLRef, CFStringRef fileName) {
    if (!text)
        return paramErr;
    // Exceptions raised while the document or window is made are turned into a status here, so
    // callers need only check the result.
    try {
        SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
        if (!document)
            return memFullErr;
        if (OSErr err = document->ReloadText(text))
            return err;
        if (fileName && CFStringGetLength(fileName) > 0) {
            auto name = Adopt(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ output"), fileName));
            document->SetUntitledName(name);
        }
        SmartPtr<CWindow> window = CTolvarEditingWindow::New(nullptr);
        if (!window)
            return memFullErr;
        window->SetDocument(document.Get());
        window->Open(nullptr);
        return noErr;
    } catch (const Exception& e) {
        return e.GetError();
    }
}
