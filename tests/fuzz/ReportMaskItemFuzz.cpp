// A template file as a report item: the mask expanded, written through its
// temporary file and read into the report's view and mirror, whatever the
// file holds. The item's ranges stay inside the texts they point into.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ArchiveRoundTrip.h"
#include "reports/Report.h"
#include "reports/RtfMask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 65536)
    return 0;
  std::unique_ptr<TReportTextView> view;
  SetReportViewFactory([&view]() -> IReportView* {
    view = std::make_unique<TReportTextView>();
    return view.get();
  });
  {
    TReport report;
    report.AttachView(nullptr, 0);
    report.SetRoot(std::make_unique<TReportNodeItem>("Relazione", nullptr));
    TRtfMask mask(std::string(reinterpret_cast<const char*>(data), size));
    mask.m_values["NOME"] = [](TRtfMask&) { return std::string("Trave {1}"); };
    auto* item = new TReportItem("Travi", nullptr, nullptr);
    FuzzCheck::Require(report.InsertMaskItem(*item, mask, report.GetRoot()) == 1);
    const int mirror = static_cast<int>(report.GetMirror()->Body().size());
    FuzzCheck::Require(item->m_rtf.bodyStart <= item->m_rtf.bodyEnd && item->m_rtf.bodyEnd <= mirror);
    const int shown = view->Control().GetDocument().GetLength();
    FuzzCheck::Require(item->m_view.bodyStart <= item->m_view.bodyEnd && item->m_view.bodyEnd <= shown);
  }
  SetReportViewFactory(nullptr);
  return 0;
}
