// Whole texts of curve records: a keyword line ("line", "circle", "arc",
// "clothoid", "polycurve", "bspline") and the value lines of that curve,
// record after record.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TEntity1D;

// Reads every record to the end of the stream. All or nothing: on a bad
// record answers 0 with a message naming its line and leaves `curves` as
// it was; else appends the curves (id -1) and answers 1.
int ReadCurveTextRecords(std::istream& in, std::vector<std::unique_ptr<TEntity1D>>& curves,
                         std::string& error);
// An empty curve of the kind a polycurve member's keyword line names (line
// or arc, blanks around it allowed); null for any other line.
std::unique_ptr<TEntity1D> CreateMemberForKeyword(const std::string& line);
// The records one after another, a line break between two.
void WriteCurveTextRecords(std::ostream& out, const std::vector<const TEntity1D*>& curves);
