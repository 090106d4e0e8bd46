#include "scripting/ProcessUtilities.h"

#include "AppKit/PasswordEntry.h"
#include "AppleEvents/AETransport.h"
#include "AppleEvents/AppleEvents.h"
#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFPreferences.h"
#include "CoreFoundation/NSLog.h"
#include "Posix/ChildProcess.h"
#include "foundation/Exception.h"
#include "foundation/ObjectRef.h"
#include "scripting/CAEDesc.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <set>
#include <utility>

const char* const kDefaultTerminalCommand = "x-terminal-emulator";

namespace {

std::string CreatorCodeKey(OSType code) {
    std::string key(4, '\0');
    for (int i = 0; i < 4; ++i)
        key[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return key;
}

std::string UTF8OrEmpty(CFStringRef string) { return string ? CFStringGetUTF8(string) : std::string(); }

// ---------------------------------------------------------------------------
// Spawning.

std::mutex gSpawnerMutex;
ProcessSpawner gSpawner;

ProcessSpawner CurrentSpawner() {
    std::lock_guard lock(gSpawnerMutex);
    return gSpawner ? gSpawner : ProcessSpawner(SpawnProcess);
}

bool IsExistingItem(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FilePathOfURL(NSURL* url) {
    if (!url || !url->isFileURL())
        return {};
    return UTF8OrEmpty(url->path());
}

std::string ParentFolderOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

std::string PreferredTerminalCommand() {
    auto value = Adopt(CFPreferencesCopyAppValue(CFSTR("TerminalBundleID"), kCFPreferencesCurrentApplication));
    std::string command;
    if (NSString* string = NSDynamicCast<NSString>(value))
        command = CFStringGetUTF8(string);
    return command.empty() ? std::string(kDefaultTerminalCommand) : command;
}

// ---------------------------------------------------------------------------
// Apple events.

OSErr CreateOpenDocumentsEventToSelf(AppleEvent* outEvent) {
    const ProcessSerialNumber self = {0, kCurrentProcess};
    AEAddressDesc target = {typeNull, nullptr};
    OSErr err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    if (err != noErr)
        return err;
    err = AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &target, kAutoGenerateReturnID, kAnyTransactionID,
                             outEvent);
    AEDisposeDesc(&target);
    return err;
}

// Appends one URL descriptor ('furl' or 'url ') to the list; a failure is raised.
void AppendURLDescriptor(AEDescList& list, CFURLRef url) {
    CAETempDesc desc;
    desc.SetCFURL(url, typeWildCard);
    const OSErr err = AEPutDesc(&list, 0, desc.Ptr());
    if (err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
}

// The event with its direct object, built from the URLs; a failure is raised.
void PutURLListAsDirectObject(AppleEvent& event, const std::vector<ObjectRef<CFURLRef>>& urls) {
    CAETempDesc list;
    OSErr err = AECreateList(nullptr, 0, false, list.Ptr());
    if (err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
    for (CFURLRef url : urls)
        AppendURLDescriptor(list, url);
    err = AEPutParamDesc(&event, keyDirectObject, list.Ptr());
    if (err != noErr)
        RaiseOSErr(CODE_LOCATION, err);
}

// Builds the event in *event; on failure it is disposed and the status answered.
OSErr BuildOpenDocumentsEvent(const std::vector<ObjectRef<CFURLRef>>& urls, AppleEvent* event) {
    OSErr err = CreateOpenDocumentsEventToSelf(event);
    if (err != noErr)
        return err;
    try {
        PutURLListAsDirectObject(*event, urls);
        return noErr;
    } catch (const Exception& e) {
        AEDisposeDesc(event);
        return e.GetOSErr();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Running applications.

XQAppIsRunningHelper::XQAppIsRunningHelper(RunningApplicationLister lister, RunningProcessCheck isRunning)
    : fLister(std::move(lister)), fIsRunning(std::move(isRunning)) {}

XQAppIsRunningHelper& XQAppIsRunningHelper::sharedHelper() {
    static XQAppIsRunningHelper* shared = new XQAppIsRunningHelper(
        ListRunningApplications, [](pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; });
    return *shared;
}

std::vector<RunningApplication> XQAppIsRunningHelper::CurrentApplications() const {
    RunningApplicationLister lister;
    {
        std::lock_guard lock(fMutex);
        lister = fLister;
    }
    return lister ? lister() : std::vector<RunningApplication>();
}

pid_t XQAppIsRunningHelper::PIDForRunningApplicationWithCreatorCode(OSType creator) {
    const std::string key = CreatorCodeKey(creator);
    {
        std::lock_guard lock(fMutex);
        if (auto found = fCache.find(key); found != fCache.end()) {
            if (!fIsRunning || fIsRunning(found->second))
                return found->second;
            fCache.erase(found);
        }
    }
    for (const RunningApplication& application : CurrentApplications()) {
        if (application.signature != 0 && application.signature == creator) {
            std::lock_guard lock(fMutex);
            fCache[key] = application.pid;
            return application.pid;
        }
    }
    return 0;
}

pid_t XQAppIsRunningHelper::PIDForRunningApplicationWithBundleIdentifier(const std::string& bundleID) const {
    if (bundleID.empty())
        return 0;
    for (const RunningApplication& application : CurrentApplications())
        if (application.bundleIdentifier == bundleID)
            return application.pid;
    return 0;
}

void XQAppIsRunningHelper::RunningApplicationsChanged() {
    std::lock_guard lock(fMutex);
    fCache.clear();
}

RunningApplicationLister XQAppIsRunningHelper::SetLister(RunningApplicationLister lister) {
    std::lock_guard lock(fMutex);
    RunningApplicationLister previous = std::move(fLister);
    fLister = std::move(lister);
    fCache.clear();
    return previous;
}

std::vector<RunningApplication> ListRunningApplications() {
    RunningApplication self;
    self.pid = getpid();
    self.signature = kQuilletCreatorCode;
    if (CFBundleRef bundle = CFBundleGetMainBundle())
        self.bundleIdentifier = UTF8OrEmpty(CFBundleGetIdentifier(bundle));
    std::vector<RunningApplication> running = {self};
    for (const AEEventServerInfo& server : AEListEventServers())
        if (server.pid != self.pid)
            running.push_back({server.pid, server.signature, server.bundleIdentifier});
    return running;
}

pid_t GetPIDForCreatorCode(OSType creator) {
    return creator == 0 ? 0 : XQAppIsRunningHelper::sharedHelper().PIDForRunningApplicationWithCreatorCode(creator);
}

pid_t GetPIDForBundleIdentifier(CFStringRef bundleID) {
    return XQAppIsRunningHelper::sharedHelper().PIDForRunningApplicationWithBundleIdentifier(UTF8OrEmpty(bundleID));
}

// ---------------------------------------------------------------------------
// Open documents.

OSErr CreateOpenDocumentsEvent(UInt16 count, const FSRef* refs, AppleEvent* outEvent) {
    if (!outEvent || (count > 0 && !refs))
        return paramErr;
    std::vector<ObjectRef<CFURLRef>> urls;
    OSErr err = noErr;
    for (UInt16 i = 0; i < count && err == noErr; ++i) {
        auto url = Adopt(CFURLCreateFromFSRef(kCFAllocatorDefault, &refs[i]));
        if (url)
            urls.push_back(std::move(url));
        else
            err = fnfErr;
    }
    if (err == noErr)
        err = BuildOpenDocumentsEvent(urls, outEvent);
    return err;
}

OSStatus SendOpenDocumentsEventToSelf(NSArray* fileURLs, bool addToRecents, SInt32 line, SInt32 column,
                                      CFStringRef searchText) {
    std::vector<ObjectRef<CFURLRef>> urls;
    const NSUInteger count = fileURLs ? fileURLs->count() : 0;
    for (NSUInteger i = 0; i < count; ++i) {
        NSURL* url = NSDynamicCast<NSURL>(fileURLs->objectAtIndex(i));
        if (!url)
            return paramErr;
        urls.push_back(url);
    }
    AppleEvent event = {typeNull, nullptr};
    OSStatus err = BuildOpenDocumentsEvent(urls, &event);
    if (err != noErr)
        return err;
    if (addToRecents) {
        const Boolean yes = true;
        err = AEPutParamPtr(&event, FourCharCodeFromText("Rcnt"), typeBoolean, &yes, sizeof yes);
    }
    for (const auto& [key, value] : {std::pair<AEKeyword, SInt32>{'SLln', line}, {'SLco', column}})
        if (err == noErr && value != 0)
            err = AEPutParamPtr(&event, key, typeSInt32, &value, sizeof value);
    if (err == noErr && searchText) {
        CAETempDesc text;
        text.SetCFString(searchText);
        err = AEPutParamDesc(&event, 'SLst', text.Ptr());
    }
    if (err == noErr) {
        AppleEvent reply = {typeNull, nullptr};
        err = AESend(&event, &reply, kAEWaitReply | kAECanInteract, kAENormalPriority, kNoTimeOut, nullptr, nullptr);
        AEDisposeDesc(&reply);
    }
    AEDisposeDesc(&event);
    return err;
}

// ---------------------------------------------------------------------------
// Starting programs.

OSStatus SpawnProcess(const std::vector<std::string>& argv, const std::string& workingDirectory) {
    if (argv.empty() || argv.front().empty())
        return paramErr;
    const int error = ChildProcess(argv).SetWorkingFolder(workingDirectory).SetSearchesPath(true).Launch();
    if (error == ENOENT)
        return kLSApplicationNotFoundErr;
    return error == 0 ? OSStatus(noErr) : OSStatus(userCanceledErr);
}

ProcessSpawner SetProcessSpawner(ProcessSpawner spawner) {
    std::lock_guard lock(gSpawnerMutex);
    ProcessSpawner previous = std::move(gSpawner);
    gSpawner = std::move(spawner);
    return previous;
}

// ---------------------------------------------------------------------------
// File browser and terminal.

OSStatus RevealURLsInFileBrowser(NSArray* fileURLs) {
    if (!fileURLs)
        return paramErr;
    if (fileURLs->count() == 0)
        return noErr;
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (NSUInteger i = 0; i < fileURLs->count(); ++i) {
        const std::string path = FilePathOfURL(NSDynamicCast<NSURL>(fileURLs->objectAtIndex(i)));
        if (path.empty())
            continue;
        const std::string folder = ParentFolderOf(path);
        if (seen.insert(folder).second)
            folders.push_back(folder);
    }
    if (folders.empty())
        return paramErr;
    const ProcessSpawner spawner = CurrentSpawner();
    for (const std::string& folder : folders) {
        const OSStatus err = spawner({"xdg-open", folder}, {});
        if (err == kLSApplicationNotFoundErr)
            return procNotFound;
        if (err != noErr)
            return err;
    }
    return noErr;
}

OSStatus RevealFSRefsInFileBrowser(ItemCount count, const FSRef* refs) {
    if (count == 0)
        return noErr;
    if (!refs)
        return paramErr;
    NSMutableArray* urls = NSMutableArray::array();
    for (ItemCount i = 0; i < count; ++i) {
        auto url = Adopt(CFURLCreateFromFSRef(kCFAllocatorDefault, &refs[i]));
        if (!url)
            return fnfErr;
        urls->addObject(url);
    }
    return RevealURLsInFileBrowser(urls);
}

OSStatus RevealFSRefInFileBrowser(const FSRef* ref) {
    if (!ref)
        return paramErr;
    return RevealFSRefsInFileBrowser(1, ref);
}

OSStatus OpenTerminalAtItem(NSURL* item) {
    const std::string path = FilePathOfURL(item);
    if (!IsExistingItem(path))
        return fnfErr;
    if (IsFolder(path))
        return OpenFolderInTerminal(item);
    return OpenFolderInTerminal(NSURL::fileURLWithPath(NSString::stringWithUTF8String(ParentFolderOf(path).c_str()), true));
}

OSStatus OpenFolderInTerminal(NSURL* folder) {
    const std::string path = FilePathOfURL(folder);
    if (!IsExistingItem(path))
        return fnfErr;
    return OpenTerminalWithArguments({}, IsFolder(path) ? path : ParentFolderOf(path));
}

OSStatus OpenTerminalWithArguments(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
    const ProcessSpawner spawner = CurrentSpawner();
    const std::string preferred = PreferredTerminalCommand();
    auto command = [&](const std::string& terminal) {
        std::vector<std::string> argv{terminal};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    };
    OSStatus err = spawner(command(preferred), workingDirectory);
    if (err == kLSApplicationNotFoundErr && preferred != kDefaultTerminalCommand) {
        NSLog(NSSTR("Could not find terminal application for %@, trying \"%@\"."),
              CFAutorelease(CFStringCreateWithUTF8(preferred)), CFAutorelease(CFStringCreateWithUTF8(kDefaultTerminalCommand)));
        err = spawner(command(kDefaultTerminalCommand), workingDirectory);
    }
    return err;
}

// ---------------------------------------------------------------------------
// Password prompt.

CFStringRef AskUserForPassword(CFStringRef prompt, OSStatus* err) {
    PasswordQuestion question;
    question.prompt = UTF8OrEmpty(prompt);
    question.okButtonTitle = "OK";
    std::optional<std::string> answer = AskModalPassword(question);
    if (err)
        *err = answer ? noErr : userCanceledErr;
    if (!answer)
        return nullptr;
    return CFStringCreateWithUTF8(*answer);
}
