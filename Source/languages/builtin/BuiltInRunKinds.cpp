/*
 * Gives each run kind its one shared string object and supplies the test that tells whether two
 * kinds are the same. Code that names a run through these constants passes on the very pointer
 * defined here, so IsRunKind can settle that case by comparing pointers alone. A string with the
 * same text that was built elsewhere is still recognised, through a comparison of the characters.
 * The pointers are const, so no kind can be reassigned while the program runs.
 */
#include "languages/builtin/BuiltInRunKinds.h"

namespace BuiltInRunKinds {
// A const pointer at namespace scope has internal linkage in C++ unless it was declared extern
// earlier. The extern declarations in the header included above are what let other source files
// link to these definitions, so a new kind needs a line in both places.
NSString* const kRunCode = NSSTR("com.orvane.xqlm.code");
NSString* const kRunLineComment = NSSTR("com.orvane.xqlm.line-comment");
NSString* const kRunBlockComment = NSSTR("com.orvane.xqlm.block-comment");
NSString* const kRunSingleString = NSSTR("com.orvane.xqlm.single-string");
NSString* const kRunDoubleString = NSSTR("com.orvane.xqlm.double-string");
NSString* const kRunNumber = NSSTR("com.orvane.xqlm.number");
NSString* const kRunPreprocessor = NSSTR("com.orvane.xqlm.preprocessor");
NSString* const kRunPostpreprocessor = NSSTR("com.orvane.xqlm.postpreprocessor");
NSString* const kRunFileInclude = NSSTR("com.orvane.xqlm.file-include");
NSString* const kRunVariable = NSSTR("com.orvane.xqlm.variable");
NSString* const kRunHeredocString = NSSTR("com.orvane.xqlm.heredoc-string");
NSString* const kRunComment = NSSTR("com.orvane.xqlm.comment");
NSString* const kRunEmbeddedStart = NSSTR("com.orvane.xqlm.embedded-start");
NSString* const kRunPredefinedSymbol = NSSTR("com.orvane.xqlm.predefined-symbol");
NSString* const kRunPerlPreGenericString = NSSTR("com.orvane.xqlm.perl.pre-generic-string");
NSString* const kRunPerlGenericString = NSSTR("com.orvane.xqlm.perl.generic-string");
NSString* const kRunPerlGenericDoubleString = NSSTR("com.orvane.xqlm.perl.generic-double-string");
NSString* const kRunPerlPostGenericString = NSSTR("com.orvane.xqlm.perl.post-generic-string");
NSString* const kRunPerlHeredocSingle = NSSTR("com.orvane.xqlm.perl.heredoc-single");
NSString* const kRunPerlHeredocDouble = NSSTR("com.orvane.xqlm.perl.heredoc-double");
NSString* const kRunPerlHeredocTagId = NSSTR("com.orvane.xqlm.perl.heredoc-tag-id");
NSString* const kRunPerlInnerPod = NSSTR("com.orvane.xqlm.perl.inner-pod");
NSString* const kRunPerlOuterPod = NSSTR("com.orvane.xqlm.perl.outer-pod");
// The sgml and xml names join their parts with hyphens only, while the perl, html, php and grep
// names have a group followed by a dot. A search for the "html." group therefore does not find the
// tag and entity kinds.
NSString* const kRunSgmlPcdata = NSSTR("com.orvane.xqlm.sgml-pcdata");
NSString* const kRunSgmlEntity = NSSTR("com.orvane.xqlm.sgml-entity");
NSString* const kRunSgmlDecl = NSSTR("com.orvane.xqlm.sgml-decl");
NSString* const kRunSgmlCdata = NSSTR("com.orvane.xqlm.sgml-cdata");
NSString* const kRunSgmlCdataData = NSSTR("com.orvane.xqlm.sgml-cdata-data");
NSString* const kRunSgmlCdataEnd = NSSTR("com.orvane.xqlm.sgml-cdata-end");
NSString* const kRunXmlPi = NSSTR("com.orvane.xqlm.xml-pi");
NSString* const kRunSgmlOpenTag = NSSTR("com.orvane.xqlm.sgml-open-tag");
NSString* const kRunSgmlCloseTag = NSSTR("com.orvane.xqlm.sgml-close-tag");
// Most closing names extend the opening one, as html.anchor-end extends html.anchor. Testing by
// prefix would confuse the two, so whole names have to be compared.
NSString* const kRunHtmlAnchor = NSSTR("com.orvane.xqlm.html.anchor");
NSString* const kRunHtmlAnchorEnd = NSSTR("com.orvane.xqlm.html.anchor-end");
NSString* const kRunHtmlImage = NSSTR("com.orvane.xqlm.html.image");
NSString* const kRunHtmlImageEnd = NSSTR("com.orvane.xqlm.html.image-end");
NSString* const kRunHtmlScript = NSSTR("com.orvane.xqlm.html.script");
NSString* const kRunHtmlScriptEnd = NSSTR("com.orvane.xqlm.html.script-end");
NSString* const kRunHtmlStyle = NSSTR("com.orvane.xqlm.html.style");
NSString* const kRunHtmlStyleEnd = NSSTR("com.orvane.xqlm.html.style-end");
NSString* const kRunHtmlAttributeName = NSSTR("com.orvane.xqlm.html.attribute-name");
NSString* const kRunHtmlAttributeValue = NSSTR("com.orvane.xqlm.html.attribute-value");
NSString* const kRunHtmlScriptData = NSSTR("com.orvane.xqlm.html.script-data");
NSString* const kRunHtmlStyleData = NSSTR("com.orvane.xqlm.html.style-data");
NSString* const kRunHtmlPhp = NSSTR("com.orvane.xqlm.html.php");
NSString* const kRunHtmlPhpEnd = NSSTR("com.orvane.xqlm.html.php-end");
NSString* const kRunHtmlAsp = NSSTR("com.orvane.xqlm.html.asp");
// The vbs pair is vbs-start and vbs-end, with no bare vbs name, and asp above has no end name at
// all.
NSString* const kRunHtmlVbsStart = NSSTR("com.orvane.xqlm.html.vbs-start");
NSString* const kRunHtmlVbsEnd = NSSTR("com.orvane.xqlm.html.vbs-end");
NSString* const kRunHtmlRuby = NSSTR("com.orvane.xqlm.html.ruby");
NSString* const kRunHtmlRubyEnd = NSSTR("com.orvane.xqlm.html.ruby-end");
NSString* const kRunHtmlRubyComment = NSSTR("com.orvane.xqlm.html.ruby-comment");
NSString* const kRunHtmlJsp = NSSTR("com.orvane.xqlm.html.jsp");
NSString* const kRunHtmlJspEnd = NSSTR("com.orvane.xqlm.html.jsp-end");
NSString* const kRunHtmlJspComment = NSSTR("com.orvane.xqlm.html.jsp-comment");
NSString* const kRunPhpHeredocTag = NSSTR("com.orvane.xqlm.php.heredoc-tag");
NSString* const kRunPhpHeredocPostTag = NSSTR("com.orvane.xqlm.php.heredoc-post-tag");
NSString* const kRunGrepClassChars = NSSTR("com.orvane.xqlm.grep.class-chars");
NSString* const kRunGrepClassEscape = NSSTR("com.orvane.xqlm.grep.class-escape");
NSString* const kRunGrepClassMetasequence = NSSTR("com.orvane.xqlm.grep.class-metasequence");
NSString* const kRunGrepPosixName = NSSTR("com.orvane.xqlm.grep.posix-name");
}  // namespace BuiltInRunKinds

// Null is accepted on either side: two nulls match through the pointer test, and a null against a
// string gives false.
bool IsRunKind(NSString* runKind, NSString* kind) {
    // The null checks guard the call, so isEqualToString runs only when both strings exist and are
    // different objects. It compares the whole text: html.php against html.php-end is false.
    return runKind == kind || (runKind && kind && runKind->isEqualToString(kind));
}
