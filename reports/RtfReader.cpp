// Reading RTF as word processors write it: header groups, "\paperw" page
// settings, "\sectd" section settings, header and footer groups, and a body
// from "\pard" on. A positional scan, not a general RTF parser: what it
// does not recognise before the body is dropped.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/core/MessageSink.h"
#include "reports/RtfManager.h"

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Signed decimal at a position, as C's atoi reads it (leading blanks and a
// sign, then digits); clamped so that hostile digits cannot overflow.
int ReadNumber(std::string_view t, size_t pos)
{
  while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t'))
    ++pos;
  bool negative = false;
  if (pos < t.size() && (t[pos] == '-' || t[pos] == '+'))
    negative = t[pos++] == '-';
  long long v = 0;
  while (pos < t.size() && IsDigit(t[pos])) {
    v = v * 10 + (t[pos++] - '0');
    if (v > 0x7FFFFFFF)
      v = 0x7FFFFFFF;
  }
  return static_cast<int>(negative ? -v : v);
}

// A character is escaped when the run of backslashes right before it is odd.
bool IsEscaped(std::string_view t, size_t pos)
{
  size_t run = 0;
  while (pos > run && t[pos - run - 1] == '\\')
    ++run;
  return run % 2 == 1;
}

size_t FindUnescaped(std::string_view t, size_t start, char c)
{
  for (size_t pos = t.find(c, start); pos != npos; pos = t.find(c, pos + 1))
    if (!IsEscaped(t, pos))
      return pos;
  return npos;
}

// The next group at or after start: its "{" and matching "}". One pass,
// with the same escaping rule as FindUnescaped.
bool FindGroup(std::string_view t, size_t start, size_t& open, size_t& close)
{
  open = FindUnescaped(t, start, '{');
  if (open == npos)
    return false;
  int depth = 1;
  bool escaped = false;
  for (size_t i = open + 1; i < t.size(); ++i) {
    const char c = t[i];
    if (escaped) {
      escaped = false;
      continue;
    }
    if (c == '\\') {
      escaped = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      close = i;
      return true;
    }
  }
  return false;
}

// The first control word at or after start (escaped backslashes skipped);
// "*\word" for an ignorable destination. Words over 63 characters answer
// false.
bool FindControlWord(std::string_view t, size_t start, std::string& word, size_t& at)
{
  size_t pos = t.find('\\', start);
  while (pos != npos && pos + 1 < t.size() && t[pos + 1] == '\\')
    pos = t.find('\\', pos + 2);
  if (pos == npos)
    return false;
  at = pos;
  auto wordAt = [&](size_t from) {
    size_t end = from;
    while (end < t.size() && !std::strchr(" {}\\\n\r", t[end]))
      ++end;
    return std::string(t.substr(from, end - from));
  };
  if (pos + 2 < t.size() && t[pos + 1] == '*' && t[pos + 2] == '\\')
    word = "*\\" + wordAt(pos + 3);
  else
    word = wordAt(pos + 1);
  return word.size() <= 63;
}

int MatchWord(const std::string& word, const char* const (&words)[4])
{
  for (int i = 0; i < 4; ++i)
    if (word == words[i])
      return i;
  return -1;
}

// Which of the four header kinds (all pages, left, right, first) the word
// opens, or -1.
int MatchHeaderWord(const std::string& word)
{
  static const char* const headerWords[4] = {"header", "headerl", "headerr", "headerf"};
  return MatchWord(word, headerWords);
}

int MatchFooterWord(const std::string& word)
{
  static const char* const footerWords[4] = {"footer", "footerl", "footerr", "footerf"};
  return MatchWord(word, footerWords);
}

bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where the face name of a font entry (from its "{", without its "}")
// starts: after the control words and the groups (such as a panose group)
// before it. A control word ends at its first non-letter after the
// parameter, so "\f1Courier New" names "Courier New". npos for a group
// that is never closed.
size_t FontNameStart(std::string_view e)
{
  size_t pos = 1;
  while (pos < e.size()) {
    const char c = e[pos];
    if (c == '{') {
      int depth = 0;
      for (; pos < e.size(); ++pos) {
        if (e[pos] == '\\') {
          ++pos;
        } else if (e[pos] == '{') {
          ++depth;
        } else if (e[pos] == '}' && --depth == 0) {
          break;
        }
      }
      if (pos >= e.size())
        return npos;
      ++pos;
    } else if (c == '\\' && pos + 1 < e.size() && e[pos + 1] == '*') {
      pos += 2;
    } else if (c == '\\' && pos + 1 < e.size() && IsLetter(e[pos + 1])) {
      for (++pos; pos < e.size() && IsLetter(e[pos]);)
        ++pos;
      if (pos < e.size() && e[pos] == '-')
        ++pos;
      while (pos < e.size() && IsDigit(e[pos]))
        ++pos;
      if (pos < e.size() && e[pos] == ' ')
        ++pos;
    } else if (c == '\r' || c == '\n') {
      ++pos;
    } else {
      break;
    }
  }
  return pos;
}

std::string RemoveLineBreaks(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

} // namespace

// Parses into pending state; the document changes only when all is read.
class TRtfHeaderParser {
public:
  explicit TRtfHeaderParser(std::string_view text) : t(text) {}

  int Parse(int keepBody);
  void Commit(TRtfManager& doc);

private:
  struct Pending {
    TRtfGroup& (*table)(TRtfManager&);
    std::unique_ptr<TRTFItem> item;
  };

  bool ReadDefaults();
  bool ParseFontTable(size_t start);
  void ParseColorTable(size_t start);
  void ParseStyleSheet(size_t start);
  void ParseLists(size_t start, bool overrides);
  void ParseListTable(size_t start) { ParseLists(start, false); }
  void ParseListOverrideTable(size_t start) { ParseLists(start, true); }
  // Entries of a table group: each nested group up to the table's "}".
  template <class Visit> bool VisitEntries(size_t start, Visit visit);
  // 1 a group, 0 none left, -1 a group that is never closed.
  int NextGroup(size_t start, size_t& open, size_t& close) const;
  std::string Text(size_t from, size_t to) const { return std::string(t.substr(from, to - from)); }
  void Add(TRtfGroup& (*table)(TRtfManager&), std::unique_ptr<TRTFItem> item)
  {
    pending.push_back({table, std::move(item)});
  }

  std::string_view t;
  size_t P = npos;
  int uc = 1, deff = 0;
  bool ucRead = false, deffRead = false;
  std::vector<Pending> pending;
  std::string info, page, section, headers[4], footers[4], body;
};

bool TRtfHeaderParser::ReadDefaults()
{
  const size_t B = t.find('{', 1);
  if (B == npos)
    return false;
  auto value = [&](const char* word, int& out, bool& read) {
    const size_t at = t.find(word);
    if (at != npos && at < B && !IsEscaped(t, at)) {
      out = ReadNumber(t, at + std::strlen(word));
      read = true;
    }
  };
  value("\\uc", uc, ucRead);
  value("\\deff", deff, deffRead);
  return true;
}

int TRtfHeaderParser::NextGroup(size_t start, size_t& open, size_t& close) const
{
  if (FindUnescaped(t, start, '{') != npos)
    return FindGroup(t, start, open, close) ? 1 : -1;
  open = P + 1;
  close = t.size() - 1;
  return close > open && close - open > 4 ? 1 : 0;
}

template <class Visit> bool TRtfHeaderParser::VisitEntries(size_t start, Visit visit)
{
  size_t open, close;
  if (!FindGroup(t, start, open, close))
    return false;
  size_t eo, ec;
  size_t from = open + 1;
  while (FindGroup(t, from, eo, ec) && eo < close) {
    visit(eo, ec);
    from = ec + 1;
  }
  return true;
}

bool TRtfHeaderParser::ParseFontTable(size_t start)
{
  return VisitEntries(start, [&](size_t eo, size_t ec) {
    const std::string_view e = t.substr(eo, ec - eo); // from "{", without "}"
    const size_t f = e.find("\\f");
    if (f == npos || f + 2 >= e.size() || !IsDigit(e[f + 2]))
      return;
    const int number = ReadNumber(e, f + 2);
    if (number > TRtfGroup::kMaxNumber)
      return;
    const size_t nameStart = FontNameStart(e);
    if (nameStart == npos)
      return;
    const size_t semicolon = e.find(';', nameStart);
    if (semicolon == npos || semicolon - nameStart > 287)
      return;
    size_t familyStart = e.find('\\', f + 1);
    if (familyStart == npos || familyStart > nameStart)
      familyStart = nameStart;
    Add([](TRtfManager& d) -> TRtfGroup& { return d.m_fonts; },
        std::make_unique<TFontItem>(std::string(e.substr(nameStart, semicolon - nameStart)), number,
                                    std::string(e.substr(familyStart, nameStart - familyStart))));
  });
}

void TRtfHeaderParser::ParseColorTable(size_t start)
{
  size_t open, close;
  if (!FindGroup(t, start, open, close))
    return;
  const std::string_view g = t.substr(0, close);
  int counter = 0;
  for (size_t from = g.find(';', open); from != npos;) {
    const size_t next = g.find(';', from + 1);
    if (next == npos)
      break;
    const std::string_view entry = g.substr(from, next - from);
    // A missing component counts as 0, so that later colours keep their
    // numbers.
    auto component = [&](const char* word) {
      const size_t at = entry.find(word);
      return at == npos ? 0 : ReadNumber(entry, at + std::strlen(word)) & 0xFF;
    };
    ++counter;
    Add([](TRtfManager& d) -> TRtfGroup& { return d.m_colors; },
        std::make_unique<TColorItem>("Color" + std::to_string(counter), -1,
                                     RGB(component("\\red"), component("\\green"), component("\\blue")), ""));
    from = next;
  }
}

void TRtfHeaderParser::ParseStyleSheet(size_t start)
{
  bool stopped = false;
  VisitEntries(start, [&](size_t eo, size_t ec) {
    if (stopped)
      return;
    const std::string e = RemoveLineBreaks(t.substr(eo, ec - eo));
    auto numberAfter = [&](const char* word, int& number) {
      const size_t at = e.find(word);
      const size_t n = std::strlen(word);
      if (at != npos && at + n < e.size() && IsDigit(e[at + n])) {
        number = ReadNumber(e, at + n);
        return true;
      }
      return false;
    };
    int number = 0;
    if (!numberAfter("{\\s", number))
      numberAfter("{\\*\\cs", number);
    numberAfter("{\\*\\ts", number);
    if (number > TRtfGroup::kMaxNumber)
      return;
    const size_t last = e.rfind('\\');
    if (last == npos)
      return;
    if (e.size() - last > 1024) {
      stopped = true;
      return;
    }
    const size_t wordEnd = e.find_first_of(" }", last);
    if (wordEnd == npos)
      return;
    const size_t nameStart = wordEnd + 1;
    const size_t semicolon = e.rfind(';');
    if (semicolon == npos || semicolon <= nameStart)
      return;
    Add([](TRtfManager& d) -> TRtfGroup& { return d.m_styles; },
        std::make_unique<TStyleSheetItem>(e.substr(nameStart, semicolon - nameStart), number,
                                          e.substr(1, nameStart - 1)));
  });
}

void TRtfHeaderParser::ParseLists(size_t start, bool overrides)
{
  const char* head = overrides ? "\\listoverride" : "\\list";
  const char* id = overrides ? "\\ls" : "\\listid";
  VisitEntries(start, [&](size_t eo, size_t ec) {
    const std::string e = RemoveLineBreaks(t.substr(eo, ec - eo));
    const size_t h = e.find(head);
    const size_t n = e.find(id);
    if (h == npos || n == npos)
      return;
    std::string name = std::to_string(ReadNumber(e, n + std::strlen(id)));
    std::string text = e.substr(h + std::strlen(head));
    if (overrides)
      Add([](TRtfManager& d) -> TRtfGroup& { return d.m_listOverrides; },
          std::make_unique<TListOverrideItem>(std::move(name), -1, std::move(text)));
    else
      Add([](TRtfManager& d) -> TRtfGroup& { return d.m_lists; },
          std::make_unique<TListItem>(std::move(name), -1, std::move(text)));
  });
}

int TRtfHeaderParser::Parse(int keepBody)
{
  if (!ReadDefaults())
    return 0;
  P = t.find("\\pard");
  const size_t S = t.find("\\sectd");
  size_t W = t.find("\\paperw");
  if (S != npos && P != npos && P < S)
    P = t.find("\\pard", S);
  // Without a body start the scan would never end.
  if (P == npos)
    return 0;
  // Page settings in the body or after the section settings stay where
  // they are, in the text that holds them.
  if (W != npos && (W > P || (S != npos && S < W)))
    W = npos;

  int s = 0;
  bool takeBody = false;
  size_t open = 0, close = 0;
  int found = NextGroup(4, open, close);
  while (found > 0) {
    if (s <= 1 && W != npos && open > W) {
      // Without section settings the page settings end at the next group
      // or the body.
      page = Text(W, S != npos ? std::min(S, P) : std::min(open, P)) + '\0';
      s = 2;
    }
    if (s <= 2 && S != npos && open > S) {
      section = Text(S, std::min(open, P)) + '\0';
      s = 3;
    }
    if (open > P) {
      takeBody = true;
      break;
    }
    std::string w;
    size_t at;
    if (FindControlWord(t, open, w, at)) {
      int i;
      if (w == "fonttbl") {
        if (!ParseFontTable(open))
          return 0;
        s = 0;
      } else if (w == "colortbl;") {
        ParseColorTable(open);
        s = 0;
      } else if (w == "stylesheet") {
        ParseStyleSheet(open);
        s = 0;
      } else if (w == "*\\listtable") {
        ParseListTable(open);
        s = 0;
      } else if (w == "*\\listoverridetable") {
        ParseListOverrideTable(open);
        s = 0;
      } else if (w == "info") {
        info = Text(open, close + 1) + '\0';
        s = 1;
      } else if ((i = MatchHeaderWord(w)) >= 0) {
        if (open < P)
          for (size_t next; P < close && (next = t.find("\\pard", P + 1)) != npos;)
            P = next;
        headers[i] = Text(open, close + 1) + '\0';
        s = 3;
      } else if ((i = MatchFooterWord(w)) >= 0) {
        if (open < P && P < close) {
          P = t.find("\\pard", P + 1);
          if (P == npos)
            break;
        }
        footers[i] = Text(open, close + 1) + '\0';
        s = 3;
      }
    }
    found = NextGroup(close + 1, open, close);
  }
  // A group before the body that never closes: the document was cut.
  if (found < 0)
    return 0;
  if (takeBody && keepBody) {
    // The document's closing brace is among its last ten characters.
    const size_t last = t.size() - 1;
    size_t end = last;
    for (size_t k = 0; k < 10 && k <= last; ++k)
      if (t[last - k] == '}') {
        end = last - k;
        break;
      }
    if (end > P)
      body = Text(P, end);
  }
  return 1;
}

void TRtfHeaderParser::Commit(TRtfManager& doc)
{
  if (ucRead)
    doc.m_uc = uc;
  if (deffRead)
    doc.m_deff = deff;
  for (auto& p : pending)
    p.table(doc).Add(std::move(p.item));
  if (!info.empty())
    doc.m_info = std::move(info);
  if (!page.empty())
    doc.m_page = std::move(page);
  if (!section.empty())
    doc.m_section = std::move(section);
  for (int i = 0; i < 4; ++i) {
    if (!headers[i].empty())
      doc.m_headers[i] = std::move(headers[i]);
    if (!footers[i].empty())
      doc.m_footers[i] = std::move(footers[i]);
  }
  doc.m_body = std::move(body);
}

int TRtfManager::LoadBytes(std::string_view bytes)
{
  m_loaded.assign(bytes);
  m_hasLoaded = true;
  // A NUL has no place in RTF text; such a file is refused, not scanned.
  if (m_loaded.find('\0') != std::string::npos || m_loaded.compare(0, 6, "{\\rtf1") != 0) {
    m_loaded.clear();
    m_hasLoaded = false;
    return 0;
  }
  return 1;
}

int TRtfManager::LoadFile(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 0;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
    ::close(fd);
    Platform::ShowMessage("Il file '" + path + "' ha dimensioni troppo grandi.\nRidurre a 25 MB",
                          Platform::MB_OK);
    return 0;
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != bytes.size())
    return 0;
  return LoadBytes(bytes);
}

int TRtfManager::ParseHeader(int keepBody)
{
  if (!m_hasLoaded)
    return 0;
  TRtfHeaderParser parser(m_loaded);
  const int ok = parser.Parse(keepBody);
  if (ok)
    parser.Commit(*this);
  // The loaded text is done with either way, as the file would be closed.
  m_loaded.clear();
  m_loaded.shrink_to_fit();
  m_hasLoaded = false;
  return ok;
}

int TRtfManager::InsertBytes(std::string_view bytes, int remap, SRtfRange* range)
{
  TRtfManager inserted;
  if (!inserted.LoadBytes(bytes))
    return 0;
  return AppendInserted(inserted, remap, range);
}

int TRtfManager::InsertFile(const std::string& path, int remap, SRtfRange* range)
{
  TRtfManager inserted;
  if (!inserted.LoadFile(path))
    return 0;
  return AppendInserted(inserted, remap, range);
}

int TRtfManager::AppendInserted(TRtfManager& inserted, int remap, SRtfRange* range)
{
  if (!inserted.ParseHeader(1))
    return 0;
  if (remap)
    RemapFonts(inserted);
  SRtfRange r;
  r.start = static_cast<int>(m_body.size());
  m_body += inserted.m_body;
  r.end = static_cast<int>(m_body.size());
  if (range)
    *range = r;
  return 1;
}

int TRtfManager::RemapFonts(TRtfManager& other)
{
  std::map<int, int> map;
  for (int i = 0; i < other.m_fonts.GetSize(); ++i) {
    const TFontItem* e = other.m_fonts.GetFont(i);
    if (!e)
      continue;
    const TFontItem* mine = FindFont(e->m_name);
    if (!mine) {
      // A face this document lacks joins its table: keeping the number
      // would put the text in whatever font this document has there.
      auto added = std::make_unique<TFontItem>();
      added->CopyFrom(*e);
      added->m_number = -1;
      m_fonts.Add(std::move(added));
      mine = FindFont(e->m_name);
    }
    if (mine && mine->m_number != e->m_number)
      map[e->m_number] = mine->m_number;
  }
  if (map.empty())
    return 0;
  const std::string& in = other.m_body;
  std::string out;
  out.reserve(in.size() + in.size() / 10);
  for (size_t i = 0; i < in.size();) {
    if (in[i] != '\\') {
      out += in[i++];
      continue;
    }
    // An escaped backslash is text, whatever follows it.
    if (i + 1 < in.size() && in[i + 1] == '\\') {
      out += "\\\\";
      i += 2;
      continue;
    }
    if (i + 2 < in.size() && in[i + 1] == 'f' && IsDigit(in[i + 2])) {
      size_t end = i + 2;
      while (end < in.size() && IsDigit(in[end]))
        ++end;
      const std::string digits = in.substr(i + 2, end - i - 2);
      auto it = digits.size() <= 9 ? map.find(std::stoi(digits)) : map.end();
      out += "\\f";
      out += it != map.end() ? std::to_string(it->second) : digits;
      i = end;
      continue;
    }
    out += in[i++];
  }
  other.m_body = std::move(out);
  return 1;
}
