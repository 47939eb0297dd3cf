// LibreOffice as the outside reader of the RTF the program writes: the
// plain text it makes of a file.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ScratchFolder.h"

namespace TestSupport {

inline std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool HaveOffice()
{
  return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// What LibreOffice converts `file` (in `folder`) to with `filter` (as
// --convert-to takes it), read from the file of `extension` it writes;
// empty when it could not read it.
inline std::string OfficeConvert(const ScratchFolder& folder, const std::string& file,
                                 const std::string& filter, const std::string& extension)
{
  std::system(("soffice --headless -env:UserInstallation=file://" + folder.Path() + "/profile --convert-to " +
               filter + " --outdir '" + folder.Path() + "' '" + (folder / file) + "' >/dev/null 2>&1")
                  .c_str());
  const std::string stem = file.substr(0, file.rfind('.'));
  return ReadAll(folder / (stem + "." + extension));
}

// The plain text LibreOffice makes of `file`.
inline std::string OfficeText(const ScratchFolder& folder, const std::string& file)
{
  return OfficeConvert(folder, file, "txt:Text", "txt");
}

} // namespace TestSupport
