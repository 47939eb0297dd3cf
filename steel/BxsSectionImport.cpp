/*
 * Passes section reading on to the installed function and sees to it that a null region comes with
 * a message.
 */
#include "steel/BxsSectionImport.h"

#include "sections/Region.h"

namespace {
TBxsSectionReader s_reader = nullptr;
} // namespace

void SetBxsSectionReader(TBxsSectionReader reader)
{
  s_reader = reader;
}

std::unique_ptr<TRegion> ReadBxsSection(const std::string& path, std::string& message)
{
  if (!s_reader) {
    message = "Lettura delle sezioni Straus7 (*.bxs) non disponibile.";
    return nullptr;
  }
  // Cleared first, so that an empty message after a failure means the reader gave no reason.
  message.clear();
  std::unique_ptr<TRegion> region = s_reader(path, true, message);
  if (!region && message.empty())
    message = "Impossibile leggere il file " + path + ".";
  return region;
}
