#pragma once
// The files named on the command line, before the application exists: those
// that cannot be opened at all are told on standard error and, once the
// application runs, in an alert; when another instance of ours already
// serves the event socket, it is handed the files and this process ends.
// Main thread, between the platform runtime's start and the run.

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFString.h"

#include <optional>
#include <string>
#include <vector>

// Why the path cannot be opened as a document, as the end of a sentence
// ("there is no such file or folder"); empty when it names something that the
// open request may take.
std::string ReasonPathCannotBeOpened(const std::string& path);

// Adds the path (relative ones against the working folder) to the list as an
// absolute file URL descriptor ('furl'); the status of the first step that fails.
OSErr AppendFileURLOfPath(const std::string& path, AEDescList* list);

// Whether the argument is a URL rather than a path: "scheme://..." with a
// scheme of two or more letters, digits, "+", "-" or "." starting with a
// letter, or "editor:...".
bool LooksLikeURL(const std::string& argument);
// A 'GURL' event's direct object: a list of the URLs as UTF-8 texts.
OSErr MakeURLList(const std::vector<std::string>& urls, AEDescList* list);

struct LaunchFiles {
    std::vector<std::string> toOpen;
    // Arguments that are URLs and name nothing on disk, handed over with 'GURL'.
    std::vector<std::string> urls;
    // One sentence per file left out: “<path>” could not be opened: <reason>.
    std::vector<std::string> problems;
};
LaunchFiles SortLaunchFiles(const std::vector<std::string>& paths);

// Writes each problem on standard error, prefixed with the program's name.
void PrintLaunchProblems(const LaunchFiles& files);
// Queues one alert for the problems, shown once the run has started; nothing without any.
void QueueLaunchProblemsAlert(const LaunchFiles& files);

// When another process of ours serves the identifier: sends it 'aevt'/'odoc'
// with the files (as absolute file URLs), then 'GURL'/'GURL' with the URLs,
// or 'aevt'/'rapp' without either, waits for each answer and answers this process's exit status (0 done, 1 when the
// other instance reported a failure, which is written on standard error in
// words). Nothing (no value) when no other instance serves it.
std::optional<int> HandFilesToRunningInstance(CFStringRef identifier, const std::vector<std::string>& paths,
                                              const std::vector<std::string>& urls = {});
