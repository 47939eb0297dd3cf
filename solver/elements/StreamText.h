// Small helpers of the line readers of the exchange and geometric text
// files: texts are zero-terminated, of single-byte characters.
#pragma once

namespace Tarq {

// Removes the leading blanks (only ' ', not tabs) of the text in place.
void TrimLeadingSpaces(char* text);

// Copies the n-th double-quoted text of the line (counted from 0) and a
// zero into the buffer. False, with the buffer untouched, when the line
// has fewer quoted texts, the text is not closed or does not fit with its
// zero. position (may be null) gets the offset of the opening quote, or
// -1 on failure.
bool ExtractQuotedText(const char* line, int n, char* buffer, int length, int* position);

// values[i] = old values[order[i]] for i < count; count is at most 20 and
// every order entry below count.
void ReorderInts(int* values, const int* order, int count);

} // namespace Tarq
