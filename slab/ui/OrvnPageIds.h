// Template and control ids of the slab calculator's eight input pages.
// Each page has its own numbering; several pages reuse the same numbers.
#pragma once

enum : int {
  IDD_ORVN_AREA = 129,
  IDD_ORVN_LOAD = 130,
  IDD_ORVN_MATERIAL = 131,
  IDD_ORVN_REINFORCING = 132,
  IDD_ORVN_REPORT = 133,
  IDD_ORVN_SECTION = 134,
  IDD_ORVN_SUBBASE = 143,
  IDD_ORVN_LUNETTA = 144,
};

// The sub-base picture the program draws in place of the resource.
enum : int { IDR_ORVN_SUBBASE_PICTURE = 143 };

namespace OrvnArea {
enum : int {
  IDC_X = 1000,
  IDC_WINKLER = 1005,
  IDC_Y = 1006,
  IDC_STRESS = 1007,
  IDC_SOIL_NAME = 1008,
  IDC_SOIL = 1024,
  IDC_WINKLER_LABEL = 1063,
  IDC_OFF_SLAB = 1070, // the loads the slab no longer holds
};
}

namespace OrvnSubBase {
enum : int {
  IDC_MUD_THICKNESS = 1003,
  IDC_MUD_STRENGTH = 1004,
  IDC_AGGREGATE_THICKNESS = 1005,
  IDC_ANGLE = 1006,
  IDC_MUD_ACTIVE = 1037,
  IDC_AGGREGATE_ACTIVE = 1038,
  IDC_PICTURE = 1052,
  IDC_MUD_CLASS = 1060,
};
}

namespace OrvnSection {
enum : int { IDC_DOME = 1007, IDC_THICKNESS = 1008 };
}

namespace OrvnLunetta {
enum : int {
  IDC_DIAMETER = 1009,
  IDC_HEIGHT = 1010,
  IDC_BAR = 1011,
  IDC_REINFORCED = 1055,
  IDC_BAR_SPIN = 1056,
};
}

namespace OrvnMaterial {
enum : int {
  IDC_FCK = 1009,
  IDC_ECM = 1010,
  IDC_CONCRETE_GAMMA = 1011,
  IDC_FYK = 1012,
  IDC_STEEL_GAMMA = 1013,
  IDC_FCTK = 1015,
  IDC_CONCRETE = 1025,
  IDC_STEEL = 1026,
  IDC_FCTK_LABEL = 1030,
  IDC_CONCRETE_GAMMA_LABEL = 1031,
  IDC_STEEL_GAMMA_LABEL = 1032,
  IDC_PHI_C_LABEL = 1033,
  IDC_PHI_C = 1034,
};
}

namespace OrvnLoad {
enum : int {
  IDC_COLS = 1010,
  IDC_COLS_SPIN = 1011,
  IDC_ROWS = 1012,
  IDC_ROWS_SPIN = 1013,
  IDC_SELF_WEIGHT = 1014,
  IDC_DEAD = 1015,
  IDC_LIVE = 1016,
  IDC_TOTAL = 1017,
  IDC_ADD = 1018,
  IDC_CURRENT = 1019,
  IDC_EDIT = 1020,
  IDC_REMOVE = 1022,
  IDC_CURRENT_SPIN = 1023,
  IDC_TYPE = 1030,
  IDC_AUTO = 1041,
  IDC_OFF_SLAB = 1070, // the loads the slab does not hold
};
}

namespace OrvnReinforcing {
enum : int {
  IDC_TOP_DIAMETER = 1027,
  IDC_TOP_SPACING = 1028,
  IDC_FRICTION = 1029,
  IDC_TOP_COVER = 1030,
  IDC_BOTTOM_COVER = 1031,
  IDC_BOTTOM_DIAMETER = 1032,
  IDC_BOTTOM_SPACING = 1033,
  IDC_TOP_COVER_LABEL = 1046,
  IDC_BOTTOM_COVER_LABEL = 1047,
  IDC_BOTTOM_GROUP = 1048,
  IDC_BOTTOM_DIAMETER_LABEL = 1049,
  IDC_BOTTOM_SPACING_LABEL = 1050,
  IDC_TOP_ACTIVE = 1058,
  IDC_BOTTOM_ACTIVE = 1059,
  IDC_TOP_GROUP = 1066,
};
}

namespace OrvnReport {
enum : int {
  IDC_SOLVE = 1019,
  IDC_BUILD = 1020,
  IDC_PRINT = 1021,
  IDC_EXPORT = 1022,
  IDC_PROJECT_NAME = 1051,
  IDC_MESH_LINES = 1061,
  IDC_DATE = 1059,
  IDC_CLIENT = 6103,
  IDC_ENGINEER = 6104,
  IDC_REFERENCE = 6105,
};
}
