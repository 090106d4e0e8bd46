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

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr OSType kTextDocumentClass = 'TxtD';
constexpr UInt32 kNoEncodingCode = 0xFFFF;
const CFStringRef kSaveModeKey = CFSTR("SaveMode");
const CFStringRef kUndoName = CFSTR("Text Factory");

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
    if (text) {
        DocumentTextView* view = document->GetActiveView();
        CTextStorage* storage = view ? view->GetTextStorage() : document->GetTextStorage();
        SmartPtr<CAEText> whole = CAEText::Create(storage, view, kAETextClassText, 1);
        if (!whole)
            return paramErr;
        if (OSErr err = whole->ReplaceText(kUndoName, text))
            return err;
        if (auto* textView = dynamic_cast<CTextView*>(view))
            textView->SetSelection(0, 0, 0, true, false);
    }
    if (encoding != kNoEncodingCode)
        document->SetTextEncoding(encoding, false);
    if (lineEnds >= kLineBreakStyleCR && lineEnds <= kLineBreakStyleCRLF)
        document->SetLineBreakStyle(lineEnds);
    if (text || markChanged)
        document->SetDirty(true);
    return noErr;
}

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
    default:
        return SaveConfirmAnswer::leaveOpen;
    }
}

// What the main-thread step of a file needs, and what it answers.
struct MPTextFileSaver::FileWork {
    OSType mode = 0;
    ObjectRef<CFURLRef> url;
    CFStringRef text = nullptr;  // the record's, or null
    UInt32 encoding = kNoEncodingCode;
    SInt32 lineEnds = 0;
    MPTextFileSaver* stage = nullptr;  // whose run a Cancel answer stops
    bool writeOnTask = false;
    OSStatus status = noErr;
};

namespace {

using FileWork = MPTextFileSaver::FileWork;

// The file shown in a window with the changes, unsaved.
OSStatus LeaveOpen(FileWork& work) {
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
    return document->Save(nullptr, nullptr) ? OSStatus(noErr) : OSStatus(userCanceledErr);
}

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
        default:
            switch (AskToSaveChangedFile(work.url)) {
            case SaveConfirmAnswer::save:
                work.status = SaveThroughDocument(work);
                break;
            case SaveConfirmAnswer::cancel:
                work.stage->Cancel();
                work.status = LeaveOpen(work);
                break;
            case SaveConfirmAnswer::dontSave:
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
        work.status = work.text ? work.textObject->ReplaceText(kUndoName, work.text) : noErr;
    } catch (...) {
        work.status = StatusOfException(std::current_exception());
    }
    return work.status;
}

bool GetReadStamp(CFDictionaryRef record, FileReadStamp* stamp) {
    CFDataRef data = CFDictionaryGetData(record, kPipelineFileReadStampKey);
    if (!data || CFDataGetLength(data) != static_cast<CFIndex>(sizeof(FileReadStamp)))
        return false;
    CFDataGetBytes(data, CFRangeMake(0, sizeof *stamp), reinterpret_cast<UInt8*>(stamp));
    return true;
}

bool PathOfURL(CFURLRef url, std::string* path) {
    char buffer[PATH_MAX];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer))
        return false;
    *path = buffer;
    return true;
}

CFStringRef Words(const char* text) { return CFStringCreateWithUTF8(text); }

}  // namespace

MPTextFileSaver::MPTextFileSaver(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                 MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag)
    : MPTransformTask(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag) {
    CFStringRef mode = arguments ? CFDictionaryGetString(arguments, kSaveModeKey) : nullptr;
    if (mode && CFStringGetLength(mode) == 4) {
        for (CFIndex i = 0; i < 4; ++i)
            saveMode = (saveMode << 8) | (CFStringGetCharacterAtIndex(mode, i) & 0xFF);
    }
}

MPTransformTask* MPTextFileSaver::Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                         MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag) {
    return new (std::nothrow) MPTextFileSaver(arguments, uniqueID, statusQueue, terminationQueue, taskFlags, cancelFlag);
}

OSStatus MPTextFileSaver::ShowWithChanges(FileWork& work) {
    const OSType mode = work.mode;
    work.mode = kSaveModeLeaveOpen;
    work.writeOnTask = false;
    const OSStatus shown = CallOnMainThreadAndWait(FileStepOnMainThread, &work);
    work.mode = mode;
    return shown;
}

OSStatus MPTextFileSaver::WriteFileOnTask(FileWork& work, CFDictionaryRef record, CFStringRef* message) {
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
        if (provisionalFound && static_cast<UInt32>(provisional) == encoding) {
            if (OSStatus err = ResolveProvisionalEncoding(work.url, stamp, &encoding, &kind))
                return err;
        } else if (!stamp.MatchesFileAt(path.c_str())) {
            return kFileChangedSinceReadErr;
        }
    }
    const long length = CFStringGetLength(work.text);
    StCountedMemory counted(8 * static_cast<SInt64>(length));
    std::vector<UniChar> characters(static_cast<size_t>(length));
    CFStringGetCharacters(work.text, CFRangeMake(0, length), characters.data());
    UInt32 convertedLength = 0;
    OSStatus err = noErr;
    ObjectRef<CFDataRef> converted = Adopt(ConvertLineBreaksToData(
        characters.data(), static_cast<UInt32>(length),
        work.lineEnds >= kLineBreakStyleCR && work.lineEnds <= kLineBreakStyleUnicode ? work.lineEnds
                                                                                       : kLineBreakStyleLF,
        &convertedLength, &err));
    if (!converted)
        return err != noErr ? err : OSStatus(memFullErr);
    characters.clear();
    characters.shrink_to_fit();
    const auto* units = reinterpret_cast<const UniChar*>(CFDataGetBytePtr(converted));
    TextFileConversionRecord conversion;
    const UInt32 format = static_cast<UInt32>(kind);
    err = CheckTextFileConversion(units, static_cast<long>(convertedLength), format, nullptr, encoding, &conversion);
    if (err == kTECUnmappableElementErr) {
        *message = Words("The file\u2019s encoding cannot hold every character of the new text; the file was left "
                         "as it is and shown with the changes instead.");
        return kUnrepresentableTextErr;
    }
    if (err != noErr)
        return err;
    // Checked again just before the write, which replaces the file whole.
    if (stamp.IsSet() && !stamp.MatchesFileAt(path.c_str()))
        return kFileChangedSinceReadErr;
    err = WriteTextToURL(units, static_cast<long>(convertedLength), format, work.url, encoding);
    if (err != noErr)
        return err;
    FSRef written;
    if (CFURLGetFSRef(work.url, &written))
        UpdateTextEncodingAttributeAfterWrite(&written, format, encoding);
    return noErr;
}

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
    if (work.status != noErr || !work.writeOnTask)
        return work.status;
    const OSStatus written = WriteFileOnTask(work, record, message);
    if (written != noErr)
        ShowWithChanges(work);
    return written;
}

void MPTextFileSaver::ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef, CFDictionaryRef record) {
    if (!record || RecordHasError(record) || !CFDictionaryGetBoolean(record, kPipelineContentsChangedKey, false)) {
        PassOn(parameters, record);
        return;
    }
    NSAutoreleasePool pool;
    auto* source = static_cast<CFDictionaryRef>(
        CFDictionaryGetValueOfType(record, kPipelineSourceDataKey, CFDictionaryGetTypeID()));
    CFStringRef type = source ? CFDictionaryGetString(source, kSourceDataTypeKey) : nullptr;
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
                ContainerWork work{nullptr, object, text, kNoEncodingCode, 0, noErr};
                status = CallOnMainThreadAndWait(UpdateTextObjectOnMainThread, &work);
            }
        } else if (CFEqual(type, kSourceTypeString)) {
            status = kStringSourceNotWritableErr;
        } else if (CFEqual(type, kSourceTypeURL)) {
            auto* url = static_cast<CFURLRef>(CFDictionaryGetValueOfType(source, kSourceDataRefKey, CFURLGetTypeID()));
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
    ObjectRef<CFStringRef> words = Adopt(message);
    if (status == noErr) {
        PassOn(parameters, record);
        return;
    }
    ObjectRef<CFDictionaryRef> failed = Adopt(CreateRecordWithError(record, status, words));
    PassOn(parameters, failed);
}
