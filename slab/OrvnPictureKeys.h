// The picture keys of the slab report templates: each names the plan or
// result picture that the main dialog draws for it.
#pragma once

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 11> kOrvnPictureKeys = {
    "DRAW_ORVNMODEL",          "DRAW_ORVNLOADPRINC",          "DRAW_ORVNRACK",
    "DRAW_ORVNFORKLIFT",       "DRAW_ORVNFEM_DZ",             "DRAW_ORVNFEM_GRDSTRESS",
    "DRAW_ORVNFEM_STRESS11",   "DRAW_ORVNFEM_STRESSCONCRETE", "DRAW_ORVNFEM_STRESSREINF",
    "DRAW_ORVNMAX_MOMENT11",   "DRAW_ORVNMAX_MOMENT22",
};

// The template folder under the program folder, and the two templates.
inline constexpr const char* kOrvnTemplateFolder = "RTFOrvn";
inline constexpr const char* kOrvnTemplateEC2 = "Mirvon-Standard-EC2.rtf";
inline constexpr const char* kOrvnTemplateCSA = "Mirvon-Standard-CSA.rtf";
