// What the DXF tests share: a writer on a scratch file and the pairs of
// a written file.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dxf/DxfDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace dxftest {

inline std::string ScratchFolder()
{
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = ::testing::TempDir() + "dxfXXXXXX";
    folder = mkdtemp(pattern.data()) ? pattern : ::testing::TempDir();
  }
  return folder;
}

inline std::string FileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A drawing written through a new writer of the version into `name` in
// the scratch folder; the drawing data has its defaults when asked. The
// writer draws on a recording device, or on none.
struct TWritten {
  std::string path;
  std::string bytes;
  int finished = 0;
  std::string error;
};

inline TWritten Write(int version, const std::function<void(TDxfDC&)>& draw,
                      const std::string& name = "out.dxf", bool defaults = false,
                      const std::function<void(TDrawData&)>& prepare = nullptr, bool withDevice = true)
{
  CRecordingDC device(200, 100);
  TViewState view;
  TDrawData data;
  if (defaults)
    data.CreateDefaults();
  if (prepare)
    prepare(data);
  TWritten out;
  out.path = ScratchFolder() + "/" + name;
  TDxfDC dc(withDevice ? &device : nullptr, &view, &data, out.path, version);
  dc.BeginSections();
  draw(dc);
  out.finished = dc.Finish();
  out.error = dc.GetWriteError();
  out.bytes = FileBytes(out.path);
  return out;
}

// The code/value pairs of a file whose lines end with CR LF; a line end
// of another kind fails the test.
inline std::vector<std::pair<int, std::string>> Pairs(const std::string& bytes)
{
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at byte " << at;
      break;
    }
    const std::string line = bytes.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    lines.push_back(line);
    at = end + 2;
  }
  std::vector<std::pair<int, std::string>> pairs;
  for (size_t i = 0; i + 1 < lines.size(); i += 2)
    pairs.emplace_back(std::atoi(lines[i].c_str()), lines[i + 1]);
  return pairs;
}

// The pairs of the first record of that name in the ENTITIES section
// (or anywhere with `anywhere`), up to the next code 0; empty when none.
inline std::vector<std::pair<int, std::string>> FirstRecord(const std::string& bytes, const std::string& name,
                                                            int skip = 0)
{
  const auto pairs = Pairs(bytes);
  bool entities = false;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first == 2 && pairs[i].second == "ENTITIES")
      entities = true;
    if (!entities || pairs[i].first != 0 || pairs[i].second != name || skip-- > 0)
      continue;
    std::vector<std::pair<int, std::string>> record;
    for (size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
      record.push_back(pairs[j]);
    return record;
  }
  return {};
}

inline std::vector<std::string> Values(const std::vector<std::pair<int, std::string>>& record, int code)
{
  std::vector<std::string> out;
  for (const auto& [c, v] : record)
    if (c == code)
      out.push_back(v);
  return out;
}

inline int Count(const std::string& bytes, const std::string& name)
{
  int n = 0;
  for (const auto& [c, v] : Pairs(bytes))
    n += c == 0 && v == name;
  return n;
}

} // namespace dxftest
