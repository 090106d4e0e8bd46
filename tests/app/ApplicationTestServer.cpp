#include "ApplicationTestServer.h"

#include "AppleEvents/AEBuild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace apptest {

namespace {

constexpr SInt32 kTimeOutTicks = 20 * 60;

std::vector<std::string> ServerArguments(const std::string& identifier, const std::vector<std::string>& answers,
                                         const std::vector<std::string>& files) {
    std::vector<std::string> arguments{QL_AE_APP_SERVER, identifier};
    for (const std::string& answer : answers) {
        arguments.push_back("--answer");
        arguments.push_back(answer);
    }
    arguments.push_back("--");
    arguments.insert(arguments.end(), files.begin(), files.end());
    return arguments;
}

}  // namespace

std::string Quoted(const std::string& text) { return "\xE2\x80\x9C" + text + "\xE2\x80\x9D"; }

std::string Element(const char* cls, const std::string& form, const std::string& key, const std::string& from) {
    return "obj{want:type(" + std::string(cls) + "),from:" + from + ",form:" + form + ",seld:" + key + "}";
}
std::string DocumentNamed(const std::string& name) { return Element("docu", "name", Quoted(name)); }
std::string DocumentAt(int index) { return Element("docu", "indx", std::to_string(index)); }
std::string WindowAt(int index) { return Element("cwin", "indx", std::to_string(index)); }
std::string Every(const char* cls) { return Element(cls, "indx", "abso('all ')"); }
std::string Property(const char* code, const std::string& of) {
    return "obj{want:type(prop),from:" + of + ",form:prop,seld:type(" + code + ")}";
}

void MakeQDRect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right, AEDesc* out) {
    const SInt16 edges[4] = {top, left, bottom, right};
    ASSERT_EQ(AECreateDesc(DescType('qdrt'), edges, sizeof edges, out), noErr);
}

std::string FileURLText(const std::string& path) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : "file://" + path) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return "furl(\u00AB" + hex + "\u00BB)";
}

void MakeFileURL(const std::string& path, AEDesc* out) {
    std::string url = "file://" + path;
    ASSERT_EQ(AECreateDesc(typeFileURL, url.data(), Size(url.size()), out), noErr);
}

Folder::Folder() {
    char folderTemplate[] = "/tmp/ql-app-XXXXXX";
    if (mkdtemp(folderTemplate))
        fPath = folderTemplate;
}

Folder::~Folder() {
    std::error_code ignored;
    if (!fPath.empty())
        std::filesystem::remove_all(fPath, ignored);
}

std::string Folder::Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(Path(name), std::ios::binary);
    out << bytes;
    return Path(name);
}

std::string Folder::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "(missing)";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

ApplicationServer::ApplicationServer(const std::vector<std::string>& answers, const std::vector<std::string>& files)
    : fIdentifier(aetest::UniqueIdentifier("app")), fChild(ServerArguments(fIdentifier, answers, files)) {
    fReadyLine = fChild.waitForLine(20000);
    if (ready())
        AEClientConnection::Open(fIdentifier, &fConnection);
}

ApplicationServer::~ApplicationServer() {
    if (connected() && !fQuit)
        Quit("no  ");
    fChild.waitForExit();
}

OSStatus ApplicationServer::Build(AEEventClass eventClass, AEEventID eventID, const std::string& params,
                                  AppleEvent* event) {
    AEBuildError error{};
    OSStatus err = AEBuildAppleEvent(eventClass, eventID, typeApplicationBundleID, fIdentifier.data(),
                                     Size(fIdentifier.size()), kAutoGenerateReturnID, kAnyTransactionID, event, &error,
                                     params.c_str());
    EXPECT_EQ(err, noErr) << params << " at " << error.fErrorPos;
    return err;
}

std::unique_ptr<AEReplyContents> ApplicationServer::Send(const AppleEvent& event, OSStatus* status) {
    auto contents = std::make_unique<AEReplyContents>();
    if (!connected()) {
        contents->errorNumber = connectionInvalid;
        return contents;
    }
    aetest::Desc reply;
    OSStatus err = fConnection->Send(&event, reply.get(), kAEWaitReply, kTimeOutTicks);
    if (status)
        *status = err;
    if (err) {
        contents->errorNumber = err;
    } else if (reply.type() != typeNull) {
        EXPECT_EQ(AEReadReply(reply.get(), contents.get()), noErr);
    }
    return contents;
}

std::unique_ptr<AEReplyContents> ApplicationServer::Send(const char* eventClass, const char* eventID,
                                                         const std::string& params) {
    aetest::Desc event;
    if (Build(aetest::CodeOf(eventClass), aetest::CodeOf(eventID), params, event.get()) != noErr)
        return std::make_unique<AEReplyContents>();
    return Send(event.d);
}

SInt32 ApplicationServer::Open(const std::vector<std::string>& paths) {
    std::unique_ptr<AEReplyContents> reply = OpenWithReply(paths);
    return reply ? reply->errorNumber : paramErr;
}

std::unique_ptr<AEReplyContents> ApplicationServer::OpenWithReply(const std::vector<std::string>& paths) {
    aetest::Desc event, list;
    if (Build(kCoreEventClass, kAEOpenDocuments, "", event.get()) != noErr)
        return nullptr;
    EXPECT_EQ(AECreateList(nullptr, 0, false, list.get()), noErr);
    for (const std::string& path : paths) {
        aetest::Desc file;
        MakeFileURL(path, file.get());
        EXPECT_EQ(AEPutDesc(list.get(), 0, file.get()), noErr);
    }
    EXPECT_EQ(AEPutParamDesc(event.get(), keyDirectObject, list.get()), noErr);
    return Send(event.d);
}

std::string ApplicationServer::Get(const std::string& specifier) {
    auto reply = Send("core", "getd", "'----':" + specifier);
    if (reply->errorNumber)
        return "errn " + std::to_string(reply->errorNumber);
    return Text(reply->result);
}

SInt32 ApplicationServer::Set(const std::string& specifier, const std::string& data) {
    return Send("core", "setd", "'----':" + specifier + ", data:" + data)->errorNumber;
}

SInt32 ApplicationServer::Set(const std::string& specifier, const AEDesc& data) {
    aetest::Desc event;
    if (Build(aetest::CodeOf("core"), aetest::CodeOf("setd"), "'----':" + specifier, event.get()) != noErr)
        return paramErr;
    EXPECT_EQ(AEPutParamDesc(event.get(), aetest::CodeOf("data"), &data), noErr);
    return Send(event.d)->errorNumber;
}

SInt32 ApplicationServer::Count(const char* cls) {
    auto reply = Send("core", "cnte", "kocl:type(" + std::string(cls) + ")");
    if (reply->errorNumber)
        return -reply->errorNumber;
    SInt32 count = -1;
    aetest::Desc number;
    if (AECoerceDesc(&reply->result, typeSInt32, number.get()) == noErr)
        count = aetest::Scalar<SInt32>(number.get());
    return count;
}

SInt32 ApplicationServer::SaveAs(const std::string& specifier, const std::string& path) {
    aetest::Desc event, file;
    if (Build(aetest::CodeOf("core"), aetest::CodeOf("save"), "'----':" + specifier, event.get()) != noErr)
        return paramErr;
    MakeFileURL(path, file.get());
    EXPECT_EQ(AEPutParamDesc(event.get(), aetest::CodeOf("kfil"), file.get()), noErr);
    return Send(event.d)->errorNumber;
}

SInt32 ApplicationServer::Close(const std::string& specifier, const char* savingOption) {
    return Send("core", "clos", "'----':" + specifier + ", savo:enum('" + savingOption + "')")->errorNumber;
}

SInt32 ApplicationServer::Quit(const char* savingOption) {
    fQuit = true;
    return Send("aevt", "quit", std::string("savo:enum('") + savingOption + "')")->errorNumber;
}

std::string ApplicationServer::Text(const AEDesc& desc) {
    if (desc.descriptorType == typeAEList) {
        long count = 0;
        AECountItems(&desc, &count);
        std::string joined;
        for (long i = 1; i <= count; ++i) {
            aetest::Desc item;
            AEKeyword key = 0;
            AEGetNthDesc(&desc, i, typeWildCard, &key, item.get());
            joined += (i > 1 ? "|" : "") + Text(item.d);
        }
        return joined;
    }
    if (desc.descriptorType == DescType('qdrt') && AEGetDescDataSize(&desc) == 8) {
        SInt16 edges[4] = {};
        AEGetDescData(&desc, edges, sizeof edges);
        return std::to_string(edges[0]) + "|" + std::to_string(edges[1]) + "|" + std::to_string(edges[2]) + "|" +
               std::to_string(edges[3]);
    }
    if (desc.descriptorType == typeBoolean || desc.descriptorType == typeTrue || desc.descriptorType == typeFalse) {
        aetest::Desc flag;
        if (AECoerceDesc(&desc, typeBoolean, flag.get()) == noErr)
            return aetest::Scalar<Boolean>(flag.get()) ? "true" : "false";
    }
    aetest::Desc text;
    if (AECoerceDesc(&desc, typeUTF8Text, text.get()) != noErr)
        return "(" + aetest::Code(desc.descriptorType) + ")";
    return aetest::Bytes(text.get());
}

}  // namespace apptest
