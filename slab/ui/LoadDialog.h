// The concentrated-load dialog: adds a rack or wheel load to the model or
// edits one. It works on a copy of the load; OK puts the copy in the
// model (appended, in place of the edited entry, or moved to the other
// kind's list when the kind changed), Cancel and refusals change nothing.
#pragma once

#include <memory>
#include <string>

#include "foundation/ui/ResizeDialog.h"

class CUnitEdit;
class TOrvnArea;
class TOrvnLoad;
class TOrvnModel;
enum class EOrvnInput;

enum : int {
  IDD_TYPE_LOAD = 139,
  IDC_LOAD_VALUE = 1017,
  IDC_LOAD_ROWS = 1019,
  IDC_LOAD_COLS = 1020,
  IDC_LOAD_SIDE = 1021,    // leg side, or wheel spacing along y
  IDC_LOAD_SPACING = 1022, // wheel spacing along x (wheel loads only)
  IDC_LOAD_PREVIEW = 1029,
  IDC_LOAD_TYPE = 1030,
  IDC_LOAD_ORIGIN_X = 1031,
  IDC_LOAD_ROWS_SPIN = 1032,
  IDC_LOAD_COLS_SPIN = 1033,
  IDC_LOAD_SIDE_LABEL = 1034,
  IDC_LOAD_SPACING_LABEL = 1035,
  IDC_LOAD_CENTRE_ORIGIN = 1038,
  IDC_LOAD_VALUE_LABEL = 1040,
  IDC_LOAD_PAIR_LABEL = 1044,
  IDC_LOAD_PAIR_X_LABEL = 1064,
  IDC_LOAD_PAIR_Y_LABEL = 1065,
  IDC_LOAD_ORIGIN_Y = 6103,
  IDC_LOAD_PAIR_X = 6104, // leg spacing or tyre size along x
  IDC_LOAD_PAIR_Y = 6105,
};

// View flags of the preview: racks, wheel loads, the other loads in grey,
// axes; and the axes at the slab centre.
enum : int { kLoadPreviewFlags = 0x330, kLoadPreviewCentred = 0x400 };

// The picture of the load being edited over the slab. The plan windows
// provide it; without a factory the dialog has no preview.
class IOrvnLoadPreview {
public:
  virtual ~IOrvnLoadPreview() = default;
  virtual void SetLoad(const TOrvnLoad* load) = 0;
  virtual void SetArea(const TOrvnArea* area) = 0;
  virtual void SetViewFlags(int flags) = 0;
  virtual void Redraw() = 0;
};
// Makes the preview over `rect` of the dialog `parent`. The preview must
// live as long as the dialog's window (a child window of it does).
using LoadPreviewFactory = IOrvnLoadPreview* (*)(wxWindow* parent, const wxRect& rect);
void SetLoadPreviewFactory(LoadPreviewFactory factory);

// "Center the origin" is remembered from one dialog to the next.
bool IsLoadOriginCentred();
void SetLoadOriginCentred(bool centred);

class CDlgTypeLoad : public CResizeDialog {
public:
  // kind 0 rack, 1 wheel load; index -1 adds a new load, else edits entry
  // `index` of that kind's list.
  CDlgTypeLoad(TOrvnModel& model, int kind, int index, wxWindow* parent = nullptr);
  ~CDlgTypeLoad() override;

  // After OK: the list the load went to and its position there.
  int GetKind() const { return m_kind; }
  int GetResultIndex() const { return m_resultIndex; }
  TOrvnModel& GetModel() const { return m_model; }
  // The "Row" or "Col." up-down pressed: +1 up, -1 down.
  void StepCount(int upDownId, int step);

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void Relabel();
  void FillFromLoad();
  void ShowFields();
  // False when a field refused its text (it said why).
  bool ReadControls();
  // The input field `id` stands for with the present kind of load.
  EOrvnInput FieldInput(int id) const;
  void ApplyToLoad();
  void Redraw();
  void OnLeaveField();
  void OnTypeChange();
  void OnCentreOrigin();
  void ReadCentreOrigin();
  // Lower-left corner of the slab, or its centre with "Center the origin".
  void GetReference(double& x, double& y) const;
  // Refusal message for values no project file may hold, or null.
  const char* CheckValues() const;
  // What the load field says of the text it shows, as if it were typed.
  std::string RefuseShownValue() const;
  CUnitEdit* Edit(int id) const;

  TOrvnModel& m_model;
  int m_kind;
  const int m_originalKind;
  const int m_index;
  std::unique_ptr<TOrvnLoad> m_load;
  IOrvnLoadPreview* m_preview = nullptr;
  bool m_centred;
  int m_resultIndex = -1;

  // Field values in base units.
  double m_x = 0, m_y = 0, m_pairX = 0, m_pairY = 0, m_value = 0, m_side = 0, m_spacing = 0;
  int m_rows = 1, m_cols = 1;
};
