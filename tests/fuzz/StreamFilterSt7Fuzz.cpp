// A Straus7 text exchange file of any bytes, read by the program's import
// with a handler that pulls quoted fields out of the lines it is given.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "filters/StreamFilterSt7.h"
#include "fuzz/ArchiveRoundTrip.h"

namespace {

class FieldReader : public TStreamFilterSt7 {
public:
  FieldReader() : TStreamFilterSt7(nullptr)
  {
    for (const char* word : {"Node", "Group", "LoadCase", "BeamProp"})
      AddKeyword(word, static_cast<Handler>(&FieldReader::OnLine));
  }

private:
  bool OnLine(std::istream& in)
  {
    char field[32];
    for (int n = 0; n < 4; ++n)
      if (ExtractQuotedField(GetLine(), n, field, sizeof field))
        FuzzCheck::Require(std::strlen(field) < sizeof field);
    // A handler may look ahead and keep the line.
    return ReadNextLine(in, true);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  FieldReader reader;
  FuzzCheck::Require(reader.Read(in));
  FuzzCheck::Require(std::strlen(reader.GetLine()) < 1024);
  return 0;
}
