#pragma once
// The application as a second process (tests/aeapp) and one Apple-event
// connection to it, with the small vocabulary the end-to-end tests speak:
// specifiers in AEBuild text, get/set/count, files as file URLs.

#include "AEEventTestSupport.h"

#include "AppleEvents/AEClient.h"

#include <memory>
#include <string>
#include <vector>

namespace apptest {

// AEBuild text of a Unicode string literal.
std::string Quoted(const std::string& text);
std::string Element(const char* cls, const std::string& form, const std::string& key,
                    const std::string& from = "null()");
std::string DocumentNamed(const std::string& name);
std::string DocumentAt(int index);
std::string WindowAt(int index);
std::string Every(const char* cls);
std::string Property(const char* code, const std::string& of);

// A QuickDraw rectangle descriptor ('qdrt'); its text is "top|left|bottom|right".
void MakeQDRect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right, AEDesc* out);

// A file URL descriptor for the path.
void MakeFileURL(const std::string& path, AEDesc* out);
// The same descriptor in the build language's text: furl(«hex of the URL»).
std::string FileURLText(const std::string& path);

// A temporary folder with files, removed at scope end.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string Write(const std::string& name, const std::string& bytes);
    std::string Path(const std::string& name) const { return fPath + "/" + name; }
    // The file's bytes; "(missing)" when it cannot be read.
    static std::string Read(const std::string& path);

private:
    std::string fPath;
};

class ApplicationServer {
public:
    // answers: the buttons to press, in order, for the questions the
    // application asks; files: given on its command line.
    explicit ApplicationServer(const std::vector<std::string>& answers = {},
                               const std::vector<std::string>& files = {});
    ~ApplicationServer();
    ApplicationServer(const ApplicationServer&) = delete;
    ApplicationServer& operator=(const ApplicationServer&) = delete;

    bool ready() const { return fReadyLine.rfind("ready ", 0) == 0; }
    bool connected() const { return fConnection && fConnection->isOpen(); }
    aetest::ChildProcess& child() { return fChild; }

    OSStatus Build(AEEventClass eventClass, AEEventID eventID, const std::string& params, AppleEvent* event);
    std::unique_ptr<AEReplyContents> Send(const AppleEvent& event, OSStatus* status = nullptr);
    std::unique_ptr<AEReplyContents> Send(const char* eventClass, const char* eventID, const std::string& params);

    // 'aevt'/'odoc' of the files (a list of file URLs); the reply's error number.
    SInt32 Open(const std::vector<std::string>& paths);
    // The same, answering the whole reply (its error's message too).
    std::unique_ptr<AEReplyContents> OpenWithReply(const std::vector<std::string>& paths);
    // The text of the data, or "errn <n>".
    std::string Get(const std::string& specifier);
    // The error number of setting the data.
    SInt32 Set(const std::string& specifier, const std::string& data);
    SInt32 Set(const std::string& specifier, const AEDesc& data);
    SInt32 Count(const char* cls);
    // 'core'/'save' of the object in the file.
    SInt32 SaveAs(const std::string& specifier, const std::string& path);
    // 'core'/'clos' of the object with the saving option ("yes ", "no  ", "ask ").
    SInt32 Close(const std::string& specifier, const char* savingOption);
    // 'aevt'/'quit' with the saving option; the reply's error number.
    SInt32 Quit(const char* savingOption);

    // UTF-8 text of a descriptor; a list as its items joined by "|".
    static std::string Text(const AEDesc& desc);

private:
    std::string fIdentifier;
    aetest::ChildProcess fChild;
    std::string fReadyLine;
    std::unique_ptr<AEClientConnection> fConnection;
    bool fQuit = false;
};

}  // namespace apptest
