// Report templates from outside, filled through the rich-edit back end: the
// RTF is read, the blocks resolved and every key scanned. Values hold "%"
// signs, fragments good and bad, and one key draws a picture.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "QuietMessages.h"
#include "fuzz/ScratchFiles.h"
#include "reports/CalcMachineDictionary.h"
#include "reports/CalcMachineRichEditReport.h"
#include "reports/ReportPicture.h"

namespace {

class FuzzValues : public CCalcMachineDictionary {
public:
  bool GetValueText(const std::string& key, std::string& text) override
  {
    if (key.empty())
      return false;
    static const char* const values[] = {"x%y%", "{{\\b z}}", "{{}}", "{{\\bin9 ab}}", "{{{x}}", "%", "",
                                         "{{\\pard\\par}}"};
    text = values[static_cast<unsigned char>(key[0]) % 8];
    return true;
  }
  bool GetCondition(const std::string& name) override { return name.size() % 2; }
  bool KeepKey(const std::string& key) override { return key == "K"; }
};

class FuzzPicture : public IReportPictureWindow, public ICalcMachinePictureSource {
public:
  int GetPictureState() override { return 0; }
  bool GetPictureRect(CRect& rect) override
  {
    rect = {0, 0, 900, 100};
    return true;
  }
  COLORREF GetForegroundColor() override { return 0; }
  void SetForegroundColor(COLORREF) override {}
  bool WriteRtfPicture(std::string& rtf, const CRect*) override
  {
    rtf += "{\\pict\\pngblip\\picw640\\pich71\n89504E470D0A1A0A}";
    return true;
  }
  IReportPictureWindow* GetPictureWindow(const std::string& key) override { return key == "P" ? this : nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 65536)
    return 0;
  static const std::string path = [] {
    const std::string folder = FuzzScratch::Folder("mirandel-fill-fuzz");
    if (folder.empty())
      std::abort();
    return folder + "/template.rtf";
  }();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  FuzzCheck::QuietMessages quiet;
  FuzzPicture pictures;
  CCalcMachine_RichEditReport report;
  report.Attach(&pictures, std::make_unique<FuzzValues>());
  report.FillTemplate(path);
  return 0;
}
