#pragma once
// The run kinds every language shares, named once for the host's scanners,
// the codeless modules and the plug-ins (which include this header only).

#include "CoreFoundation/CFString.h"

namespace runkinds {
inline NSString* const kCode = NSSTR("com.orvane.xqlm.code");
inline NSString* const kNumber = NSSTR("com.orvane.xqlm.number");
inline NSString* const kKeyword = NSSTR("com.orvane.xqlm.keyword");
inline NSString* const kLineComment = NSSTR("com.orvane.xqlm.line-comment");
inline NSString* const kBlockComment = NSSTR("com.orvane.xqlm.block-comment");
inline NSString* const kSingleString = NSSTR("com.orvane.xqlm.single-string");
inline NSString* const kDoubleString = NSSTR("com.orvane.xqlm.double-string");
inline NSString* const kHeredocString = NSSTR("com.orvane.xqlm.heredoc-string");
inline NSString* const kEmbeddedStart = NSSTR("com.orvane.xqlm.embedded-start");
}  // namespace runkinds
