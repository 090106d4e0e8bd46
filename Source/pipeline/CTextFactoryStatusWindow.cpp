/*
 * Turns a finished run's results array into three outputs: an Apple event reply, an optional
 * results window and a notification. ReportResults filters the array into typed entries, then
 * builds one reply record that the later steps add to, so the window has to be opened before the
 * record is handed to the event. The window numbering is shared by all runs through a file-level
 * counter.
 */
#include "pipeline/CTextFactoryStatusWindow.h"

#include "find/CFindManager.h"
#include "find/CResultsWindow.h"
#include "find/XQResultEntry.h"
#include "find/XTResultsList.h"
#include "AppleEvents/AEStream.h"
#include "foundation/CFUtilities.h"
#include "foundation/Exception.h"
#include "pipeline/CMFSTaskStatusWindow.h"
#include "pipeline/MPTransformTask.h"
#include "pipeline/TaskStatusStrings.h"
#include "scripting/CAEList.h"
#include "scripting/CAEObjectSpecifier.h"
#include "scripting/CAERecord.h"
#include "scripting/TAEServerEvent.h"

#include <new>

namespace {

constexpr OSStatus kNoResultsArrayErr = -4960;
// Raised before the title is formatted, so the first window gets 1, and a window that then fails
// to open still uses up its number.
long gResultsWindowCount = 0;

// Objects of another class are dropped and a null copy gives an empty vector, so the count
// reported can be lower than the array's own.
std::vector<ObjectRef<XQResultEntry*>> EntriesOf(CFArrayRef results) {
    std::vector<ObjectRef<XQResultEntry*>> entries;
    auto copy = Adopt(CopyResultEntries(results));
    for (CFIndex index = 0; copy && index < CFArrayGetCount(copy); ++index) {
        auto* object = static_cast<NSObject*>(const_cast<void*>(CFArrayGetValueAtIndex(copy, index)));
        if (auto* entry = dynamic_cast<XQResultEntry*>(object))
            entries.emplace_back(entry);
    }
    return entries;
}

void OpenResultsWindow(const std::vector<ObjectRef<XQResultEntry*>>& entries, CAERecord& reply) {
    auto title = Adopt(CopyFormatted(kTextFactoryResultsTitleFormat, ++gResultsWindowCount));
    SmartPtr<CResultsWindow> window = CResultsWindow::FindOrCreate(entries, title.Get(), nullptr, 0);
    if (!window)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    window->Open(nullptr);
    window->Show();
    SelectWindow(window->GetWindowRef());
    CAEObjectSpecifier specifier;
    // Without a specifier the window stays open and the reply just lacks 'MWnd'.
    if (window->MakeSpecifier(specifier, 0, nullptr, nullptr))
        reply.PutParamDesc('MWnd', *specifier.Ptr(), 0);
}

}  // namespace

CTextFactoryStatusWindow::CTextFactoryStatusWindow(CFArrayRef entries, CFDictionaryRef parameters,
                                                   MPQueueID terminationQueue, TAEServerEvent* requestEvent)
    : CMPTaskStatusWindow(entries, parameters, terminationQueue, CFSTR("TextFactory"), requestEvent) {}

SmartPtr<CTextFactoryStatusWindow> CTextFactoryStatusWindow::Create(CFArrayRef entries, CFDictionaryRef parameters,
                                                                    MPQueueID terminationQueue,
                                                                    TAEServerEvent* requestEvent) {
    // The nothrow form gives null when memory runs out, which the check below turns into a raised
    // memFullErr.
    auto* window = new (std::nothrow) CTextFactoryStatusWindow(entries, parameters, terminationQueue, requestEvent);
    if (!window)
        RaiseOSErr(CODE_LOCATION, memFullErr);
    return SmartPtr<CTextFactoryStatusWindow>(window);
}

long CTextFactoryStatusWindow::LastResultsWindowNumber() { return gResultsWindowCount; }

void CTextFactoryStatusWindow::ReportResults(CFDictionaryRef parameters, TAEServerEvent* event, long* count) {
    CFArrayRef results = CFDictionaryGetArray(parameters, kPipelineResultsKey);
    // Raised before the reply is set or the notification posted; an array that is present but
    // empty passes and is reported as zero entries.
    if (!results)
        RaiseOSErr(CODE_LOCATION, kNoResultsArrayErr);
    const std::vector<ObjectRef<XQResultEntry*>> entries = EntriesOf(results);
    // Set early, so the caller has the count even if opening the window raises.
    if (count)
        *count = long(entries.size());
    CMFSTaskStatusWindow::ReportOptions options = CMFSTaskStatusWindow::ReadReportOptions(event);
    CAETempRecord reply;
    reply.InitList(CAEList::kInitRecord);
    if (!entries.empty()) {
        reply.PutBoolean('Fnd?', true, 0);
        if (options.returnResults) {
            CAETempDesc list;
            bool hasErrors = false;
            // The deleter closes with no descriptor, discarding a stream whose writing failed. On
            // success release() gives up ownership first, so the stream is not closed twice.
            std::unique_ptr<OpaqueAEStreamRef, void (*)(OpaqueAEStreamRef*)> stream(
                AEStreamOpen(), [](OpaqueAEStreamRef* s) { AEStreamClose(s, nullptr); });
            if (stream && WriteResultEntriesToAEStream(entries, stream.get(), &hasErrors) == noErr &&
                AEStreamClose(stream.release(), list.Ptr()) == noErr)
                reply.PutParamDesc('MLst', *list.Ptr(), 0);
            // Tested apart from the write's success, so error entries can open the window even
            // when 'MLst' was left out.
            if (hasErrors)
                options.openResults = true;
        }
        if (options.openResults)
            OpenResultsWindow(entries, reply);
    }
    if (event) {
        event->SetResultDesc(*reply.Ptr(), false);
        event->SetReplyType(typeAERecord, 0);
    }
    // Zero entries give an empty description, 1 the singular format, 2 or more the plural one.
    const long many = long(entries.size());
    auto description = Adopt(entries.empty() ? CFStringCreateCopy(nullptr, CFSTR(""))
                                             : CopyFormatted(many == 1 ? kTextFactoryOneResultFormat
                                                                       : kTextFactoryManyResultsFormat,
                                                             many));
    PostFindNotification(CFSTR("Text Factory Completed"), description.Get());
}
