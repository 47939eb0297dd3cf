/*
 * Reads the Straus7 text exchange format by keyword and writes a fixed skeleton of it. Read takes
 * the first word of a line, looks it up in m_keywords and calls the member function registered
 * there with the stream; lines whose word has no entry are ignored. ReadNextLine fills the shared
 * buffer m_line that Read works on, so a handler that fetches lines through it overwrites the
 * current one. Write calls the section writers in file order; those defined here put out constant
 * text, and several sections hold nothing but their frame.
 */
#include "filters/StreamFilterSt7.h"

#include <cstring>

namespace {

constexpr const char* kEol = "\r\n";
constexpr int kWordSize = 128;

void Line(std::ostream& out, const char* text)
{
  out << text << kEol;
}

// The separator, the section's title and an empty line.
void Frame(std::ostream& out, const char* title)
{
  Line(out, "/ ______________________________________________________________________________");
  Line(out, title);
  Line(out, "");
}

// A section without entities: its frame and a second empty line.
bool EmptySection(std::ostream& out, const char* title)
{
  Frame(out, title);
  Line(out, "");
  return true;
}

} // namespace

TStreamFilterSt7::TStreamFilterSt7(TModelFem* model) : m_model(model)
{
  // Called here, a derived reader's registration does not run: it calls
  // its own from its constructor.
  TStreamFilterSt7::RegisterKeywords();
}

void TStreamFilterSt7::TrimLeadingBlanks(char* text)
{
  const std::size_t blanks = std::strspn(text, " ");
  // The two ranges overlap, hence memmove; the extra 1 carries the terminating zero along.
  if (blanks)
    std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
}

// Field n counts from 0. Each step jumps past the closing quote to the next opening one, so for
// the line A "x" "yz" an n of 1 gives yz. On failure the destination is not touched.
bool TStreamFilterSt7::ExtractQuotedField(const char* line, int n, char* destination, int capacity)
{
  const char* open = std::strchr(line, '"');
  for (int i = 0; open && i < n; ++i) {
    const char* close = std::strchr(open + 1, '"');
    open = close ? std::strchr(close + 1, '"') : nullptr;
  }
  if (!open)
    return false;
  const char* close = std::strchr(open + 1, '"');
  if (!close)
    return false;
  const std::size_t length = std::size_t(close - open - 1);
  // The terminator needs a place too: yz asks for a capacity of 3.
  if (capacity <= 0 || length + 1 > std::size_t(capacity))
    return false;
  std::memcpy(destination, open + 1, length);
  destination[length] = '\0';
  return true;
}

bool TStreamFilterSt7::ReadNextLine(std::istream& in, bool keep)
{
  if (keep && !m_linePending)
    return true;
  if (!in.getline(m_line, kLineSize))
    return false;
  while (m_line[0] == '\0') {
    if (!in.getline(m_line, kLineSize))
      return false;
    // Trimmed here so that a line of blanks after an empty one counts as empty as well.
    TrimLeadingBlanks(m_line);
  }
  m_linePending = 0;
  return true;
}

bool TStreamFilterSt7::Read(std::istream& in)
{
  if (!ReadNextLine(in, false))
    return true;
  do {
    char word[kWordSize] = {};
    const char* start = m_line + std::strspn(m_line, " \t");
    const std::size_t length = std::strcspn(start, " \t");
    // Longer words are passed over rather than cut, since a shortened one might match the wrong
    // keyword; up to 127 characters fit with the terminator.
    if (length > 0 && length < kWordSize) {
      std::memcpy(word, start, length);
      const auto found = m_keywords.find(word);
      // The handler gets the stream itself, so it can read the lines that belong to its keyword;
      // the loop goes on from wherever it stops.
      if (found != m_keywords.end() && found->second)
        (this->*(found->second))(in);
    }
  } while (ReadNextLine(in, false));
  return true;
}

bool TStreamFilterSt7::Write(std::ostream& out)
{
  Line(out, "/ ______________________________________________________________________________");
  Line(out, "/ STRAND 7.0 DATA EXCHANGE FILE");
  Line(out, "");
  WriteModelInformation(out);
  WriteUnits(out);
  WriteGroups(out);
  WriteFreedomCases(out);
  WriteLoadCases(out);
  WriteCoordSystems(out);
  WriteNodeCoordinates(out);
  WriteSectionStub1(out);
  WritePlateElements(out);
  WriteBrickElements(out);
  return true;
}

bool TStreamFilterSt7::WriteModelInformation(std::ostream& out)
{
  Frame(out, "/ MODEL INFORMATION");
  Line(out, "  FileFormat          7.0.0");
  Line(out, "  ModelName           \"Modello\"");
  Line(out, "");
  return true;
}

bool TStreamFilterSt7::WriteUnits(std::ostream& out)
{
  Frame(out, "/ UNITS");
  // Length, mass, force and pressure fit together: 1 N/mm² is 1 MPa, and 1 T accelerated by 1
  // mm/s² takes 1 N.
  for (const char* unit : {"  LengthUnit          mm", "  MassUnit            T", "  EnergyUnit          J",
                           "  PressureUnit        MPa", "  ForceUnit           N", "  TemperatureUnit     C"})
    Line(out, unit);
  Line(out, "");
  return true;
}

bool TStreamFilterSt7::WriteGroups(std::ostream& out)
{
  Frame(out, "/ GROUP DEFINITIONS");
  Line(out, "  Group                  1  \"\\\\Model\"");
  Line(out, "");
  return true;
}

bool TStreamFilterSt7::WriteFreedomCases(std::ostream& out)
{
  Frame(out, "/ FREEDOM CASE DEFINITIONS");
  Line(out, "  FreedomCase            1  \"Freedom Case 1\"");
  Line(out, "");
  return true;
}

bool TStreamFilterSt7::WriteLoadCases(std::ostream& out)
{
  return EmptySection(out, "/ LOAD CASE DEFINITIONS");
}

bool TStreamFilterSt7::WriteCoordSystems(std::ostream& out)
{
  Frame(out, "/ COORDINATE SYSTEM DEFINITIONS");
  Line(out, "  CoordSys               1  \"Global XYZ\"  GlobalXYZ");
  Line(out, "");
  return true;
}

bool TStreamFilterSt7::WriteNodeCoordinates(std::ostream& out)
{
  return EmptySection(out, "/ NODE COORDINATES");
}

bool TStreamFilterSt7::WritePlateElements(std::ostream& out)
{
  return EmptySection(out, "/ PLATE ELEMENTS");
}

bool TStreamFilterSt7::WriteBrickElements(std::ostream& out)
{
  return EmptySection(out, "/ BRICK ELEMENTS");
}
