/*
 * Puts a script's output into a log document, or into a new output window when no log can be used.
 * WriteScriptOutputToLog asks ScriptOutputLogPath for a file, makes sure that it exists, finds or
 * opens its document and inserts the text through the document's active view. The insertion
 * changes the document and not the file, so the new text reaches the disk only when the document
 * is saved. The functions keep no state between calls.
 */
#include "editingwindow/ScriptOutputLog.h"

#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFDateFormatter.h"
#include "documents/CZendrelTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/MAEDocManager.h"
#include "editingwindow/CTolvarEditingWindow.h"
#include "editingwindow/ModuleOutputWindow.h"
#include "foundation/CPrefManager.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "pipeline/ScriptOutput.h"
#include "pipeline/ShellCommand.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

const CFStringRef kUseSeparatorsKey = CFSTR("UseSeparatorsInUnixScriptOutput");
constexpr char kSharedLogName[] = "Unix Script Output.log";
constexpr char kPerScriptFolderName[] = "Unix Script Output";
constexpr char kProductFolderName[] = "Quillet";

// A preference reads as off while there is no shared preference manager.
bool Preference(CFStringRef key) { return CPrefManager::Shared() && CPrefManager::Shared()->GetBoolean(key); }

// A script's name as one file name of its log folder.
std::string LogFileName(CFStringRef name) {
    // For example, "../a" becomes ".._a" in the loop and then "_._a", giving "_._a.log". Only the
    // first character is tested for a dot, because a dot further in does not hide the file.
    std::string file = CFStringGetUTF8(name);
    for (char& c : file)
        if (c == '/' || c == '\0')
            c = '_';
    if (!file.empty() && file[0] == '.')
        file[0] = '_';
    return file + ".log";
}

// Makes the folders (owner-only) and the empty log when missing; false when it cannot.
bool MakeLogFile(const std::filesystem::path& file) {
    std::error_code error;
    // File system failures arrive in error here instead of being thrown, and folders that already
    // exist are not a failure.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return false;
    // Without O_TRUNC an existing log keeps its contents, and the mode 0600 counts only when this
    // call creates the file. O_NOFOLLOW makes the open fail when the log's own name is a symbolic
    // link. The descriptor is closed unused, since the call only has to prove that the file exists
    // and can be opened for writing.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

CFURLRef CopyURLOfPath(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                   CFIndex(path.size()), false);
}

// The log's document when an editing window shows it (brought to the front of its window).
SmartPtr<CTextDocument> FindLogInWindows(const std::string& path) {
    // Looks at all document records of an editing window, so a log behind another document is
    // found too. Windows of other classes and documents that are not text fail the casts and are
    // passed over.
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        if (auto* editing = dynamic_cast<CTolvarEditingWindow*>(GetCWindowFromWindowRef(window)))
            for (const CTolvarEditingWindow::MDInfo& record : editing->GetDocumentRecords())
                if (auto* document = dynamic_cast<CTextDocument*>(record.document.Get());
                    document && DocumentFilePath(document) == path) {
                    editing->ShowDocument(document, true);
                    return SmartPtr<CTextDocument>(document);
                }
    return {};
}

// The document of the log, open in a window (the one that shows it, or a new one).
SmartPtr<CTextDocument> OpenLogDocument(const std::string& path) {
    auto url = Adopt(CopyURLOfPath(path));
    AEValue* open = nullptr;
    // The lookup hands back a reference that has to be given up here. The SmartPtr takes its own
    // hold first, so the Release cannot destroy the document before the cast uses it. A document
    // of another class falls through to the window search.
    if (FindOpenDocumentByURL(url, &open)) {
        SmartPtr<AEValue> held(open);
        open->Release();
        if (auto* document = dynamic_cast<CTextDocument*>(open))
            return SmartPtr<CTextDocument>(document);
    }
    if (SmartPtr<CTextDocument> shown = FindLogInWindows(path))
        return shown;
    SmartPtr<CZendrelTextDocument> document = CZendrelTextDocument::New();
    if (!document)
        return {};
    AEFileRecord file((NSURL*)url.Get());
    document->OpenFromFile(file, nullptr);
    document->SetTextEncoding(kCFStringEncodingUTF8, false);
    SmartPtr<CWindow> window = CTolvarEditingWindow::New(nullptr);
    if (!window)
        return {};
    window->SetDocument(document.Get());
    window->Open(nullptr);
    return SmartPtr<CTextDocument>(document.Get());
}

std::string Separator(CFURLRef script, CFStringRef name) {
    auto formatter = Adopt(CFDateFormatterCreate(nullptr, nullptr, kCFDateFormatterMediumStyle,
                                                 kCFDateFormatterMediumStyle));
    auto date = Adopt(formatter ? CFDateFormatterCreateStringWithAbsoluteTime(nullptr, formatter,
                                                                              CFAbsoluteTimeGetCurrent())
                                : nullptr);
    std::string where = name ? CFStringGetUTF8(name) : std::string();
    char path[PATH_MAX] = {};
    // A script with a usable path is shown by that path; the plain name is only the fallback.
    if (script && CFURLGetFileSystemRepresentation(script, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        where = path;
        const char* home = getenv("HOME");
        // The closing slash keeps sibling folders from matching: with HOME "/Users/me",
        // "/Users/me/bin/x.sh" becomes "~/bin/x.sh", while "/Users/me2/x.sh" stays whole. An empty
        // HOME gives the prefix "/", which is excluded below because it would match every absolute
        // path.
        const std::string prefix = home ? std::string(home) + "/" : std::string();
        if (!prefix.empty() && prefix != "/" && where.compare(0, prefix.size(), prefix) == 0)
            where = "~/" + where.substr(prefix.size());
    }
    return std::string(80, '=') + "\n" + (date ? CFStringGetUTF8(date) : std::string()) + "\n" + where + "\n" +
           std::string(80, '-') + "\n";
}

}  // namespace

std::string ScriptOutputLogPath(CFStringRef name, CFDictionaryRef settings, const std::string& logsFolder) {
    // This test comes before the window type, so without a logs folder or a script name even the
    // shared log is ruled out.
    if (logsFolder.empty() || !name || CFStringGetLength(name) == 0)
        return {};
    CFTypeRef type = settings ? CFDictionaryGetValue(settings, kScriptOutputWindowTypeKey) : nullptr;
    const std::filesystem::path folder = std::filesystem::path(logsFolder) / kProductFolderName;
    // A missing type means the shared log, but a value that is not a string, or is an unknown
    // string, ends at the empty path below.
    if (!type || (CFGetTypeID(type) == CFStringGetTypeID() && CFEqual(type, kScriptOutputSharedLogWindow)))
        return (folder / kSharedLogName).string();
    if (CFGetTypeID(type) == CFStringGetTypeID() && CFEqual(type, kScriptOutputPerFileLogWindow))
        return (folder / kPerScriptFolderName / LogFileName(name)).string();
    return {};
}

OSStatus WriteScriptOutputToLog(CFStringRef text, CFURLRef script, CFStringRef name, CFDictionaryRef settings,
                                const std::string& logsFolder) {
    if (!text)
        return paramErr;
    const std::string path = ScriptOutputLogPath(name, settings, logsFolder);
    if (path.empty() || !MakeLogFile(path))
        return ShowModuleOutputWindow(text, script, name);
    try {
        SmartPtr<CTextDocument> document = OpenLogDocument(path);
        auto* view = document ? dynamic_cast<CTextView*>(document->GetActiveView()) : nullptr;
        if (!view || !document->GetTextStorage())
            return ioErr;
        const SInt32 length = document->GetTextStorage()->GetTextLength();
        // The replaced range runs from start to the old length: empty when appending, the whole
        // text when clearing. With a log of 500 characters and a separator of 200, appending
        // inserts at 500 and the output begins at 700; clearing replaces 0 to 500 and the output
        // begins at 200.
        const SInt32 start = ScriptOutputSettingIsOn(settings, kScriptOutputClearBeforeWritingKey) ? 0 : length;
        const std::string separator = Preference(kUseSeparatorsKey) ? Separator(script, name) : std::string();
        auto separatorText = Adopt(CFStringCreateWithUTF8(separator));
        auto inserted = Adopt(CFStringCreateMutableCopy(nullptr, 0, separatorText));
        CFStringAppend(inserted, text);
        if (OSStatus err = view->ReplaceRange(inserted, start, length, CFSTR("Unix Script Log"), false))
            return err;
        // Measured on the CFString because text positions are not UTF-8 byte counts; the two
        // differ once the date or path holds a non-ASCII character.
        const SInt32 outputStart = start + SInt32(CFStringGetLength(separatorText));
        view->SetSelection(outputStart, outputStart, -1, true, true);
        // Saving follows the shared preference, whereas clearing follows the settings passed in
        // for this run.
        if (Preference(kScriptOutputSaveAfterWritingKey))
            document->Save(nullptr, nullptr);  // a failed save is not the output's failure
        return noErr;
    } catch (const Exception& e) {
        return e.GetError();
    }
}
