// The placement of a window as the profile keeps it: the 44-byte record
// (length, flags, show command, minimised and maximised positions, normal
// rectangle; little-endian), and where resizable dialogs store it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Show commands of a placement.
enum : std::uint32_t { SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5 };

struct TWindowPlacement {
  static constexpr size_t byteSize = 44;

  std::uint32_t flags = 0;
  std::uint32_t showCmd = SW_SHOWNORMAL;
  std::int32_t minX = -1, minY = -1;
  std::int32_t maxX = -1, maxY = -1;
  // The window's rectangle when neither minimised nor maximised.
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool operator==(const TWindowPlacement&) const = default;

  std::vector<std::uint8_t> ToBytes() const;
  // The record in `bytes`; none unless they are exactly one record with
  // its own length and a normal rectangle that is not empty.
  static std::optional<TWindowPlacement> FromBytes(const std::vector<std::uint8_t>& bytes);
};

// The binary values of the application profile, by section and entry.
// The application wires it to its profile store.
class TProfileBinaryStore {
public:
  virtual ~TProfileBinaryStore() = default;
  // False when the value does not exist.
  virtual bool GetProfileBinary(const std::string& section, const std::string& entry,
                                std::vector<std::uint8_t>& bytes) = 0;
  virtual bool WriteProfileBinary(const std::string& section, const std::string& entry,
                                  const std::vector<std::uint8_t>& bytes) = 0;
};

// Installs the store (not owned) that placements go to; answers the one
// it replaces. The default (and null) is the application's profile.
TProfileBinaryStore* SetPlacementStore(TProfileBinaryStore* store);

// The profile value that holds a placement.
extern const char* const placementEntry; // "WindowPlacement"
// The section of a named resizable dialog: "ResizeDlg\" + name.
std::string ResizeDialogSection(const std::string& name);

bool SaveWindowPlacement(const std::string& section, const TWindowPlacement& placement);
// The stored placement; none when it is missing or not a placement.
std::optional<TWindowPlacement> LoadWindowPlacement(const std::string& section);
