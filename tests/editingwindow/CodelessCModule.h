#pragma once
// C as a codeless language module (C-like delimiters, ".c" and ".h" files)
// that lists functions, for the editing window's tests and demos; it stands
// in for the built-in C of the application. Its commands show how a
// module's tool gets its arguments.

inline const char* const kCodelessCModule = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>XQLMLanguageCode</key><string>C   </string><key>XQLMLanguageDisplayName</key><string>C</string>
<key>XQLMSuffixMap</key><array><dict><key>XQLMLanguageSuffix</key><string>.c</string></dict>
<dict><key>XQLMLanguageSuffix</key><string>.h</string></dict></array>
<key>XQLMColorsSyntax</key><true/><key>XQLMScansFunctions</key><true/>
<key>XQLMKeywordList</key><array><string>int</string><string>return</string></array>
<key>XQLMBuiltInCommands</key><array>
<dict><key>XQLMCommandName</key><string>Run</string><key>XQLMCommandType</key><string>UnixCommand</string>
<key>XQLMCommandPath</key><array><string>no-such-tool-here</string><string>/bin/sh</string></array>
<key>XQLMCommandArguments</key><array><string>-c</string><string>printf '%s\n' "$0" "$@" &gt; args.out</string>
<string>one arg; $(touch pwned)</string></array></dict>
<dict><key>XQLMCommandName</key><string>Upper</string><key>XQLMCommandType</key><string>UnixCommand</string>
<key>XQLMCommandPath</key><string>sh</string><key>XQLMCommandArguments</key><array><string>-c</string>
<string>tr a-z A-Z</string></array>
<key>XQLMCommandOptions</key><dict><key>XQLMCommandUseStdIO</key><true/></dict></dict>
<dict><key>XQLMCommandName</key><string>Debug</string><key>XQLMCommandType</key><string>UnixCommand</string>
<key>XQLMCommandPath</key><string>sh</string><key>XQLMCommandArguments</key><array><string>-c</string>
<string>echo "ran $1"; echo trouble &gt;&amp;2; exit 3</string><string>tool</string></array></dict>
<dict><key>XQLMCommandName</key><string>Failing</string><key>XQLMCommandType</key><string>UnixCommand</string>
<key>XQLMCommandPath</key><string>sh</string><key>XQLMCommandArguments</key><array><string>-c</string>
<string>echo broken &gt;&amp;2; exit 1</string></array>
<key>XQLMCommandOptions</key><dict><key>XQLMCommandUseStdIO</key><true/></dict></dict>
</array>
<key>Language Features</key><dict>
<key>Identifier and Keyword Characters</key><string>abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_</string>
<key>Open Line Comments</key><string>//</string><key>Open Block Comments</key><string>/*</string>
<key>Close Block Comments</key><string>*/</string><key>Open Strings 1</key><string>"</string>
<key>Close Strings 1</key><string>"</string><key>Open Parameter Lists</key><string>(</string>
<key>Close Parameter Lists</key><string>)</string><key>Open Statement Blocks</key><string>{</string>
<key>Close Statement Blocks</key><string>}</string><key>Terminator for Prototypes 1</key><string>;</string>
</dict></dict></plist>
)";
