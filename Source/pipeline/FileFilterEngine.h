#pragma once
// FileFilterEngine: the stage between the folder scanner and the text-file
// reader. It lets through only records whose file is a plain regular file,
// not compressed when compressed files are left out ("SearchCompressedFiles"
// false), looking like text when only text files are wanted
// ("TextFilesOnly"), and matching the user's file filter when the run has
// one ("FilterInstancePtr": the address of a CFileFilter, as a number or a
// pointer value, owned by the run's builder and only read here). Records it
// refuses are dropped without trace; error records and sources of any other
// type pass untouched; a filter's error counts as no match.
//
// "TextFilesOnly" defaults to false for file sources and true for URL
// sources (archive members). A URL source with "TextFilesOnly" off is judged
// by the file filter alone, as a file source is.

#include "pipeline/MPTransformTask.h"

class CFileFilter;

class FileFilterEngine : public MPTransformTask {
public:
    using MPTransformTask::MPTransformTask;
    static MPTransformTask* Create(CFDictionaryRef arguments, CFStringRef uniqueID, MPQueueID statusQueue,
                                   MPQueueID terminationQueue, SInt32 taskFlags, volatile UInt8* cancelFlag);

    void ProcessRecord(CFDictionaryRef parameters, CFDictionaryRef stageParameters, CFDictionaryRef record) override;

    static bool FilterFileSource(const FSRef* ref, CFURLRef location, CFDictionaryRef properties,
                                 CFDictionaryRef parameters);
    static bool FilterURLSource(CFURLRef url, CFDictionaryRef parameters);
};

// The run's file filter ("FilterInstancePtr"), or null.
CFileFilter* FileFilterOfParameters(CFDictionaryRef parameters);
