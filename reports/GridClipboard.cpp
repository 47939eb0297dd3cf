/*
 * Turns clipboard text into cell positions and blocks of cells back into text. ForEachPastedField
 * cuts the text at tabs and line ends, cleans each field that lands inside the limits and hands it
 * to the callback; MakeCopiedText builds the opposite direction from two callbacks. Neither keeps
 * state between calls.
 */
#include "reports/GridClipboard.h"

#include "platform/core/TextEncoding.h"

namespace {

// The field as valid UTF-8, so that a pasted byte string cannot break the
// RTF and texts made from the cell later.
void ValidUtf8(std::string_view field, std::string& out)
{
  out.clear();
  out.reserve(field.size());
  size_t pos = 0;
  while (pos < field.size()) {
    const size_t start = pos;
    char32_t cp = 0;
    // The loop relies on NextUtf8 moving pos forward on failure too; otherwise a malformed byte
    // would repeat forever.
    if (Platform::NextUtf8(field, pos, cp))
      out.append(field.substr(start, pos - start));
    else
      Platform::AppendUtf8(out, 0xFFFD);
  }
}

} // namespace

void ForEachPastedField(std::string_view text, int firstRow, int firstColumn, int rowLimit, int columnLimit,
                        const std::function<void(int row, int column, const std::string& field)>& take)
{
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos)
    text = text.substr(0, nul);
  std::string field;
  int row = firstRow;
  int column = firstColumn;
  size_t pos = 0;
  while (pos < text.size() && row < rowLimit) {
    size_t end = text.find_first_of("\t\r\n", pos);
    if (end == std::string_view::npos)
      end = text.size();
    // A negative row or column is counted but not handed on, so a paste starting above or left of
    // the grid still lines up.
    if (column < columnLimit && row >= 0 && column >= 0) {
      ValidUtf8(text.substr(pos, end - pos), field);
      take(row, column, field);
    }
    if (end == text.size())
      break;
    if (text[end] == '\t') {
      ++column;
      pos = end + 1;
      // The rest of a line past the last column lands nowhere.
      if (column >= columnLimit) {
        // With firstColumn 2 and columnLimit 3, "1\t2\r\n3" gives "1" at column 2, skips "2", and
        // puts "3" at column 2 of the next row.
        const size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string_view::npos)
          break;
        end = eol;
      } else {
        continue;
      }
    }
    pos = end + 1;
    // CR LF counts as one line end; a lone CR or LF also ends a row.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
      ++pos;
    ++row;
    column = firstColumn;
  }
}

std::string MakeCopiedText(int r0, int c0, int r1, int c1, int headerLines,
                           const std::function<std::string(int line, int column)>& title,
                           const std::function<std::string(int row, int column)>& cell)
{
  std::string text;
  text.reserve(1024);
  const auto line = [&](const std::function<std::string(int column)>& field) {
    for (int c = c0; c <= c1; ++c) {
      if (c > c0)
        text += '\t';
      text += field(c);
    }
    text += "\r\n";
  };
  for (int k = 0; k < headerLines; ++k)
    line([&](int c) { return title(k, c); });
  for (int r = r0; r <= r1; ++r)
    line([&](int c) { return cell(r, c); });
  return text;
}
