#pragma once
// The run kinds the built-in scanners send: "com.orvane.xqlm." and the kind.
// Immortal constant strings; any thread.

#include "CoreFoundation/CFString.h"

namespace BuiltInRunKinds {
extern NSString* const kRunCode;  // code
extern NSString* const kRunLineComment;  // line-comment
extern NSString* const kRunBlockComment;  // block-comment
extern NSString* const kRunSingleString;  // single-string
extern NSString* const kRunDoubleString;  // double-string
extern NSString* const kRunNumber;  // number
extern NSString* const kRunPreprocessor;  // preprocessor
extern NSString* const kRunPostpreprocessor;  // postpreprocessor
extern NSString* const kRunFileInclude;  // file-include
extern NSString* const kRunVariable;  // variable
extern NSString* const kRunHeredocString;  // heredoc-string
extern NSString* const kRunComment;  // comment
extern NSString* const kRunEmbeddedStart;  // embedded-start
extern NSString* const kRunPredefinedSymbol;  // predefined-symbol
extern NSString* const kRunPerlPreGenericString;  // perl.pre-generic-string
extern NSString* const kRunPerlGenericString;  // perl.generic-string
extern NSString* const kRunPerlGenericDoubleString;  // perl.generic-double-string
extern NSString* const kRunPerlPostGenericString;  // perl.post-generic-string
extern NSString* const kRunPerlHeredocSingle;  // perl.heredoc-single
extern NSString* const kRunPerlHeredocDouble;  // perl.heredoc-double
extern NSString* const kRunPerlHeredocTagId;  // perl.heredoc-tag-id
extern NSString* const kRunPerlInnerPod;  // perl.inner-pod
extern NSString* const kRunPerlOuterPod;  // perl.outer-pod
extern NSString* const kRunSgmlPcdata;  // sgml-pcdata
extern NSString* const kRunSgmlEntity;  // sgml-entity
extern NSString* const kRunSgmlDecl;  // sgml-decl
extern NSString* const kRunSgmlCdata;  // sgml-cdata
extern NSString* const kRunSgmlCdataData;  // sgml-cdata-data
extern NSString* const kRunSgmlCdataEnd;  // sgml-cdata-end
extern NSString* const kRunXmlPi;  // xml-pi
extern NSString* const kRunSgmlOpenTag;  // sgml-open-tag
extern NSString* const kRunSgmlCloseTag;  // sgml-close-tag
extern NSString* const kRunHtmlAnchor;  // html.anchor
extern NSString* const kRunHtmlAnchorEnd;  // html.anchor-end
extern NSString* const kRunHtmlImage;  // html.image
extern NSString* const kRunHtmlImageEnd;  // html.image-end
extern NSString* const kRunHtmlScript;  // html.script
extern NSString* const kRunHtmlScriptEnd;  // html.script-end
extern NSString* const kRunHtmlStyle;  // html.style
extern NSString* const kRunHtmlStyleEnd;  // html.style-end
extern NSString* const kRunHtmlAttributeName;  // html.attribute-name
extern NSString* const kRunHtmlAttributeValue;  // html.attribute-value
extern NSString* const kRunHtmlScriptData;  // html.script-data
extern NSString* const kRunHtmlStyleData;  // html.style-data
extern NSString* const kRunHtmlPhp;  // html.php
extern NSString* const kRunHtmlPhpEnd;  // html.php-end
extern NSString* const kRunHtmlAsp;  // html.asp
extern NSString* const kRunHtmlVbsStart;  // html.vbs-start
extern NSString* const kRunHtmlVbsEnd;  // html.vbs-end
extern NSString* const kRunHtmlRuby;  // html.ruby
extern NSString* const kRunHtmlRubyEnd;  // html.ruby-end
extern NSString* const kRunHtmlRubyComment;  // html.ruby-comment
extern NSString* const kRunHtmlJsp;  // html.jsp
extern NSString* const kRunHtmlJspEnd;  // html.jsp-end
extern NSString* const kRunHtmlJspComment;  // html.jsp-comment
extern NSString* const kRunPhpHeredocTag;  // php.heredoc-tag
extern NSString* const kRunPhpHeredocPostTag;  // php.heredoc-post-tag
extern NSString* const kRunGrepClassChars;  // grep.class-chars
extern NSString* const kRunGrepClassEscape;  // grep.class-escape
extern NSString* const kRunGrepClassMetasequence;  // grep.class-metasequence
extern NSString* const kRunGrepPosixName;  // grep.posix-name
}  // namespace BuiltInRunKinds

// Whether a run's kind is the kind (the same constant or an equal string).
bool IsRunKind(NSString* runKind, NSString* kind);
