// The library hands out its texts in code page 1252; tests read them back
// as a program would, decoded to Unicode (here UTF-8), so that an expected
// text is written as a reader sees it, never as the library's bytes.
#pragma once

#include <string>
#include <string_view>

namespace TarqTest {

std::string FromCp1252(std::string_view bytes);

// True when the decoded text shows what the bytes of a UTF-8 text look like
// when read as code page 1252 ("proprietÃ ") or holds an undefined byte.
bool LooksMisencoded(std::string_view decoded);

} // namespace TarqTest
