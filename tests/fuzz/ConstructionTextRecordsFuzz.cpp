// Texts of construction records: what is read is written back and reads
// again as the same entities, record for record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/entities/Construction.h"

namespace {

// Gives the text the writer makes of the entities, so two reads can be compared by their text. The
// writer takes bare pointers, and ownership stays with the caller's list.
std::string Written(const std::vector<std::unique_ptr<TEntity>>& entities)
{
  std::vector<const TEntity*> written;
  for (const auto& entity : entities)
    written.push_back(entity.get());
  std::ostringstream out;
  WriteConstructionTextRecords(out, written);
  return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::unique_ptr<TEntity>> entities;
  std::string error;
  if (!ReadConstructionTextRecords(in, entities, error)) {
    // A refusal must leave the list empty and put a reason in the error text; partial results or a
    // silent refusal abort.
    if (!entities.empty() || error.empty())
      std::abort();
    return 0;
  }
  const std::string text = Written(entities);
  std::istringstream again(text);
  std::vector<std::unique_ptr<TEntity>> reread;
  // The first written text is the reference, not the input, so input that is merely spelled
  // differently from the writer's form still passes.
  if (!ReadConstructionTextRecords(again, reread, error) || Written(reread) != text)
    std::abort();
  return 0;
}
