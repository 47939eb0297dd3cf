// The section-class registry lives with the sections, so that the section
// libraries fill it at start-up; the model reads it from here.
#pragma once

#include "sections/SectionClassRegistry.h"
