// The program's reader and writer of Straus7 text exchange files. The
// reader dispatches each line on its first word to a registered handler;
// the program registers none, so an import reads every line and keeps
// nothing. The writer gives the file's heading and its first section
// headings, without entities.
#pragma once

#include <istream>
#include <map>
#include <ostream>
#include <string>

class TModelFem;

class TStreamFilterSt7 {
public:
  // Reads the data of the line whose keyword it is registered for.
  using Handler = bool (TStreamFilterSt7::*)(std::istream& in);

  explicit TStreamFilterSt7(TModelFem* model);
  virtual ~TStreamFilterSt7() = default;
  TStreamFilterSt7(const TStreamFilterSt7&) = delete;
  TStreamFilterSt7& operator=(const TStreamFilterSt7&) = delete;

  // Every line of the stream, each handed to its keyword's handler. True:
  // the reading has no failure of its own (a line longer than 1023
  // characters ends it like the end of the stream).
  virtual bool Read(std::istream& in);
  // The heading and the section headings, lines ended by CR LF. True.
  virtual bool Write(std::ostream& out);

  virtual bool WriteModelInformation(std::ostream& out);
  virtual bool WriteUnits(std::ostream& out);
  virtual bool WriteGroups(std::ostream& out);
  virtual bool WriteFreedomCases(std::ostream& out);
  virtual bool WriteLoadCases(std::ostream& out);
  virtual bool WriteCoordSystems(std::ostream& out);
  virtual bool WriteNodeCoordinates(std::ostream& out);
  // Sections the program does not write: nothing, false.
  virtual bool WriteSectionStub1(std::ostream&) { return false; }
  virtual bool WriteSectionStub2(std::ostream&) { return false; }
  virtual bool WriteSectionStub3(std::ostream&) { return false; }
  virtual bool WriteSectionStub4(std::ostream&) { return false; }
  virtual bool WriteSectionStub5(std::ostream&) { return false; }
  virtual bool WritePlateElements(std::ostream& out);
  virtual bool WriteSectionStub6(std::ostream&) { return false; }
  virtual bool WriteBrickElements(std::ostream& out);

  // The next line into the current one; with keep, the current line stays
  // unless one is pending. Empty lines, and lines of blanks after them,
  // are skipped. False at the end of the stream or on a line too long.
  bool ReadNextLine(std::istream& in, bool keep);
  const char* GetLine() const { return m_line; }
  TModelFem* GetModel() const { return m_model; }

  // Removes leading blanks (code 32 only) in place.
  static void TrimLeadingBlanks(char* text);
  // The n-th double-quoted field of a line (from 0) without its quotes;
  // false when there is none or it needs more than capacity bytes with
  // its terminating zero.
  static bool ExtractQuotedField(const char* line, int n, char* destination, int capacity);

protected:
  // Registers no handler (none is needed here). True.
  virtual bool RegisterKeywords() { return true; }
  void AddKeyword(const std::string& keyword, Handler handler) { m_keywords[keyword] = handler; }

private:
  static constexpr int kLineSize = 1024;

  std::map<int, int> m_numbers;
  std::map<std::string, Handler> m_keywords;
  TModelFem* m_model;
  char m_line[kLineSize] = {};
  int m_linePending = 0;
};
