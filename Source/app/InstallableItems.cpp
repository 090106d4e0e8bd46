/*
 * Recognizes packages and language modules and copies them into the user's support folder.
 * IsInstallableItem gives the type that InstallItem takes to choose the subfolder. InstallItem
 * then looks for an item of the same name, asks the user, moves the old item to the Trash, copies
 * the new one and relaunches if that was chosen. Nothing is moved or copied before the user has
 * agreed. Refusal, cancelling and failure all leave by a raised status, so a normal return means
 * the item was copied.
 */
#include "app/InstallableItems.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFURL.h"
#include "CoreFoundation/ModalAnswers.h"
#include "app/Relaunch.h"
#include "app/SupportFolders.h"
#include "foundation/Exception.h"
#include "foundation/FileUtilities.h"
#include "foundation/ObjectRef.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

constexpr const char* kPackageExtension = ".xqpackage";

// The first bytes of an ELF file: its identification, type and machine.
struct ElfStart {
    // Matches the start shared by 32-bit and 64-bit ELF headers: 16 bytes of identification and
    // two 16-bit fields, 20 bytes without padding, so one read can fill it. Keep the order and
    // sizes.
    unsigned char ident[EI_NIDENT];
    uint16_t type;
    uint16_t machine;
};

// A file shorter than the structure fails the read and so counts as not ELF, like one with other
// magic bytes.
bool ReadElfStart(const std::string& path, ElfStart* out) {
    std::ifstream in(path, std::ios::binary);
    return in.read(reinterpret_cast<char*>(out), sizeof *out) && std::memcmp(out->ident, ELFMAG, SELFMAG) == 0;
}

// Compares from the last character backwards. The size test must come first, since the comparison
// runs over the whole of end and would otherwise pass the start of a shorter text.
bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Null when either the URL or the bundle cannot be made; callers have to test for it.
ObjectRef<CFBundleRef> BundleAt(const std::string& path) {
    auto url = Adopt(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                             CFIndex(path.size()), true));
    return Adopt(url ? CFBundleCreate(nullptr, url.Get()) : nullptr);
}

// The value may be a dictionary or an array; another type under that key does not count.
bool DeclaresLanguages(CFBundleRef bundle) {
    CFTypeRef info = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("com.orvane.xqlminfo"));
    return info && (CFGetTypeID(info) == CFDictionaryGetTypeID() || CFGetTypeID(info) == CFArrayGetTypeID());
}

// Judges the bundle by its information dictionary and the first bytes of its executable, without
// loading its code.
bool IsLanguageModuleBundle(const std::string& path) {
    ObjectRef<CFBundleRef> bundle = BundleAt(path);
    if (!bundle || !DeclaresLanguages(bundle.Get()))
        return false;
    auto executable = Adopt(CFBundleCopyExecutableURL(bundle.Get()));
    return executable && PassesBundlePreflight(_CFURLGetFileSystemPath(executable.Get()));
}

std::string Text(CFStringRef string) { return string ? CFStringGetUTF8(string) : std::string(); }

std::string Quoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

[[noreturn]] void RaiseWithMessage(OSStatus status, const std::string& text) {
    auto message = Adopt(CFStringCreateWithUTF8(text));
    RaiseOSErrWithMessage(CODE_LOCATION, status, message.Get());
}

// Tells the user and then raises userCanceledErr, so this function does not return normally and
// InstallItem goes no further.
void RefuseOlderKind(const std::string& name) {
    ModalQuestion refusal;
    refusal.title = Quoted(name) + " cannot be installed.";
    refusal.informativeText = "It is a kind of plug-in that this version of Quillet no longer uses.";
    refusal.buttons = {"OK"};
    AskModalQuestion(refusal);
    RaiseOSErr(CODE_LOCATION, userCanceledErr);
}

// The destination's item of that name: none (empty), or its path. Raises
// userCanceledErr when it is the item itself.
std::string FindInstalledItem(const std::string& item, const std::string& destination) {
    const std::filesystem::path installed = std::filesystem::path(destination) / std::filesystem::path(item).filename();
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // installed item and gets replaced.
    if (!std::filesystem::exists(std::filesystem::symlink_status(installed, error)))
        return {};
    // Catches an attempt to install the installed copy over itself, which would move the source to
    // the Trash before it could be copied. Links are followed here, so a link in the destination
    // that leads to the item counts as the item too.
    if (std::filesystem::equivalent(installed, item, error))
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
    return installed.string();
}

enum class InstallChoice { relaunch, cancel, install };

// An empty existing path means a first installation and leads to the shorter question. For a
// replacement the title names the old version if there is one, as in "Replace version 12 of", and
// the text gives the new one, which may read "n/a".
InstallChoice AskToInstall(const std::string& item, const std::string& existing) {
    const std::string name = std::filesystem::path(item).filename().string();
    ObjectRef<CFBundleRef> bundle = BundleAt(item);
    const std::string identifier = bundle ? Text(CFBundleGetIdentifier(bundle.Get())) : std::string();
    const std::string from = "It comes from " + Quoted(item) +
                             (identifier.empty() ? std::string() : ", with the identifier " + Quoted(identifier)) + ".";
    ModalQuestion question;
    if (existing.empty()) {
        question.title = "Install " + Quoted(name) + "?";
        question.informativeText = from + " Quillet uses it once it has been relaunched.";
    } else {
        const std::string oldVersion = InstalledItemVersionText(existing);
        question.title = oldVersion == "n/a" ? "Replace the installed " + Quoted(name) + "?"
                                             : "Replace version " + oldVersion + " of " + Quoted(name) + "?";
        question.informativeText = "The item being installed has version " + InstalledItemVersionText(item) +
                                   "; the installed one goes to the Trash. " + from;
    }
    question.buttons = {"Install and Relaunch", "Cancel", "Install"};
    // Both numbers are positions in the button list above, as are the cases of the switch and the
    // key filter's 1; reordering the buttons means changing them together.
    question.defaultButton = 0;
    question.cancelButton = 1;
    question.keyFilter = [](char16_t character, uint32_t modifiers) {
        // Escape and Command-period cancel.
        return character == 0x1B || (character == '.' && (modifiers & 0x100)) ? 1 : -1;
    };
    // Answers other than 0 and 2 count as cancelling, so an unexpected result installs nothing.
    switch (AskModalQuestion(question)) {
        case 0: return InstallChoice::relaunch;
        case 2: return InstallChoice::install;
        default: return InstallChoice::cancel;
    }
}

}  // namespace

// Compares the file with the running program: same word size, byte order and machine, and of the
// shared object type. A 32-bit module is thus turned down by a 64-bit program. ET_DYN also covers
// position-independent executables, so passing does not prove that the file is a library.
bool PassesBundlePreflight(const std::string& executablePath) {
    ElfStart candidate{}, self{};
    if (!ReadElfStart(executablePath, &candidate) || !ReadElfStart("/proc/self/exe", &self))
        return false;
    // Byte order is compared before type and machine because those are 16-bit fields read as they
    // lie in the file; they mean the same here only if the file uses the program's own order.
    return candidate.ident[EI_CLASS] == self.ident[EI_CLASS] && candidate.ident[EI_DATA] == self.ident[EI_DATA] &&
           candidate.type == ET_DYN && candidate.machine == self.machine;
}

// The extension is tested first, so a directory named as a package is 'XQPK' even if it would also
// pass as a language module, and its contents are not looked at. *outType is 0 whenever the result
// is false.
bool IsInstallableItem(const FSRef* item, OSType* outType) {
    *outType = 0;
    const std::string path = _FSRefGetPath(item);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return false;
    if (EndsWithIgnoringCase(path, kPackageExtension))
        *outType = 'XQPK';
    else if (IsLanguageModuleBundle(path))
        *outType = 'XQLM';
    return *outType != 0;
}

// Keeps just the leading digits of the version: "12.3" gives "12", "007" gives "7", and "v2" or a
// value that is no string gives "n/a".
std::string InstalledItemVersionText(const std::string& path) {
    ObjectRef<CFBundleRef> bundle = BundleAt(path);
    CFTypeRef version = bundle ? CFBundleGetValueForInfoDictionaryKey(bundle.Get(), CFSTR("CFBundleVersion")) : nullptr;
    if (!version || CFGetTypeID(version) != CFStringGetTypeID())
        return "n/a";
    const std::string text = Text(static_cast<CFStringRef>(version));
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        ++digits;
    if (digits == 0)
        return "n/a";
    // Cutting at 18 digits keeps the number within a 64-bit unsigned long, so stoul does not throw
    // on a very long version.
    return std::to_string(std::stoul(text.substr(0, std::min<size_t>(digits, 18))));
}

bool InstallItem(const FSRef* item, OSType type) {
    const std::string path = _FSRefGetPath(item);
    const std::string name = std::filesystem::path(path).filename().string();
    // The name is empty when the path is empty or ends in a slash; without a name there would be
    // nothing to look for or to copy to.
    if (name.empty())
        RaiseOSErr(CODE_LOCATION, fnfErr);
    if (type == 'XQTL' || type == 'XQXT')
        RefuseOlderKind(name);
    // Types other than 'XQPK' that get this far go to the language modules, so a new type needs
    // its own case here.
    NSString* subfolder = type == 'XQPK' ? NSSTR("Packages") : NSSTR("Language Modules");
    FSRef destination;
    // A first lookup, made so that the question can mention an item about to be replaced. It
    // passes false; the lookup with true waits until the user has agreed.
    const bool destinationExists = FindSupportSubfolderNamed(kUserDomain, subfolder, false, &destination) == noErr;
    const std::string existing = destinationExists ? FindInstalledItem(path, _FSRefGetPath(&destination)) : "";
    struct stat source {};
    // lstat examines the item itself and not a link's target. Symbolic links on Linux carry mode
    // 0777, so an item that is a link is refused here as well.
    if (lstat(path.c_str(), &source) != 0 || (source.st_mode & S_IWOTH))
        RaiseWithMessage(permErr, Quoted(name) + " was not installed: anyone may change it where it is.");
    const InstallChoice choice = AskToInstall(path, existing);
    if (choice == InstallChoice::cancel)
        RaiseOSErr(CODE_LOCATION, userCanceledErr);
    if (OSStatus err = SupportFolderSetUpStatus())
        RaiseOSErr(CODE_LOCATION, err);
    if (OSStatus err = FindSupportSubfolderNamed(kUserDomain, subfolder, true, &destination))
        RaiseOSErr(CODE_LOCATION, err);
    // The old item has to go before the copy, which takes the same name. The reference is made
    // without following a final link, so a linked item loses its link and not the target.
    if (!existing.empty()) {
        FSRef old;
        if (OSStatus err = _FSPathMakeRef(existing, kFSPathMakeRefDoNotFollowLeafSymlink, &old, nullptr))
            RaiseOSErr(CODE_LOCATION, err);
        if (OSStatus err = MoveToTrashAskingToDelete(&old))
            RaiseOSErr(CODE_LOCATION, err);
    }
    auto copyName = Adopt(CFStringCreateWithUTF8(name));
    if (OSStatus err = FSRefCopyToFolder(item, &destination, copyName.Get(), nullptr))
        RaiseOSErr(CODE_LOCATION, err);
    // Comes last, so a failed relaunch raises its status although the item is already in place.
    if (choice == InstallChoice::relaunch)
        if (OSStatus err = RelaunchThroughTool())
            RaiseOSErr(CODE_LOCATION, err);
    return true;
}
