// The product's version: the number compiled into the program, its
// display text, and its record in the profile (section "Product", entry
// "Version").
#pragma once

#include <string>
#include <string_view>

// "1, 4, 0, 2" as 0x01040002: up to four comma-separated integers (leading
// blanks allowed), eight bits each; 0 for an empty text.
unsigned ParseVersionNumber(std::string_view text);

// The version for display: "1.4.0.2", "1.4.0" when the last field is 0;
// a third field of 100 or more marks a beta of the next minor version
// ("1.5-Beta 3.3" for 1,4,102,3; "Beta 2.0" for 0,9,101,0). Empty for 0.
std::string FormatVersionText(unsigned version);

// The product version compiled into the program ("1, 4, 0, 0").
const char* GetCompiledProductVersion();

// The product version (empty when there is none); a version found is also
// written to the selected profile.
std::string ReadProductVersion(const char* compiled = GetCompiledProductVersion());

// FormatVersionText(ParseVersionNumber(ReadProductVersion())).
std::string GetVersionText();
