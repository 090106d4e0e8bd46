/*
 * Writes print jobs as PDF files into a folder and converts print settings to and from Apple-event
 * data. A job starts by finding the folder and opening a file under a name not yet taken. The
 * session then puts a PDF writer on that file, a painter on the writer and, for each page, a
 * drawing context on the painter, and takes them down in the opposite order. The session's own
 * fields decide which calls are accepted and what status the job ends with. Print settings stand
 * apart: a registry of the live ones lets a descriptor find them again by number.
 */
#include "PrintCore/PMPrinting.h"

#include "AppleEvents/AEDataModel.h"
#include "CoreFoundation/CFString.h"
#include "Graphics/CGContextQt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr double kPaperWidth = 612;
constexpr double kPaperHeight = 792;
constexpr double kPrintableInset = 18;
constexpr int kMaximumNameAttempts = 1000;

// Empty means that no folder was set; CurrentPrintPlace then goes on to the environment and after
// it to the documents folder.
std::string& ChosenFolder() {
    static std::string folder;
    return folder;
}

// The folder prints go to, and whether it is still to be made.
struct PrintPlace {
    QString folder;  // empty: printing is not available
    bool toBeMade = false;
};

// The nearest folder at or above path that exists (empty when none does).
QString NearestExistingFolder(const QString& path) {
    QFileInfo info(path);
    while (!info.exists()) {
        const QString above = info.absolutePath();
        // The root is its own parent, which ends the climb when nothing on the way exists.
        if (above == info.absoluteFilePath())
            return QString();
        info = QFileInfo(above);
    }
    return info.absoluteFilePath();
}

bool IsWritableFolder(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isDir() && info.isWritable();
}

// A folder named by PMSetPrintFolder or the environment must exist; the
// user's documents folder is made by the first print when it is missing.
PrintPlace CurrentPrintPlace() {
    QString folder = QString::fromStdString(ChosenFolder());
    if (const char* named = getenv("QUILLET_PRINT_FOLDER"); folder.isEmpty() && named && *named)
        folder = QString::fromUtf8(named);
    // A named folder that cannot be used ends the search with an empty place, so a print does not
    // land in the documents folder unnoticed.
    if (!folder.isEmpty())
        return {IsWritableFolder(folder) ? QFileInfo(folder).absoluteFilePath() : QString()};
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        return {};
    if (QFileInfo::exists(folder))
        return {IsWritableFolder(folder) ? QFileInfo(folder).absoluteFilePath() : QString()};
    // For a missing /home/u/Documents/Prints where only /home/u exists, /home/u is the folder that
    // must be writable.
    if (!IsWritableFolder(NearestExistingFolder(folder)))
        return {};
    return {QFileInfo(folder).absoluteFilePath(), true};
}

// The folder of the next print, made when it is the missing documents folder.
QString PrintFolderMadeIfNeeded() {
    // The place is worked out afresh, so a change since the availability check is noticed. mkpath
    // also succeeds when the folder has appeared in the meantime.
    const PrintPlace place = CurrentPrintPlace();
    if (place.toBeMade && !QDir().mkpath(place.folder))
        return QString();
    return place.folder;
}

// A file name of the job's name: no path separators or control characters.
QString FileStem(CFStringRef jobName) {
    // Trimming comes first, so white space at the ends vanishes while a tab inside the name
    // becomes a dash: " Q1/Q2 " gives "Q1-Q2".
    QString stem = QString::fromStdString(CFStringGetUTF8(jobName)).trimmed();
    for (QChar& c : stem)
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'-';
    // With ".pdf" added, an empty stem or one of dots would make a name that starts with a dot,
    // which Unix tools treat as hidden.
    if (stem.isEmpty() || stem == "." || stem == "..")
        stem = "Untitled";
    return stem;
}

}  // namespace

// Carries no data: the paper size and the inset are constants of this file, so one format
// describes the same page as another.
struct OpaquePMPageFormat : NSObject {
    const char* className() const override { return "PMPageFormat"; }
};

struct OpaquePMPrintSettings;

namespace {

// The live print settings by their reference number ('pset' descriptors).
std::map<UInt32, OpaquePMPrintSettings*>& LiveSettings() {
    // The map does not own its entries. Settings add themselves when constructed and erase
    // themselves when destroyed, so a pointer found here belongs to a living object.
    static std::map<UInt32, OpaquePMPrintSettings*> settings;
    return settings;
}

UInt32 NextReferenceNumber() {
    static UInt32 last = 0;
    // After 4294967295 the counter wraps to 0, which is passed over, as is a number that live
    // settings still hold.
    do
        ++last;
    while (last == 0 || LiveSettings().count(last));
    return last;
}

}  // namespace

struct OpaquePMPrintSettings : NSObject {
    const char* className() const override { return "PMPrintSettings"; }
    OpaquePMPrintSettings() : reference(NextReferenceNumber()) { LiveSettings()[reference] = this; }
    ~OpaquePMPrintSettings() override {
        LiveSettings().erase(reference);
        if (jobName)
            CFRelease(jobName);
    }
    const UInt32 reference;
    UInt32 copies = 1;
    UInt32 firstPage = 1;
    UInt32 lastPage = kPMPrintAllPages;
    // An owned reference, released by the destructor and when another name is set.
    CFStringRef jobName = nullptr;
};

// file is set exactly while a document is open, and context exactly while a page is. error,
// pagesBegun and outputPath outlast the document, so its result can still be asked for; the next
// begin resets them. Releasing a session with an open document finishes the file, but the outcome
// then reaches nobody.
struct OpaquePMPrintSession : NSObject {
    const char* className() const override { return "PMPrintSession"; }
    ~OpaquePMPrintSession() override { EndDocument(); }

    // Writes the last page and the trailer and closes the file; false when
    // any of it failed to reach the file (the buffered rest is written by the
    // close, so only after it is the file's error final).
    bool EndDocument() {
        EndPage();
        bool finished = true;
        // The painter goes before the writer it paints on, and the writer before the file it
        // writes to, because each uses the one below through a bare pointer.
        if (painter && painter->isActive())
            finished = painter->end();
        painter.reset();
        writer.reset();
        if (file) {
            file->close();
            finished = finished && file->error() == QFileDevice::NoError;
            file.reset();
        }
        return finished;
    }
    OSStatus BeginPage() {
        // A call out of order is refused without being recorded in error, so it does not spoil the
        // job.
        if (!writer || context)
            return kPMOutOfScope;
        // Starting the painter opens the PDF's first page, so newPage() is needed only from the
        // second page on. pagesBegun rises only on success; after a failed first page the next
        // call therefore starts the painter again.
        if (pagesBegun == 0) {
            painter = std::make_unique<QPainter>();
            if (!painter->begin(writer.get()))
                return error = kPMGeneralError;
        } else if (!writer->newPage()) {
            return error = kPMGeneralError;
        }
        ++pagesBegun;
        context = CGContextCreateWithQPainter(painter.get());
        return noErr;
    }
    void EndPage() {
        if (context) {
            CGContextRelease(context);
            context = nullptr;
        }
    }

    std::unique_ptr<QFile> file;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    CGContextRef context = nullptr;
    int pagesBegun = 0;
    OSStatus error = noErr;
    QString outputPath;
};

OSStatus PMSetPrintFolder(CFURLRef folder) {
    if (!folder) {
        ChosenFolder().clear();
        return noErr;
    }
    UInt8 path[4096];
    // A URL that cannot be converted leaves the earlier choice in place. Whether the folder exists
    // is not checked here; CurrentPrintPlace does that at each use.
    if (!CFURLGetFileSystemRepresentation(folder, true, path, sizeof path))
        return paramErr;
    ChosenFolder() = reinterpret_cast<const char*>(path);
    return noErr;
}

CFURLRef PMCopyPrintFolder() {
    const QString folder = CurrentPrintPlace().folder;
    if (folder.isEmpty())
        return nullptr;
    const QByteArray path = QFile::encodeName(folder);
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.constData()),
                                                   path.size(), true);
}

// Looks at the file system on each call, so two calls may answer differently.
bool PMPrinterIsAvailable() { return !CurrentPrintPlace().folder.isEmpty(); }

OSStatus PMCreateSession(PMPrintSession* outSession) {
    if (!outSession)
        return paramErr;
    *outSession = new OpaquePMPrintSession;
    return noErr;
}

OSStatus PMCreatePageFormat(PMPageFormat* outFormat) {
    if (!outFormat)
        return paramErr;
    *outFormat = new OpaquePMPageFormat;
    return noErr;
}

OSStatus PMCreatePrintSettings(PMPrintSettings* outSettings) {
    if (!outSettings)
        return paramErr;
    *outSettings = new OpaquePMPrintSettings;
    (*outSettings)->jobName = CFStringCreateCopy(nullptr, CFSTR("Untitled"));
    return noErr;
}

OSStatus PMRelease(PMObject object) {
    if (!object)
        return paramErr;
    // When this drops the last reference to a session, its destructor also finishes a document
    // still open.
    CFRelease(object);
    return noErr;
}

// PMRect runs top, left, bottom, right, so the paper is {0, 0, 792, 612}. The format is only
// checked for null.
OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* outRect) {
    if (!format || !outRect)
        return paramErr;
    *outRect = {0, 0, kPaperHeight, kPaperWidth};
    return noErr;
}

// The inset comes off each edge: {18, 18, 774, 594}, an area 576 points wide and 756 high.
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* outRect) {
    if (!format || !outRect)
        return paramErr;
    *outRect = {kPrintableInset, kPrintableInset, kPaperHeight - kPrintableInset, kPaperWidth - kPrintableInset};
    return noErr;
}

// The third argument has no effect here.
OSStatus PMSetCopies(PMPrintSettings settings, UInt32 copies, Boolean) {
    if (!settings || copies == 0)
        return paramErr;
    settings->copies = copies;
    return noErr;
}

OSStatus PMGetCopies(PMPrintSettings settings, UInt32* outCopies) {
    if (!settings || !outCopies)
        return paramErr;
    *outCopies = settings->copies;
    return noErr;
}

// kPMPrintAllPages is the largest UInt32, so it passes the order test with any first page. A
// refused range leaves both old values as they were.
OSStatus PMSetPageRange(PMPrintSettings settings, UInt32 firstPage, UInt32 lastPage) {
    if (!settings || firstPage == 0 || lastPage < firstPage)
        return paramErr;
    settings->firstPage = firstPage;
    settings->lastPage = lastPage;
    return noErr;
}

OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* outFirstPage) {
    if (!settings || !outFirstPage)
        return paramErr;
    *outFirstPage = settings->firstPage;
    return noErr;
}

OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* outLastPage) {
    if (!settings || !outLastPage)
        return paramErr;
    *outLastPage = settings->lastPage;
    return noErr;
}

OSStatus PMPrintSettingsSetJobName(PMPrintSettings settings, CFStringRef name) {
    if (!settings || !name)
        return paramErr;
    // Copied before the old name is released, so that passing the very string the settings hold
    // still works.
    CFStringRef copy = CFStringCreateCopy(nullptr, name);
    if (settings->jobName)
        CFRelease(settings->jobName);
    settings->jobName = copy;
    return noErr;
}

OSStatus PMPrintSettingsCopyJobName(PMPrintSettings settings, CFStringRef* outName) {
    if (!settings || !outName)
        return paramErr;
    *outName = CFStringCreateCopy(nullptr, settings->jobName);
    return noErr;
}

// The arguments and an open document are checked before anything changes, so a refused call leaves
// a running document as it was. Past those checks the last document's results are cleared, and a
// failure is stored in error as well as returned.
OSStatus PMSessionBeginCGDocumentNoDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format) {
    if (!session || !settings || !format)
        return paramErr;
    if (session->file)
        return kPMOutOfScope;
    session->error = noErr;
    session->pagesBegun = 0;
    session->outputPath.clear();
    if (!PMPrinterIsAvailable())
        return session->error = kPMNoDefaultPrinter;
    const QString folder = PrintFolderMadeIfNeeded();
    if (folder.isEmpty())
        return session->error = kPMGeneralError;
    const QString stem = FileStem(settings->jobName);
    auto file = std::make_unique<QFile>();
    for (int attempt = 1; attempt <= kMaximumNameAttempts; ++attempt) {
        const QString name = attempt == 1 ? stem + ".pdf" : QString("%1 %2.pdf").arg(stem).arg(attempt);
        file->setFileName(QDir(folder).filePath(name));
        // NewOnly makes the open fail when the name exists. Test and creation are thus one step,
        // and a file another program makes at the same moment is not overwritten.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // An existing file means the name is taken, so the next one is tried. Other causes, such
        // as a missing permission, would most likely stop the next name too and end the job at
        // once.
        if (file->exists())
            continue;
        return session->error = kPMGeneralError;
    }
    // Still closed here when every one of the 1000 names was taken.
    if (!file->isOpen())
        return session->error = kPMGeneralError;
    session->outputPath = file->fileName();
    session->writer = std::make_unique<QPdfWriter>(file.get());
    // At 72 units to the inch one painter unit is one point. Together with the zero margins below,
    // this makes the drawing area the full 612 x 792 paper, measured from its corner.
    session->writer->setResolution(72);
    session->writer->setPageLayout(
        QPageLayout(QPageSize(QSizeF(kPaperWidth, kPaperHeight), QPageSize::Point), QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    // The title takes the job name as it is, without the replacements FileStem makes.
    session->writer->setTitle(QString::fromStdString(CFStringGetUTF8(settings->jobName)));
    // Moving the unique_ptr does not move the QFile itself, so the pointer the writer was given
    // stays valid.
    session->file = std::move(file);
    return noErr;
}

OSStatus PMSessionBeginPageNoDialog(PMPrintSession session, PMPageFormat format, const PMRect*) {
    if (!session || !format)
        return paramErr;
    return session->BeginPage();
}

// Outside a page the caller receives a null context along with kPMOutOfScope.
OSStatus PMSessionGetCGGraphicsContext(PMPrintSession session, CGContextRef* outContext) {
    if (!session || !outContext)
        return paramErr;
    *outContext = session->context;
    return session->context ? OSStatus(noErr) : OSStatus(kPMOutOfScope);
}

OSStatus PMSessionEndPageNoDialog(PMPrintSession session) {
    if (!session)
        return paramErr;
    if (!session->context)
        return kPMOutOfScope;
    session->EndPage();
    return noErr;
}

OSStatus PMSessionEndDocumentNoDialog(PMPrintSession session) {
    if (!session)
        return paramErr;
    if (!session->file)
        return kPMOutOfScope;
    // A document without pages still makes a file a viewer opens: one blank page.
    if (session->pagesBegun == 0 && session->BeginPage() == noErr)
        session->EndPage();
    // Also ends a page the caller left open. An error stored earlier takes precedence over a write
    // failure, and is returned even when the file itself was completed.
    const bool written = session->EndDocument();
    if (!written && session->error == noErr)
        session->error = kPMGeneralError;
    return session->error;
}

OSStatus PMSessionError(PMPrintSession session) { return session ? session->error : OSStatus(paramErr); }

// An error set while no document is open lasts only until the next begin clears it.
OSStatus PMSessionSetError(PMPrintSession session, OSStatus error) {
    if (!session)
        return paramErr;
    if (session->error == noErr)
        session->error = error;
    return noErr;
}

// The path stays known after the document ends. When there is none, the URL is null and the status
// is still noErr, so callers must test the URL.
OSStatus PMSessionCopyOutputURL(PMPrintSession session, CFURLRef* outURL) {
    if (!session || !outURL)
        return paramErr;
    *outURL = nullptr;
    if (session->outputPath.isEmpty())
        return noErr;
    const QByteArray path = QFile::encodeName(session->outputPath);
    *outURL = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.constData()),
                                                      path.size(), false);
    return noErr;
}

// ---------------------------------------------------------------------------
// Print settings as Apple-event data

namespace {

constexpr AEKeyword kCopiesKey = 'lwcp';
constexpr AEKeyword kFirstPageKey = 'lwfp';
constexpr AEKeyword kLastPageKey = 'lwlp';

// A positive integer of the record under key: noErr, errAEDescNotFound
// when it has none, paramErr for one that is not a positive integer.
OSStatus PositiveNumberOf(const AERecord* record, AEKeyword key, UInt32* out) {
    SInt32 value = 0;
    DescType type = 0;
    Size size = 0;
    if (OSErr err = AEGetKeyPtr(record, key, typeSInt32, &type, &value, sizeof value, &size))
        return err == errAEDescNotFound ? OSStatus(errAEDescNotFound) : OSStatus(paramErr);
    // out is written only on success, so the caller's default stands for an absent key. Reading
    // through SInt32 limits the values to 1 through 2147483647.
    if (value < 1)
        return paramErr;
    *out = UInt32(value);
    return noErr;
}

// New settings (+1) of a record's keys; errAECoercionFail when it has none of them.
OSStatus SettingsOfRecord(const AERecord* record, PMPrintSettings* outSettings) {
    // These defaults stand in for absent keys: with only 'lwfp' 5 the range is page 5 to the end,
    // with only 'lwlp' 3 it is pages 1 to 3.
    UInt32 copies = 1, first = 1, last = kPMPrintAllPages;
    bool any = false;
    for (auto [key, value] : {std::pair{kCopiesKey, &copies}, {kFirstPageKey, &first}, {kLastPageKey, &last}}) {
        const OSStatus status = PositiveNumberOf(record, key, value);
        if (status == errAEDescNotFound)
            continue;
        if (status != noErr)
            return status;
        any = true;
    }
    if (!any)
        return errAECoercionFail;
    // Tested after the loop because both ends must be known: 'lwfp' 5 with 'lwlp' 3 is refused.
    // The settings are made only afterwards, so a refusal has nothing to release.
    if (last < first)
        return paramErr;
    PMPrintSettings settings = nullptr;
    if (OSStatus status = PMCreatePrintSettings(&settings))
        return status;
    settings->copies = copies;
    settings->firstPage = first;
    settings->lastPage = last;
    *outSettings = settings;
    return noErr;
}

}  // namespace

// The descriptor holds just the number and does not keep the settings alive.
OSStatus PMPrintSettingsCreateDescriptor(PMPrintSettings settings, AEDesc* outDesc) {
    if (!settings || !outDesc)
        return paramErr;
    return AECreateDesc(typePrintSettingsReference, &settings->reference, sizeof settings->reference, outDesc);
}

OSStatus PMPrintSettingsCreateFromDescriptor(const AEDesc* desc, PMPrintSettings* outSettings) {
    if (!desc || !outSettings)
        return paramErr;
    *outSettings = nullptr;
    if (desc->descriptorType == typePrintSettingsReference) {
        UInt32 reference = 0;
        // Data of any size other than that of a UInt32 cannot be a reference number and is refused
        // before the lookup.
        if (AEGetDescDataSize(desc) != Size(sizeof reference) || AEGetDescData(desc, &reference, sizeof reference))
            return errAECoercionFail;
        auto found = LiveSettings().find(reference);
        if (found == LiveSettings().end())
            return errAECoercionFail;
        // The caller gets the live object with one more reference, not a copy, so changes made
        // through it show for its other holders too.
        CFRetain(found->second);
        *outSettings = found->second;
        return noErr;
    }
    if (!AECheckIsRecord(desc))
        return errAECoercionFail;
    return SettingsOfRecord(desc, outSettings);
}

OSStatus PMPrintSettingsPutInRecord(PMPrintSettings settings, AERecord* record) {
    if (!settings || !record || !AECheckIsRecord(record))
        return paramErr;
    const SInt32 copies = SInt32(settings->copies), first = SInt32(settings->firstPage);
    if (OSErr err = AEPutKeyPtr(record, kCopiesKey, typeSInt32, &copies, sizeof copies))
        return err;
    if (OSErr err = AEPutKeyPtr(record, kFirstPageKey, typeSInt32, &first, sizeof first))
        return err;
    // As an SInt32 this value would be -1, which PositiveNumberOf refuses. SettingsOfRecord
    // supplies kPMPrintAllPages itself when a record has no ending page.
    if (settings->lastPage == kPMPrintAllPages)
        return noErr;
    const SInt32 last = SInt32(settings->lastPage);
    return AEPutKeyPtr(record, kLastPageKey, typeSInt32, &last, sizeof last);
}
