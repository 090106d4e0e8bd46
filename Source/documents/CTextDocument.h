#pragma once
// CTextDocument: a document whose contents are text: its encoding, its save
// format (the file kind in the low bits, compression in bits 16-23: 0 none,
// 1 gzip, 2 bzip2) and its line-break style (0 CR, 1 LF, 2 CRLF, 3 Unicode
// separators). The text lives in a CTextStorage with LF breaks only.
//
// Reading goes through the text-file reader into a new storage; saving turns
// the LF breaks into the document's style, checks that the encoding can hold
// every character (kTECUnmappableElementErr otherwise, and nothing is written), and replaces the
// file in one step. A reload (revert, reopening in another encoding) is
// announced by "TextDocumentWillReload" (parameter: the new text; a file's
// text is lent for the broadcast only, copy it to keep it) and
// "TextDocumentDidReload".
//
// A file read with mixed line breaks or NUL characters is not rewritten in
// one style unasked: its first save asks whether to make the breaks uniform
// or keep them (each untouched line's break written back as it was, new
// breaks in the style); Cancel writes nothing and the save answers userCanceledErr. A
// script's save ('core'/'save') answers with its 'savo' instead ('yes '
// uniform, 'no  ' keep; 'ask ' asks). The answer holds for the document.

#include "HIToolbox/Menus.h"
#include "documents/CDocument.h"
#include "documents/OriginalLineBreaks.h"
#include "documents/TextFileReader.h"
#include "documents/TextFileWriter.h"
#include "foundation/DocumentTextServices.h"
#include "foundation/ObjectRef.h"

class DocumentTextView;


class CTextDocument : public CDocument {
public:
    static SmartPtr<CTextDocument> New();

    // The encoding found when reading, or set: a converter number or a pseudo-encoding.
    UInt32 GetTextEncoding() const { return fTextEncoding; }
    // Sets the encoding (a Unicode pseudo-encoding also sets the save
    // format's Unicode form); with notify, marks the document changed and
    // broadcasts "DocumentDidChangeTextEncoding".
    void SetTextEncoding(UInt32 encoding, bool notify);
    UInt32 GetSaveFormat() const { return fSaveFormat; }
    void SetSaveFormat(UInt32 format);
    int GetCompression() const { return int((fSaveFormat >> kTextFileCompressionShift) & 0xFF); }
    // Low byte 1 UTF-16 BE, 2 UTF-16 LE, 3 UTF-8, 4 other; +0x100 with a byte-order mark.
    UInt32 GetUnicodeForm() const;
    int GetLineBreakStyle() const { return fLineBreakStyle; }
    void SetLineBreakStyle(int style);
    OSType GetFileTypeForFormat(UInt32 format) const;
    // What the last read reported (line-break counts, NULs, ...).
    const TextFileReadAccount& GetReadAccount() const { return fReadAccount; }
    // How the breaks of a file read with mixed breaks or NULs are written:
    // not asked yet, all in the document's style, or as they were read.
    enum class LineBreakWriting { undecided, uniform, asRead };
    LineBreakWriting GetLineBreakWriting() const { return fLineBreakWriting; }

    // The encoding the next read uses (127 detects).
    void SetRequestedReadEncoding(UInt32 encoding) { fRequestedReadEncoding = encoding; }
    // Reads the document's file again in the encoding; clean documents with a file only (paramErr otherwise).
    OSStatus ReopenWithEncoding(UInt32 encoding);
    // The encodings menu of text documents: the items after afterItem are
    // replaced by the enabled encodings (those of the hide list, ended by
    // 0xFFFF, left out; null for none), each with the command; the current
    // encoding is checked. paramErr for a null menu.
    static OSStatus BuildTextEncodingsMenu(MenuRef menu, MenuItemIndex afterItem, MenuCommand command,
                                           UInt32 current, const UInt32* hide);
    // The encoding a chosen item of that menu names; false for another item.
    static bool GetChosenMenuEncoding(MenuRef menu, MenuItemIndex item, UInt32* outEncoding);
    // Replaces the text, announced as a reload.
    OSErr ReloadText(CFStringRef text);
    // The same with a text read for the storage to take over (length units
    // in a malloc block of capacity units).
    OSErr ReloadAdoptedText(TextUnitBlock text, SInt32 length, SInt32 capacity);

    // The state kept for the file (settings, selection, folds), read when
    // the document was opened, handed to a view when it shows the document:
    // DocumentTextView::ApplyDocumentState, with the EditorConfig settings of
    // the file's location. Markers go straight into the text.
    void ApplyStoredStateToView(DocumentTextView* view);
    bool HasStoredState() const { return bool(fStoredState); }
    // A document opened from a file without a language takes the one its
    // file name maps to (none when no language claims the name).
    void TakeLanguageOfFileName();
    // Stores the view's state and the markers for the file (when
    // "SaveDocumentState" is on); done after every save and at the close.
    void StoreDocumentState();

    void SetActiveView(DocumentTextView* view) { fActiveView = view; }
    DocumentTextView* GetActiveView() const { return fActiveView; }

    void OpenFromFile(AEFileRecord& file, TAEServerEvent* event) override;
    void RestoreFromAutoSaveRecord(const AutoSaveRecord& record, CFStringRef identifier) override;
    void ReadFileContents(const AEFileRecord& file) override;
    void DidWriteFile(AEFileRecord& file, bool wasUntitled) override;
    // The view's state is kept for the file when the document closes, saved or not.
    void WillClose() override { StoreDocumentState(); }
    // Asks how to write the line breaks first when that is due (userCanceledErr when the
    // answer is Cancel: nothing written).
    OSStatus WriteToFile(AEFileRecord& file) override;
    OSStatus WriteDataFork(AEFileRecord& file) override;
    // A script's save answers the line-break question with its 'savo'.
    bool Save(AEFileRecord* file, TAEServerEvent* event) override;
    bool RevertsWithoutAsking() override { return true; }

    // Save options and scripting properties: 'ptxe' (the encoding, 'long')
    // and 'LinB' (line breaks: 'CR  ', 'LF  ', 'CRLF'; 'null' for Unicode separators).
    void GetSaveOptions(AERecord& options) override;
    void ApplySaveOptions(const AERecord& options) override;
    DescType GetPropertyData(DescType prop, CAEDesc& out, DescType desired, AEFlags flags, void* context,
                             AETypeList* requested) override;
    bool SetProperty(DescType prop, const AEDesc& value, AEFlags flags, void* context) override;
    // 'pcnt': the document's whole text, read and written as the text of its
    // window is (a new document made with contents takes them this way).
    SmartPtr<AEValue> GetProperty(DescType prop, AEFlags flags, void* context, AETypeList* requested) override;

    bool IsKindOfClass(DescType cls) override;
    DescType GetClass() override;

protected:
    CTextDocument();
    ~CTextDocument() override;
    void Initialize() override;
    void ReloadFromFile() override;
    bool FillAutoSaveRecord(AutoSaveRecord& record) override;
    // The markers in their stored form (+1), null when there are none.
    CFArrayRef CopyStoredMarkers() const;
    // Adds stored markers that fit the text.
    void AddStoredMarkers(CFArrayRef markers);

private:
    // 0, or userCanceledErr when the user cancels the line-break question.
    OSStatus DecideLineBreakWriting();
    // The LF text with the breaks the save writes.
    std::u16string TextWithLineBreaksToWrite(std::u16string_view text) const;

    UInt32 fTextEncoding = kPseudoEncodingForUTF8;
    UInt32 fSaveFormat = kTextFileKindUTF8;
    int fLineBreakStyle = kLineBreakStyleLF;
    UInt32 fRequestedReadEncoding = kDetectTextEncoding;
    TextFileReadAccount fReadAccount;
    OriginalLineBreaks fOriginalLineBreaks;
    LineBreakWriting fLineBreakWriting = LineBreakWriting::undecided;
    LineBreakWriting fScriptedLineBreakWriting = LineBreakWriting::undecided;  // during a script's save
    DocumentTextView* fActiveView = nullptr;
    ObjectRef<CFDictionaryRef> fStoredState;
    ObjectRef<CFArrayRef> fStoredSelection;
    ObjectRef<CFArrayRef> fStoredFolds;

    static constexpr UInt32 kPseudoEncodingForUTF8 = '08nb';
};

// Installs the documents' answers for the text storages and the reader
// (locked documents refuse changes, edits mark their documents dirty); run
// once by the first document made.
void InstallDocumentLinks();
