/*
 * Converts between text and curve objects. Reading first copies the stream into memory while
 * checking line lengths; then each keyword picks a class, which reads its own values, and the
 * finished curves wait in a local list until the whole text has proved good. A running line
 * number, advanced by the value lines of each record, serves the error messages.
 */
#include "cad/entities/CurveRecords.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>

#include "cad/entities/Arc.h"
#include "cad/entities/BSpline.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"

namespace {

// Carriage returns go too, so texts with CR LF line ends still match: in "  arc\r" the first kept
// index is 2 and the last 4, which gives the three letters "arc". A blank line gives an empty
// string.
std::string Trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::unique_ptr<TEntity1D> CreateMemberForKeyword(const std::string& line)
{
  const std::string keyword = Trimmed(line);
  if (keyword == "line")
    return std::make_unique<TLine>();
  if (keyword == "arc")
    return std::make_unique<TArc>();
  return nullptr;
}

int ReadCurveTextRecords(std::istream& in, std::vector<std::unique_ptr<TEntity1D>>& curves,
                         std::string& error)
{
  // Lines longer than any record has are refused before anything is read.
  std::string text;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (line.size() > kLongestRecordLine) {
      error = "line " + std::to_string(lineNumber) + " is too long for a curve record";
      return 0;
    }
    text += line;
    text += '\n';
  }
  std::istringstream lines(text);
  std::vector<std::unique_ptr<TEntity1D>> read;
  lineNumber = 0;
  std::string line;
  while (std::getline(lines, line)) {
    ++lineNumber;
    const std::string keyword = Trimmed(line);
    if (keyword.empty())
      continue;
    std::unique_ptr<TEntity1D> curve;
    int valueLines = 0;
    if (keyword == "line") {
      curve = std::make_unique<TLine>();
      valueLines = 2;
    } else if (keyword == "arc") {
      curve = std::make_unique<TArc>();
      valueLines = 4;
    } else if (keyword == "circle") {
      curve = std::make_unique<TCircle>();
      valueLines = 3;
    } else if (keyword == "clothoid") {
      curve = std::make_unique<TClothoid>();
      valueLines = 7;
    } else if (keyword == "polycurve") {
      curve = std::make_unique<TPolycurve>();
    } else if (keyword == "bspline") {
      curve = std::make_unique<TBSpline>();
    } else {
      error = "line " + std::to_string(lineNumber) + ": no curve record begins with \"" +
              keyword.substr(0, 40) + "\"";
      return 0;
    }
    curve->ReadTextRecord(lines);
    // The last value ends its line.
    std::string rest;
    // Taking the remainder of the last value's line moves the stream to the next record; anything
    // but blanks there is a surplus value.
    if (lines.fail() || (std::getline(lines, rest) && !Trimmed(rest).empty())) {
      // lineNumber has not moved past the values yet, so the message names the record's keyword
      // line.
      error = "line " + std::to_string(lineNumber) + ": the " + keyword + " record is cut short or damaged";
      return 0;
    }
    if (auto* polycurve = dynamic_cast<TPolycurve*>(curve.get())) {
      // As many lines as its members' records take.
      std::ostringstream written;
      polycurve->WriteTextRecord(written);
      const std::string text = written.str();
      // The break after the keyword line is counted and the last line has none, as
      // WriteCurveTextRecords expects of a record, so the breaks equal the value lines.
      valueLines = int(std::count(text.begin(), text.end(), '\n'));
    }
    if (const auto* spline = dynamic_cast<const TBSpline*>(curve.get()))
      valueLines = spline->GetTextRecordLines();
    lineNumber += valueLines;
    read.push_back(std::move(curve));
  }
  for (auto& curve : read)
    curves.push_back(std::move(curve));
  return 1;
}

// The pointers are followed unchecked, so none may be null.
void WriteCurveTextRecords(std::ostream& out, const std::vector<const TEntity1D*>& curves)
{
  for (size_t i = 0; i < curves.size(); ++i) {
    if (i)
      out << '\n';
    curves[i]->WriteTextRecord(out);
  }
}
