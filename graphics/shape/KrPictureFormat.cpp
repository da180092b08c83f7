/*
 * Holds which picture is shown and how it is cropped and recoloured, and records in m_bChanged
 * that a setting differs from before. The setters compare before they write and can only raise the
 * mark; reset clears it, and assign takes over the source's. Recropping after a frame change
 * computes new fractions and ends in setCrop, so it raises the mark by the same rule.
 */
#include "graphics/shape/KrPictureFormat.h"

#include <cmath>
#include <utility>

#include "common/geometry/KrGeometry.h"

void KrPictureFormat::reset() {
  m_nPictureId = 0;
  m_crop = KrCropRect{0, 0.0, 0.0, 0.0, 0.0};
  m_nHandle = 0;
  m_crTransparent = kNoColor;
  m_nBlipIndex = -1;
  m_nMode = 0;
  m_nReserved1 = 0;
  m_nReserved2 = 0;
  m_crExtra1 = kNoColor;
  m_nBrightness = 0;
  m_nContrast = 0;
  m_bScaleFlag = 0;
  m_bGrayscale = 0;
  m_bBilevel = 0;
  m_bEffect1 = 0;
  m_bEffect2 = 0;
  m_bTiled = 0;
  m_bWhiteBack = 0;
  m_crExtra2 = kNoColor;
  m_crExtra3 = kNoColor;
  m_nThreshold = 50;
  m_bChanged = 0;
}

// Copy construction and assignment both run through here and the numeric members have no
// initializers, so a field added to the class must be added here and in reset, or copies hold an
// indeterminate value.
void KrPictureFormat::assign(const KrPictureFormat* o) {
  if (o == nullptr || o == this) return;
  m_nPictureId = o->m_nPictureId;
  m_crop = o->m_crop;
  m_nHandle = o->m_nHandle;
  m_strName = o->m_strName;
  m_crTransparent = o->m_crTransparent;
  m_nBlipIndex = o->m_nBlipIndex;
  m_nMode = o->m_nMode;
  m_nReserved1 = o->m_nReserved1;
  m_nReserved2 = o->m_nReserved2;
  m_crExtra1 = o->m_crExtra1;
  m_nBrightness = o->m_nBrightness;
  m_nContrast = o->m_nContrast;
  m_bScaleFlag = o->m_bScaleFlag;
  m_bGrayscale = o->m_bGrayscale;
  m_bBilevel = o->m_bBilevel;
  m_bEffect1 = o->m_bEffect1;
  m_bEffect2 = o->m_bEffect2;
  m_bTiled = o->m_bTiled;
  m_bWhiteBack = o->m_bWhiteBack;
  m_crExtra2 = o->m_crExtra2;
  m_crExtra3 = o->m_crExtra3;
  m_nThreshold = o->m_nThreshold;
  m_bChanged = o->m_bChanged;
}

template <typename T>
static void storeMarked(T& field, T value, uint8_t& changed) {
  if (field != value) changed = 1;
  field = value;
}

void KrPictureFormat::setTransparentColor(uint32_t c) {
  storeMarked(m_crTransparent, c, m_bChanged);
}

void KrPictureFormat::setBrightness(int32_t percent, uint8_t flag) {
  // An out-of-range value is replaced, not clamped: 150 is stored as 0, not 100. The flag goes to
  // the one field setContrast also writes, so the later call's flag stands.
  if (percent < -100 || percent > 100) percent = 0;
  storeMarked(m_nBrightness, percent, m_bChanged);
  m_bScaleFlag = flag;
}

void KrPictureFormat::setContrast(int32_t percent, uint8_t flag) {
  if (percent < -100 || percent > 100) percent = 0;
  storeMarked(m_nContrast, percent, m_bChanged);
  m_bScaleFlag = flag;
}

void KrPictureFormat::setGrayscale(uint8_t on) { storeMarked(m_bGrayscale, on, m_bChanged); }

void KrPictureFormat::setBilevel(uint8_t on, uint8_t threshold) {
  // Both fields are compared before either is written; a new threshold alone counts as a change.
  if (m_bBilevel != on || m_nThreshold != threshold) m_bChanged = 1;
  m_bBilevel = on;
  m_nThreshold = threshold;
}

void KrPictureFormat::setEffectSwitch1(uint8_t on) { storeMarked(m_bEffect1, on, m_bChanged); }
void KrPictureFormat::setEffectSwitch2(uint8_t on) { storeMarked(m_bEffect2, on, m_bChanged); }
void KrPictureFormat::setExtraColor1(uint32_t c) { storeMarked(m_crExtra1, c, m_bChanged); }
void KrPictureFormat::setExtraColor2(uint32_t c) { storeMarked(m_crExtra2, c, m_bChanged); }
void KrPictureFormat::setExtraColor3(uint32_t c) { storeMarked(m_crExtra3, c, m_bChanged); }

void KrPictureFormat::setCrop(const KrCropRect* crop) {
  if (crop == nullptr) {
    m_crop = KrCropRect{0, 0.0, 0.0, 0.0, 0.0};
    m_bChanged = 1;
    return;
  }
  if (crop->left != m_crop.left || crop->right != m_crop.right || crop->top != m_crop.top ||
      crop->bottom != m_crop.bottom) {
    m_bChanged = 1;
  }
  m_crop = *crop;
  m_crop.set = 1;
}

void KrPictureFormat::recropForFrame(const KrRect& o, const KrRect& n, int32_t rotation, bool flipH,
                                     bool flipV) {
  KrCropRect c = m_crop;
  // The crop is stored for the unflipped picture, so a flip trades opposite sides here and back
  // again before storing.
  if (flipH) std::swap(c.left, c.right);
  if (flipV) std::swap(c.top, c.bottom);
  double w = static_cast<double>(o.right) - o.left;
  double h = static_cast<double>(o.bottom) - o.top;
  double sx = c.left + c.right, sy = c.top + c.bottom;
  // Undoes the crop to get the full picture's width: a frame 600 wide, cropped 0.25 on each side,
  // gives 600 + 0.5 * 600 / 0.5 = 1200. Crops that sum to 1 divide by zero, and the finite check
  // below returns.
  if (sx != 0.0) w = std::trunc(w + sx * w / (1.0 - sx));
  if (sy != 0.0) h = std::trunc(h + sy * h / (1.0 - sy));
  // A frame without extent has no uncropped size to measure the crop by.
  if (!(w != 0.0) || !(h != 0.0) || !std::isfinite(w) || !std::isfinite(h)) return;
  double uL = o.left - std::trunc(w * c.left), uT = o.top - std::trunc(h * c.top);
  double uR = o.right + std::trunc(w * c.right), uB = o.bottom + std::trunc(h * c.bottom);
  int32_t ncx = KrPoint::truncate((static_cast<double>(n.left) + n.right) / 2);
  int32_t ncy = KrPoint::truncate((static_cast<double>(n.top) + n.bottom) / 2);
  int32_t ocx = KrPoint::truncate((static_cast<double>(o.left) + o.right) / 2);
  int32_t ocy = KrPoint::truncate((static_cast<double>(o.top) + o.bottom) / 2);
  int32_t px, py, qx, qy;
  // Turns the new corner about the new centre to where it appears, then back about the old centre.
  // That puts it in the old frame's unturned coordinates, in which the uncropped edges are
  // measured.
  RotatePointDeg(rotation, ncx, ncy, n.left, n.top, &px, &py);
  RotatePointDeg(-rotation, ocx, ocy, px, py, &px, &py);
  RotatePointDeg(rotation, ncx, ncy, n.right, n.bottom, &qx, &qy);
  RotatePointDeg(-rotation, ocx, ocy, qx, qy, &qx, &qy);
  // With an uncropped width of 1200, a new left corner 150 inside the left edge gives 0.125; a
  // corner outside the picture gives a negative fraction.
  KrCropRect r{1, (px - uL) / w, (uR - qx) / w, (py - uT) / h, (uB - qy) / h};
  if (flipH) std::swap(r.left, r.right);
  if (flipV) std::swap(r.top, r.bottom);
  setCrop(&r);
}
