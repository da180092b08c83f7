// The 3-D and WordArt records a shape owns: the extruded body, how it is seen
// and lit, a perspective transform, and the text of a text-path shape. Plain
// values, copied field by field (the strings by shared reference).
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "graphics/shape/KrShapeHeap.h"

class ShapeExtrusion : public KrShapeHeapObject {
 public:
  virtual ~ShapeExtrusion() = default;
  void assign(const ShapeExtrusion& o) { *this = o; }

  double m_dSpecularity = 0.0;
  double m_dDiffusity = 1.0;
  int32_t m_nShininess = 5;
  int32_t m_nEdgeThickness = 12700;
  int32_t m_nForeDepth = 0;
  int32_t m_nBackDepth = 457200;
  int32_t m_nExtrudePlane = 0;
  int32_t m_nColor = 0;
  int32_t m_nColorMode = 0;
  uint8_t m_bFlag1 = 0;
  uint8_t m_bMetal = 0;
  uint8_t m_bFlag3 = 0;
  // Bit 8 on, 4 metallic, 2 use the colour, 1 light face; (bit << 16) given.
  uint32_t m_nFlags = 0x80000;
  int32_t m_nBevelBottomHeight = 0;
  int32_t m_nBevelBottomPreset = 0;
  int32_t m_nBevelBottomWidth = 0;
  int32_t m_nBevelTopHeight = 0;
  int32_t m_nBevelTopPreset = 0;
  int32_t m_nBevelTopWidth = 0;
  int32_t m_nZ = 0;
  int32_t m_nContourWidth = 0;
  int32_t m_nMaterial = 0;
  int32_t m_nContourColor = 0xFCFCFC;
  int32_t m_nExtrusionColor = 0xFCFCFC;
};

// The flag word that switches an extrusion on (on, and given).
constexpr uint32_t kExtrusionOn = 0x80008;

class ShapeExtrusionView : public KrShapeHeapObject {
 public:
  virtual ~ShapeExtrusionView() = default;
  void assign(const ShapeExtrusionView& o) { *this = o; }

  double m_dRotationY = 0.0;
  double m_dRotationX = 0.0;
  double m_dRotationZ = 0.0;
  int32_t m_nRotationAxisX = 100;
  int32_t m_nRotationAxisY = 0;
  int32_t m_nRotationAxisZ = 0;
  double m_dRotationAngle = 0.0;
  double m_dRotationCenterX = 0.0;
  double m_dRotationCenterY = 0.0;
  int32_t m_nRotationCenterZ = 0;
  int32_t m_nRenderMode = 0;
  double m_dTolerance = 60000.0 / 65536.0;
  int32_t m_nViewpointX = 1250000;
  int32_t m_nViewpointY = -1250000;
  int32_t m_nViewpointZ = 9000000;
  double m_dOriginX = 0.5;
  double m_dOriginY = -0.5;
  double m_dSkewAngle = -135.0;
  int32_t m_nSkewAmount = 50;
  double m_dAmbient = 20000.0 / 65536.0;
  int32_t m_nKeyLightX = 50000;
  int32_t m_nKeyLightY = 0;
  int32_t m_nKeyLightZ = 50000;
  double m_dKeyLightLevel = 76000.0 / 65536.0;
  int32_t m_nFillLightX = -50000;
  int32_t m_nFillLightY = 0;
  int32_t m_nFillLightZ = 50000;
  double m_dFillLightLevel = 76000.0 / 65536.0;
  uint8_t m_bConstrainRotation = 1;
  uint8_t m_bRotationCenterAuto = 0;
  uint8_t m_bParallel = 1;
  uint8_t m_bKeyHarsh = 1;
  // Bit 4 parallel, with its given bit 0x40000.
  uint32_t m_nStyleFlags = 0x40004;
  int32_t m_nLightDirection = 6;
  int32_t m_nLightRig = 26;
  double m_dLightRotX = 0.0;
  double m_dLightRotY = 0.0;
  double m_dLightRotZ = 0.0;
  int32_t m_nFieldOfView = 0;
  int32_t m_nCamera = 0;
};

class ShapePerspective : public KrShapeHeapObject {
 public:
  virtual ~ShapePerspective() = default;

  int32_t m_nType = 1;
  double m_dOffsetX = 0.0;
  double m_dOffsetY = 0.0;
  double m_dScaleXToX = 1.0;
  double m_dScaleYToX = 0.0;
  double m_dScaleXToY = 0.0;
  double m_dScaleYToY = 1.0;
  double m_dPerspectiveX = 0.0;
  double m_dPerspectiveY = 0.0;
  int32_t m_nWeight = 256;
  double m_dOriginX = 0.5;
  double m_dOriginY = 0.5;
  uint8_t m_bFlags = 0;
};

class ShapeTextPath : public KrShapeHeapObject {
 public:
  virtual ~ShapeTextPath() = default;
  void assign(const ShapeTextPath& o) { *this = o; }

  KrString m_strText;
  KrString m_strText2;
  int32_t m_nAlign = 0;
  int32_t m_nSize = 36;
  uint8_t m_bBold = 0;
  uint8_t m_bItalic = 0;
  uint8_t m_bUnderline = 0;
  uint8_t m_bStrike = 0;
  uint8_t m_bVertical = 0;
  // The shape's box is the bounding box of the turned text (as Word 97
  // files store turned WordArt such as watermarks), not the text's own box.
  uint8_t m_bTurnedBounds = 0;
  int32_t m_nReserved1 = 0;
  int32_t m_nReserved2 = 0;
  int32_t m_nColor = -1;
};

// Bevel profiles 1..12 and materials 1..15 by their DrawingML names (bevel:
// unknown names read as 3, circle; material: 0); camera presets 1..62 and
// light rigs 1..27 likewise (unknown 0).
int32_t ShapeBevelFromName(const char* name);
int32_t ShapeMaterialFromName(const char* name);
int32_t ShapeCameraFromName(const char* name);
int32_t ShapeLightRigFromName(const char* name);
