#pragma once
// The sample blocks the language benchmarks repeat into 100 MB files: C with
// comments, strings, numbers and functions; HTML with entities, anchors,
// comments and embedded scripts and styles.

inline constexpr char kCBlock[] =
    "#include <stdio.h>\n"
    "/* A function that adds\n   two numbers. */\n"
    "static int add(int a, int b)\n{\n    if (a > 0) {\n        return a + b; // sum\n    } else {\n"
    "        return b - 0x1Fu * 1.5e3f;\n    }\n}\n"
    "typedef struct { int x, y; } Point;\n"
    "const char *name = \"quillet \\\"text\\\"\";\n\n";

inline constexpr char kHTMLBlock[] =
    "<div class=\"entry\" id=\"e1\"><p>Some text &amp; an <a href=\"x.html\">anchor</a>.</p>\n"
    "<!-- a comment -->\n<img src=\"a.png\" alt=\"\">\n"
    "<script type=\"text/javascript\">var a = 1; function f() { return a; }</script>\n"
    "<style>p { color: red; }</style></div>\n";
