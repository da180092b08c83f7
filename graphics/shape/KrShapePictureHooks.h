// The decoded picture objects (EmbeddedPicture) a shape caches, and copies
// of images, belong to the image services. The shape reaches them only
// through these hooks, which the image side installs; without them a shape
// never holds a picture object (nothing creates one), and cloning skips them.
#pragma once

class EmbeddedPicture;
class KrDib;

struct KrShapePictureHooks {
  // A copy of the picture object, or null.
  EmbeddedPicture* (*clonePicture)(const EmbeddedPicture* picture);
  void (*deletePicture)(EmbeddedPicture* picture);
  // A copy of the image with its mask, or null.
  KrDib* (*copyImage)(const KrDib* image);
};

// The installed hooks (all null until the image services install theirs).
const KrShapePictureHooks& KrShapePictures();
void KrShapeInstallPictureHooks(const KrShapePictureHooks& hooks);
