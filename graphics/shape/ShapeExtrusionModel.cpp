// The extrusion model's records and camera: lights, material, the view
// set-up for a box and rotation, the depth of the body.
#include "graphics/shape/ShapeExtrusionModel.h"

#include <cmath>

#include "graphics/shape/KrShapeRecords.h"

namespace {

constexpr double kDegree = 0.01745329238474369;  // pi / 180 in single precision
constexpr float kDegreeF = 0.017453292f;
constexpr double kPi = 3.1415926292538643;

// Angles and amounts from the file: anything not finite counts as 0.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0.0; }

int32_t sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// A missing record is replaced by one shared constant that lives for the whole run, so the
// returned reference stays valid and setup needs no null tests for the view.
const ShapeExtrusionView& viewOrDefault(const ShapeExtrusionView* v) {
  static const ShapeExtrusionView kDefault;
  return v != nullptr ? *v : kDefault;
}

}  // namespace

// clearFaces returns at once while the hold is set, so the hold is dropped first.
ShapeExtrusionModel::~ShapeExtrusionModel() {
  m_bHold = 0;
  clearFaces();
}

// Marks the model as lit and stores both light positions as given. Of these values only the
// ambient level is tested, a non-finite one becoming 0.
void ShapeExtrusionModel::setLights(uint32_t flags, float keyX, float keyY, float keyZ, float fillX,
                                    float fillY, float fillZ, double ambient) {
  m_nFlags = flags;
  m_bLit = 1;
  m_lightKey[0] = keyX, m_lightKey[1] = keyY, m_lightKey[2] = keyZ;
  m_lightFill[0] = fillX, m_lightFill[1] = fillY, m_lightFill[2] = fillZ;
  m_dAmbient = finiteOr0(ambient);
}

void ShapeExtrusionModel::setMaterial(double specularity, double diffusity) {
  m_dSpecularity = finiteOr0(specularity);
  m_dDiffusity = finiteOr0(diffusity);
}

// Besides dropping the faces this resets the point count and the cap mark, which lets a new build
// reserve points again. The bounds and visibility flags keep their values.
void ShapeExtrusionModel::clearFaces() {
  if (m_bHold) return;
  m_projSides.clear();
  m_projBack.clear();
  m_projFront.clear();
  m_sideFaces.clear();
  m_backGroups.clear();
  m_frontGroups.clear();
  m_projSides.shrink_to_fit();
  m_sideFaces.shrink_to_fit();
  m_nPoints = 0;
  m_bOverCap = false;
}

// The total may reach the cap exactly: with 1,999,990 points counted, 10 more are accepted and 11
// are refused. A refusal leaves the count alone but sets the mark, so every later request fails
// too, however small, until clearFaces runs.
bool ShapeExtrusionModel::reserve(int64_t points) {
  if (m_bOverCap || points < 0 || m_nPoints + points > kExtrusionMaxPoints) {
    m_bOverCap = true;
    return false;
  }
  m_nPoints += points;
  return true;
}

bool ShapeExtrusionModel::isLegacyView() const {
  return m_pExtrusionView != nullptr && isLegacyCamera(m_pExtrusionView->m_nCamera);
}

// The records hold 914400 units per inch and a twip is 1/1440 inch, so 635 units make one twip. A
// back depth of 457200 gives -720, and a fore depth of 457200 gives 720 when no back depth is set.
// Negative record values count as no depth.
double ShapeExtrusionModel::extrusionDepth() const {
  if (m_pExtrusion == nullptr) return 0.0;
  if (m_pExtrusion->m_nBackDepth >= 1) return -(m_pExtrusion->m_nBackDepth * 1440.0 / 914400.0);
  if (m_pExtrusion->m_nForeDepth > 0) return m_pExtrusion->m_nForeDepth * 1440.0 / 914400.0;
  return 0.0;
}

// Builds the camera in a local that starts from the defaults, so nothing of an earlier view
// survives, then replaces m_camera in one step. The borrowed records must be attached before the
// call, because the view and the extrusion colour are read here. The answer is 1 on every path.
int32_t ShapeExtrusionModel::setup(const KrRect& box, float rotation, const KrPoint& anchor,
                                   const KrPoint& offset) {
  const ShapeExtrusionView& v = viewOrDefault(m_pExtrusionView);
  if (!std::isfinite(rotation)) rotation = 0;
  m_rectShape = box;
  m_fRotation = rotation;
  ExtrusionCamera c;
  c.m_fShapeRotation = rotation;
  c.m_fOffsetX = static_cast<float>(offset.x);
  c.m_fOffsetY = static_cast<float>(offset.y);
  c.m_anchor = anchor;
  int32_t camera = v.m_nCamera;
  bool legacy = isLegacyCamera(camera);

  c.m_fRotX = static_cast<float>(-(finiteOr0(v.m_dRotationX) * kDegree));
  c.m_fRotY = static_cast<float>(finiteOr0(v.m_dRotationY) * kDegree);
  // Legacy cameras leave the shape's own rotation out of the Z angle, and it is kept only in
  // m_fShapeRotation. The others fold it in: a shape turned by 90 degrees with no Z rotation in
  // the view gets about -1.571 radians.
  if (legacy) {
    c.m_fRotZ = static_cast<float>(-(finiteOr0(v.m_dRotationZ) * kDegree));
  } else {
    c.m_fRotZ = -(rotation * kDegreeF) - static_cast<float>(finiteOr0(v.m_dRotationZ) * kDegree);
  }

  // Camera 24 lies inside the oblique range 21 to 29, so the parallel test has to come first. A
  // number that fits no branch keeps the camera's default projection, which is parallel.
  if (camera == 0) {
    c.m_nProjection =
        v.m_bParallel == 0 ? kPerspective : (v.m_nSkewAmount == 0 ? kParallel : kOblique);
  } else if ((camera >= 1 && camera <= 20) || camera == 24 || camera == 47) {
    c.m_nProjection = kParallel;
  } else if ((camera >= 21 && camera <= 29) || (camera >= 39 && camera <= 46)) {
    c.m_nProjection = kOblique;
  } else if ((camera >= 30 && camera <= 38) || (camera >= 48 && camera <= 62)) {
    c.m_nProjection = kPerspective;
  }

  double angle = 0, amount = 0;
  if (camera == 0) {
    angle = finiteOr0(v.m_dSkewAngle) * kDegree;
    amount = v.m_nSkewAmount;
  } else {
    // A preset's skew is 50 percent for cameras 21 to 38 and 30 percent for the rest. The default
    // case below sets it back to 0 for presets without a listed direction, such as 24 and 30 to
    // 38.
    amount = (camera >= 21 && camera <= 38) ? 50 : 30;
    switch (camera) {
      case 21:
      case 39:
        angle = kPi / 2;
        break;
      case 22:
      case 40:
        angle = kPi / 4;
        break;
      case 23:
      case 41:
        angle = 3 * kPi / 4;
        break;
      case 25:
      case 42:
        angle = -2 * kPi;
        break;
      case 26:
      case 43:
        angle = kPi;
        break;
      case 27:
      case 44:
        angle = -kPi / 2;
        break;
      case 28:
      case 45:
        angle = -kPi / 4;
        break;
      case 29:
      case 46:
        angle = -3 * kPi / 4;
        break;
      default:
        angle = 0, amount = 0;
        break;
    }
    // The skew direction turns with the shape for the newer presets, matching the Z angle above.
    // Where the amount is 0 the changed angle has no effect.
    if (!legacy) angle -= rotation * kDegreeF;
  }
  c.m_dSkewAngle = angle;
  c.m_dSkewAmount = amount;
  // Y grows downwards, hence the minus sign on the sine. Camera 22 has 45 degrees and 50 percent,
  // giving a skew of about (0.354, -0.354), to the right and up.
  c.m_fSkewX = static_cast<float>(amount / 100 * std::cos(angle));
  c.m_fSkewY = static_cast<float>(-amount / 100 * std::sin(angle));

  if (camera == 0) {
    // The sign of the viewpoint picks the box edge from which the distance is measured, and 0
    // means the centre. For a box from 0 to 2000 and a viewpoint X of 635000 (1000 twips), the eye
    // is at 1000 + 1000 + 1000 = 3000, which is 1000 right of the right edge.
    double sx = sign(v.m_nViewpointX), sy = sign(v.m_nViewpointY);
    c.m_eye[0] = static_cast<float>(sx * (double(box.right) - box.left) * 0.5 +
                                    v.m_nViewpointX * 1440.0 / 914400.0 +
                                    (double(box.left) + box.right) * 0.5);
    c.m_eye[1] = static_cast<float>(sy * (double(box.bottom) - box.top + 1) * 0.5 +
                                    v.m_nViewpointY * 1440.0 / 914400.0 +
                                    (double(box.top) + box.bottom) * 0.5);
    c.m_eye[2] = static_cast<float>(v.m_nViewpointZ * 1440.0 / 914400.0);
  } else {
    const float d = 1968.5039f, z = 14173.229f;
    float hw = static_cast<float>((double(box.right) - box.left + 1) * 0.5);
    float hh = static_cast<float>((double(box.bottom) - box.top + 1) * 0.5);
    float x = 0, y = 0, ez = z;
    bool known = true;
    // Nothing to set: the eye stays centred at the standard distance, and known remains true so
    // that it is stored.
    if ((camera >= 1 && camera <= 20) || camera == 24 || camera == 33 || camera == 47) {
    } else if (camera == 21 || camera == 30 || camera == 39) {
      y = hh + d;
    } else if (camera == 22 || camera == 31 || camera == 40) {
      x = -d - hw, y = hh + d;
    } else if (camera == 23 || camera == 32 || camera == 41) {
      x = hw + d, y = hh + d;
    } else if (camera == 25 || camera == 34 || camera == 42) {
      x = -d - hw;
    } else if (camera == 26 || camera == 35 || camera == 43) {
      x = hw + d;
    } else if (camera == 27 || camera == 36 || camera == 44) {
      y = -d - hh;
    } else if (camera == 28 || camera == 37 || camera == 45) {
      x = -d - hw, y = -d - hh;
    } else if (camera == 29 || camera == 38 || camera == 46) {
      x = hw + d, y = -d - hh;
    } else if (camera >= 48 && camera <= 62) {
      // A field of view of 180 degrees or more would put the eye on or
      // behind the picture plane.
      double fov = v.m_nFieldOfView < 1 ? 1.0 : std::min(v.m_nFieldOfView, 179);
      // A wider field of view brings the eye nearer: 60 degrees gives 9029.34 / tan(30 degrees),
      // about 15639 twips. Values below 1 are raised to 1, which keeps the tangent above zero.
      ez = static_cast<float>(9029.341796875 / std::tan(fov * kDegreeF / 2));
    } else {
      known = false;
    }
    // An unrecognised camera leaves the eye at the default (0, 0, 0).
    if (known) c.m_eye[0] = x, c.m_eye[1] = y, c.m_eye[2] = ez;
  }
  m_camera = c;
  m_fSkewX = c.m_fSkewX;
  m_fSkewY = c.m_fSkewY;
  m_nExtrusionColor = m_pExtrusion != nullptr ? m_pExtrusion->m_nExtrusionColor : 0xFCFCFC;
  return 1;
}
