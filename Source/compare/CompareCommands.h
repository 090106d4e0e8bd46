#pragma once
// The compare request ('Q*lt'/'FDif') and the commands that send it. Every
// comparison the user asks for is one such request: from the compare tool,
// scripts, the compare dialog, the compare-front-documents command and the
// comparisons with the disk file. HandleCompareRequest turns the two items
// into URLs, checks that they can be compared, runs the difference engine
// (two files or documents) or the folder comparison (two folders), and
// hands the result to the differences window through the presenter the
// window installs (SetDiffWindowPresenter). Its reply record says whether
// differences were found ('Dif?'), why no window shows ('DiNR'), and names
// the window ('DifW').
//
// Nothing here changes either side: files are only read.
//
// Main thread.

#include "compare/DiffSourceListNode.h"
#include "compare/DifferenceEngine.h"

#include "CoreFoundation/CFURL.h"
#include "AppleEvents/AEDataModel.h"
#include "foundation/ObjectRef.h"
#include "foundation/SmartPtr.h"

#include <functional>
#include <string>
#include <vector>

class CDocument;
class TAEServerEvent;

// The request and its keys.
enum : AEKeyword {
    kCompareRequestClass = 'Q*lt',
    kCompareRequestID = 'FDif',
    kCompareOldItemKey = 'OldI',
    kCompareFilterKey = 'cflO',
    kCompareForegroundKey = 'Fore',
    kCompareWaitKey = 'Wait',
    kCompareDifferencesFoundKey = 'Dif?',
    kCompareNoResultReasonKey = 'DiNR',
    kCompareWindowKey = 'DifW',
    // Folder switches of 'difO'.
    kCompareTextOnlyKey = 'TxtO',
    kCompareSkipShieldedKey = '(..)',
    kCompareIdenticalKey = 'Iden',
    kCompareFlattenKey = 'Flat',
    kCompareCommonKey = 'Comn',
};

// A request the compare commands cannot carry out (same item; file against folder).
constexpr OSStatus kCompareRequestRefusedErr = -10000;

// What the commands hand to the differences window.
struct DiffPresentation {
    CFURLRef newURL = nullptr;  // file, document or window URL; not retained
    CFURLRef oldURL = nullptr;
    const AEDesc* options = nullptr;  // the 'difO' record, or null
    bool comparingFolders = false;
    // Two files: the records found (the window may use them instead of comparing again).
    const EditRecordList* records = nullptr;
    // The tree the source list shows: for two files a one-pair tree
    // (MakePairTree), for folders the folder comparison's. The window takes it.
    DiffTree tree;
    bool bringToFront = false;
    // The request, when it asked to wait ('Wait'): the window keeps it
    // (SmartPtr) and calls Finish() on it when the window is disposed;
    // the commands have suspended it and put the reply in already.
    SmartPtr<TAEServerEvent> waitingRequest;
    // Work for the window's end (removing temporary copies compared): the
    // window runs each once as it is disposed; a window shown again for the
    // same pair keeps the earlier ones too.
    std::vector<std::function<void()>> whenDisposed;
};

// Shows the result: two files reuse the open window of the same pair in the
// same order (showing the pair again, recomputed) or open a new one; folders
// always open a new one. Puts the window's object specifier into *window.
// noErr, or the status to fail the request with (-108: no window).
using DiffWindowPresenter = OSStatus (*)(DiffPresentation& presentation, AEDesc* window);
void SetDiffWindowPresenter(DiffWindowPresenter presenter);
DiffWindowPresenter GetDiffWindowPresenter();

// The handler of 'Q*lt'/'FDif'. Raises on failure (-43, -1700, -4960,
// -10000 with the message of 2009/1 or 2009/2, -108, the engine's and the
// folder comparison's statuses); without differences it replies 'Dif?'
// false and 'DiNR'.
void HandleCompareRequest(TAEServerEvent& event);

// Loads both items' texts (a file is read as text with its encoding found;
// a window or document URL gives its document's text) and compares them,
// old first. Raises on failure; with requireDifferences and nothing found,
// raises -128 with the message of 2009/5.
void CompareItems(CFURLRef newURL, CFURLRef oldURL, const AEDesc* options, bool requireDifferences,
                  EditRecordList& result);

// Sends the request to this program and waits for the reply. Without
// differences: an alert (2009/4, 2009/5). Failures are shown.
void SendCompareRequest(const AEDesc& newItem, const AEDesc& oldItem, const AEDesc* options);
void SendCompareRequestForFiles(CFURLRef newFile, CFURLRef oldFile, const AEDesc* options);
// The compare dialog's sender: with the file-filter record; a 'DiNR' reply
// is shown as the alert's informative text.
void SendCompareRequestWithFilter(const AEDesc& newItem, const AEDesc& oldItem, const AEDesc* options,
                                  const AEDesc* fileFilter);

// The compare-front-documents command: the two frontmost text windows'
// documents, when they differ.
bool CanCompareFrontDocuments();
void CompareFrontDocuments();
// The later-modified document is the new item; the options come from the
// compare dialog's preferences.
void CompareDocuments(CDocument* first, CDocument* second);

// The 'difO' record of the compare dialog's preferences
// ("DifferencesDialog_..." and "Diff_IgnoreRCSKeywords").
void BuildCompareOptionsFromPreferences(AEDesc* record);

// Compare with the disk file (command 10125) and with an earlier version
// (10121): the other state is copied next to the document's file
// ("name#OnDisk.ext", owner read-only), compared, and the copy removed when
// nothing differs or when the differences window goes. This system
// keeps no earlier versions: the second answers that none are available.
OSStatus CompareWithDiskFile(CDocument* document);
OSStatus CompareWithPreviousVersion(CDocument* document);
// The copy's name for a file name and a suffix ("#OnDisk"): "notes#OnDisk.txt",
// ".profile#OnDisk", "README#OnDisk".
std::string TemporaryCopyName(const std::string& fileName, const char* suffix);
