// PptxTransition: a slide's p:transition as read from its node tree: the
// transition kind (the element inside, including the 2010 kinds such as
// p14:vortex), its direction, orientation and options, the advance settings
// and the duration. The page builder maps it to the show's effect id.
#pragma once

#include <cstdint>

class PptxXmlNode;

struct PptxTransition {
  // Kind codes; 0-27 are the binary format's transition types.
  enum Kind : int32_t {
    kNone = -1,
    kCut = 0,
    kRandom = 1,
    kBlinds = 2,
    kChecker = 3,
    kCover = 4,
    kDissolve = 5,
    kFade = 6,
    kPull = 7,
    kRandomBar = 8,
    kStrips = 9,
    kWipe = 10,
    kZoom = 11,
    kSplit = 13,
    kDiamond = 17,
    kPlus = 18,
    kWedge = 19,
    kPush = 20,
    kComb = 21,
    kNewsflash = 22,
    kWheel = 26,
    kCircle = 27,
    kReveal = 28,
    kFlash = 29,
    kRipple = 30,
    kHoneycomb = 31,
    kGlitter = 32,
    kVortex = 33,
    kShred = 34,
    kSwitch = 35,
    kFlip = 36,
    kGallery = 37,
    kPrism = 38,
    kDoors = 39,
    kWarp = 40,
    kPan = 41,
    kFerris = 42,
    kConveyor = 43,
    kWindow = 44,
    kFlythrough = 45,
    kWheelReverse = 46,
    kFallOver = 47,
    kDrape = 48,
    kCurtains = 49,
    kWind = 50,
    kPrestige = 51,
    kFracture = 52,
    kCrush = 53,
    kPeelOff = 54,
    kPageCurlDouble = 55,
    kPageCurlSingle = 56,
    kAirplane = 57,
    kOrigami = 58
  };
  // Directions and orientations.
  enum Direction : int32_t {
    kIn = 1,
    kOut = 2,
    kDown = 3,
    kLeft = 4,
    kRight = 5,
    kUp = 6,
    kLeftDown = 7,
    kLeftUp = 8,
    kRightDown = 9,
    kRightUp = 10,
    kOrientHorz = 11,
    kOrientVert = 12,
    kVert = 13,
    kHorz = 14
  };

  int32_t kind = kNone;
  int32_t speed = 2;  // 0 slow, 1 medium, 2 fast
  int32_t direction = 0;
  int32_t orientation = 0;
  uint8_t throughBlack = 0;
  uint8_t advanceOnClick = 1;
  uint8_t hasSound = 0;
  int32_t advanceAfter = 0;  // ms
  int32_t spokes = 0;
  int32_t hasAdvanceAfter = 0;
  int32_t duration = 0;  // ms; 0: from the speed
  int32_t pattern = 0;   // 1 diamond (glitter), 2 hexagon, 3 strips (shred), 4 rectangle
  uint8_t isInverted = 0, isContent = 0, hasBounce = 0, invX = 0, invY = 0;

  // Reads a p:transition element: its attributes, then each child's name
  // and attributes (children's own content is not read).
  void read(const PptxXmlNode* transition);
  void readChild(const PptxXmlNode* child);
  void readPresetTransition(const PptxXmlNode* prstTrans);

  // The leading decimal number of an attribute value (optional sign),
  // saturated to 32 bits; 0 without digits.
  static int32_t decimal(const char* value);
};
