// The calculation report of a design code: the document (reports/), its
// options and the builder that fills it. Start-up installs the services
// that make them; until then a code makes no report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/RuntimeClass.h"
#include "reports/Report.h"

class TReferenceRule;
class CReportWizard;

// The options of the report, stored after the report: what the pages
// print and which chapters the report holds (bit flags), as the wizard
// edits them.
class TReportBuilderData : public CObject {
  DECLARE_SERIAL(TReportBuilderData)
public:
  void Serialize(CArchive& ar) override;
  // Page options: 1 page numbers, 2 footer line, 4 company block on the
  // cover, 8 title block on the cover.
  enum : int { kPageNumbers = 1, kFooterLine = 2, kCompanyBlock = 4, kTitleBlock = 8 };

  // Copies the options into the report's print settings.
  virtual void Apply();

  int m_pageOptions = 0x0F;
  int m_generalChapters = 7;
  int m_modelChapters = 127;
  int m_checkChapters = 3;
  std::string m_description;
  std::string m_reference;
  std::string m_title;
};

// Builds the report of one code from its templates.
class TReportBuilder {
public:
  virtual ~TReportBuilder() = default;
  // Non-zero on success.
  virtual int Build(TReport& report, TReportBuilderData& options) = 0;
  // Adds the builder's own pages to the wizard: false leaves the wizard
  // its two standard pages (options of the pages and the chapters).
  virtual bool AddPages(CReportWizard& /*wizard*/) { return false; }
  std::string m_templateFolder;
};

class IReportServices {
public:
  virtual ~IReportServices() = default;
  virtual std::unique_ptr<TReportBuilder> CreateBuilder(TReferenceRule& rule) = 0;
  virtual std::unique_ptr<TReportBuilderData> CreateOptions() = 0;
  virtual std::unique_ptr<TReport> CreateReport() = 0;
};

// Not owned; null removes them.
void SetReportServices(IReportServices* services);
IReportServices* GetReportServices();

// Folder of the report templates under the program folder.
extern const char* const kReportFolderName;
