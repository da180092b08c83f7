// The host's format panel on the drawing objects of a sheet: the groups of
// the shape-property record applied to every selected object, the groups
// read back from the first selected object, and the object commands that
// delete and restack the selection.
// The groups every document kind shares are read and written by
// graphics/shape/KrFrameFormatApply.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "graphics/shape/KrColorTransform.h"
#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShadowFormat.h"
#include "image/ImageKind.h"
#include "image/PictureCache.h"
#include "kwp/model/frames/KwpFrameStyles.h"
#include "common/context/KrHeap.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"

namespace {

// The edit a format change records: the selected ranges and the objects.
constexpr uint32_t kFormatEdit = 0x4a0008;
// Passed to recordEdit with kFormatEdit by both setShapeProperty and setObjectOrder, so restacking
// is recorded under the same command as a format change.
constexpr uint32_t kFormatCommand = 1103;
constexpr uint32_t kDeleteEdit = 0x4a0005;
constexpr uint32_t kDeleteCommand = 1101;

// A float of the record as a bounded integer (NaN and infinities give 0).
int32_t Whole(float v, int32_t low, int32_t high) {
  // The clamp runs in double before the cast, so a float far outside int32 lands on a bound
  // instead of overflowing the conversion. The cast truncates toward zero: with bounds -100 and
  // 100, 12.9 gives 12, -12.9 gives -12 and 1e20 gives 100.
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(v, low, high));
}
// The shape must not be null. The result may be, for a shape that carries no picture, so callers
// test it before use.
KrPictureFormat* PictureOf(KrShape* shape) { return shape->m_pPicture; }

// Lets the appliers take a null object and an object without a shape through one test.
KrShape* ShapeOf(xlsSheetObj* object) { return object != nullptr ? object->shape() : nullptr; }

// The painter of the frame's view, null without one.
xlsPainter* PainterOf(xlsSheetView* view) { return view != nullptr ? view->getPainter() : nullptr; }

}  // namespace

// Static-style test that needs no selection; applySizeAndRotation and getGradientDrawColors use it
// to turn away objects that have no shape.
bool xlsFrame::hasShapeFormat(const xlsSheetObj* object) { return object != nullptr && object->shape() != nullptr; }

// ---- appliers ----

int32_t xlsFrame::applyFill(xlsSheetObj* object, const KR_FRAME_FORMAT_FILL* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  // Selector 3 leaves before the release below because applyPictureFill releases the old pictures
  // itself. A null group is not a picture fill and goes on to KrFrameSetFill.
  if (g != nullptr && g->nFillSelector == 3) return applyPictureFill(object, g);
  // The picture a fill showed is let go of before the fill changes.
  if (shape->m_fill.m_nType == kFillPicture) shape->releasePictures(true, false);
  return KrFrameSetFill(*shape, g);
}

// Builds the picture fill in stages: old fill dropped, type set, bytes obtained from a file or
// from the host's pixels, bytes added to the book's picture cache, and the cache id stored in the
// fill. A return of 1 before the bytes are read means there was nothing to load; 0 means a needed
// part was missing or failed.
int32_t xlsFrame::applyPictureFill(xlsSheetObj* object, const KR_FRAME_FORMAT_FILL* g) {
  KrShape* shape = ShapeOf(object);
  xlsBook* book = getBook();
  if (shape == nullptr || g == nullptr || book == nullptr) return 0;
  const KR_FRAME_FORMAT_FILL_PICTURE& p = g->picture;
  // Transparency in percent becomes an opacity of 0 to 255: 0 gives 255, 25 gives 75 * 2.55 =
  // 191.25, stored as 191, and 100 gives 0. The clamp keeps out-of-range percentages inside that
  // span.
  const int32_t alpha =
      static_cast<int32_t>(std::lround((100 - std::clamp(g->nPictureTransparency, 0, 100)) * 2.55));
  // The old fill goes first, whatever follows: a picture that cannot be
  // made leaves the reset fill (the recorded step gives the old one back).
  shape->releasePictures(true, false);
  // A reference into the shape, so each assignment below takes effect at once, including on the
  // paths that return early.
  KrFillFormat& fill = shape->m_fill;
  fill.reset(kFillNone);
  // Cleared before the switch so that every exit below, successful or not, leaves the object
  // marked as having no valid cached image.
  object->imageCached = 0;
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  bool tiled = false;
  switch (p.nSourceKind) {
    case 0: {
      // Texture type 0 means no texture: the fill stays at kFillNone from the reset, and that
      // counts as done.
      if (p.nTextureType == 0) return 1;
      fill.m_nType = kFillViewPicture;
      if (KrShapeFillPixels(p) == nullptr) {
        // A texture named without its pixels: a texture fill with no
        // picture yet (it paints nothing until one is given).
        fill.m_nAlpha = alpha;
        return 1;
      }
      // Provisional: once the picture is in the cache, the tile flag is written again from what
      // the encoder reported in tiled.
      fill.m_bTile = 1;
      // A binary workbook's texture shows over its fill colour.
      if (!shape->isOoxml()) fill.m_crColor = 0;
      // Other pixel formats are refused here, after the type has been set, so the fill is then a
      // texture fill without a picture id.
      if (p.nTextureFormat != 1 && p.nTextureFormat != 2) return 0;
      bytes = KrFrameEncodeHostPixels(p, &size, &tiled);
      break;
    }
    case 1: {
      // One byte longer than the record's field and zero-filled, so a path that occupies the whole
      // field is still terminated after the memcpy.
      char path[sizeof p.szPictureFilePath + 1] = {};
      std::memcpy(path, p.szPictureFilePath, sizeof p.szPictureFilePath);
      // An empty path leaves the shape without fill and reports success; the type is set only
      // after this test.
      if (path[0] == 0) return 1;
      fill.m_nType = kFillPicture;
      // Nothing on this path touches tiled, so a picture read from a file is stretched, not tiled.
      bytes = readPictureFile(path, &size, nullptr, nullptr);
      break;
    }
    case 2:
      // Without pixels the fill stays at kFillNone, unlike source 0, which keeps a texture fill
      // waiting for its picture.
      if (KrShapeFillPixels(p) == nullptr) return 1;
      fill.m_nType = kFillPicture;
      bytes = KrFrameEncodeHostPixels(p, &size, &tiled);
      break;
    default:
      return 1;
  }
  // Catches a failed file read and a failed encoding alike. The fill type has been set by then,
  // but no picture id has been stored.
  if (bytes == nullptr) return 0;
  const uint32_t id = book->getPictures()->addPictureBytes(bytes, size);
  // Id 0 stands for failure, so it must not reach the fill or the link record.
  if (id == 0) return 0;
  if (p.nSourceKind == 0) {
    // A texture's picture is named in the object's link record too.
    xlsCreateLinkRecord(object);
    // Fetched only after xlsCreateLinkRecord has run, and still tested, because the texture's id
    // has to be in the link record before the fill is completed.
    xlsObjHyperlink* link = object->hyperlink();
    if (link == nullptr) return 0;
    link->pictureIndex = static_cast<int32_t>(id);
  }
  fill.picture()->m_nPictureId = id;
  fill.picture()->m_bTiled = tiled ? 1 : 0;
  fill.m_bTile = tiled ? 1 : 0;
  fill.m_nAlpha = alpha;
  // Comes last because the id, the tiling and the opacity must already be in the fill when its
  // pictures are prepared from the book's cache.
  shape->preparePictures(book->getPictures());
  return 1;
}

int32_t xlsFrame::applyLineColor(xlsSheetObj* object, const KR_FRAME_FORMAT_LINE_COLOR* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetLineColor(*shape, g) : 0;
}

int32_t xlsFrame::applyLineStyle(xlsSheetObj* object, const KR_FRAME_FORMAT_LINE_STYLE* g) {
  KrShape* shape = ShapeOf(object);
  // The kSheet dash numbering is also what getShapeProperty passes when it reads the line style.
  // Both calls have to use the same one, or a dash would read back as a different dash.
  return shape != nullptr ? KrFrameSetLineStyle(*shape, g, object->isLineShape(), KrDashNumbering::kSheet) : 0;
}

int32_t xlsFrame::applyShadow(xlsSheetObj* object, const KR_FRAME_FORMAT_SHADOW* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  // A shape read from a package takes the DrawingML shadows; one of a
  // binary workbook its classic shadow record.
  if (shape->isOoxml()) return KrFrameSetShadow(*shape, g);
  if (g == nullptr || g->nPreset == 0) {
    // Type -1 is a record that shows no shadow, so only a record with another type is replaced by
    // a fresh one. Removing a shadow that is not there still reports success.
    if (shape->m_pShadow != nullptr && shape->m_pShadow->m_nShadowType != -1) shape->setShadow(KrShadowFormat());
    return 1;
  }
  const int32_t p = g->nPreset;
  KrShadowFormat shadow;
  if (p >= 11 && p <= 19) {
    // Inner shadows have no classic form: the record is left fresh.
    shape->setShadow(shadow);
    return 0;
  }
  // With 11 to 19 already handled, the presets that go on are 1 to 10 and 20 to 27. Anything else,
  // negative numbers included, clears the record and reports failure.
  if (p < 1 || p > 27) {
    shape->setShadow(shadow);
    return 0;
  }
  // The base form is a plain offset shadow of type 0. The branches below turn it into type 2 for
  // presets 2 to 9 at a size other than 100 % and for 20, 21, 23 and 24. The rest stay plain, and
  // ReadClassicShadow reports those as preset 1.
  shadow.reset(kFillSolid);
  shadow.m_nShadowType = 0;
  shadow.setColor(0x808080);
  shadow.setBackColor(0xBEBEBE);
  const int32_t transparency = std::clamp(g->nTransparency, 0, 100);
  // Opacity is worked out in 16.16 fixed point and then cut to 0..255. For 40 % transparency, 60 *
  // 65536 / 100 gives 39321, times 255 is 10026855, and dividing by 65536 gives 152.
  // ReadClassicShadow rounds 152 back to 40.
  const float opacity = static_cast<float>((100 - transparency) * 65536 / 100 * 255);
  shadow.m_nAlpha = static_cast<int32_t>(opacity) / 65536;
  const double distance = std::isfinite(g->nDistance) ? std::clamp<double>(g->nDistance, -2000.0, 2000.0) : 0.0;
  // fmod keeps the sign, so -450 becomes -90. That is fine here because only the sine and cosine
  // of the angle are used.
  const double angle = std::isfinite(g->nAngle) ? std::fmod(static_cast<double>(g->nAngle), 360.0) : 0.0;
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  // Offsets are kept in twips, 20 to the point. A distance of 3 at 45 degrees gives 3 * 0.7071 *
  // 20 = 42.4, so 42 on each axis.
  shadow.m_nOffsetX = static_cast<int32_t>(std::lround(distance * std::cos(angle * kRadians) * 20));
  shadow.m_nOffsetY = static_cast<int32_t>(std::lround(distance * std::sin(angle * kRadians) * 20));
  // A size that is not finite counts as 100 %, which also skips the scaling below.
  const double sizePercent = std::isfinite(g->nSize) ? std::clamp<double>(g->nSize, 0.0, 1000.0) : 100.0;
  bool placed = false;
  // At exactly 100 % the skew unit kk would be 0, so presets 2 to 9 could not be told apart; they
  // stay plain offset shadows.
  if (sizePercent != 100.0) {
    const int32_t s = KrMulDiv(static_cast<int32_t>(sizePercent * 65536 / 100), 1440, 575);
    // The skew unit is half the scale minus one half, so it is negative below 100 % and positive
    // above. At 50 % the scale is 32768 and s becomes 82062, while 16384 - 32768 = -16384 makes kk
    // -41031.
    const int32_t kk = KrMulDiv(static_cast<int32_t>(sizePercent * 65536 / 100 * 0.5 - 32768), 1440, 575);
    // Signs by preset: the first multiplies kk into m_nScaleYToX, the second into m_nScaleXToY.
    // Rows 0 and 1 are placeholders that keep the preset usable as the index. ReadClassicShadow
    // holds the same table and must change with it.
    static const int8_t kSkew[10][2] = {{0, 0}, {0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    if (p >= 2 && p <= 9) {
      shadow.m_nShadowType = 2;
      shadow.m_nScaleXToX = shadow.m_nScaleYToY = s;
      // Preset 2 at 50 % stores -1 * -41031 = 41031 here and 0 in m_nScaleXToY, which
      // ReadClassicShadow resolves back to preset 2.
      shadow.m_nScaleYToX = kSkew[p][0] * kk;
      shadow.m_nScaleXToY = kSkew[p][1] * kk;
      placed = true;
    }
  }
  if (!placed && (p == 20 || p == 21 || p == 23 || p == 24)) {
    shadow.m_nShadowType = 2;
    // The signs of the origin and of m_nScaleYToY together name the preset: 20 is plus and plus,
    // 21 minus and plus, 23 plus and minus, 24 minus and minus. ReadClassicShadow compares these
    // exact magnitudes, so changing a number here breaks reading it back.
    shadow.m_nOriginX = p == 20 || p == 23 ? 142137 : -142137;
    shadow.m_nScaleYToY = p <= 21 ? 82062 : -82062;
    shadow.m_nScaleYToX = 0;
    shadow.m_nScaleXToY = 82062;
  }
  shape->setShadow(shadow);
  return 1;
}

namespace {

// The host's bevel kinds in the model's numbering (0: none).
int32_t BevelType(int32_t host) {
  // Entries 1 to 12 hold each model number from 1 to 12 once, which is what lets HostBevelType
  // search the table backwards without ambiguity. Host kind 2 maps to 9, for example, and 9 maps
  // back to 2.
  static const int32_t kTypes[13] = {0, 3, 9, 6, 5, 1, 12, 4, 11, 7, 10, 8, 2};
  return host >= 0 && host <= 12 ? kTypes[host] : 0;
}
int32_t HostBevelType(int32_t model) {
  // Starts at 1 so that 0, the answer for no bevel, is reached only when nothing matches. A model
  // number outside the table also reads as 0.
  for (int32_t h = 1; h <= 12; ++h)
    if (BevelType(h) == model) return h;
  return 0;
}
// Points as EMU, bounded.
int32_t PointsToEmu(float points) {
  if (!std::isfinite(points)) return 0;
  // 12700 EMU make a point, so 6 points give 76200. The upper bound of 1584 points gives 20116800,
  // well inside int32, and negative lengths become 0.
  return static_cast<int32_t>(std::lround(std::clamp<double>(points, 0.0, 1584.0) * 12700.0));
}
// Degrees as a whole turn's part (truncated, -359..359).
double Turn(float degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  // Only whole degrees survive and the sign is kept: 725.9 gives 5 and -370.5 gives -10.
  return static_cast<double>(static_cast<int64_t>(std::fmod(static_cast<double>(degrees), 360.0)));
}

// One row of the rotation gallery, shared by apply3DRotation, which writes it into the view, and
// getShapeProperty, which looks for it there. Angles are in the view's own sign, not the host's.
// With keepZ set, the z of the row is ignored and the view keeps the z it has.
struct Rotation3DPreset {
  int32_t preset;
  double x, y, z;
  bool keepZ;
  int32_t camera;
};
const Rotation3DPreset kRotation3DPresets[] = {
    {0, 0, 0, 0, false, 47},     {2, 45, -35, 0, true, 3},    {3, -45, -35, 0, true, 18},
    {4, -45, 35, -60, false, 20}, {5, -45, -35, 60, false, 1}, {6, 65, -18, 0, true, 5},
    {7, -25, -18, 0, true, 6},    {8, -52, 58, -57, false, 7}, {9, 27, -18, 0, true, 8},
    {10, -63, -18, 0, true, 9},   {11, 54, 58, 57, false, 10},
};

// The extrusion and its view made when missing, the 3-D switched on, a
// shape without fill filled from its line colour.
void Ensure3D(KrShape* shape) {
  // Allocation can fail without throwing, and the function then returns early with the shape only
  // partly set up. Callers therefore test the extrusion or the view again after calling.
  if (shape->m_pExtrusion == nullptr) {
    shape->m_pExtrusion = new (std::nothrow) ShapeExtrusion;
    if (shape->m_pExtrusion == nullptr) return;
    shape->m_pExtrusion->m_nFlags |= kExtrusionOn;
  }
  if (shape->m_pExtrusionView == nullptr) {
    shape->m_pExtrusionView = new (std::nothrow) ShapeExtrusionView;
    if (shape->m_pExtrusionView == nullptr) return;
    shape->m_pExtrusionView->m_nCamera = 47;
    shape->m_pExtrusionView->m_nStyleFlags = 0x40004;
  }
  // Runs for a shape of fill type kFillNone whether or not the extrusion is new, so setting a 3-D
  // format on an unfilled shape also gives it a solid fill.
  if (shape->m_fill.m_nType == kFillNone) {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(shape->m_line.m_crColor);
  }
  // Repeated outside the creation branch because an extrusion that already existed may have been
  // switched off.
  shape->m_pExtrusion->m_nFlags |= kExtrusionOn;
  shape->ensureExtrusion();
}

}  // namespace

int32_t xlsFrame::apply3DFormat(xlsSheetObj* object, const KR_FRAME_FORMAT_3D_FORMAT* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr) return 0;
  // A null group takes the 3-D away, whereas apply3DRotation treats a null group as a failure.
  if (g == nullptr) {
    shape->removeExtrusion();
    object->geometryChanged = 1;
    return 1;
  }
  Ensure3D(shape);
  ShapeExtrusion* e = shape->m_pExtrusion;
  if (e == nullptr || shape->m_pExtrusionView == nullptr) return 0;
  // Bevels are written only for a shape read from a package. For one of a binary workbook the
  // group's bevel fields are ignored and just depth and colour are taken.
  if (shape->isOoxml()) {
    e->m_nBevelTopPreset = BevelType(g->nBevelTopType);
    e->m_nBevelBottomPreset = BevelType(g->nBevelBottomType);
    e->m_nBevelTopWidth = PointsToEmu(g->nBevelTopWidth);
    e->m_nBevelTopHeight = PointsToEmu(g->nBevelTopHeight);
    e->m_nBevelBottomWidth = PointsToEmu(g->nBevelBottomWidth);
    e->m_nBevelBottomHeight = PointsToEmu(g->nBevelBottomHeight);
  }
  e->m_nBackDepth = PointsToEmu(g->nBackDepth);
  // Keeps the low 24 bits, so the stored colour is never negative; getShapeProperty masks it the
  // same way.
  e->m_nExtrusionColor = static_cast<int32_t>(g->nDepthColor & 0xFFFFFF);
  shape->ensureExtrusion();
  object->geometryChanged = 1;
  return 1;
}

int32_t xlsFrame::apply3DRotation(xlsSheetObj* object, const KR_FRAME_FORMAT_3D_ROATION* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr || g == nullptr) return 0;
  // Called only when the view is missing. A shape that already has one is turned without its fill
  // or its extrusion flag being touched here.
  if (shape->m_pExtrusionView == nullptr) Ensure3D(shape);
  ShapeExtrusionView* v = shape->m_pExtrusionView;
  if (v == nullptr) return 0;
  if (shape->isOoxml()) {
    v->m_dRotationX = Turn(g->nXRotation);
    // The host's y and z turn the opposite way to the view's in this kind of shape.
    // getShapeProperty negates them again, so both places must agree: a host y of 30 is stored as
    // -30 and reads back as 30.
    v->m_dRotationY = -Turn(g->nYRotation);
    v->m_dRotationZ = -Turn(g->nZRotation);
    // The perspective angle is cut to whole degrees, 45.8 giving 45.
    v->m_nFieldOfView = std::isfinite(g->nPerspectiveAngle)
                            ? static_cast<int32_t>(std::clamp<double>(g->nPerspectiveAngle, 0.0, 180.0))
                            : 0;
  } else {
    // Of the group's own angles a binary workbook's shape takes only y, without a change of sign.
    // A preset below can still set the other two.
    v->m_dRotationY = Turn(g->nYRotation);
  }
  // Runs after the group's angles so that a gallery preset overrides them. A preset number that is
  // not in the table, such as 1, leaves those angles and the present camera alone, while preset 0
  // clears all three angles and sets camera 47.
  for (const Rotation3DPreset& r : kRotation3DPresets) {
    if (r.preset != g->nPreset) continue;
    v->m_dRotationX = r.x;
    v->m_dRotationY = r.y;
    if (!r.keepZ) v->m_dRotationZ = r.z;
    v->m_nCamera = r.camera;
  }
  shape->ensureExtrusion();
  object->geometryChanged = 1;
  return 1;
}

int32_t xlsFrame::applyReflection(xlsSheetObj* object, const KR_FRAME_FORMAT_REFLECTION* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetReflection(*shape, g) : 0;
}

int32_t xlsFrame::applyGlow(xlsSheetObj* object, const KR_FRAME_FORMAT_GLOW* g) {
  KrShape* shape = ShapeOf(object);
  return shape != nullptr ? KrFrameSetGlow(*shape, g) : 0;
}

int32_t xlsFrame::applyPictureCorrection(xlsSheetObj* object, const KR_FRAME_FORMAT_PICTURE_CORRECTION* g) {
  KrShape* shape = ShapeOf(object);
  // Only shapes with picture data take this group; any other shape in a mixed selection is left
  // unchanged.
  if (shape == nullptr || PictureOf(shape) == nullptr) return 0;
  KrPictureFormat* picture = PictureOf(shape);
  picture->m_nBrightness = g != nullptr ? Whole(g->nBrightness, -100, 100) : 0;
  picture->m_nContrast = g != nullptr ? Whole(g->nContrast, -100, 100) : 0;
  picture->m_bChanged = 1;
  return 1;
}

int32_t xlsFrame::applyPictureColor(xlsSheetObj* object, const KR_FRAME_FORMAT_PICTURE_COLOR* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr || PictureOf(shape) == nullptr) return 0;
  KrPictureFormat* picture = PictureOf(shape);
  // Every setting a colour mode can make is first put back to rest, so modes replace each other
  // instead of adding up. This includes the brightness and contrast that applyPictureCorrection
  // writes, and it is all that a null group does.
  picture->m_nBrightness = 0;
  picture->m_nContrast = 0;
  picture->m_bBilevel = 0;
  picture->m_bEffect1 = 0;
  picture->m_bEffect2 = 0;
  picture->m_nThreshold = 50;
  picture->m_bGrayscale = 0;
  picture->m_crExtra1 = picture->m_crExtra2 = picture->m_crExtra3 = 0xFCFCFC;
  picture->m_bChanged = 1;
  if (g == nullptr) return 1;
  switch (g->nColorMode) {
    case 1: picture->m_bGrayscale = 1; break;
    case 2: picture->m_bBilevel = 1; break;
    case 3: picture->m_bEffect1 = 1; break;
    case 4: picture->m_bEffect2 = 1, picture->m_nThreshold = 50; break;
    // getShapeProperty recognises this mode by exactly this pair, 70 and -70, so the two places
    // must stay in step.
    case 5: picture->m_nBrightness = 70, picture->m_nContrast = -70; break;
    // Modes 6, 7 and 8 each take their own slot of nColors, 0, 1 and 2, and leave the other two
    // colours at rest.
    case 6: picture->m_crExtra1 = g->nColors[0]; break;
    case 7: picture->m_crExtra2 = g->nColors[1]; break;
    case 8: picture->m_crExtra3 = g->nColors[2]; break;
    default: break;
  }
  return 1;
}

int32_t xlsFrame::applyCropping(xlsSheetObj* object, const KR_FRAME_FORMAT_CROPPING* g) {
  KrShape* shape = ShapeOf(object);
  if (shape == nullptr || PictureOf(shape) == nullptr) return 0;
  if (g != nullptr && g->nCropSelector == 1) {
    // The order matters: finishCrop refuses to work while crop mode is on. Switching on therefore
    // makes the second call do nothing, and switching off lets it keep or undo the crop according
    // to bCroppingApply.
    setCropMode(static_cast<int8_t>(g->bCroppingMode) != 0);
    finishCrop(static_cast<int8_t>(g->bCroppingApply) != 0);
    return 1;
  }
  // An unknown selector is ignored and counted as done; 0 and a null group go on to restore the
  // rectangle, type 1.
  if (g != nullptr && g->nCropSelector != 0 && g->nCropSelector != 2) return 1;
  // Cropped to a shape of the insert menu, or back to the rectangle.
  const int32_t type = g != nullptr && g->nCropSelector == 2 ? xlsMapShapeIdToType(g->nShape) : 1;
  // Rejects a menu shape without a usable preset number before anything in the shape has changed.
  if (type <= 0 || !IsSupportedPresetNumber(type)) return 0;
  const bool had3D = shape->m_pExtrusion != nullptr && (shape->m_nFlags & kShapeHas3D) != 0;
  const bool turned3D = shape->m_pExtrusionView != nullptr && !shape->isViewUnrotated();
  const int32_t old = shape->m_nPreset;
  // Set on trial, because presetAllows3D takes no argument and answers for the shape's present
  // preset. The old number is needed to undo this when the answer is no.
  shape->m_nPreset = type;
  const bool allows = shape->presetAllows3D();
  if ((had3D || turned3D) && !allows) {
    // A shape that cannot carry the picture's 3-D keeps the old outline.
    shape->m_nPreset = old;
    // When the shape has both an extrusion and a turned view, the notice for the extrusion wins.
    m_nHostNotice = had3D ? 12 : 11;
    return 0;
  }
  // Adjust values belong to the outline they were set on, so they go when the outline changes and
  // stay when the same shape is chosen again.
  if (type != old) shape->clearAdjustValues();
  object->geometryChanged = 1;
  object->imageCached = 0;
  return 1;
}

// The object being cropped is kept as an id and looked up on each call, so one removed from the
// list gives null instead of a stale pointer. It is also null while a sheet other than the one
// cropping began on is current.
xlsSheetObj* xlsFrame::cropObject() const {
  xlsSheet* sheet = getCurrentSheet();
  if (m_nCropObjectId == 0 || sheet == nullptr || sheet != m_pCropSheet) return nullptr;
  const xlsSheetObjList* list = sheet->peekObjects();
  return list != nullptr ? list->findById(m_nCropObjectId) : nullptr;
}

// Switches the crop handles on or off for a single picture. Switching on stores the geometry,
// sheet and id that cropObject and finishCrop rely on. Switching off keeps them, because the
// choice between keeping and undoing the crop is made afterwards in finishCrop.
int32_t xlsFrame::setCropMode(bool on) {
  if (!on) {
    xlsSheetObj* object = cropObject();
    if (m_bCropMode == 0 || object == nullptr) return 0;
    cancelObjectGesture();
    object->track.cropMode = 0;
    m_bCropMode = 0;
    m_nHostNotice = 7;
    if (xlsSheetView* view = getSheetView()) view->invalidate();
    return 1;
  }
  xlsSheetObj* object = getSelectedObject();
  KrShape* shape = ShapeOf(object);
  // Besides picture data the object needs an actual picture to crop, either its own picture id or
  // a source held by the shape.
  if (shape == nullptr || PictureOf(shape) == nullptr || (object->pictureId == 0 && !shape->hasPictureSource()))
    return 0;
  // Asking again for the same object succeeds without a new snapshot, so the geometry from before
  // the crop is not overwritten. Another object is refused until the mode is switched off.
  if (m_bCropMode != 0) return cropObject() == object ? 1 : 0;
  cancelObjectGesture();
  // Taken after any running gesture is cancelled and before the mode starts, so this is the state
  // finishCrop returns to when the crop is not applied.
  m_pCropBefore = std::make_shared<xlsObjGeometry>(object->saveGeometry());
  m_pCropSheet = getCurrentSheet();
  m_nCropObjectId = object->getId();
  object->track.cropMode = 1;
  m_bCropMode = 1;
  if (xlsSelection* selection = getSelection()) selection->selectObject(object);
  m_nHostNotice = 8;
  if (xlsSheetView* view = getSheetView()) view->invalidate();
  return 1;
}

// Ends the session that setCropMode began. It returns 0 while the mode is still on or when no
// snapshot exists, so a second call after a finished crop does nothing.
int32_t xlsFrame::finishCrop(bool apply) {
  if (m_bCropMode != 0 || m_pCropBefore == nullptr) return 0;
  xlsSheetObj* object = cropObject();
  // The snapshot moves to a local and the session fields are cleared before anything else, so the
  // early return for a vanished object leaves no session behind either.
  const std::shared_ptr<xlsObjGeometry> before = std::move(m_pCropBefore);
  m_pCropBefore.reset();
  m_nCropObjectId = 0;
  m_pCropSheet = nullptr;
  if (object == nullptr) return 1;
  object->track.cropMode = 0;
  if (!apply) {
    // Back to how it was, as one step of its own.
    const xlsObjGeometry now = object->saveGeometry();
    object->restoreGeometry(*before);
    commitObjectEdit(object, now);
  }
  if (xlsSelection* selection = getSelection()) selection->selectObject(object);
  if (xlsSheetView* view = getSheetView()) view->invalidate();
  return 1;
}

int32_t xlsFrame::applySizeAndRotation(xlsSheetObj* object, const KR_FRAME_FORMAT_SIZE* g, int32_t selected) {
  if (object == nullptr || g == nullptr) return 0;
  xlsSheetView* view = getSheetView();
  xlsPainter* painter = PainterOf(view);
  // A size: millimetres to twips to pixels at the view's zoom, at least
  // one pixel on each side and no more than the sheet can hold.
  auto resize = [&]() {
    KrRect rect;
    if (painter == nullptr || !painter->objectRect(object, &rect)) return;
    const double mmW = std::isfinite(g->nWidth) ? std::clamp<double>(g->nWidth, 0.0, 1.0e5) : 0.0;
    const double mmH = std::isfinite(g->nHeight) ? std::clamp<double>(g->nHeight, 0.0, 1.0e5) : 0.0;
    // 14400 / 254 is 1440 twips to the inch over 25.4 mm. A width of 25.4 mm gives 1440 twips, and
    // 10 mm gives 566.9, rounded to 567.
    const int32_t twW = static_cast<int32_t>(std::lround(mmW * 14400.0 / 254.0));
    const int32_t twH = static_cast<int32_t>(std::lround(mmH * 14400.0 / 254.0));
    const int32_t w = std::max(1, KrLogToPixel(twW, painter->getDpiX(), painter->getZoom()));
    const int32_t h = std::max(1, KrLogToPixel(twH, painter->getDpiY(), painter->getZoom()));
    const KrRect to(rect.left, rect.top, rect.left + w, rect.top + h);
    // An unchanged pixel size is skipped, so applying the panel without altering the size does not
    // push the object through the tracking code.
    if (to != rect) object->applyTrackedRect(view, to, 0);
  };
  // Charts take only the size, whatever the number of selected objects, and ignore rotation and
  // flips. They are handled before the shape test below, so a chart needs no shape.
  if (object->isChart()) {
    resize();
    return 1;
  }
  if (!hasShapeFormat(object)) return 0;
  // Read before the flips change, so the mirrored angles below start from the rotation the object
  // had on entry.
  const int32_t current = object->getRotation();
  switch (g->nRotationPreset) {
    case 0: {
      // The size is applied only to a single selection; with several objects selected each keeps
      // its own size and takes just the angle and flips.
      if (selected == 1) resize();
      // Any angle turns within one turn.
      const double degrees = std::isfinite(g->nRotation) ? std::fmod(static_cast<double>(g->nRotation), 360.0) : 0.0;
      object->setRotation(static_cast<int32_t>(degrees));
      // The host's mirror is the horizontal flip and its flip the vertical one; ReadSize and
      // getGraphicAttributes pair them the same way.
      object->setFlips(g->bMirror != 0, g->bFlip != 0);
      break;
    }
    case 1:
    case 2:
    case 3:
      // Presets 1, 2 and 3 add a quarter, half and three-quarter turn to the present angle: preset
      // 3 on an object at 45 degrees asks for 315.
      object->setRotation(current + 90 * g->nRotationPreset);
      break;
    case 4:
      object->setFlips(object->isFlippedH(), !object->isFlippedV());
      // Flipping a turned object on the page also reverses its angle, so one at 30 degrees goes to
      // 330.
      object->setRotation(360 - current);
      break;
    case 5:
      object->setFlips(!object->isFlippedH(), object->isFlippedV());
      object->setRotation(360 - current);
      break;
    default:
      // An unlisted preset sets the angle to 0 but leaves the flips as they are.
      object->setRotation(0);
      break;
  }
  return 1;
}

// Runs the groups present in the record over the whole selection. The results of the single
// appliers are not collected, so 1 means the record was processed, not that every group took
// effect on every object.
int32_t xlsFrame::setShapeProperty(const KrShapePropertyRecord& r) {
  xlsSheet* sheet = getActiveSheet();
  if (sheet == nullptr || sheet->isProtected(1)) return 0;
  xlsSelection* selection = getSelection();
  if (selection == nullptr || selection->getObjectCount() == 0) return 0;
  // Recorded once before the loop, so the whole selection goes back in one step and the recorded
  // state is the one before any change. While cropping is on nothing is recorded here, since
  // finishCrop works from its own snapshot.
  if (m_bCropMode == 0 && r.recordUndo != 0) recordEdit(kFormatEdit, kFormatCommand);
  const int32_t selected = selection->getObjectCount();
  for (int32_t i = 0; i < selected; ++i) {
    xlsSheetObj* o = selection->objectAt(i);
    if (o == nullptr) continue;
    o->geometryChanged = 1;
    o->imageCached = 0;
    // The groups run in a fixed order. The quick style comes first so that explicit groups in the
    // same record override it, and fill and line colour come before the 3-D groups because
    // Ensure3D looks at both.
    if (r.has(kKrShapeQuickStyle)) applyQuickStyle(o, &r.quickStyle);
    if (r.has(kKrShapeFill)) applyFill(o, &r.fill);
    if (r.has(kKrShapeLineColor)) applyLineColor(o, &r.lineColor);
    if (r.has(kKrShapeLineStyle)) applyLineStyle(o, &r.lineStyle);
    if (r.has(kKrShapeShadow)) applyShadow(o, &r.shadow);
    if (r.has(kKrShapeReflection)) applyReflection(o, &r.reflection);
    if (r.has(kKrShapeGlow)) applyGlow(o, &r.glow);
    if (r.has(kKrShape3DFormat)) apply3DFormat(o, &r.format3D);
    if (r.has(kKrShape3DRotation)) apply3DRotation(o, &r.rotation3D);
    if (r.has(kKrShapePictureCorrection)) applyPictureCorrection(o, &r.pictureCorrection);
    // Follows the correction group and resets brightness and contrast, so in a record with both
    // groups the colour mode decides those two values.
    if (r.has(kKrShapePictureColor)) applyPictureColor(o, &r.pictureColor);
    // Comes after the 3-D groups because applyCropping checks the new outline against whatever 3-D
    // the shape has by now.
    if (r.has(kKrShapeCropping)) applyCropping(o, &r.cropping);
    if (r.has(kKrShapeSize)) applySizeAndRotation(o, &r.size, selected);
    xlsNotifyObjectChanged(sheet, o, 1, 0);
  }
  setModified(true);
  if (xlsSheetView* view = getSheetView()) view->invalidate();
  return 1;
}

// ---- readers ----

namespace {

// A binary workbook's shadow record as the host's group: a plain shadow
// answers preset 1, a perspective one the preset whose skew or origin it
// has; the distance and angle from its offsets (twips), the size from
// its scale.
int32_t ReadClassicShadow(const KrShape& shape, KR_FRAME_FORMAT_SHADOW* r) {
  const KrShadowFormat& s = *shape.m_pShadow;
  constexpr double kDegrees = 180.0 / 3.14159265358979323846;
  r->nPreset = 1;
  r->nColor = s.m_crColor;
  r->nTransparency = static_cast<int32_t>(std::lround(100.0 - std::clamp(s.m_nAlpha, 0, 255) * 100.0 / 255.0));
  // Offsets of 42 and 42 give a length of 59.4 twips, so about 2.97 points for a shadow that was
  // set at 3.
  r->nDistance = static_cast<float>(std::hypot(static_cast<double>(s.m_nOffsetX), static_cast<double>(s.m_nOffsetY)) / 20.0);
  double angle = std::atan2(static_cast<double>(s.m_nOffsetY), static_cast<double>(s.m_nOffsetX)) * kDegrees;
  if (angle < 0) angle += 360.0;
  // atan2 gives -180 to 180 and the line above lifts the negative half. The remainder handles
  // rounding at the top, where 359.7 would become 360 and is returned as 0.
  r->nAngle = static_cast<float>(std::lround(angle) % 360);
  r->nSize = 100.0f;
  r->nBlur = 0.0f;
  if (s.m_nShadowType != 2) return 1;
  const int32_t origin = s.m_nOriginX, second = s.m_nScaleYToY;
  // Tested before the scale is read, because these four presets are told by their constants and
  // keep the size at 100.
  if ((origin == 142137 || origin == -142137) && (second == 82062 || second == -82062)) {
    r->nPreset = second > 0 ? (origin > 0 ? 20 : 21) : (origin > 0 ? 23 : 24);
    return 1;
  }
  // Undoes the factor 1440 / 575 and the 16.16 scale: 82062 comes back as 50 after rounding. A
  // zero scale leaves the size at 100.
  if (s.m_nScaleXToX != 0) r->nSize = static_cast<float>(std::lround(s.m_nScaleXToX * 575.0 / 1440.0 * 100.0 / 65536.0));
  // The skew's signs against the sign of k (negative below 100 %).
  const double k = r->nSize * 65536.0 / 100.0 * 0.5 - 32768.0;
  // Divides out the sign of k so that the result matches the table. For 41031 at 50 %, k is
  // -16384, the signs differ and the answer is -1, which with 0 on the other axis is preset 2.
  auto sign = [k](int32_t v) { return v == 0 || k == 0 ? 0 : ((v > 0) == (k > 0) ? 1 : -1); };
  static const int8_t kSkew[10][2] = {{0, 0}, {0, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const int32_t a = sign(s.m_nScaleYToX), b = sign(s.m_nScaleXToY);
  // When no row matches, for instance with no skew at all, the preset stays at 1.
  for (int32_t p = 2; p <= 9; ++p)
    if (kSkew[p][0] == a && kSkew[p][1] == b) r->nPreset = p;
  return 1;
}

int32_t ReadSize(xlsFrame* frame, const xlsSheetObj* o, KR_FRAME_FORMAT_SIZE* r) {
  xlsPainter* painter = PainterOf(frame->getSheetView());
  KrRect rect;
  // Without a painter or a rectangle the width and height keep what the caller put there, while
  // rotation and flips are still filled in.
  if (painter != nullptr && painter->objectRect(o, &rect)) {
    const int32_t twW = KrPixelToLog(rect.right - rect.left, painter->getDpiX(), painter->getZoom());
    const int32_t twH = KrPixelToLog(rect.bottom - rect.top, painter->getDpiY(), painter->getZoom());
    // The inverse of the conversion in applySizeAndRotation: 1440 twips read as 25.4 mm. Going
    // through whole pixels at the current zoom means a size may not read back exactly as it was
    // entered.
    r->nWidth = static_cast<float>(twW * 254.0 / 14400.0);
    r->nHeight = static_cast<float>(twH * 254.0 / 14400.0);
  }
  r->nRotation = static_cast<float>(o->getRotation());
  r->bFlip = o->isFlippedV() ? 1 : 0;
  r->bMirror = o->isFlippedH() ? 1 : 0;
  return 1;
}

}  // namespace

// Answers one group per call: the first pointer set in the request, in the order tested here,
// decides the reply and the others are left unread. The result is 0 when nothing is selected or
// the object lacks that group.
int32_t xlsFrame::getShapeProperty(const KrFrameFormatRequest& q) {
  xlsSelection* selection = getSelection();
  xlsSheetObj* o = selection != nullptr ? selection->objectAt(0) : nullptr;
  if (o == nullptr) return 0;
  // Size and text box come before the shape test, so an object without a shape can still report
  // its size.
  if (q.size != nullptr) return ReadSize(this, o, q.size);
  if (q.textBox != nullptr) return 1;
  KrShape* shape = o->shape();
  if (shape == nullptr) return 0;
  if (q.quickStyle != nullptr) {
    switch (q.quickStyle->nQuickStyleFrameType) {
      case KR_QUICK_STYLE_FRAME_LINE: q.quickStyle->nLinePreset = getLineQuickStyle(o); return 1;
      case KR_QUICK_STYLE_FRAME_SHAPE: q.quickStyle->nShapePreset = getShapeQuickStyle(o); return 1;
      case KR_QUICK_STYLE_FRAME_PICTURE: q.quickStyle->nPicturePreset = getPictureQuickStyle(o); return 1;
      default: return 0;
    }
  }
  // Line-like shapes have no fill to show.
  if (q.fill != nullptr) return o->isLineShape() ? 0 : KrFrameGetFill(*shape, q.fill);
  if (q.lineColor != nullptr) return KrFrameGetLineColor(*shape, q.lineColor);
  if (q.lineStyle != nullptr) return KrFrameGetLineStyle(*shape, q.lineStyle, KrDashNumbering::kSheet);
  if (q.shadow != nullptr) {
    // The classic reader is for shapes of a binary workbook with a visible shadow record. Every
    // other case, a missing shadow included, goes to the shared reader.
    if (!shape->isOoxml() && shape->m_pShadow != nullptr && shape->hasShadow()) return ReadClassicShadow(*shape, q.shadow);
    return KrFrameGetShadow(*shape, q.shadow);
  }
  if (q.reflection != nullptr) return KrFrameGetReflection(*shape, q.reflection);
  if (q.glow != nullptr) return KrFrameGetGlow(*shape, q.glow);
  if (q.format3D != nullptr) {
    const ShapeExtrusion* e = shape->m_pExtrusion;
    // Both the extrusion and the shape's 3-D flag are required, so an extrusion record left on a
    // shape without the flag is not reported.
    if (e == nullptr || (shape->m_nFlags & kShapeHas3D) == 0) return 0;
    KR_FRAME_FORMAT_3D_FORMAT& f = *q.format3D;
    f.nBevelTopType = HostBevelType(e->m_nBevelTopPreset);
    f.nBevelBottomType = HostBevelType(e->m_nBevelBottomPreset);
    f.nBevelTopWidth = static_cast<float>(e->m_nBevelTopWidth / 12700.0);
    f.nBevelTopHeight = static_cast<float>(e->m_nBevelTopHeight / 12700.0);
    f.nBevelBottomWidth = static_cast<float>(e->m_nBevelBottomWidth / 12700.0);
    f.nBevelBottomHeight = static_cast<float>(e->m_nBevelBottomHeight / 12700.0);
    f.nBackDepth = static_cast<float>(e->m_nBackDepth / 12700.0);
    f.nDepthColor = static_cast<uint32_t>(e->m_nExtrusionColor) & 0xFFFFFF;
    return 1;
  }
  if (q.rotation3D != nullptr) {
    const ShapeExtrusionView* v = shape->m_pExtrusionView;
    if (v == nullptr) return 0;
    KR_FRAME_FORMAT_3D_ROATION& r = *q.rotation3D;
    const bool ooxml = shape->isOoxml();
    r.nXRotation = static_cast<float>(v->m_dRotationX);
    r.nYRotation = static_cast<float>(ooxml ? -v->m_dRotationY : v->m_dRotationY);
    r.nZRotation = static_cast<float>(ooxml ? -v->m_dRotationZ : v->m_dRotationZ);
    r.nPerspectiveAngle = static_cast<float>(v->m_nFieldOfView);
    r.n3DCameraType = v->m_nCamera;
    // The preset whose camera the view has; 1 for turns of one's own.
    r.nPreset = 1;
    // Exact comparison of doubles works because apply3DRotation copies these very values from the
    // table. The z angle is not compared, since some rows leave it to the user. Each row has its
    // own camera, so at most one can match.
    for (const Rotation3DPreset& p : kRotation3DPresets)
      if (p.camera == v->m_nCamera && p.x == v->m_dRotationX && p.y == v->m_dRotationY) r.nPreset = p.preset;
    return 1;
  }
  if (q.pictureCorrection != nullptr) {
    if (PictureOf(shape) == nullptr) return 0;
    q.pictureCorrection->nBrightness = static_cast<float>(PictureOf(shape)->m_nBrightness);
    q.pictureCorrection->nContrast = static_cast<float>(PictureOf(shape)->m_nContrast);
    return 1;
  }
  if (q.pictureColor != nullptr) {
    const KrPictureFormat* p = PictureOf(shape);
    if (p == nullptr) return 0;
    auto set = [](uint32_t colour) { return (colour & 0xFFFFFFu) != KrPictureFormat::kNoColor; };
    int32_t& mode = q.pictureColor->nColorMode;
    // The host's gallery numbering, as the document side reads it.
    if (p->m_nBrightness == 70 && p->m_nContrast == -70) {
      mode = 5;  // washed out
    } else if (p->m_bGrayscale != 0) {
      mode = 2;
    } else if (p->m_bBilevel != 0) {
      mode = 3;
    } else if (p->m_bEffect2 != 0) {
      mode = 4;
    } else if (set(p->m_crExtra1)) {
      mode = 6;
    } else if (set(p->m_crExtra2)) {
      mode = 7;  // duotone
      q.pictureColor->nColors[1] = p->m_crExtra2;
    } else if (set(p->m_crExtra3)) {
      // A recolour; its pale grey-blue is the greyscale preset.
      if ((p->m_crExtra3 & 0xFFFFFFu) == 0xE9F3FBu) {
        mode = 2;
      } else {
        mode = 8;
        q.pictureColor->nColors[2] = p->m_crExtra3;
      }
    }
    return 1;
  }
  // The cropping group tells the insert-menu shape the object has (the
  // shape a picture is cropped to).
  if (q.cropping != nullptr) {
    q.cropping->nShape = xlsMapShapeTypeToId(o->getShapeType());
    return 1;
  }
  return 0;
}

// ---- object commands ----

void xlsFrame::endObjectTracking() {
  xlsSheet* sheet = getActiveSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (list == nullptr) return;
  for (int32_t i = 0; i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    // Objects with no gesture under way are passed over, so m_forgetObject is called just for
    // those whose tracking state is dropped.
    if (o == nullptr || (o->track.tracking == 0 && o->track.placing == 0 && o->track.image == nullptr)) continue;
    o->track.tracking = 0;
    o->track.placing = 0;
    o->dropTrackingImage();
    if (m_forgetObject) m_forgetObject(o);
  }
}

// Returns 1 after a deletion, 0 when there is nothing to delete and -5 when the sheet is
// protected, so callers can tell a refusal from an empty selection.
int32_t xlsFrame::deleteSelectedObjects() {
  xlsSheet* sheet = getActiveSheet();
  xlsSelection* selection = getSelection();
  if (sheet == nullptr || selection == nullptr) return 0;
  if (sheet->isProtected(1)) return -5;
  if (selection->getObjectCount() == 0) return 0;
  // Gestures end and the edit is recorded while the objects still exist; both steps need them in
  // the list.
  endObjectTracking();
  recordEdit(kDeleteEdit, kDeleteCommand);
  std::vector<xlsSheetObj*> gone;
  // The pointers are copied out first because the selection is emptied before the objects are
  // removed. It then never refers to an object that is no longer on the sheet.
  for (int32_t i = 0; i < selection->getObjectCount(); ++i) gone.push_back(selection->objectAt(i));
  selection->clearObjects();
  for (xlsSheetObj* o : gone)
    if (o != nullptr) xlsRemoveSheetObject(sheet, o);
  setModified(true);
  if (xlsSheetView* view = getSheetView()) view->invalidate();
  return 1;
}

int32_t xlsFrame::setObjectOrder(int32_t code) {
  endObjectTracking();
  recordEdit(kFormatEdit, kFormatCommand);
  xlsSelection* selection = getSelection();
  xlsSheet* sheet = getActiveSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (selection == nullptr || list == nullptr || code < 1 || code > 4) return 1;
  // Each selected object moves once and the selection keeps its own
  // stacking: one place up is taken from the top of the list down, one
  // place down from the bottom up; to the top from the bottom, to the
  // bottom from the top.
  std::vector<xlsSheetObj*> order;
  for (int32_t i = 0; i < list->count(); ++i)
    if (selection->containsObject(list->at(i))) order.push_back(list->at(i));
  // The list runs from bottom to top. With A B C D and B, C selected, one place up must move C
  // first: A B D C, then A D B C. Moving B first would swap it with C, and moving C would then
  // swap them back.
  if (code == 1 || code == 4) std::reverse(order.begin(), order.end());
  bool moved = false;
  for (xlsSheetObj* o : order) {
    const int32_t before = list->indexOf(o);
    static const xlsObjectOrder kOrders[4] = {xlsObjectOrder::kForward, xlsObjectOrder::kBackward,
                                              xlsObjectOrder::kToFront, xlsObjectOrder::kToBack};
    xlsReorderSheetObject(sheet, o, kOrders[code - 1]);
    // Compares positions so that an object already at the end of the list does not mark the
    // workbook as modified.
    moved = moved || list->indexOf(o) != before;
  }
  if (moved) {
    setModified(true);
    if (xlsSheetView* view = getSheetView()) view->invalidate();
  }
  return 1;
}

void xlsFrame::updateSelectedObject(int32_t update) {
  // Stored before the selection is looked at, so the value is kept even when no object is
  // selected.
  m_nObjectUpdate = update;
  xlsSelection* selection = getSelection();
  if (selection == nullptr || selection->getObjectCount() == 0) return;
  for (int32_t i = 0; i < selection->getObjectCount(); ++i)
    if (xlsSheetObj* o = selection->objectAt(i)) o->imageCached = 0;
  if (xlsSheetView* view = getSheetView()) view->invalidate();
}

int32_t xlsFrame::getGradientDrawColors(int32_t bright, uint32_t colour, uint32_t* c1, uint32_t* c2, uint32_t* c3) {
  xlsSelection* selection = getSelection();
  const xlsSheetObj* o = selection != nullptr ? selection->objectAt(0) : nullptr;
  if (!hasShapeFormat(o) || c1 == nullptr || c2 == nullptr || c3 == nullptr) return 0;
  // Any nonzero bright selects mode 1 of ComputeShadeColors and zero selects mode 2. All three
  // outputs are required, and the first selected object must have a shape.
  return ComputeShadeColors(colour, bright != 0 ? 1 : 2, c1, c2, c3) ? 1 : 0;
}

// ---- the graphic-attribute record ----

namespace {

// The host's object kind of a selected object: 5 picture, 9 line, 15
// closed and 96 open freeform, 8 chart, 19 ink, 6 any other.
int32_t GraphicObjectKind(const xlsSheetObj* o) {
  const KrShape* shape = o->shape();
  bool drawable = false;
  // Tested first, so an object showing a picture is reported as a picture whatever its outline.
  // The line test in turn precedes the freeform one.
  if (shape != nullptr && shape->m_pPicture != nullptr && shape->hasPicture(&drawable)) return 5;
  if (o->isLineShape()) return 9;
  if (o->getShapeType() == xlsSheetObj::kFreeform)
    return shape != nullptr && shape->isClosedOutline() ? 15 : 96;
  if (o->isChart()) return 8;
  if (o->isInk()) return 19;
  return 6;
}

// The host's shape code of an object (the gallery entry it names): 402 a
// chart; straight lines and connectors 101-109 by their arrowheads (none,
// one end, both), other line-like shapes 0; an ellipse 206 when round, else
// 209; the table's code of the shape type, 0 for a type it lacks.
int32_t GraphicShapeCode(const xlsSheetObj* o, const KrRect& place) {
  if (o->isChart()) return 402;
  const int32_t type = o->getShapeType();
  if (type == xlsSheetObj::kLine || (type >= 32 && type <= 40)) {
    // Adding the number of ends with an arrowhead to the base gives the code: type 34 with heads
    // on both ends is 104 + 2 = 106. Other types in this range have base 0 and return 0.
    const int32_t base = type == 32 ? 101 : type == 34 ? 104 : type == 38 ? 107 : 0;
    if (base == 0) return 0;
    const KrShape* shape = o->shape();
    const int32_t heads = shape == nullptr ? 0
                                           : (shape->m_line.startKind() != 0 ? 1 : 0) +
                                                 (shape->m_line.endKind() != 0 ? 1 : 0);
    return base + heads;
  }
  // Round means equal width and height in view pixels, so the answer can depend on rounding at the
  // current zoom. An empty rectangle also counts as round.
  if (type == 3) return place.right - place.left == place.bottom - place.top ? 206 : 209;
  struct Code {
    int32_t type, code;
  };
  static const Code kCodes[] = {
      {1, 201},   {2, 205},   {4, 204},   {5, 207},   {6, 208},   {7, 202},   {8, 203},   {9, 210},
      {11, 211},  {12, 504},  {13, 301},  {15, 319},  {16, 214},  {21, 225},  {22, 213},  {23, 218},
      {55, 320},  {56, 212},  {57, 219},  {58, 505},  {60, 507},  {61, 601},  {62, 602},  {63, 603},
      {64, 512},  {65, 216},  {66, 302},  {67, 304},  {68, 303},  {69, 305},  {70, 306},  {71, 501},
      {72, 502},  {73, 222},  {74, 221},  {76, 307},  {77, 322},  {78, 321},  {79, 323},  {80, 324},
      {81, 325},  {82, 326},  {83, 327},  {84, 215},  {89, 311},  {90, 312},  {91, 309},  {93, 317},
      {94, 318},  {95, 220},  {96, 217},  {97, 510},  {98, 511},  {99, 328},  {101, 310}, {102, 313},
      {103, 314}, {104, 315}, {105, 316}, {107, 509}, {108, 508}, {112, 401}, {114, 402}, {118, 403},
      {121, 405}, {122, 406}, {130, 407}, {131, 409}, {134, 410}, {135, 408}, {177, 404}, {182, 308},
      {183, 223}, {184, 224}, {187, 503}, {188, 513}, {326, 506}};
  for (const Code& c : kCodes)
    if (c.type == type) return c.code;
  return 0;
}

}  // namespace

int32_t xlsFrame::getGraphicAttributes(KrGrapAttrInfo* r, bool skipDetail) {
  if (r == nullptr) return 0;
  xlsSelection* selection = getSelection();
  xlsSheetObj* o = selection != nullptr ? selection->objectAt(0) : nullptr;
  if (o == nullptr) {
    // What a new shape of the workbook looks like.
    r->eObjectType = 0;
    xlsSheet* sheet = getActiveSheet();
    // A throwaway object of shape type 1, made only to read its default line and fill. It belongs
    // to this function and is deleted as soon as those are copied.
    if (xlsSheetObj* fresh = sheet != nullptr ? xlsCreateSheetObjForShape(1, sheet, false) : nullptr) {
      if (const KrShape* shape = fresh->shape()) KwpPutLineAndFill(shape->m_line, shape->m_fill, r);
      delete fresh;
    }
    KwpPutNothingSelected(r);
    return 1;
  }
  r->eObjectType = GraphicObjectKind(o);
  KrShape* shape = o->shape();
  // The kind is already written, so an object without a shape still gets a valid, if minimal,
  // answer.
  if (shape == nullptr) return 1;
  if (!skipDetail) {
    const KrPictureFormat* picture = PictureOf(shape);
    r->nBright = picture != nullptr ? picture->m_nBrightness : 0;
    r->nContrast = picture != nullptr ? picture->m_nContrast : 0;
    KR_FRAME_FORMAT_FILL fill{};
    // Line shapes are not asked for a fill, matching getShapeProperty, and report 0.
    r->nTransparency = !o->isLineShape() && KrFrameGetFill(*shape, &fill) != 0 ? fill.nSolidTransparency : 0;
    KR_FRAME_FORMAT_LINE_COLOR line{};
    r->nFurther = KrFrameGetLineColor(*shape, &line) != 0 ? line.nSolidTransparency : 0;
    r->bFlip = o->isFlippedV() ? 1 : 0;
    r->bMirror = o->isFlippedH() ? 1 : 0;
    KR_FRAME_FORMAT_SHADOW shadow{};
    KrFrameFormatRequest request;
    request.shadow = &shadow;
    // Going through getShapeProperty picks the right shadow reader for the shape. It reads the
    // first selected object, which is the same object as o.
    r->nShadowStyle = getShapeProperty(request) != 0 ? shadow.nPreset : 0;
    // Lines show their line style, pictures their picture style.
    if (o->isLineShape())
      r->nShapeStyle = getLineQuickStyle(o);
    else if (r->eObjectType == 5)
      r->nShapeStyle = getPictureQuickStyle(o);
    else
      r->nShapeStyle = getShapeQuickStyle(o);
    // The object's place in the view (its size tells a circle).
    KrRect place(0, 0, 0, 0);
    if (xlsPainter* painter = PainterOf(getSheetView())) painter->objectRect(o, &place);
    r->nShapeType = GraphicShapeCode(o, place);
  }
  // Line and fill are written even when skipDetail leaves out everything above.
  KwpPutLineAndFill(shape->m_line, shape->m_fill, r);
  return 1;
}
