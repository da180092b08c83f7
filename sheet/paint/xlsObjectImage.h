// Sheet objects as pictures of their own: an object drawn into a bitmap
// whose background is a key colour that stays transparent, the kept image
// an object repaints from, and the PNG clip image written when an object is
// copied.
#pragma once

#include <cstddef>
#include <cstdint>

class KrDib;
class KrPainter;
class xlsPainter;
class xlsSheetObj;
struct KrRect;

// The colour object bitmaps are filled with (0x00BBGGRR) before the object
// is drawn. What shows of a bitmap is what the object covered, never a
// colour: the object is drawn a second time over `kObjectImageDark`, and a
// pixel that came out the same over both is the object's own (a picture's
// pixel of the key colour included); one that differs was left uncovered,
// or partly covered at a smoothed edge.
constexpr uint32_t kObjectImageKey = 0xFCFCFC;
constexpr uint32_t kObjectImageDark = 0x000000;
// Gives `image` (the drawing over kObjectImageKey) the mask of what the
// drawing covered, measured against `dark` (the same drawing over
// kObjectImageDark, the same size, both 16 bits), and the drawing's own
// colours where it covered a pixel in part. False, the image as it was,
// for images that do not match.
bool maskByCoverage(KrDib* image, const KrDib& dark);
// After a paint in the painter's alpha mode (the mask its coverage, every
// pixel `ground` before): a pixel the paint changed without writing its
// coverage counts as covered.
void markPaintedPixels(KrDib* image, uint16_t ground);
// Draws a bitmap made that way into `dest` (a right or bottom edge before
// the left or top one mirrors it), through its mask when it has one.
bool drawMaskedImage(KrPainter* painter, const KrRect& dest, const KrDib* image);
// Largest side of an object bitmap, and most pixels of one.
constexpr int32_t kObjectImageMaxSide = 32767;
constexpr int64_t kObjectImageMaxPixels = int64_t{1} << 26;

// Draws `object` at its rectangle in `view` (the layout of the view's last
// paint), moved so that the rectangle's top-left lands on the bitmap's,
// after filling width x height pixels of `bitmap` with `background`;
// nothing is drawn outside them. 1 when drawn; 0 without a bitmap with
// pixels, for sizes outside the bitmap or an object without a rectangle.
int32_t renderObjectImage(xlsPainter* view, xlsSheetObj* object, KrDib* bitmap, int32_t width, int32_t height,
                          uint32_t background);

// Draws the object's image while it is dragged (its `track` state): sized
// into the tracking rectangle widened by the margins and a pixel on each
// side (turned inside out when the rectangle is), moved to the tracking
// rectangle's place, or turned about its centre by the shape's rotation and
// the turn dragged. (x, y) shift every position (the pane the view paints).
// The image is made (16 bits, the key colour transparent) once and kept
// while its ready flag is set; lines and turns make it anew on every call.
// The drag counter grows by one. False when nothing could be drawn.
bool drawTrackingImage(xlsPainter* view, xlsSheetObj* object, KrPainter* painter, int32_t x, int32_t y);

// The object's kept image: made (16 bits, width x height, the key colour
// transparent) unless it is kept already. 1 when the object has it.
int32_t ensureCachedImage(xlsPainter* view, xlsSheetObj* object, int32_t width, int32_t height);
// Frees the kept image.
void dropCachedImage(xlsSheetObj* object);
// Draws the kept image stretched into `rect` or, with `direct` (or without a
// kept image), the object itself into `rect`, unturned and clipped to it.
// False when nothing could be drawn.
bool drawCachedImage(xlsPainter* view, xlsSheetObj* object, KrPainter* painter, const KrRect& rect, bool direct);

// Writes the object as a PNG clip image of its size (the key colour
// transparent) into a fresh clipboard folder: "<folder>/clipimgNN.png", NN
// the object's picture identifier, or a pseudo-random number for an
// identifier that is negative as a 32-bit value. The path (with its zero)
// goes to `outPath` and 1 is answered; 0 (an empty path) when the object
// has no rectangle, a bitmap or the file cannot be made, or the path does
// not fit `outSize`.
int32_t saveClipImage(xlsPainter* view, xlsSheetObj* object, char* outPath, size_t outSize);

// Writes the object's image into `folder` for the host: a picture held as
// a bare DIB as it is, any other object drawn at its size over the key
// colour; "<folder>/clipimgNN.png" for images of at most 8 bits a pixel,
// ".jpg" for deeper ones, NN the picture's number (its object identifier
// without a picture, a pseudo-random number when negative). The folder
// hook is told of the file. 1 with the path in `outPath`, else 0.
int32_t saveObjectImage(xlsPainter* view, xlsSheetObj* object, const char* folder, char* outPath, size_t outSize);

// Capability bits of an object's shape format for the host's object record,
// OR-ed into `flags`: 1 a DrawingML format, 2 the format's second flag
// byte, then (only while the object's first option byte is 0) 4 the shape
// may be turned in 3-D, 8 it may carry a 3-D format (bevel), 16 a 3-D
// rotation is in force, 32 a 3-D format is in force. An object without a
// shape leaves the flags as they are.
void getFormatCapabilities(const xlsSheetObj* object, uint32_t* flags);

// What the host is asked for a clipboard folder a clip image was written
// into, or for an object image's file (the engine installs it: a
// permission request, mode 0777).
using SheetClipFolderHook = void (*)(const char* folder, int32_t mode);
void SheetSetClipFolderHook(SheetClipFolderHook hook);
