#pragma once
// The encoding chooser: the enabled encodings offered with the initial one
// chosen; asked as a sheet on the window through the modal answers (each
// encoding is one choice, then Cancel). The completion gets the chosen
// encoding on OK, 0xFFFF on Cancel.

#include "documents/TextEncodings.h"

#include <functional>
#include <vector>

class CWindow;

class XQChooseTextEncodingController {
public:
    using Completion = std::function<void(UInt32 selectedEncoding)>;

    XQChooseTextEncodingController();

    // The encoding chosen when the chooser opens (one not offered chooses nothing).
    void selectEncoding(UInt32 encoding);
    UInt32 selectedEncoding() const { return fSelected; }
    // The encodings offered, in order.
    const std::vector<UInt32>& offeredEncodings() const { return fEncodings; }

    // Asks; the completion is called once the question is answered. 0, or
    // paramErr without a completion.
    OSStatus beginSheet(CWindow* window, const Completion& completion);

private:
    std::vector<UInt32> fEncodings;
    std::vector<std::string> fNames;
    UInt32 fSelected = kNoTextEncoding;
};
