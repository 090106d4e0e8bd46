#pragma once
// Descriptors fit for a log: secrets that scripts and helpers put into events
// are kept out of it.
//
// A value under a password-like keyword (record items, event parameters and
// attributes, at any depth) is replaced by the text "<redacted>"; in text
// values (and URL descriptors) the password of "scheme://user:password@host"
// becomes "***". Password-like are the keywords registered here and those
// whose code, in lower case, contains "pass", "pswd", "pwd" or "pasw"
// ('ArGp', the password of a server bookmark, is registered from the start).

#include "AppleEvents/AEDataModel.h"

#include <string>
#include <string_view>

bool AEIsSecretKeyword(AEKeyword keyword);
void AERegisterSecretKeyword(AEKeyword keyword);

// The text with the passwords of the URLs in it replaced by "***".
std::string AERedactURLCredentials(std::string_view text);

// A deep copy of the descriptor with the secrets replaced.
OSErr AECopyRedactedDesc(const AEDesc* desc, AEDesc* result);

// AEPrintDescToString of the redacted copy.
std::string AEPrintRedactedDescToString(const AEDesc* desc);
