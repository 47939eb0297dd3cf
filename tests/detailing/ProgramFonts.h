// The program's own vector fonts (app/Font) for the life of a scope, so
// that texts are measured as the installed program measures them.
#pragma once

#include <string>

#include "graphics/TextFont.h"

class ProgramFontsScope {
public:
  ProgramFontsScope() : m_saved(GetFontProgramFolder()) { SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app"); }
  ~ProgramFontsScope() { SetFontProgramFolder(m_saved); }
  ProgramFontsScope(const ProgramFontsScope&) = delete;
  ProgramFontsScope& operator=(const ProgramFontsScope&) = delete;

private:
  std::string m_saved;
};
