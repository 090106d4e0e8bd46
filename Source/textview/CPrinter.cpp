#include "textview/CPrinter.h"

#include "Runtime/ModalAnswers.h"
#include "foundation/ObjectRef.h"
#include "windows/CView.h"
#include "windows/WindowPrinting.h"

namespace {

constexpr AEKeyword kPrintSelectionOnlyKey = 'OSel';

bool ReadsTrue(const AERecord* options, AEKeyword key) {
    Boolean value = false;
    DescType type = 0;
    Size size = 0;
    return options && AEGetKeyPtr(options, key, typeBoolean, &type, &value, sizeof value, &size) == noErr && value;
}

// Restores a flag and frees a descriptor when the job ends, however it ends.
class StPrintJob {
public:
    StPrintJob(bool& flag, AEDesc& specifier) : fFlag(flag), fSpecifier(specifier) {}
    ~StPrintJob() {
        fFlag = false;
        AEDisposeDesc(&fSpecifier);
    }
    StPrintJob(const StPrintJob&) = delete;
    StPrintJob& operator=(const StPrintJob&) = delete;

private:
    bool& fFlag;
    AEDesc& fSpecifier;
};

}  // namespace

CPrinter::CPrinter() = default;

CPrinter::~CPrinter() {
    if (fPageFormat)
        PMRelease(fPageFormat);
    if (fPrintSettings)
        PMRelease(fPrintSettings);
    AEDisposeDesc(&fSpecifier);
}

OSStatus CPrinter::PageSetup() {
    if (fPageFormat)
        return noErr;
    return PMCreatePageFormat(&fPageFormat);
}

OSStatus CPrinter::PrintPages(PMPrintSession, PMPageFormat) { return errAENoSuchObject; }

CFStringRef CPrinter::CopyTitle() {
    WindowRef window = GetSheetWindow();
    CFStringRef title = nullptr;
    if (!window || CopyWindowTitleAsCFString(window, &title) != noErr)
        return nullptr;
    return title;
}

CFURLRef CPrinter::CopyLastOutputURL() const {
    return fLastOutput ? static_cast<CFURLRef>(CFRetain(fLastOutput)) : nullptr;
}

OSStatus CPrinter::Print(SInt32 copies, const AEDesc* specifier, const AERecord* options) {
    if (copies < 1)
        return paramErr;
    if (!PMPrinterIsAvailable())
        return kPMNoDefaultPrinter;
    if (OSStatus status = PageSetup())
        return status;
    if (!fPrintSettings)
        if (OSStatus status = PMCreatePrintSettings(&fPrintSettings))
            return status;
    StPrintJob job(fSelectionOnly, fSpecifier);
    if (specifier)
        if (OSErr err = AEDuplicateDesc(specifier, &fSpecifier))
            return err;
    fSelectionOnly = ReadsTrue(options, kPrintSelectionOnlyKey);
    PMPrintSession session = nullptr;
    if (OSStatus status = PMCreateSession(&session))
        return status;
    const OSStatus status = RunJob(session, copies);
    CFURLRef output = nullptr;
    PMSessionCopyOutputURL(session, &output);
    fLastOutput = Adopt(output);
    PMRelease(session);
    return status;
}

OSStatus CPrinter::RunJob(PMPrintSession session, SInt32 copies) {
    if (OSStatus status = PMSetCopies(fPrintSettings, UInt32(copies), false))
        return status;
    if (auto title = Adopt(CopyTitle()))
        PMPrintSettingsSetJobName(fPrintSettings, title);
    if (OSStatus status = PMSessionBeginCGDocumentNoDialog(session, fPrintSettings, fPageFormat))
        return status;
    const OSStatus pages = PrintPages(session, fPageFormat);
    const OSStatus ended = PMSessionEndDocumentNoDialog(session);
    return pages != noErr ? pages : ended;
}

OSStatus CPrinter::PrintWithDialog(bool showDialog) {
    if (showDialog) {
        ModalQuestion question;
        question.kind = ModalQuestion::Kind::sheet;
        question.title = "Print";
        if (auto title = Adopt(CopyTitle()))
            question.informativeText = CFStringGetUTF8(title);
        question.buttons = {"Print", "Cancel"};
        question.defaultButton = 0;
        question.cancelButton = 1;
        if (AskModalQuestion(question) != 0)
            return userCanceledErr;
    }
    return Print(1, nullptr, nullptr);
}

// --- The windows' printing ----------------------------------------------------------------

namespace {

class CPrinterWindowPrinting : public WindowPrinting {
public:
    bool IsPrintingAvailable() override { return CPrinter::IsPrintingAvailable(); }
    CPrinter* GetPrinter(CView* view) override { return dynamic_cast<CPrinter*>(view); }
    OSStatus PageSetup(CPrinter* printer) override { return printer->PageSetup(); }
    OSStatus Print(CPrinter* printer, SInt32 copies, const AEDesc* specifier, const AERecord* options) override {
        return printer->Print(copies, specifier, options);
    }
    OSStatus PrintWithDialog(CPrinter* printer, bool showDialog) override {
        return printer->PrintWithDialog(showDialog);
    }
};

}  // namespace

void InstallWindowPrinting() {
    static CPrinterWindowPrinting printing;
    SetWindowPrinting(&printing);
}
