#pragma once
// MPTextFileSaver: the stage that puts changed text back where it came
// from: a file, the open document that shows it, a scriptable text object.
// Only records with "ContentsChanged" true are touched; every record goes
// on (a copy with "ErrorData" when putting it back failed).
//
// Files follow the save mode, read once from the stage's arguments
// ("SaveMode"): 'yes ' saves every changed file; 'no  ' writes nothing and
// leaves each changed file open in a window with its changes; anything
// else asks for each file (Save, Cancel, Leave Open, Don't Save). Cancel
// stops the run (the pipeline's cancel flag) and leaves that file open with
// its changes; Don't Save drops this file's changes.
//
// What touches documents, windows and the question runs on the main thread
// (CallOnMainThreadAndWait); the stage's task waits meanwhile. A file open
// in a document is changed through it (one undoable change "Text Factory")
// and saved by the document's own save. A file not open is written on the
// task by the documents' text-file writer in the form it was read in
// (encoding, byte-order mark, compression, line breaks), which replaces it
// whole only once the new bytes are complete and keeps its mode. Before
// that the file must still be the one read (kFileChangedSinceReadErr
// otherwise), the text must have been read whole and without loss, and
// every character must be representable (kUnrepresentableTextErr
// otherwise); when the write cannot go ahead the file is left as it is and
// shown in a window with the changes instead. The text-encoding attribute
// is updated after a write as the extended-attribute policy allows.
//
// In the save mode 'yes ' the files are saved in batches (a few dozen files,
// or some megabytes of text): one main-thread step decides for the whole
// batch which files are open in documents, the others' new bytes go to
// temporary files, are flushed together (the disk is waited for about once
// per batch rather than once per file), renamed over the files, and each
// folder is flushed once. A crash can lose the renames of the last batch (its
// files then hold their old contents, whole), never a file's bytes. A run
// cancelled before a batch's renames leaves every file of it as it was.
//
// Once the run is cancelled no later record is written anywhere (they go on
// with userCanceledErr, which nobody reports), so every file not yet
// written stays as it was. An open document ("DocumentObjectRef", or the
// document a "WindowObjectRef" window's focus view shows) is changed and
// marked changed but never saved. Statuses besides those above:
// kUnknownSourceTypeErr, kStringSourceNotWritableErr, kNotArchiveEntryErr,
// kArchiveEntryNotWritableErr (entries of zip archives are not written
// back: the archive is left as it is), paramErr for a changed file whose
// text is not at hand, and those of the writer and the document's save.

#include "pipeline/MPTransformTask.h"

#include <memory>
#include <vector>

enum : OSStatus {
    kUnrepresentableTextErr = 13401,      // the file's encoding cannot hold a character of the text
    kStringSourceNotWritableErr = 13706,  // a string source has nowhere to go back to
    kArchiveEntryNotWritableErr = 13723,  // changes to an entry of a zip archive are not written back
};

// The save modes.
enum : OSType {
    kSaveModeSave = 'yes ',
    kSaveModeLeaveOpen = 'no  ',
    kSaveModeAsk = 'ask ',
};

// The confirm question's answers.
enum class SaveConfirmAnswer { save, cancel, leaveOpen, dontSave };

class MPTextFileSaver : public MPTransformTask {
public:
    MPTextFileSaver(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                    MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);
    ~MPTextFileSaver() override;
    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters,
                       CFDictionaryRef record) override;
    void InputEnded() override;
    OSType GetSaveMode() const { return saveMode; }

    struct FileWork;
    struct BatchedFile;

private:
    OSStatus PrepareFileWrite(FileWork& work, CFDictionaryRef record, std::vector<UniChar>* units, UInt32* format,
                              UInt32* encoding, CFStringRef* message);
    void AddToBatch(CFDictionaryRef parameters, CFDictionaryRef record, CFDictionaryRef source);
    void SaveBatch();
    void WriteBatchedFile(BatchedFile& file);
    void WriteBatchedFiles(const std::vector<BatchedFile*>& files);
    void PassOnWithStatus(CFDictionaryRef parameters, CFDictionaryRef record, OSStatus status, CFStringRef message);

    OSStatus SaveFile(CFDictionaryRef record, CFDictionaryRef source, CFStringRef* message);
    OSStatus WriteFileOnTask(FileWork& work, CFDictionaryRef record, CFStringRef* message);
    OSStatus ShowWithChanges(FileWork& work);

    OSType saveMode = 0;
    std::vector<std::unique_ptr<BatchedFile>> batch;
    SInt64 batchTextUnits = 0;
};

// Asks whether to save the changed file (main thread): "Save" (the
// default), "Cancel", "Leave Open" or "Don't Save"; a dismissed question
// leaves the file open.
SaveConfirmAnswer AskToSaveChangedFile(CFURLRef file);
