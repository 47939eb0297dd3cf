// The general steel section imported from a Straus7 beam cross-section file
// (*.bxs). The reader belongs to the solver filters; until the program
// installs one, an import answers that it is not available.
#pragma once

#include <memory>
#include <string>

class TRegion;

// Reads the file into a general region turned into the principal axes the
// file stores; null with a message when the file cannot be read.
using TBxsSectionReader = std::unique_ptr<TRegion> (*)(const std::string& path, bool principalAxes,
                                                       std::string& message);

// Installs the reader (null: none).
void SetBxsSectionReader(TBxsSectionReader reader);
// The region read from the file, or null with the reason in message.
std::unique_ptr<TRegion> ReadBxsSection(const std::string& path, std::string& message);
