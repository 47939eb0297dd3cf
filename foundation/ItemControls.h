// The tree and list controls that parts fill. The window layer implements
// them on its own controls; the engine sees only these.
#pragma once

#include <cstdint>
#include <string>

// An item of a tree control; 0 is none (the root level).
using TTreeItem = std::intptr_t;

class ITreeControl {
public:
  virtual ~ITreeControl() = default;
  // Inserts an item under parent, after its last child.
  virtual TTreeItem InsertItem(const std::string& text, int image, int selectedImage, void* data,
                               TTreeItem parent) = 0;
  // Overlay images are 1-based; 0 removes the overlay.
  virtual void SetOverlayImage(TTreeItem item, int overlay) = 0;
  virtual void EnsureVisible(TTreeItem item) = 0;
  virtual void SelectItem(TTreeItem item) = 0;
  virtual void Expand(TTreeItem item) = 0;
};

class IListControl {
public:
  virtual ~IListControl() = default;
  virtual void DeleteAllItems() = 0;
  virtual void InsertItem(int position, const std::string& text, int image) = 0;
};
