// The version of the project file being read. The open command sets it
// before the model is read; the slab records pick their older layouts by it.
#pragma once

constexpr int kProjectFileVersion = 265;

int GetProjectFileVersion();
void SetProjectFileVersion(int version);

// The part of the project file being read ("loads", "wire meshes"), which
// the refusal of a damaged file names; the readers set it as they go.
const char* GetProjectFilePart();
void SetProjectFilePart(const char* part);

// Sets the version for the life of the scope and restores the previous one.
class TProjectFileVersionScope {
public:
  explicit TProjectFileVersionScope(int version) : m_previous(GetProjectFileVersion())
  {
    SetProjectFileVersion(version);
  }
  ~TProjectFileVersionScope() { SetProjectFileVersion(m_previous); }
  TProjectFileVersionScope(const TProjectFileVersionScope&) = delete;
  TProjectFileVersionScope& operator=(const TProjectFileVersionScope&) = delete;

private:
  int m_previous;
};
