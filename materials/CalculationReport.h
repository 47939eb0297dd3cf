// The calculation report of a design code: the document (reports/), its
// options and the builder that fills it. Start-up installs the services
// that make them; until then a code makes no report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/DrawDevice.h"
#include "platform/core/RuntimeClass.h"
#include "foundation/Units.h"
#include "reports/InertialPropertyGrid.h"
#include "reports/Report.h"

class TReferenceRule;
class CReportWizard;
class TGrid;
class TSection;

// What the report's section tables show of one beam property of the
// finite-element model: its number and section values (area, I11, I22, J,
// the stored ones or else its section's), its section and the shape's
// dimensions.
struct SReportBeamProperty {
  SInertialProperty inertia;
  TSection* section = nullptr; // not owned; null: no section
  double dimensions[6] = {};   // D, B, T1, T2, T3 and L
};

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

class TPart;

// Builds the report of one code from its templates: the general chapters
// every code shares; the code-specific chapters do nothing here.
class TReportBuilder {
public:
  explicit TReportBuilder(TReferenceRule* code = nullptr) : m_code(code) {}
  virtual ~TReportBuilder() = default;
  // Writes the chosen chapters into an empty report whose view is open.
  // Answers 1, also when the user interrupts it.
  virtual int Build(TReport& report, TReportBuilderData& options);
  // Adds the builder's own pages to the wizard: false leaves the wizard
  // its two standard pages (options of the pages and the chapters).
  virtual bool AddPages(CReportWizard& /*wizard*/) { return false; }

  // Chapters and their sections; each answers 1 when it wrote.
  virtual int WriteGeneral(TReportBaseItem* root);
  virtual int WriteIntroduction(TReportBaseItem* parent);
  virtual int WriteAssumptions(TReportBaseItem* /*parent*/) { return 1; }
  virtual int WriteStandards(TReportBaseItem* /*parent*/) { return 1; }
  virtual int WriteModel(TReportBaseItem* root);
  virtual int WriteUnits(TReportBaseItem* parent);
  virtual int WriteLoadConditions(TReportBaseItem* /*parent*/) { return 1; }
  // A row per beam property with its picture and dimensions; 0 without
  // the style "Section Property".
  virtual int WriteSectionProperties(TReportBaseItem* parent);
  // The grid of CollectSections' list; 0 when it gives none.
  virtual int WriteInertialProperties(TReportBaseItem* parent);
  virtual int WriteGroups(TReportBaseItem* parent);
  virtual int WriteMaterials(TReportBaseItem* /*parent*/) { return 1; }
  virtual int WriteMemberData(TReportBaseItem* /*parent*/) { return 1; }
  virtual int WriteModelExtra(TReportBaseItem* /*parent*/) { return 1; }
  virtual int WriteChecks(TReportBaseItem* root);
  virtual int WriteCheckPart1(TReportBaseItem* /*parent*/) { return 1; }
  virtual int WriteCheckPart2(TReportBaseItem* /*parent*/) { return 1; }

  // The beam properties of the inertial table; 0 (none) in the base.
  virtual int CollectSections(std::vector<SReportBeamProperty>& /*out*/) { return 0; }
  // The beam properties of the section table, by ascending number: the
  // current model's in the base.
  virtual int CollectBeamProperties(std::vector<SReportBeamProperty>& out);
  // The parts listed by the group chapter; null: the current document's.
  virtual TPart* GetRootPart();

  // Derived builders' pieces, appended to the scratch body.
  // A beam elevation picture; 0 when there is nothing to draw.
  struct SProjectionRecord {
    CObject* object = nullptr;
    CRect rect;
  };
  int WriteProjectionPicture(const SProjectionRecord& record);
  // The grid as a table paragraph in `style`, through `document`; with
  // `legend`, the grid's error legend after it.
  void WriteGridTable(TGrid& grid, const TStyleSheetItem* style, TRtfManager& document, bool legend);
  // The template's path: the code's folder, else the templates' top
  // folder, which holds the ones every code shares.
  std::string FindTemplate(const std::string& name) const;
  // Between steps: after an interrupt request, asks whether to stop; yes
  // ends the build (an exception Build catches).
  void CheckInterrupt();

  std::string m_templateFolder;
  TReport* m_report = nullptr;
  TReportBuilderData* m_options = nullptr;
  TReferenceRule* m_code = nullptr;
};

// A dimension in the display length unit: p = 3 - log10(1 / s) decimals
// (s the unit's factor), one more when the text does not read back.
std::string FormatReportDimension(double metres, const TUnitsType& unit);

// Section pictures for the section table (the window layer draws them);
// without one the rows carry no picture.
class IReportSectionPictures {
public:
  virtual ~IReportSectionPictures() = default;
  // Appends the section, drawn in black, as an RTF picture; false when it
  // cannot be drawn.
  virtual bool WriteSectionPicture(TSection& section, std::string& rtf) = 0;
  // The table is written (or its build interrupted): what drew the
  // pictures may go.
  virtual void EndSectionPictures() {}
};
// Not owned; null removes it.
void SetReportSectionPictures(IReportSectionPictures* pictures);

// The beam properties of the current finite-element model. The model lies
// above the design codes: start-up installs its source; without one the
// section table has no rows.
class IReportBeamProperties {
public:
  virtual ~IReportBeamProperties() = default;
  // Appends the current model's beam properties.
  virtual void CollectBeamProperties(std::vector<SReportBeamProperty>& out) = 0;
};
// Not owned; null removes it.
void SetReportBeamProperties(IReportBeamProperties* source);

// Beam elevation pictures. The program has no elevation drawing yet: the
// one installed from the start draws nothing.
class IReportProjectionPictures {
public:
  virtual ~IReportProjectionPictures() = default;
  // Appends the record's drawing as an RTF picture; false when there is
  // nothing to draw.
  virtual bool WriteProjectionPicture(CObject& object, const CRect& rect, std::string& rtf) = 0;
};
// Not owned; null goes back to the one that draws nothing.
void SetReportProjectionPictures(IReportProjectionPictures* pictures);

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

// The services that make the base builder, the options and the report of
// every code; start-up installs them.
IReportServices* GetDefaultReportServices();
