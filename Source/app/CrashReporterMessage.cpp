/*
 * Publishes an object's description for crash reports; without the symbol or a text it does
 * nothing.
 */
#include "app/CrashReporterMessage.h"

#include "CoreFoundation/CFString.h"
#include "foundation/ObjectRef.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

void SetCrashReporterMessage(id object) {
    auto* slot = static_cast<const char**>(dlsym(RTLD_DEFAULT, "__crashreporter_info__"));
    if (!slot)
        return;
    auto text = Adopt(CFStringCreateWithFormat(kCFAllocatorDefault, nullptr, CFSTR("%@"), object));
    if (!text)
        return;
    std::string utf8 = CFStringGetUTF8(text);
    auto* buffer = static_cast<char*>(std::calloc(utf8.size() + 1, 1));
    if (!buffer)
        return;
    // The slot is set once the copy is complete, and the copy stays allocated because the slot
    // keeps pointing at it.
    std::snprintf(buffer, utf8.size() + 1, "%s", utf8.c_str());
    *slot = buffer;
}
