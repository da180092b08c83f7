// The shape picture hooks over the image services' picture objects: a
// shape's picture is a CachedPicture (flagged when oriented, plain when
// upright) over the document's PictureCache entry named by the picture id.
// The engine installs them at start-up; tests install them directly.
#pragma once

#include <cstdint>

class KrPictureFormat;
class ObjDataAttr;
struct KrShapePictureHooks;

// The hook table backed by CachedPicture and KrDib (a static table).
const KrShapePictureHooks& KrShapeImagePictureHooks();
// Installs that table as the shapes' picture hooks.
void KrShapeInstallImagePictures();
// The picture format's crop, colour adjustments, transparent colour and
// (below 255) opacity added to a picture's display attributes.
void KrShapePictureAttributes(const KrPictureFormat& format, uint8_t opacity, ObjDataAttr* attr);
