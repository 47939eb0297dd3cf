// The finite-element model's beam properties as the calculation report
// shows them: the report lies below the model and takes plain records.
#pragma once

#include "materials/CalculationReport.h"

class TBeamProperty;

// The property's number, its section values (the stored ones, or else its
// section's), its section (built on first use) and the shape's dimensions.
SReportBeamProperty MakeReportBeamProperty(TBeamProperty& property);

// The current model's beam properties, for SetReportBeamProperties at
// start-up.
IReportBeamProperties* GetModelReportBeamProperties();
