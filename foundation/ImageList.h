// The image list of a tree control, as engine code sees it: catalogue groups
// append the images that stand for them and remember their positions. The
// window layer implements it over a real image list.
#pragma once

class TImageList {
public:
  virtual ~TImageList() = default;
  // Creates the list for 16 x 16 masked images unless it exists already.
  virtual void EnsureCreated() = 0;
  virtual int GetImageCount() const = 0;
  // Appends image `imageNumber` of the bitmap strip resource `bitmapId`
  // (16-pixel-wide images, light grey 0xC0C0C0 as mask colour). False when
  // the strip cannot be loaded or has no such image.
  virtual bool AppendImage(int bitmapId, int imageNumber) = 0;
};
