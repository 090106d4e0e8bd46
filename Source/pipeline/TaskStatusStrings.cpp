/*
 * Supplies the texts shown for batch tasks, searches and text factories, translated where a
 * translation is found and otherwise in the English built in here. An item selects a table row,
 * and the row says where to look and what to fall back on. Placeholders such as %@ and %ld are
 * returned unfilled.
 */
#include "pipeline/TaskStatusStrings.h"

#include "CoreFoundation/CFBundle.h"
#include "foundation/AppIdentity.h"
#include "foundation/CFStringUtilities.h"
#include "foundation/ObjectRef.h"

namespace {

struct TaskStatusText {
    SInt16 listID;   // 0: a localized string of the key
    SInt16 index;
    CFStringRef key;
    CFStringRef english;
};

// The item is used as the row number without a check, so rows must stay in the order of the
// TaskStatusString values. A translation has to keep the argument order of its English: 2006, 18
// takes the number first, 2006, 20 last.
const TaskStatusText& TextOf(TaskStatusString item) {
    static const TaskStatusText kTexts[] = {
        {201, 5, nullptr, CFSTR("@ Batch Status")},
        {203, 8, nullptr, CFSTR("Working on “%@”")},
        {203, 9, nullptr, CFSTR("Completed: %ld")},
        {0, 0, CFSTR("TASK_STATUS_STOP_BUTTON"), CFSTR("Stop")},
        {2006, 7, nullptr, CFSTR("Searching for “%@”")},
        {2006, 17, nullptr, CFSTR("Found one match for “%@”.")},
        {2006, 18, nullptr, CFSTR("Found %ld matches for “%@”.")},
        {2006, 19, nullptr, CFSTR("Replaced “%@” with “%@” in one place.")},
        {2006, 20, nullptr, CFSTR("Replaced “%@” with “%@” in %ld places.")},
        {2014, 1, nullptr, CFSTR("No matches were found.")},
        {2014, 2, nullptr, CFSTR("The text “%@” was not found in any of the files searched.")},
        {2014, 3, nullptr, CFSTR("The pattern “%@” matched nothing in any of the files searched.")},
        {0, 0, CFSTR("EXTRACT_WINDOW_TITLE"), CFSTR("Extracted: %@")},
        {0, 0, CFSTR("MFS_RESULTS_WINDOW_TITLE"), CFSTR("Search Results for “%@”")},
        {2023, 44, nullptr, CFSTR("Text Factory Results %ld")},
        {2006, 21, nullptr, CFSTR("The text factory left %ld message.")},
        {2006, 22, nullptr, CFSTR("The text factory left %ld messages.")},
    };
    return kTexts[item];
}

bool IsEmpty(CFStringRef text) { return !text || CFStringGetLength(text) == 0; }

}  // namespace

CFStringRef CopyTaskStatusString(TaskStatusString item) {
    const TaskStatusText& text = TextOf(item);
    ObjectRef<CFStringRef> found;
    if (text.listID)
        found = Adopt(CFStringCreateFromStringListResource(nullptr, text.listID, text.index));
    else
        found = Adopt(CFBundleCopyLocalizedString(CFBundleGetMainBundle(), text.key, CFSTR(""), nullptr));
    // An answer equal to the key is no translation and must not be shown. The empty test comes
    // first, as it keeps null from CFEqual.
    if (!IsEmpty(found.Get()) && !(text.key && CFEqual(found.Get(), text.key)))
        return CFStringCreateCopy(nullptr, found.Get());
    return CFStringCreateCopy(nullptr, text.english);
}

// The caller owns the new string; the text it is made from is released here.
CFStringRef CopyTaskStatusTitle() {
    auto title = Adopt(CopyTaskStatusString(kTaskStatusTitle));
    return CFStringCreateByInsertingAppName(title.Get());
}
