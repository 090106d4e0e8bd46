#pragma once
// The application's support folder: the "Quillet" folder in the user's
// Application Support folder (on this system inside the data folder the
// places module maps it to, Platform/CoreServices/Folders.h), its data
// subfolder, the subfolders of every customisable kind of item, and the
// logs folder. A new support folder gets the folders the bundle's
// "<identifier>.SupportSubfolderNames" list names and a read-only copy of the
// bundle's "Read Me.txt" (an existing one gets it again when the bundle's
// "version" is higher); an existing one has the items of older layouts
// ("Unix Support" scripts and filters, "Text Factories") copied into
// "Scripts" and "Text Filters" once, which "SupportFolderMigration.txt"
// marks. The set-up runs once per process, on the first call that needs
// it, from any thread; its references stay until ReleaseSupportFolders.
//
// Items inside the support folder may not be symbolic links: one found is
// refused (fnfErr's folder cousin dirNFErr), logged once and remembered, so
// that the end of the launch can tell the user. Only the support folder
// itself may be a link, to a folder.

#include "CoreServices/Files.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSURL.h"

#include <functional>
#include <string>

// String list 204: the names of the support folder's own folders.
enum : SInt16 {
    kSupportFolderNamesList = 204,
    kDataFolderName = 1,
    kScriptsFolderName = 2,
    kTextFiltersFolderName = 3,
    kMenuScriptsFolderName = 4,
    kStationeryFolderName = 5,
};

// The domain's support folder ("Quillet" in its Application Support
// folder), made when create is set; a link to a folder is followed.
OSStatus FindSupportFolder(SInt16 domain, bool create, FSRef* out);

// Runs the set-up once; 0 or the status that left the user without a support folder (dirNFErr).
OSStatus SupportFolderSetUpStatus();
// The application's start-up call: the set-up, and the local domain's folder when it exists. 0.
OSStatus InitSupportFolders();

// The block with the data folder (or the support folder): the set-up's status
// when it failed, defaultResult without the folder, 0 without a block.
using SupportFolderBlock = std::function<OSStatus(const FSRef* folder)>;
OSStatus WithSupportDataFolder(OSStatus defaultResult, const SupportFolderBlock& block);
OSStatus WithSupportFolder(OSStatus defaultResult, const SupportFolderBlock& block);
bool IsSupportDataFolderAvailable();

// The named folder inside the domain's support folder (both made when create
// is set); dirNFErr for a link. The name is clipped to 255 UTF-16 units.
OSStatus FindSupportSubfolderNamed(SInt16 domain, NSString* name, bool create, FSRef* out);
// The name from a string list; resNotFound (-192) for an empty or missing string.
OSStatus FindSupportSubfolderFromStringList(SInt16 domain, SInt16 listID, SInt16 index, bool create, FSRef* out);
// "UserDomain", "LocalDomain", "NetworkDomain" or "UserPackageDomain"; not owned.
CFStringRef GetSupportDomainName(SInt16 domain);

// The user support folder as a folder URL (autoreleased); nil when there is no home.
NSURL* SupportFolderURL(bool create);
// The named item of the user support folder (nil name: the folder itself),
// made as a folder when create is set; when it cannot be, the conventional
// URL all the same. Autoreleased.
NSURL* SupportFolderItemURL(NSString* name, bool create);
// The application's logs folder (the Library's "Logs" folder, "Quillet" in
// it): without create, only when it exists; with create, made 0700 (nil and
// one log line when that fails). Autoreleased.
NSURL* ApplicationLogsFolderURL(bool create);

// A copy of the URLs of the links found in the support folder (+1).
NSArray* CopyAliasedSupportItems();
// 0 for a plain item. A link: with resolve, followed (to a folder: the
// reference now names the folder, 0; else dirNFErr); without, logged,
// remembered and dirNFErr.
OSStatus CheckSupportItemAlias(FSRef* item, bool resolve);

// The value of the text file's Emacs variable "version" (mode line or Local
// Variables block); 0 when it cannot be read or has none.
SInt32 GetTextFileVersion(const std::string& path);

// Forgets the folders (application tear-down); a later call sets them up again.
void ReleaseSupportFolders();
