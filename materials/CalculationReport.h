// The calculation report of a design code: the document, its options and
// the builder that fills it, as the codes see them. The report classes
// derive from these and install their services at start-up; until then a
// code makes no report and refuses a file that carries one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/RuntimeClass.h"

class TReferenceRule;

// The report document, stored in the design-code file by class identifier.
class TReport : public CObject {
  DECLARE_DYNAMIC(TReport)
public:
  // Prepares the document for showing; a null view class takes its default view.
  virtual void Initialise(const CRuntimeClass* /*view*/, int /*flags*/) {}
};

// The options of the report, stored after the report.
class TReportBuilderData : public CObject {
  DECLARE_DYNAMIC(TReportBuilderData)
public:
  // Copies the options into the builder's program-wide settings.
  virtual void Apply() {}
};

// Builds the report of one code from its templates.
class TReportBuilder {
public:
  virtual ~TReportBuilder() = default;
  // Non-zero on success.
  virtual int Build(TReport& report, TReportBuilderData& options) = 0;
  std::string m_templateFolder;
};

class IReportServices {
public:
  virtual ~IReportServices() = default;
  virtual std::unique_ptr<TReportBuilder> CreateBuilder(TReferenceRule& rule) = 0;
  virtual std::unique_ptr<TReportBuilderData> CreateOptions() = 0;
  virtual std::unique_ptr<TReport> CreateReport() = 0;
  // Shows the wizard with the code's pages (it releases them): 1 when
  // closed with Finish.
  virtual int RunWizard(TReportBuilderData& options, TReportBuilder& builder, std::vector<void*>& pages) = 0;
};

// Not owned; null removes them.
void SetReportServices(IReportServices* services);
IReportServices* GetReportServices();

// Folder of the report templates under the program folder.
extern const char* const kReportFolderName;
