// The tag finders, the element structure (balance, close, check) and link
// targets, as tables of texts with the selection marked by "|" pairs.

#include "markup/LinkTargets.h"
#include "markup/MarkupStructure.h"
#include "markup/TagFinding.h"

#include "MarkupTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The text without its "|" marks; start and end: where they stood.
std::u16string Marked(const char* text, SInt32* start, SInt32* end) {
    // Both places start at -1, and stay there if the text has no mark.
    std::u16string out;
    *start = *end = -1;
    for (const char* p = text; *p; ++p) {
        // A mark is not copied, so the places count in the text without marks: "<div>|x|" gives 5
        // and 6. The first mark sets the start, a later one the end.
        if (*p == '|') {
            (*start < 0 ? *start : *end) = SInt32(out.size());
            continue;
        }
        out += char16_t(*p);
    }
    // A single mark stands for an empty selection, a caret.
    if (*end < 0)
        *end = *start;
    return out;
}

// Cuts the tag's own text out, so results compare as source text; a missing tag becomes "-", as in
// the tables.
std::string Range(const std::u16string& text, const TagInfo* tag) {
    return tag ? A(text.substr(size_t(tag->Offset()), size_t(tag->Length()))) : "-";
}

TEST(TagFinding, FindTag) {
    const std::u16string text = U("<p>a<pre>b</pre></p>");
    std::unique_ptr<TagInfo> found;
    // Names must match as a whole, so "p" passes over <pre> and </pre>. The true asks for the end
    // tag, which is why the <p> at 0 is not the answer. Case does not matter, as the search for
    // "PRE" shows.
    ASSERT_EQ(FindTag(C(text), L(text), 0, true, "p", &found), noErr);
    EXPECT_EQ(Range(text, found.get()), "</p>");
    ASSERT_EQ(FindTag(C(text), L(text), 1, false, "PRE", &found), noErr);
    EXPECT_EQ(Range(text, found.get()), "<pre>");
    // A start at the very end of the text is out of range and gives an error, not an empty result.
    EXPECT_EQ(FindTag(C(text), L(text), L(text), false, "p", &found), paramErr);
}

TEST(TagFinding, SelectionFinders) {
    struct Row {
        const char* text;
        const char* name;
        const char* open;   // FindEnclosingTagPair's start tag ("-" none)
        const char* around; // FindTagAroundSelection
    };
    // Of nested pairs the inner one is found, and a pair already closed before the selection does
    // not enclose it. A caret right behind "<" is inside the tag and counts for both finders; a
    // caret before the "<" is outside for both.
    const Row rows[] = {
        {"<div><div>|x|</div></div>", "div", "<div>", "-"},
        {"<div>a</div>|x|y", "div", "-", "-"},
        {"<|a href=x>t</a>", "a", "<a href=x>", "<a href=x>"},
        {"|<a href=x>t</a>", "a", "-", "-"},
        {"<style>p|{}|</style>", "style", "<style>", "-"},
    };
    for (const Row& row : rows) {
        SInt32 s = 0, e = 0;
        const std::u16string text = Marked(row.text, &s, &e);
        std::unique_ptr<TagInfo> open, close, around;
        ASSERT_EQ(FindEnclosingTagPair(C(text), L(text), s, e, row.name, &open, &close), noErr);
        EXPECT_EQ(Range(text, open.get()), row.open) << "pair " << row.text;
        // The pair comes whole or not at all; one tag without the other would be an error.
        EXPECT_EQ(open == nullptr, close == nullptr) << row.text;
        ASSERT_EQ(FindTagAroundSelection(C(text), L(text), s, e, &around), noErr);
        EXPECT_EQ(Range(text, around.get()), row.around) << row.text;
    }
    SInt32 s = 0, e = 0;
    const std::u16string text = Marked("<a href='|x|'>", &s, &e);
    std::unique_ptr<TagInfo> open;
    // The selection lies in a quoted value and the text has no </a>, yet the start tag is found:
    // this finder needs no pair.
    ASSERT_EQ(FindEnclosingOpenTag(C(text), L(text), s, e, "a", &open), noErr);
    EXPECT_EQ(Range(text, open.get()), "<a href='x'>");
}

TEST(MarkupStructure, BalanceAndCloseTable) {
    struct Row {
        const char* text;
        const char* balanced;  // the element around the selection ("-" none)
        const char* toClose;   // the element to close at the selection start ("-" none)
    };
    // If the selection already covers an element exactly, the next one outwards is taken, so
    // <b>x</b> grows to the div. An li without an end tag cannot be balanced, so the ul is the
    // answer there, but it is still the element to close. Void elements such as br and img are
    // never left open.
    const Row rows[] = {
        {"<div><b>|x|</b></div>", "<b>x</b>", "b"},
        {"<div>|<b>x</b>|</div>", "<div><b>x</b></div>", "div"},
        {"<ul><li>a<li>|b|</ul>", "<ul><li>a<li>b</ul>", "li"},
        {"<p>a<br>|", "-", "p"},
        {"<div></div>|x", "-", "-"},
        {"<img src=x>|", "-", "-"},
    };
    for (const Row& row : rows) {
        SInt32 s = 0, e = 0;
        const std::u16string text = Marked(row.text, &s, &e);
        SInt32 bs = 0, be = 0;
        const bool balanced = FindBalancedElement(C(text), L(text), 'HTML', s, e, &bs, &be);
        EXPECT_EQ(balanced ? A(text.substr(size_t(bs), size_t(be - bs))) : "-", row.balanced) << row.text;
        std::u16string name;
        // Only the start of the selection counts here, while balancing uses both ends.
        EXPECT_EQ(FindElementToClose(C(text), L(text), 'HTML', s, &name) ? A(name) : "-", row.toClose) << row.text;
    }
}

std::vector<std::string> Problems(const char* text, OSType language = 'HTML') {
    const std::u16string u = U(text);
    std::vector<std::string> out;
    for (const MarkupIssue& issue : CheckMarkupStructure(C(u), L(u), language))
        out.push_back(std::to_string(issue.message) + "@" + std::to_string(issue.line) +
                      (issue.detail.empty() ? "" : ":" + A(issue.detail)));
    return out;
}

TEST(MarkupStructure, CheckTable) {
    using V = std::vector<std::string>;
    const char* doctype = "<!DOCTYPE html>\n";
    // A new p ends the one before and br needs no end tag, so nothing is reported.
    EXPECT_EQ(Problems((std::string(doctype) + "<p>a<p>b<br></p>").c_str()), V{});
    // The unclosed b is reported at the line where it was opened, not at the </div> that showed
    // the problem.
    EXPECT_EQ(Problems((std::string(doctype) + "<div>\n<b>x</div>").c_str()), (V{"72@3:b"}));
    EXPECT_EQ(Problems((std::string(doctype) + "</span>").c_str()), (V{"71@2:span"}));
    // Elements still open at the end of the text are reported in the order they were opened.
    EXPECT_EQ(Problems((std::string(doctype) + "<div><section>").c_str()), (V{"70@2:div", "70@2:section"}));
    EXPECT_EQ(Problems((std::string(doctype) + "<a href").c_str()), (V{"73@2"}));
    EXPECT_EQ(Problems("<p>x"), (V{"56@1"}));
    EXPECT_EQ(Problems("<!DOCTYPE html PUBLIC \"-//Acme//DTD Nothing//EN\">"), (V{"58@1"}));
    EXPECT_EQ(Problems("<?xml version=\"1.0\"?><!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"), (V{"60@1"}));
}

TEST(MarkupStructure, HundredThousandNestedElementsAreBoundedReports) {
    std::u16string text = u"<!DOCTYPE html>";
    for (int i = 0; i < 100000; ++i)
        text += u"<div>";
    const std::vector<MarkupIssue> issues = CheckMarkupStructure(C(text), L(text), 'HTML');
    // The list is cut off at the limit, and one more entry says that there were too many problems.
    ASSERT_EQ(issues.size(), kMarkupIssueLimit + 1);
    EXPECT_EQ(issues.back().message, kMarkupMessageTooManyProblems);
    bool stop = true;
    // With the stop flag already set, the check gives an empty list and not a partial one.
    EXPECT_TRUE(CheckMarkupStructure(C(text), L(text), 'HTML', &stop).empty());
}

TEST(LinkTargets, ModesAndBaseHREF) {
    const std::u16string text = U("<div id=x><a name=y><span id=z><map name=m id=mi>");
    // Starts as a nonzero value, so noErr afterwards proves that the call wrote it.
    OSErr err = 1;
    auto all = CollectLinkTargets(L(text), C(text), kLinkTargetsAll, &err);
    EXPECT_EQ(err, noErr);
    ASSERT_EQ(all.size(), 4u);
    // Targets come in text order. The map has both a name and an id but gives one target, and the
    // id wins: "mi", not "m".
    EXPECT_EQ(A(all[0]) + A(all[1]) + A(all[2]) + A(all[3]), "xyzmi");
    // The last argument puts "#" in front of the names, ready for use as a link.
    auto anchors = CollectLinkTargets(L(text), C(text), kLinkTargetsNamedAnchors, &err, true);
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_EQ(A(anchors[1]), "#y");
    auto maps = CollectLinkTargets(L(text), C(text), kLinkTargetsImageMaps, &err);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(A(maps[0]), "mi");

    const std::u16string base = U("<head><base href=\"http://h/d/\"></head>");
    EXPECT_EQ(A(FindBaseHREF(C(base), L(base)).value_or(u"-")), "http://h/d/");
    const std::u16string late = U("<body><base href=x>");
    // A base tag in the body does not count.
    EXPECT_FALSE(FindBaseHREF(C(late), L(late)));
    const std::u16string bare = U("<base target=x><base href=y>");
    // The first base tag ends the search even though it has no href, so the second one is not
    // used.
    EXPECT_FALSE(FindBaseHREF(C(bare), L(bare)));
}

}  // namespace
