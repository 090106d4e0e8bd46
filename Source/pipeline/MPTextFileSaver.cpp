/*
 * Puts changed text back where its record came from: a file, an open document, a window or a text
 * object. ProcessRecord sends unchanged and failed records on at once, gathers changed files in
 * save mode with AddToBatch, and handles other changed records singly after SaveBatch has emptied
 * the batch. Document work runs on the main thread, with FileWork and ContainerWork carrying the
 * input there and the status back; a file that is not open is written on the task. InputEnded has
 * to follow the last record, or files still held back would be neither saved nor passed on.
 */
#include "pipeline/MPTextFileSaver.h"

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/ModalAnswers.h"
#include "CoreServices/Files.h"
#include "CoreServices/TextEncodingConverter.h"
#include "documents/CAEText.h"
#include "documents/CTextDocument.h"
#include "documents/DocumentTextView.h"
#include "documents/LineBreakUtilities.h"
#include "documents/MAEDocManager.h"
#include "documents/TextEncodingAttribute.h"
#include "documents/TextFileWriter.h"
#include "files/ZipArchiveReader.h"
#include "foundation/CFUtilities.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/Exception.h"
#include "foundation/ObjectBridge.h"
#include "foundation/ObjectRef.h"
#include "pipeline/MPTextFileReader.h"
#include "pipeline/MainThreadCalls.h"
#include "pipeline/MPTextFileSearcher.h"
#include "pipeline/PipelineTextFileRead.h"
#include "scripting/AEFileRecord.h"
#include "textengine/CTextStorage.h"
#include "textview/CTextView.h"
#include "windows/CWindow.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr OSType kTextDocumentClass = 'TxtD';
// Stands for a record without an encoding; UpdateDocument then keeps the document's own.
constexpr UInt32 kNoEncodingCode = 0xFFFF;
const CFStringRef kSaveModeKey = CFSTR("SaveMode");
const CFStringRef kUndoName = CFSTR("Text Factory");

// Rethrows the exception to sort it by type, so each catch (...) here can share one mapping. An
// Exception that carries noErr becomes paramErr, because a failure must not read as success.
OSStatus StatusOfException(const std::exception_ptr& raised) {
    try {
        std::rethrow_exception(raised);
    } catch (const Exception& e) {
        return e.GetOSStatus() != noErr ? e.GetOSStatus() : OSStatus(paramErr);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    } catch (...) {
        return paramErr;
    }
}

// Null when there is no manager or URL, when the file is not open, or when what is open is not a
// text document. The callers take null to mean that the file is not open as text.
SmartPtr<CTextDocument> OpenTextDocumentFor(CFURLRef url) {
    MAEDocManager* manager = MAEDocManager::Get();
    if (!manager || !url)
        return nullptr;
    SmartPtr<CDocument> document = manager->LookUpDocumentForURL(url, kTextDocumentClass);
    return SmartPtr<CTextDocument>(dynamic_cast<CTextDocument*>(document.Get()));
}

// The new text, the encoding and the line breaks given to the document:
// the text as one undoable change with the insertion point at its start,
// then the encoding and line-break properties; marked changed when there
// was new text (or always). A document without a text view takes the text
// into its storage all the same, so that no change is dropped unseen.
OSStatus UpdateDocument(CTextDocument* document, CFStringRef text, UInt32 encoding, SInt32 lineEnds,
                        bool markChanged) {
    // Null text leaves the content alone, but the encoding and line breaks below are still
    // applied.
    if (text) {
        DocumentTextView* view = document->GetActiveView();
        CTextStorage* storage = view ? view->GetTextStorage() : document->GetTextStorage();
        SmartPtr<CAEText> whole = CAEText::Create(storage, view, kAETextClassText, 1);
        if (!whole)
            return paramErr;
        // Leaves before the encoding and line breaks are touched, so a failed replacement does not
        // change the document's properties.
        if (OSErr err = whole->ReplaceText(kUndoName, text))
            return err;
        if (auto* textView = dynamic_cast<CTextView*>(view))
            textView->SetSelection(0, 0, 0, true, false);
    }
    if (encoding != kNoEncodingCode)
        document->SetTextEncoding(encoding, false);
    // A value outside this range keeps the document's own style. The range is narrower than the
    // one in PrepareFileWrite, which goes up to kLineBreakStyleUnicode.
    if (lineEnds >= kLineBreakStyleCR && lineEnds <= kLineBreakStyleCRLF)
        document->SetLineBreakStyle(lineEnds);
    // Without new text and without markChanged, a change of encoding or line breaks alone does not
    // mark the document here.
    if (text || markChanged)
        document->SetDirty(true);
    return noErr;
}

// A null URL or a URL without a last component gives an empty name, and the question is then asked
// with empty quotation marks.
std::string FileNameOf(CFURLRef file) {
    ObjectRef<CFStringRef> name = Adopt(file ? CFURLCopyLastPathComponent(file) : nullptr);
    return name ? CFStringGetUTF8(name) : std::string();
}

}  // namespace

SaveConfirmAnswer AskToSaveChangedFile(CFURLRef file) {
    ModalQuestion question;
    question.title = "Save the changes made to \u201C" + FileNameOf(file) + "\u201D?";
    question.informativeText = "Leave Open shows the file in a window with its changes, unsaved. Cancel stops the "
                               "run and leaves this file open; files not yet saved stay as they are.";
    // The order matters: the two button fields below and the switch refer to these by index, 0 for
    // Save up to 3 for Don't Save.
    question.buttons = {"Save", "Cancel", "Leave Open", "Don\u2019t Save"};
    question.defaultButton = 0;
    question.cancelButton = 1;
    switch (AskModalQuestion(question)) {
    case 0:
        return SaveConfirmAnswer::save;
    case 1:
        return SaveConfirmAnswer::cancel;
    case 3:
        return SaveConfirmAnswer::dontSave;
    // Index 2, and any answer not listed above, leaves the file open: nothing is written and the
    // changes are not lost.
    default:
        return SaveConfirmAnswer::leaveOpen;
    }
}

// What the main-thread step of a file needs, and what it answers.
struct MPTextFileSaver::FileWork {
    OSType mode = 0;
    ObjectRef<CFURLRef> url;
    // Borrowed and not retained, so the record has to outlive this work; BatchedFile holds on to
    // its record for that reason.
    CFStringRef text = nullptr;  // the record's, or null
    UInt32 encoding = kNoEncodingCode;
    SInt32 lineEnds = 0;
    MPTextFileSaver* stage = nullptr;  // whose run a Cancel answer stops
    // Set on the main thread when the file has no open document, and read by the task once the
    // main-thread call has returned.
    bool writeOnTask = false;
    OSStatus status = noErr;
};

namespace {

using FileWork = MPTextFileSaver::FileWork;

// The file shown in a window with the changes, unsaved.
OSStatus LeaveOpen(FileWork& work) {
    // A document that is already open takes the changes itself; the file is opened only when there
    // is none.
    SmartPtr<CTextDocument> document = OpenTextDocumentFor(work.url);
    if (!document) {
        MAEDocManager* manager = MAEDocManager::Get();
        if (!manager)
            return paramErr;
        AEFileRecord file((NSURL*)work.url.Get());
        CWindow* window = nullptr;
        SmartPtr<CDocument> opened = manager->OpenDocument(kTextDocumentClass, &file, nullptr, nullptr, nullptr,
                                                           &window, true);
        document = SmartPtr<CTextDocument>(dynamic_cast<CTextDocument*>(opened.Get()));
        // The file may open as something other than a text document, or not at all; there is then
        // nowhere to put the text.
        if (!document)
            return paramErr;
    }
    return UpdateDocument(document.Get(), work.text, work.encoding, work.lineEnds, false);
}

// The open document changed and saved through its own save; a file not
// open is left to the task to write.
OSStatus SaveThroughDocument(FileWork& work) {
    SmartPtr<CTextDocument> document = OpenTextDocumentFor(work.url);
    if (!document) {
        work.writeOnTask = true;
        return noErr;
    }
    if (OSStatus err = UpdateDocument(document.Get(), work.text, work.encoding, work.lineEnds, false))
        return err;
    // A save that returns false is reported as cancelled, not as a write error. The document keeps
    // the changes made to it above.
    return document->Save(nullptr, nullptr) ? OSStatus(noErr) : OSStatus(userCanceledErr);
}

// One file's step for the mode in its work. Exceptions are turned into a status here so that none
// leaves the callback, and the status is both stored in the work and returned, since
// SaveStepsOnMainThread ignores the returned one.
OSStatus FileStepOnMainThread(void* context) {
    auto& work = *static_cast<FileWork*>(context);
    try {
        switch (work.mode) {
        case kSaveModeLeaveOpen:
            work.status = LeaveOpen(work);
            break;
        case kSaveModeSave:
            work.status = SaveThroughDocument(work);
            break;
        // Every mode other than the two above asks the user, including one that was never set.
        default:
            switch (AskToSaveChangedFile(work.url)) {
            case SaveConfirmAnswer::save:
                work.status = SaveThroughDocument(work);
                break;
            case SaveConfirmAnswer::cancel:
                // Stops the run first, then still shows this file with its changes. The status is
                // that of LeaveOpen, so this step does not itself answer userCanceledErr.
                work.stage->Cancel();
                work.status = LeaveOpen(work);
                break;
            case SaveConfirmAnswer::dontSave:
                // noErr with writeOnTask still false: the file is not written, and its record goes
                // on as a success.
                work.status = noErr;
                break;
            case SaveConfirmAnswer::leaveOpen:
                work.status = LeaveOpen(work);
                break;
            }
        }
    } catch (...) {
        work.status = StatusOfException(std::current_exception());
    }
    return work.status;
}

// An open document's or text object's change, on the main thread.
struct ContainerWork {
    // One of document, textObject and window is set for a job. ProcessRecord fills the first six
    // members by position, so their order must be kept; window comes last and is assigned by name.
    CTextDocument* document = nullptr;
    CAEText* textObject = nullptr;
    CFStringRef text = nullptr;
    UInt32 encoding = kNoEncodingCode;
    SInt32 lineEnds = 0;
    OSStatus status = noErr;
    CWindow* window = nullptr;
};

OSStatus UpdateDocumentOnMainThread(void* context) {
    auto& work = *static_cast<ContainerWork*>(context);
    try {
        // Passes true for markChanged, so the document is marked changed even when only its
        // encoding or line breaks were given.
        work.status = UpdateDocument(work.document, work.text, work.encoding,
                                     work.lineEnds, true);
    } catch (...) {
        work.status = StatusOfException(std::current_exception());
    }
    return work.status;
}

// A window's change goes to the document its focus view shows (its text
// into that view), which is marked changed and not saved.
OSStatus UpdateWindowOnMainThread(void* context) {
    auto& work = *static_cast<ContainerWork*>(context);
    try {
        // Goes from the window to its focus view, the view's storage and the storage's document.
        // If a link is missing, the window has no document to change and the answer is
        // kUnknownSourceTypeErr.
        DocumentTextView* view = work.window->GetFocusTextView();
        CTextStorage* storage = view ? view->GetTextStorage() : nullptr;
        CTextDocument* document = storage ? storage->GetDocument() : nullptr;
        work.status = document ? UpdateDocument(document, work.text, work.encoding, work.lineEnds, true)
                               : OSStatus(kUnknownSourceTypeErr);
    } catch (...) {
        work.status = StatusOfException(std::current_exception());
    }
    return work.status;
}

OSStatus UpdateTextObjectOnMainThread(void* context) {
    auto& work = *static_cast<ContainerWork*>(context);
    try {
        // A text object takes text only; the encoding and line breaks are not used, and null text
        // counts as success.
        work.status = work.text ? work.textObject->ReplaceText(kUndoName, work.text) : noErr;
    } catch (...) {
        work.status = StatusOfException(std::current_exception());
    }
    return work.status;
}

// The bytes are copied straight over the struct, so the length must match it exactly. On false the
// stamp is not filled, and the callers skip the comparison with the file on disk.
bool GetReadStamp(CFDictionaryRef record, FileReadStamp* stamp) {
    CFDataRef data = CFDictionaryGetData(record, kPipelineFileReadStampKey);
    if (!data || CFDataGetLength(data) != static_cast<CFIndex>(sizeof(FileReadStamp)))
        return false;
    CFDataGetBytes(data, CFRangeMake(0, sizeof *stamp), reinterpret_cast<UInt8*>(stamp));
    return true;
}

bool PathOfURL(CFURLRef url, std::string* path) {
    char buffer[PATH_MAX];
    // Passing true resolves a relative URL against its base. A path too long for the buffer fails,
    // and path is then left as it was.
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer))
        return false;
    *path = buffer;
    return true;
}

// The string is the caller's to release; in the methods below it travels out through message, and
// whoever passed that pointer adopts it.
CFStringRef Words(const char* text) { return CFStringCreateWithUTF8(text); }

}  // namespace

MPTextFileSaver::MPTextFileSaver(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                 MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag)
    : MPTransformTask(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag) {
    CFStringRef mode = arguments ? CFDictionaryGetString(arguments, kSaveModeKey) : nullptr;
    // Any other length, or no mode at all, keeps the default of saveMode.
    if (mode && CFStringGetLength(mode) == 4) {
        // Packs the four characters into one code, the first in the highest byte: "yes " becomes
        // 0x79657320. Four shifts of 8 bits push out whatever the 32-bit value held before.
        for (CFIndex i = 0; i < 4; ++i)
            saveMode = (saveMode << 8) | (CFStringGetCharacterAtIndex(mode, i) & 0xFF);
    }
}

MPTransformTask* MPTextFileSaver::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                         MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    return new (std::nothrow) MPTextFileSaver(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

// Falls back to showing the file when writing it has failed. The mode is switched for the one call
// so that the step neither saves nor asks again, and is put back afterwards.
OSStatus MPTextFileSaver::ShowWithChanges(FileWork& work) {
    const OSType mode = work.mode;
    work.mode = kSaveModeLeaveOpen;
    work.writeOnTask = false;
    const OSStatus shown = CallOnMainThreadAndWait(FileStepOnMainThread, &work);
    work.mode = mode;
    return shown;
}

// The checks before a file is written, and its text in the file's line
// breaks (units), with the form and encoding to write it in: the file must be
// the one read, and every character must convert.
OSStatus MPTextFileSaver::PrepareFileWrite(FileWork& work, CFDictionaryRef record, std::vector<UniChar>* units,
                                           UInt32* format, UInt32* encodingOut, CFStringRef* message) {
    if (!work.text) {
        *message = Words("The file\u2019s changed text was not at hand, so the file was not written.");
        return paramErr;
    }
    std::string path;
    if (!PathOfURL(work.url, &path))
        return fnfErr;
    SInt32 kind = CFDictionaryGetSInt32(record, kPipelineTextKindKey, 0);
    UInt32 encoding = work.encoding;
    FileReadStamp stamp;
    if (GetReadStamp(record, &stamp)) {
        bool provisionalFound = false;
        const SInt32 provisional = CFDictionaryGetSInt32(record, kPipelineProvisionalEncodingKey, 0, &provisionalFound);
        // The encoding is resolved only while the record still carries the provisional one. If it
        // now has another encoding, that one stands and the file only has to match its stamp.
        if (provisionalFound && static_cast<UInt32>(provisional) == encoding) {
            if (OSStatus err = ResolveProvisionalEncoding(work.url, stamp, &encoding, &kind))
                return err;
        } else if (!stamp.MatchesFileAt(path.c_str())) {
            return kFileChangedSinceReadErr;
        }
    }
    const long length = CFStringGetLength(work.text);
    std::vector<UniChar> characters(static_cast<size_t>(length));
    CFStringGetCharacters(work.text, CFRangeMake(0, length), characters.data());
    UInt32 convertedLength = 0;
    OSStatus err = noErr;
    // A style outside the known range is written as LF. The converted length comes back separately
    // because it can differ from the length put in: a CRLF break takes two units.
    ObjectRef<CFDataRef> converted = Adopt(ConvertLineBreaksToData(
        characters.data(), static_cast<UInt32>(length),
        work.lineEnds >= kLineBreakStyleCR && work.lineEnds <= kLineBreakStyleUnicode ? work.lineEnds
                                                                                       : kLineBreakStyleLF,
        &convertedLength, &err));
    // Null without a status is taken as lack of memory, so that the caller does not see success
    // with no units.
    if (!converted)
        return err != noErr ? err : OSStatus(memFullErr);
    // Frees the first copy before the next one is made; clear alone would keep its memory, and a
    // large text would be held once more than needed.
    characters.clear();
    characters.shrink_to_fit();
    const auto* first = reinterpret_cast<const UniChar*>(CFDataGetBytePtr(converted));
    units->assign(first, first + convertedLength);
    // Releases the converted data as soon as units has its own copy. The pointer first must not be
    // used after this.
    converted = nullptr;
    TextFileConversionRecord conversion;
    *format = static_cast<UInt32>(kind);
    *encodingOut = encoding;
    // Tries the conversion before anything is written, so a character the encoding cannot hold is
    // found while the file is still whole. That case alone gets its own message and status; other
    // errors go back as they are.
    err = CheckTextFileConversion(units->data(), static_cast<long>(units->size()), *format, nullptr, encoding,
                                  &conversion);
    if (err == kTECUnmappableElementErr) {
        *message = Words("The file\u2019s encoding cannot hold every character of the new text; the file was left "
                         "as it is and shown with the changes instead.");
        return kUnrepresentableTextErr;
    }
    return err;
}

OSStatus MPTextFileSaver::WriteFileOnTask(FileWork& work, CFDictionaryRef record, CFStringRef* message) {
    // Counts 8 bytes per unit of text, so 1,000 units count as 8,000 bytes; without text the count
    // is 0.
    StCountedMemory counted(8 * static_cast<SInt64>(work.text ? CFStringGetLength(work.text) : 0));
    std::vector<UniChar> units;
    UInt32 format = 0, encoding = 0;
    if (OSStatus err = PrepareFileWrite(work, record, &units, &format, &encoding, message))
        return err;
    // Checked again just before the write, which replaces the file whole.
    FileReadStamp stamp;
    std::string path;
    if (GetReadStamp(record, &stamp) && PathOfURL(work.url, &path) && !stamp.MatchesFileAt(path.c_str()))
        return kFileChangedSinceReadErr;
    if (OSStatus err = WriteTextToURL(units.data(), static_cast<long>(units.size()), format, work.url, encoding))
        return err;
    FSRef written;
    // Looked up only after the write, because the attribute belongs on the file that is now in
    // place. If no reference can be had, the save still counts as a success.
    if (CFURLGetFSRef(work.url, &written))
        UpdateTextEncodingAttributeAfterWrite(&written, format, encoding);
    return noErr;
}

// --- Saving in batches ('yes ') ---------------------------------------------------------------

namespace {

// A batch is saved as soon as either this number of files or the text limit below is reached.
constexpr size_t kBatchFiles = 48;
constexpr SInt64 kBatchTextUnits = 16 * 1024 * 1024;  // 32 MB of text held back at most
// Includes the task that saves the batch, so at most three more threads are started.
constexpr size_t kBatchWriters = 4;

OSStatus SaveStepsOnMainThread(void* context);

}  // namespace

// A changed file held back until its batch is saved.
struct MPTextFileSaver::BatchedFile {
    // The references keep the parameters and the record alive after ProcessRecord has returned,
    // until SaveBatch passes them on.
    ObjectRef<CFDictionaryRef> parameters;
    ObjectRef<CFDictionaryRef> record;
    FileWork work;
    // Holds the new bytes in a temporary file until Commit puts them in place or Discard drops
    // them.
    StPendingTextFileSave save;
    UInt32 format = 0;
    UInt32 encoding = 0;
    // Stays true only while status is noErr; SaveBatch commits and finishes just the files that
    // have it set.
    bool written = false;
    OSStatus status = noErr;
    ObjectRef<CFStringRef> message;
};

namespace {

OSStatus SaveStepsOnMainThread(void* context) {
    auto& files = *static_cast<std::vector<std::unique_ptr<MPTextFileSaver::BatchedFile>>*>(context);
    // Takes the whole batch in one main-thread call instead of one call per file. Files that
    // already failed, such as those without a URL, are left out.
    for (auto& file : files)
        if (file->status == noErr)
            FileStepOnMainThread(&file->work);
    return noErr;
}

}  // namespace

// Defined here and not in the header because destroying the batch needs the complete BatchedFile,
// which exists only in this source file.
MPTextFileSaver::~MPTextFileSaver() = default;

void MPTextFileSaver::AddToBatch(CFDictionaryRef parameters, CFDictionaryRef record, CFDictionaryRef source) {
    auto file = std::make_unique<BatchedFile>();
    file->parameters = ObjectRef<CFDictionaryRef>(parameters);
    file->record = ObjectRef<CFDictionaryRef>(record);
    FileWork& work = file->work;
    work.mode = saveMode;
    work.url = Adopt(CopySourceFileURL(source));
    work.text = static_cast<CFStringRef>(
        CFDictionaryGetValueOfType(record, kPipelineTextContentsKey, CFStringGetTypeID()));
    work.encoding = static_cast<UInt32>(CFDictionaryGetSInt32(record, kPipelineTextEncodingKey, kNoEncodingCode));
    work.lineEnds = CFDictionaryGetSInt32(record, kPipelineTextLineEndsKey, 0);
    work.stage = this;
    // A file without a URL still joins the batch with its error, so its record leaves in its turn
    // with the others.
    if (!work.url)
        file->status = kUnknownSourceTypeErr;
    batchTextUnits += work.text ? CFStringGetLength(work.text) : 0;
    batch.push_back(std::move(file));
    // Tested after the file has joined, so the last file may carry the batch past the text limit:
    // 15 million units and a file of 5 million make 20 million, and then the batch is saved.
    if (batch.size() >= kBatchFiles || batchTextUnits >= kBatchTextUnits)
        SaveBatch();
}

// The file's new bytes into a temporary file beside it (not yet in place).
void MPTextFileSaver::WriteBatchedFile(BatchedFile& file) {
    FileWork& work = file.work;
    StCountedMemory counted(8 * static_cast<SInt64>(work.text ? CFStringGetLength(work.text) : 0));
    std::vector<UniChar> units;
    CFStringRef message = nullptr;
    try {
        file.status = PrepareFileWrite(work, file.record, &units, &file.format, &file.encoding, &message);
        if (file.status == noErr)
            file.status = file.save.Write(units.data(), static_cast<long>(units.size()), file.format, work.url,
                                          file.encoding);
    } catch (...) {
        // This may run on a helper thread, where an exception that got out would end the program.
        file.status = StatusOfException(std::current_exception());
    }
    // Adopted whatever the outcome, since a failed preparation is just when there may be a
    // message.
    file.message = Adopt(message);
    file.written = file.status == noErr;
}

// The files' checks, conversions and temporary files, on a few threads at
// once (each file is on its own); every file written is flushed before this
// returns.
void MPTextFileSaver::WriteBatchedFiles(const std::vector<BatchedFile*>& files) {
    // The threads claim files through this shared index; as each increment yields a different
    // number, no file is taken twice.
    std::atomic<size_t> next{0};
    auto work = [&] {
        NSAutoreleasePool pool;
        for (size_t index = next++; index < files.size(); index = next++) {
            BatchedFile& file = *files[index];
            WriteBatchedFile(file);
            // A file that cannot be flushed loses its written mark, so SaveBatch does not put it
            // in place.
            if (file.written && (file.status = file.save.MakeDurable()) != noErr)
                file.written = false;
        }
    };
    // The calling task does one share itself: 48 files give 3 helpers, 1 file gives none. With no
    // files nothing is subtracted, as 0 - 1 would wrap round to a huge unsigned number.
    const size_t helpers = std::min(kBatchWriters, files.size()) - (files.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers: this task does the rest
        }
    }
    // Runs the same loop here, so all files are handled even if no helper could be started.
    work();
    // The helpers use next and files by reference, so they must have ended before this returns.
    for (std::thread& thread : threads)
        thread.join();
}

// Saves the held-back files in stages: open documents on the main thread, temporary files on
// several threads, then each file put in place in turn, and last the records passed on. Until a
// file is committed, the one on disk keeps its old content.
void MPTextFileSaver::SaveBatch() {
    std::vector<std::unique_ptr<BatchedFile>> files = std::move(batch);
    // A moved-from vector has no promised content, so it is emptied explicitly before new files
    // join.
    batch.clear();
    batchTextUnits = 0;
    if (files.empty())
        return;
    // A run cancelled by now changes no open document; the loop below then marks the files as
    // cancelled.
    if (!IsCancelled())
        CallOnMainThreadAndWait(SaveStepsOnMainThread, &files);
    std::vector<BatchedFile*> toWrite;
    for (auto& file : files) {
        if (IsCancelled())
            file->status = userCanceledErr;
        else if (file->status == noErr)
            file->status = file->work.status;
        // Only files without an open document are left to write; the others were dealt with on the
        // main thread.
        if (file->status == noErr && file->work.writeOnTask)
            toWrite.push_back(file.get());
    }
    WriteBatchedFiles(toWrite);
    std::vector<std::string> folders;
    for (auto& file : files) {
        if (!file->written)
            continue;
        if (IsCancelled()) {  // files not yet in place stay as they were
            file->save.Discard();
            file->written = false;
            file->status = userCanceledErr;
            continue;
        }
        FileReadStamp stamp;
        const bool stamped = GetReadStamp(file->record, &stamp);
        const std::string path = file->save.Path();
        // The file must still be the one read just before it is replaced.
        bool changedSinceRead = false;
        // The check is handed to Commit as a callback. EBUSY only serves to stop the replacement;
        // the flag remembers why, and the status is then set to kFileChangedSinceReadErr, so the
        // cause is not reported as a busy file.
        file->status = file->save.Commit([&]() -> int {
            changedSinceRead = stamped && !stamp.MatchesFileAt(path.c_str());
            return changedSinceRead ? EBUSY : 0;
        });
        if (changedSinceRead)
            file->status = kFileChangedSinceReadErr;
        file->written = file->status == noErr;
        if (!file->written)
            continue;
        FSRef saved;
        if (CFURLGetFSRef(file->work.url, &saved))
            UpdateTextEncodingAttributeAfterWrite(&saved, file->format, file->encoding);
        // Keeps everything up to and including the last slash: "/a/b/c.txt" gives "/a/b/".
        const std::string folder = path.substr(0, path.find_last_of('/') + 1);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
            SyncFolderOfSavedFile(path);
        }
    }
    // The records go on only now, in the order they joined the batch, each with its final status.
    for (auto& file : files) {
        // A write that could not go ahead leaves the file as it was and shows the changes instead.
        if (file->status != noErr && file->status != userCanceledErr && file->work.writeOnTask)
            ShowWithChanges(file->work);
        PassOnWithStatus(file->parameters, file->record, file->status, file->message);
    }
}

// The last batch is usually short of both limits, so nothing else would save it.
void MPTextFileSaver::InputEnded() { SaveBatch(); }

void MPTextFileSaver::PassOnWithStatus(CFDictionaryRef parameters, CFDictionaryRef record, OSStatus status,
                                       CFStringRef message) {
    if (status == noErr) {
        PassOn(parameters, record);
        return;
    }
    // The error record replaces the original for the next stage; message may be null when the
    // status says enough.
    ObjectRef<CFDictionaryRef> failed = Adopt(CreateRecordWithError(record, status, message));
    PassOn(parameters, failed);
}

// Saves one file outside a batch, as the asking and leave-open modes need. The main-thread step
// comes first because it decides whether there is anything left for the task to write.
OSStatus MPTextFileSaver::SaveFile(CFDictionaryRef record, CFDictionaryRef source, CFStringRef* message) {
    FileWork work;
    work.mode = saveMode;
    work.url = Adopt(CopySourceFileURL(source));
    if (!work.url)
        return kUnknownSourceTypeErr;
    work.text = static_cast<CFStringRef>(
        CFDictionaryGetValueOfType(record, kPipelineTextContentsKey, CFStringGetTypeID()));
    work.encoding = static_cast<UInt32>(CFDictionaryGetSInt32(record, kPipelineTextEncodingKey, kNoEncodingCode));
    work.lineEnds = CFDictionaryGetSInt32(record, kPipelineTextLineEndsKey, 0);
    work.stage = this;
    CallOnMainThreadAndWait(FileStepOnMainThread, &work);
    // With writeOnTask false the main thread has finished the job: the document was saved, the
    // file was left open, or the user declined.
    if (work.status != noErr || !work.writeOnTask)
        return work.status;
    const OSStatus written = WriteFileOnTask(work, record, message);
    // Shows the changes so they are not lost, but the status returned is still that of the failed
    // write.
    if (written != noErr)
        ShowWithChanges(work);
    return written;
}

void MPTextFileSaver::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
    NSAutoreleasePool pool;
    auto* source = record ? static_cast<CFDictionaryRef>(
                                CFDictionaryGetValueOfType(record, kPipelineSourceDataKey, CFDictionaryGetTypeID()))
                          : nullptr;
    CFStringRef type = source ? CFDictionaryGetString(source, kSourceDataTypeKey) : nullptr;
    // A null record, one with an error and one without the changed mark all count as unchanged and
    // go straight on.
    const bool changed = record && !RecordHasError(record) &&
                         CFDictionaryGetBoolean(record, kPipelineContentsChangedKey, false);
    // Only files in save mode are held back. Once the run is cancelled they take the path below
    // instead, where they get userCanceledErr.
    if (changed && saveMode == kSaveModeSave && type && CFEqual(type, kSourceTypeFSRef) && !IsCancelled()) {
        AddToBatch(parameters, record, source);
        return;
    }
    if (!changed) {  // nothing to put back: on at once, also past the files held back
        PassOn(parameters, record);
        return;
    }
    SaveBatch();  // the files held back are saved before anything else is put back
    auto* text = static_cast<CFStringRef>(
        CFDictionaryGetValueOfType(record, kPipelineTextContentsKey, CFStringGetTypeID()));
    CFStringRef message = nullptr;
    OSStatus status = noErr;
    try {
        if (IsCancelled()) {
            status = userCanceledErr;
        } else if (!type) {
            status = kUnknownSourceTypeErr;
        } else if (CFEqual(type, kSourceTypeFSRef)) {
            status = SaveFile(record, source, &message);
        } else if (CFEqual(type, kSourceTypeDocument)) {
            auto* document = SourceDataObject<CTextDocument>(source);
            if (!document) {
                status = kUnknownSourceTypeErr;
            } else {
                // The work lives on this stack and borrows the text from the record, which is
                // sound because the call waits until the main thread is done with it.
                ContainerWork work{document, nullptr, text,
                                   static_cast<UInt32>(CFDictionaryGetSInt32(record, kPipelineTextEncodingKey,
                                                                             kNoEncodingCode)),
                                   CFDictionaryGetSInt32(record, kPipelineTextLineEndsKey, 0), noErr};
                status = CallOnMainThreadAndWait(UpdateDocumentOnMainThread, &work);
            }
        } else if (CFEqual(type, kSourceTypeWindow)) {
            auto* window = SourceDataObject<CWindow>(source);
            if (!window) {
                status = kUnknownSourceTypeErr;
            } else {
                ContainerWork work{nullptr, nullptr, text,
                                   static_cast<UInt32>(CFDictionaryGetSInt32(record, kPipelineTextEncodingKey,
                                                                             kNoEncodingCode)),
                                   CFDictionaryGetSInt32(record, kPipelineTextLineEndsKey, 0), noErr};
                work.window = window;
                status = CallOnMainThreadAndWait(UpdateWindowOnMainThread, &work);
            }
        } else if (CFEqual(type, kSourceTypeAEText)) {
            auto* object = SourceDataObject<CAEText>(source);
            if (!object) {
                status = kUnknownSourceTypeErr;
            } else {
                // Given no encoding and no line-break style, as the update of a text object reads
                // neither.
                ContainerWork work{nullptr, object, text, kNoEncodingCode, 0, noErr};
                status = CallOnMainThreadAndWait(UpdateTextObjectOnMainThread, &work);
            }
        } else if (CFEqual(type, kSourceTypeString)) {
            // A plain string has no place to write back to, so its change ends as an error and not
            // as a silent success.
            status = kStringSourceNotWritableErr;
        } else if (CFEqual(type, kSourceTypeURL)) {
            auto* url = static_cast<CFURLRef>(CFDictionaryGetValueOfType(source, kSourceDataRefKey, CFURLGetTypeID()));
            // Both cases end in an error; the test only separates a URL into a zip archive, which
            // gets an explanation, from any other URL.
            if (!url || !URLIsZipFileURL(url)) {
                status = kNotArchiveEntryErr;
            } else {
                message = Words("Changes to an entry of a zip archive are not written back into the archive; the "
                                "archive was left as it is.");
                status = kArchiveEntryNotWritableErr;
            }
        } else {
            status = kUnknownSourceTypeErr;
        }
    } catch (...) {
        status = StatusOfException(std::current_exception());
    }
    // Takes over the message whichever branch made it, so it is released after the record has been
    // passed on.
    ObjectRef<CFStringRef> words = Adopt(message);
    PassOnWithStatus(parameters, record, status, words);
}
