#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target under fuzz/corpus/<target>/.

The seeds are small well-formed inputs of each format, so that the fuzzers
start from inputs that reach deep into their parsers. Run it again after
changing a format; the files it writes are kept in the tree.
"""

import bz2
import datetime
import gzip
import io
import os
import plistlib
import struct
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data if isinstance(data, bytes) else data.encode("utf-8"))


# Property lists -------------------------------------------------------------
SAMPLE = {"Name": "Quillet", "Count": 3, "Ratio": 0.5, "On": True,
          "Items": ["a", b"\x00\x01", {"Nested": -1}], "Big": 2 ** 40}
put("plist", "dict.xml", plistlib.dumps(SAMPLE, fmt=plistlib.FMT_XML))
put("plist", "dict.bplist", plistlib.dumps(SAMPLE, fmt=plistlib.FMT_BINARY))
put("plist", "array.bplist", plistlib.dumps(["x" * 20, "\u00e9t\u00e9", 1, 2.25], fmt=plistlib.FMT_BINARY))
put("plist", "string.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><string>a &amp; b &#x263A;</string></plist>\n')


# Flattened descriptors ------------------------------------------------------
def data_desc(code, payload):
    return code + b"\x00" + struct.pack(">I", len(payload)) + payload


def list_desc(items):
    return b"list" + b"\x01" + struct.pack(">I", len(items)) + b"".join(items)


def record_desc(pairs, code=b"reco"):
    return code + b"\x02" + struct.pack(">I", len(pairs)) + b"".join(k + d for k, d in pairs)


def event_desc(attributes, parameters):
    return (b"aevt" + b"\x03" + struct.pack(">I", len(attributes)) + b"".join(k + d for k, d in attributes)
            + struct.pack(">I", len(parameters)) + b"".join(k + d for k, d in parameters))


def flat(desc):
    return b"AEFL" + struct.pack(">I", 1) + desc


def event(event_class, event_id, return_id, parameters):
    attributes = [(b"evcl", data_desc(b"type", event_class)), (b"evid", data_desc(b"type", event_id)),
                  (b"rtid", data_desc(b"shor", struct.pack(">h", return_id)))]
    return event_desc(attributes, parameters)


put("ae_unflatten", "text", flat(data_desc(b"utf8", "caf\u00e9".encode())))
put("ae_unflatten", "list", flat(list_desc([data_desc(b"long", struct.pack(">i", 7)), data_desc(b"TEXT", b"hi")])))
put("ae_unflatten", "record", flat(record_desc([(b"pnam", data_desc(b"utf8", b"name")),
                                                (b"from", record_desc([(b"form", data_desc(b"enum", b"indx"))], b"obj "))])))
put("ae_unflatten", "event", flat(event(b"core", b"getd", 5, [(b"----", data_desc(b"long", b"\x00\x00\x00\x01"))])))


def frame(payload):
    return struct.pack(">I", len(payload)) + payload


reply = flat(event(b"aevt", b"ansr", 9, [(b"----", data_desc(b"utf8", b"done"))]))
late = flat(event(b"aevt", b"ansr", 3, []))
error = flat(event(b"aevt", b"ansr", 0, [(b"errn", data_desc(b"long", struct.pack(">i", -1708)))]))
put("ae_frames", "reply", struct.pack(">H", 9) + frame(reply))
put("ae_frames", "late-then-reply", struct.pack(">H", 9) + frame(late) + frame(reply))
put("ae_frames", "refused", struct.pack(">H", 9) + frame(error))
put("ae_frames", "short", struct.pack(">H", 9) + struct.pack(">I", 40) + reply[:20])

request = flat(event(b"core", b"getd", 4, [(b"----", record_desc([(b"want", data_desc(b"type", b"prop"))], b"obj "))]))
no_reply = flat(event_desc([(b"evcl", data_desc(b"type", b"misc")), (b"evid", data_desc(b"type", b"actv")),
                            (b"repq", data_desc(b"bool", b"\x00"))], []))
put("ae_server", "request", frame(request))
put("ae_server", "two-requests", frame(request) + frame(no_reply))
put("ae_server", "answer", frame(reply))
put("ae_server", "not-an-event", frame(flat(data_desc(b"TEXT", b"hello"))))


# Terminology ('aete') -------------------------------------------------------
class Aete:
    def __init__(self):
        self.out = bytearray()

    def pad(self):
        if len(self.out) % 2:
            self.out.append(0)

    def string(self, text):
        raw = text.encode("mac_roman")
        self.out.append(len(raw))
        self.out += raw

    def u16(self, value):
        self.out += struct.pack(">H", value)

    def code(self, text):
        self.out += text.encode("ascii")


def terminology(with_classes):
    a = Aete()
    a.out += bytes([1, 0]) + struct.pack(">HHH", 0, 0, 1)
    a.string("Standard Suite")
    a.string("Common terms")
    a.pad()
    a.code("core")
    a.u16(1)
    a.u16(1)
    a.u16(1)  # events
    a.string("open")
    a.string("Open a document")
    a.pad()
    a.code("aevt"), a.code("odoc"), a.code("null")
    a.string("")
    a.pad()
    a.u16(0)
    a.code("file")
    a.string("the file")
    a.pad()
    a.u16(0x8000)
    a.u16(1)  # parameters
    a.string("using")
    a.pad()
    a.code("usin"), a.code("TEXT")
    a.string("how")
    a.pad()
    a.u16(0x8000)
    if with_classes:
        a.u16(1)  # classes
        a.string("document")
        a.pad()
        a.code("docu")
        a.string("A document")
        a.pad()
        a.u16(2)  # properties
        a.string("name")
        a.pad()
        a.code("pnam"), a.code("utxt")
        a.string("its name")
        a.pad()
        a.u16(0)
        a.string("")
        a.pad()
        a.code("c@#^"), a.code("cobj")
        a.string("")
        a.pad()
        a.u16(0)
        a.u16(1)  # elements
        a.code("cpar")
        a.u16(2)
        a.code("indx"), a.code("name")
        a.u16(1)  # comparisons
        a.string("contains")
        a.pad()
        a.code("cont")
        a.string("")
        a.pad()
        a.u16(1)  # enumerations
        a.code("savo")
        a.u16(2)
        for name, code in (("yes", "yes "), ("no", "no  ")):
            a.string(name)
            a.pad()
            a.code(code)
            a.string("")
            a.pad()
    else:
        a.u16(0)
        a.u16(0)
        a.u16(0)
    return bytes(a.out)


put("terminology", "events-only", terminology(False))
put("terminology", "full-suite", terminology(True))


# Resource forks and AppleDouble ---------------------------------------------
def resource_fork(resources):
    data = bytearray()
    refs = {}
    for (rtype, rid), payload in resources:
        refs.setdefault(rtype, []).append((rid, len(data)))
        data += struct.pack(">I", len(payload)) + payload
    types = sorted(refs)
    type_list = bytearray(struct.pack(">H", len(types) - 1))
    ref_lists = bytearray()
    ref_base = 2 + 8 * len(types)
    for rtype in types:
        type_list += rtype + struct.pack(">HH", len(refs[rtype]) - 1, ref_base + len(ref_lists))
        for rid, offset in refs[rtype]:
            ref_lists += struct.pack(">hhI", rid, -1, offset & 0xFFFFFF) + b"\x00" * 4
    data_offset = 256
    map_offset = data_offset + len(data)
    body = type_list + ref_lists
    map_length = 28 + len(body)
    header = struct.pack(">IIII", data_offset, map_offset, len(data), map_length)
    resource_map = header + b"\x00" * 4 + b"\x00" * 2 + b"\x00" * 2 + struct.pack(">HH", 28, map_length) + body
    return header + b"\x00" * 240 + bytes(data) + resource_map


def apple_double(fork, version=0x00020000):
    entries = [(9, b"\x00" * 32), (2, fork)]
    offset = 26 + 12 * len(entries)
    head = struct.pack(">II", 0x00051607, version) + b"\x00" * 16 + struct.pack(">H", len(entries))
    table = bytearray()
    body = bytearray()
    for entry_id, payload in entries:
        table += struct.pack(">III", entry_id, offset + len(body), len(payload))
        body += payload
    return head + bytes(table) + bytes(body)


fork = resource_fork([((b"TEXT", 128), b"clipping text"), ((b"utf8", 256), "\u00e9".encode()),
                      ((b"TEXT", 129), b"more")])
# The first byte chooses the mode, the next six the type and id sought.
put("forks", "companion", b"\x00" + b"TEXT" + struct.pack(">h", 128) + apple_double(fork))
put("forks", "companion-v1", b"\x00" + b"utf8" + struct.pack(">h", 256) + apple_double(fork, 0x00010000))
put("forks", "fork", b"\x01" + b"TEXT" + struct.pack(">h", 129) + fork)


# Text files -----------------------------------------------------------------
TEXT = "Line one\nLine two caf\u00e9\r\nLine three \u2028end\n"
put("text_file", "utf8", b"\x00" + TEXT.encode())
put("text_file", "utf16le-bom", b"\x00" + b"\xff\xfe" + TEXT.encode("utf-16-le"))
put("text_file", "gzip", b"\x00" + gzip.compress(TEXT.encode(), mtime=0))
put("text_file", "bzip2", b"\x00" + bz2.compress(TEXT.encode("utf-16")))
put("text_file", "html-charset", b"\x01" + b'<html><head><meta charset="iso-8859-2"></head><body>\xb1\xe6</body></html>\n')
put("text_file", "emacs-coding", b"\x00" + b"# -*- coding: latin-1 -*-\nna\xefve\n")
put("text_file", "named-encoding", b"\x85\x03" + "\u3042\u3044".encode("shift_jis") + b"\r\n")


# Emacs variables ------------------------------------------------------------
put("emacs_variables", "mode-line", b"\x00" + b"/* -*- mode: c; tab-width: 4; coding: utf-8-unix -*- */\nint x;\n")
put("emacs_variables", "local-variables", b"\x00" + b"text\n\n# Local Variables:\n# fill-column: 72\n# indent-tabs-mode: nil\n# coding: iso-8859-1\n# End:\n")
put("emacs_variables", "utf16-mode-word", b"\x01" + "-*- Python -*-\n\u00e9\n".encode("utf-16-le"))


# EditorConfig ---------------------------------------------------------------
put("editorconfig", "basic", "root = true\n\n[*]\nindent_style = space\nindent_size = 4\ncharset = utf-8\n\n"
    "[*.{c,h}]\nindent_size = tab\ntab_width = 8\n\n[Makefile]\nindent_style = tab\n")
put("editorconfig", "extensions", "[docs/**.md]\nx-soft-wrap-text = true\nx-soft-wrap-mode = CharacterWidth\n"
    "x-soft-wrap-limit = 80\nx-font-name = Menlo\nx-font-size = 12\nx-show-invisibles = FALSE\n")
put("editorconfig", "globs", "[{main,other}.[ch]]\nend_of_line = lf\n[!x]\ncharset = latin1\n[*.{1..9}]\nindent_size=2\n")


# URL recognition --------------------------------------------------------------
def utf16(text):
    return text.encode("utf-16-le")


put("url_recognition", "schemes", utf16("See https://example.com/a?b=c#d, or (ftp://host/x) and x-man-page://ls.\n"))
put("url_recognition", "hosts", utf16("Visit www.example.org/path or web.site.net. Not awww.no\n"))
put("url_recognition", "email", utf16("Write to someone@example.com or <user.name+tag@[192.168.0.1]>.\n"))
put("url_recognition", "enclosed", utf16("\"<http://example.com/very/long\n/continued>\" \u00abmailto:a@b.c\u00bb"))


# Mount table ------------------------------------------------------------------
put("mount_table", "mountinfo",
    "22 1 253:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "36 22 0:32 / /home/user/My\\040Files rw,nosuid - fuse.sshfs user@host:/export rw,user_id=1000\n"
    "40 22 0:45 / /mnt/nfs rw - nfs4 server:/srv rw,vers=4.2\n"
    "41 22 0:46 /sub /tmp/bind rw master:3 propagate_from:2 - tmpfs tmpfs rw\n")
put("mount_table", "short-lines", "1 2 3:4 / /x rw - ext4\n1 2 a:b / /y rw - xfs /dev/sda\n\n-\n")


# Tags files -------------------------------------------------------------------
put("tags", "ctags", b"\x00" + b"!_TAG_FILE_FORMAT\t2\t/extended format/\n"
    b"main\tsrc/main.c\t/^int main(int argc, char **argv)$/;\"\tkind:f\tsignature:(int argc, char **argv)\n"
    b"Point\tsrc/shape.h\t12;\"\tkind:s\n"
    b"area\tsrc/shape.c\t/^double area(const Point *p)$/;\"\tf\tclass:Shape\tsignature:(const Point *p)\n")
put("tags", "readtags", b"\xa1" + b"draw\t/abs/gui.py\t40;\"\tkind:m\tline:40\tclass:Window\toptional_args:[x]\n"
    b"helper\t*.py\t?^def helper?\tkind:f\n")


# Checker output ---------------------------------------------------------------
put("checker_output", "default", b"\x00" + b"src/a.c:12:5: error: expected ';'\nsrc/a.c:20: warning: unused\nnoise\n")
put("checker_output", "flake8", b"\x01" + b"pkg/mod.py:3:1: F401 'os' imported but unused\n")
put("checker_output", "perl", b"\x02" + b"syntax error at script.pl line 7, near \"}\"\n")
put("checker_output", "ruby", b"\x03" + b"lib/x.rb:9: syntax error, unexpected end-of-input\n")
put("checker_output", "custom", b"\x7f" + b"^(?P<file>[^:]+):(?P<line>\\d+):(?P<msg>.*)$\n/abs/f.txt:4:bad\n")


# Codeless language modules ------------------------------------------------------
CODELESS = plistlib.dumps({
    "XQLMLanguageCode": "Fzz", "XQLMLanguageDisplayName": "Fuzzed", "XQLMColorsSyntax": True,
    "XQLMScansFunctions": True, "XQLMKeywordList": ["if", "while", "return"],
    "XQLMSuffixMap": [{"XQLMLanguageSuffix": ".fzz", "XQLMLanguageCode": "Fzz"}],
    "Language Features": {
        "Identifier and Keyword Characters": "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_",
        "Open Line Comments": "//", "Open Block Comments": "/*", "Close Block Comments": "*/",
        "Open Strings 1": "\"", "Close Strings 1": "\"", "Escape Char in Strings 1": "\\",
        "Open Parameter Lists": "(", "Close Parameter Lists": ")", "Open Statement Blocks": "{",
        "Close Statement Blocks": "}", "Terminator for Prototypes 1": ";"}}, fmt=plistlib.FMT_XML)
CODELESS_PATTERNS = plistlib.dumps({
    "XQLMLanguageCode": "Fzp", "XQLMLanguageDisplayName": "Patterns", "XQLMColorsSyntax": True,
    "XQLMScansFunctions": True,
    "Language Features": {
        "Identifier and Keyword Characters": "abcdefghijklmnopqrstuvwxyz_",
        "Function Pattern": "(?x:(?P<function>^def\\s+(?P<function_name>\\w+)))",
        "Comment Pattern": "(?x:\\#.*$)", "String Pattern": "(?x:\"[^\"]*\")"}}, fmt=plistlib.FMT_XML)
SOURCE = b"// a\nint f(int x) { if (x) return \"s\\\"\"; /* b */ }\nint g(void);\ndef h\n# c\n"
put("codeless_modules", "delimiters", struct.pack(">H", len(CODELESS)) + CODELESS + SOURCE)
put("codeless_modules", "patterns", struct.pack(">H", len(CODELESS_PATTERNS)) + CODELESS_PATTERNS + SOURCE)


# Nib files: the windows of the application's own nibs ---------------------------
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
for nib in sorted(os.listdir(RESOURCES)):
    folder = os.path.join(RESOURCES, nib)
    if nib.endswith(".nib") and os.path.isdir(folder):
        for window in sorted(os.listdir(folder))[:2]:
            if window.endswith(".ui"):
                with open(os.path.join(folder, window), "rb") as source:
                    put("nib_files", nib[:-4] + "-" + window[:-3], source.read())


# Saved records ------------------------------------------------------------------
RECOVERY = {"com.orvane.DocumentType": "CTextDocument", "Version": 1,
            "Text": "hello\nworld\n", "TextEncoding": 0x08000100, "LineBreaks": 1, "Language": 0x43202020,
            "Location": "-unsaved-", "DisplayName": "untitled text", "Dirty": True,
            "SelectionRanges": [{"start": 0, "length": 5}], "Markers": [{"start": 0, "end": 5, "name": "m"}]}
put("saved_records", "recovery", b"\x00" + plistlib.dumps(RECOVERY, fmt=plistlib.FMT_BINARY))
put("saved_records", "store", b"\x01" + plistlib.dumps(
    {"file:///tmp/x.txt": {"State": {"WindowFrame": "0 0 100 100"}, "SelectionRanges": [{"start": 1, "length": 2}],
                           "Device": 1, "Inode": 2}}, fmt=plistlib.FMT_BINARY))
put("saved_records", "state-attribute", b"\x02" + plistlib.dumps({"ScrollPosition": 3}, fmt=plistlib.FMT_BINARY))
put("saved_records", "ranges-attribute", b"\x03" + plistlib.dumps([{"start": 0, "length": 4}], fmt=plistlib.FMT_BINARY))
put("saved_records", "markers-attribute", b"\x05" + plistlib.dumps(
    [{"start": 0, "end": 3, "name": "first"}], fmt=plistlib.FMT_BINARY))


# URL schemes --------------------------------------------------------------------
put("url_schemes", "txmt", b"\x00" + b"txmt://open?url=file:///home/me/notes.txt&line=12&column=3")
put("url_schemes", "txmt-escaped", b"\x00" + b"txmt://OPEN/?URL=file://localhost/a%20b/c.txt&line=x&column=-1&url=")
put("url_schemes", "pydoc", b"\x01" + b"x-pydoc://lookup/os.path")
put("url_schemes", "perldoc", b"\x01" + b"x-perldoc://lookup/File%3A%3ASpec")
put("url_schemes", "sftp", b"\x02" + b"sftp://me:pa%40ss@host.example:2222//home/me/a.txt")
put("url_schemes", "ftp", b"\x02" + b"ftp://host/pub/..%2F..%2Fetc/passwd")
REFERENCE = {"VolumeBookmark": b"/\x00" + struct.pack(">QQ", 2049, 0) + b"/dev/vda1", "ParentDirID": 2,
             "FileName": "etc", "FileURLString": "file:///etc/"}
put("saved_records", "application-state", b"\x06" + plistlib.dumps({
    "com.orvane.DocumentType": "ApplicationState", "com.orvane.DocumentFormatVersion": 2,
    "DisplayConfiguration": "0:0,0,1280,900",
    "OpenDocuments": {"d1": {"com.orvane.DocumentType": "CTextDocument", "Location": REFERENCE},
                      "d2": {"com.orvane.DocumentType": "CTextDocument", "Location": "-unsaved-"}},
    "OpenWindows": [{"WindowName": "w", "WindowType": "CEditingWindow", "SavedPosition": "10 10 400 600",
                     "IsFullScreen": False, "Documents": ["d1", "d2"]}],
    "UntitledWindowsState": {}, "ApplicationBuildNumber": 1}, fmt=plistlib.FMT_BINARY))
put("saved_records", "file-reference", b"\x07" + plistlib.dumps(REFERENCE, fmt=plistlib.FMT_BINARY))


# File filters -------------------------------------------------------------------
def legacy_filter(name, mode, numeric_id, terms, signature=b"!Qlt"):
    body = bytearray()
    for field, op, kind, operand in terms:
        body += field + op + kind + struct.pack(">I", len(operand)) + operand
        if len(body) % 2:
            body.append(0)
    raw = name.encode("mac_roman")
    header = (signature + struct.pack(">I", 1) + b"\x00" * 4 + bytes([len(raw)]) + raw.ljust(63, b"\x00")
              + mode + struct.pack(">i", numeric_id) + b"\x00" * 60 + struct.pack(">I", len(terms)))
    record = bytearray(header + body)
    record[8:12] = struct.pack(">I", len(record))
    return bytes(record)


LEGACY_TERMS = [(b"Fnam", b"+End", b"utxt", ".c".encode("utf-16-be")),
                (b"Fpth", b"-Cnt", b"TEXT", b"build"),
                (b"Ftyp", b"+Equ", b"type", b"TEXT"),
                (b"Mdat", b"+GEq", b"ldt ", struct.pack(">q", 3_600_000_000)),
                (b"Flab", b"+Equ", b"long", struct.pack(">i", 2)),
                (b"Fvis", b"+Equ", b"true", b""),
                (b"FCon", b"+Grp", b"utxt", "ma.n".encode("utf-16-be"))]
put("file_filters", "legacy", b"\x00" + legacy_filter("C sources \u00e9", b"andF", 7, LEGACY_TERMS))
put("file_filters", "legacy-any", b"\x00" + legacy_filter("Any", b"orF ", 0, LEGACY_TERMS[:2], b"Q*lt"))
FILTER = {"UniqueID": "0C8E4B0A-1F53-4F4E-9B8B-6A2D0E3C5F11", "Name": "Sources", "Mode": "&&",
          "FilterTerms": [
              {"Field": "FileNameExtension", "Operator": "+Equ", "TermData": "c"},
              {"Field": "FileName", "Operator": "+Wld", "TermData": "s*.?"},
              {"Field": "ParentFolderName", "Operator": "-Beg", "TermData": "."},
              {"Field": "FileModificationDate", "Operator": "+Lt ",
               "TermData": datetime.datetime(2030, 1, 2, 3, 4, 5)},
              {"Field": "FileCreationDateAndTime", "Operator": "+Gt ", "TermData": "2001-01-01"},
              {"Field": "FileLabel", "Operator": "-Equ", "TermData": "Red"},
              {"Field": "FileLockState", "Operator": "+Equ", "TermData": True},
              {"Field": "FileLanguageCode", "Operator": "+Equ", "TermData": "C"},
              {"Field": "FileContents", "Operator": "+Cnt", "TermData": "main"},
              {"Field": "FilePath", "Operator": "+Grp", "TermData": "File"}]}
put("file_filters", "dictionary", b"\x01" + plistlib.dumps(FILTER, fmt=plistlib.FMT_BINARY))
put("file_filters", "dictionary-xml", b"\x01" + plistlib.dumps(
    {"UniqueID": "X", "Name": "Any", "Mode": "||", "NumericID": 3,
     "FilterTerms": [{"Field": "FileTypeCode", "Operator": "+Equ", "TermData": "TEXT"},
                     {"Field": "Nothing", "Operator": "?", "TermData": 1}]}, fmt=plistlib.FMT_XML))
put("file_filters", "store", b"\x02" + plistlib.dumps(
    {"com.orvane.DocumentType": "FileFilters", "com.orvane.DocumentFormatVersion": 1,
     "FileFilters": [FILTER, {"UniqueID": "8B982191-46A9-472E-9AEC-25761B77A89C", "Name": "(current criteria)"},
                     {"UniqueID": "B", "Name": "b", "FilterTerms": "none"}, "not a filter"]},
    fmt=plistlib.FMT_BINARY))
put("file_filters", "store-wrong-type", b"\x02" + plistlib.dumps(
    {"com.orvane.DocumentType": "Other", "FileFilters": []}, fmt=plistlib.FMT_XML))


# Zip archives -------------------------------------------------------------------
def zip_archive(members):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, data, compression, mode in members:
            info = zipfile.ZipInfo(name, date_time=(2020, 5, 6, 7, 8, 10))
            info.compress_type = compression
            info.external_attr = mode << 16
            archive.writestr(info, data)
    return out.getvalue()


STORED, DEFLATED, BZIPPED = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED, zipfile.ZIP_BZIP2
put("zip_archives", "tree", zip_archive([
    ("docs/", b"", STORED, 0o40755), ("docs/read me.txt", b"hello\n" * 20, DEFLATED, 0o100644),
    ("docs/sub/deep.c", b"int x;\n", STORED, 0o100644), ("top.txt", "caf\u00e9\n".encode(), DEFLATED, 0o100644),
    ("__MACOSX/docs/._read me.txt", b"\x00\x05\x16\x07" + b"\x00" * 22, STORED, 0o100644),
    ("link", b"top.txt", STORED, 0o120777)]))
put("zip_archives", "escaping", zip_archive([
    ("../escape.txt", b"out", STORED, 0o100644), ("/absolute.txt", b"abs", STORED, 0o100644),
    ("a/../../b.txt", b"up", DEFLATED, 0o100644), ("c:\\windows.txt", b"drive", STORED, 0o100644),
    ("d\\..\\..\\e.txt", b"back", STORED, 0o100644), ("f/./g.txt", b"dot", STORED, 0o100644)]))
put("zip_archives", "bomb", zip_archive([("zeros", b"\x00" * 300_000, DEFLATED, 0o100644),
                                         ("small", b"x", DEFLATED, 0o100644)]))
put("zip_archives", "bzip2", zip_archive([("b.txt", b"compressed otherwise\n", BZIPPED, 0o100644)]))
put("zip_archives", "empty", zip_archive([]))


def filter_term(field, op, operand):
    # A flattened descriptor's data is in host (little-endian) order.
    return record_desc([(b"Fiel", data_desc(b"enum", field[::-1])), (b"Oper", data_desc(b"enum", op[::-1])),
                        (b"Opnd", operand)])


put("file_filters", "script-record", b"\x03" + flat(record_desc([
    (b"pnam", data_desc(b"utxt", "Scripted".encode("utf-16-le"))), (b"ID  ", data_desc(b"long", struct.pack("<i", 9))),
    (b"FltM", data_desc(b"enum", b"orF "[::-1])),
    (b"FltT", list_desc([filter_term(b"Fnam", b"+Beg", data_desc(b"TEXT", b"Sam")),
                         filter_term(b"CdaT", b"+LEq", data_desc(b"cfat", struct.pack("<d", 1e9))),
                         filter_term(b"Flab", b"+Equ", data_desc(b"long", b"\x01\x02\x03")),
                         filter_term(b"Fcrt", b"-Equ", data_desc(b"type", b"Qlet"[::-1])),
                         filter_term(b"Fpth", b"-Grp", data_desc(b"utxt", "x".encode("utf-16-le")))]))])))
