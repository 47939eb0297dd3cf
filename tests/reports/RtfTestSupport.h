// Documents the RTF tests share.
#pragma once

#include <string>

namespace RtfTest {

// A word processor's small document: colour table before the font table,
// page and section settings, a one-paragraph body.
inline const std::string kWorkedExample =
    "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\colortbl;\\red255\\green0\\blue0;}"
    "{\\fonttbl{\\f0\\froman Times;}}\\paperw11906\\paperh16838\\sectd \\pard x\\par}";

// The same document written back by the program (CR LF line ends).
inline const std::string kWorkedExampleWritten =
    "{\\rtf1\\ansi\\uc1\\deff0\\ansicpg1252\\deflang1040\\deflangfe1040\r\n"
    "{\\fonttbl{\\f0\\froman Times;}\r\n"
    "}\r\n"
    "{\\colortbl;\\red255\\green0\\blue0;\r\n"
    "}\r\n"
    "\\paperw11906\\paperh16838\r\n"
    "\\sectd \r\n"
    "\\pard x\\par}";

} // namespace RtfTest
