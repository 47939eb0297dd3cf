// Cells exchanged with other programs as text: tab-separated fields, one
// line per row. Windows programs end lines with CR LF, Linux ones with LF;
// both are read.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Walks pasted text from cell (firstRow, firstColumn): a field ends at a
// tab (next column) or a line end (next row, back to firstColumn). Only
// fields landing on rows below `rowLimit` and columns below `columnLimit`
// are handed on, as valid UTF-8 (malformed bytes become U+FFFD); the walk
// stops at the end of the text, at a NUL byte (the end of a C text) or
// once no later field can land inside the limits.
void ForEachPastedField(std::string_view text, int firstRow, int firstColumn, int rowLimit, int columnLimit,
                        const std::function<void(int row, int column, const std::string& field)>& take);

// Clipboard text of a block of cells: `cell(row, column)` for rows
// r0..r1 and columns c0..c1, preceded by `headerLines` lines of
// `title(line, column)`; fields separated by tabs, lines ended by CR LF.
std::string MakeCopiedText(int r0, int c0, int r1, int c1, int headerLines,
                           const std::function<std::string(int line, int column)>& title,
                           const std::function<std::string(int row, int column)>& cell);
