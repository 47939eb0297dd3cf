// The exchange file as a host reads it: ModelAPI_Load into a fresh model,
// one input after the other in the same process (whose time-step list the
// files share). A refused file leaves the model, and what a save writes of
// it, as they were; a file taken is saved, loaded into a fresh model and
// saved again: the two texts must match, and the node ties (kept in comment
// lines of their own) come back with it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "solver/core/TarqSolver.h"
#include "fuzz/ScratchFiles.h"

namespace {

void Require(bool condition)
{
  if (!condition)
    std::abort();
}

std::string TemporaryFile()
{
  const std::string name = FuzzScratch::File("mirandel-exchange-fuzz");
  Require(!name.empty());
  return name;
}

struct Files {
  std::string input = TemporaryFile(), saved = TemporaryFile();
};

int TieCount()
{
  int count = -1;
  Require(ModelAPI_NumTie(&count) == 0);
  return count;
}

std::string Slurp(const std::string& path)
{
  std::string bytes;
  FILE* in = std::fopen(path.c_str(), "rb");
  Require(in != nullptr);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    bytes.append(buffer, n);
  std::fclose(in);
  return bytes;
}

// The model as a save writes it.
std::string Saved(const std::string& path)
{
  Require(ModelAPI_Save(path.c_str(), 0) == 0);
  return Slurp(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const Files files;
  FILE* out = std::fopen(files.input.c_str(), "wb");
  Require(out != nullptr && std::fwrite(data, 1, size, out) == size);
  std::fclose(out);

  Require(ModelAPI_Init() == 0);
  const std::string before = Saved(files.saved);
  if (ModelAPI_Load(files.input.c_str(), 0) != 0) {
    Require(Saved(files.saved) == before);
    return 0;
  }
  const std::string first = Saved(files.saved);
  const int ties = TieCount();
  Require(ModelAPI_Init() == 0);
  Require(ModelAPI_Load(files.saved.c_str(), 0) == 0);
  Require(TieCount() == ties);
  Require(Saved(files.saved) == first);
  ModelAPI_Close();
  return 0;
}
