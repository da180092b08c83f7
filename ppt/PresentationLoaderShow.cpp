// The page builder's slide-show half: a slide's transition as the show's
// effect id and duration, from a PPTX p:transition or a binary slide's
// show information.
#include "ppt/PresentationLoader.h"
#include "ppt/pptx/PptxTransition.h"

namespace {

using T = PptxTransition;

// Picks by direction among down, right, up and every other direction.
int32_t byDRU(int32_t dir, int32_t d, int32_t r, int32_t u, int32_t other) {
  // Corners, an unset direction and left itself end in `other`, so no direction is refused: a wipe
  // from kLeft gets 7 through this fallback.
  return dir == T::kDown ? d : dir == T::kRight ? r : dir == T::kUp ? u : other;
}
// The same with left as its own case.
int32_t byDLRU(int32_t dir, int32_t d, int32_t l, int32_t r, int32_t u, int32_t other) {
  // The callers below pass the left id again as `other`, so a direction that is none of the four
  // sides plays as left.
  return dir == T::kLeft ? l : byDRU(dir, d, r, u, other);
}
// Cover and pull: the four sides and the four corners.
int32_t byEight(int32_t dir, const int32_t (&ids)[8]) {
  // ids: d, else (l), r, u, ld, lu, rd, ru
  switch (dir) {
    // The ids follow the order in the comment above, not the order of these cases. Slot 1 belongs
    // to left and also takes each direction not listed, so cover with kRightUp gives ids[7] = 49
    // and an unset direction gives 43.
    case T::kDown:
      return ids[0];
    case T::kRight:
      return ids[2];
    case T::kUp:
      return ids[3];
    case T::kLeftDown:
      return ids[4];
    case T::kLeftUp:
      return ids[5];
    case T::kRightDown:
      return ids[6];
    case T::kRightUp:
      return ids[7];
    default:
      return ids[1];
  }
}

}  // namespace

// Maps kind plus options to one flat effect number. pptTransitionEffect returns numbers from the
// same set for binary slides, so a number changed here has to change there too. A kind without a
// case gives 0.
int32_t PresentationLoader::transitionEffect(const PptxTransition& t) {
  const int32_t dir = t.direction;
  const bool vert = dir == T::kVert;
  switch (t.kind) {
    case T::kCut:
      return t.throughBlack ? 4 : 3;
    case T::kRandom:
      return 58;
    case T::kBlinds:
      return vert ? 51 : 50;
    case T::kChecker:
      return vert ? 53 : 52;
    case T::kCover:
      return byEight(dir, {42, 43, 44, 45, 46, 47, 48, 49});
    case T::kDissolve:
      return 5;
    case T::kFade:
      return t.throughBlack ? 2 : 1;
    case T::kPull:
      return byEight(dir, {11, 12, 13, 14, 15, 16, 17, 18});
    case T::kRandomBar:
      return vert ? 57 : 56;
    case T::kStrips:
      // Left-up has no test of its own: it shares 31 with each direction that is not one of the
      // three named corners.
      return dir == T::kLeftDown ? 30 : dir == T::kRightDown ? 32 : dir == T::kRightUp ? 33 : 31;
    case T::kWipe:
      return byDRU(dir, 6, 8, 9, 7);
    case T::kZoom:
      return dir == T::kIn ? 19 : 20;
    case T::kSplit:
      // Orientation picks the pair and direction the member. Only kIn is tested, so a missing
      // direction counts as out: vertical gives 29, otherwise 27.
      if (t.orientation == T::kOrientVert) return dir == T::kIn ? 28 : 29;
      return dir == T::kIn ? 26 : 27;
    case T::kDiamond:
      return 35;
    case T::kPlus:
      return 36;
    case T::kWedge:
      return 10;
    case T::kPush:
      return byDRU(dir, 38, 40, 41, 39);
    case T::kComb:
      return vert ? 55 : 54;
    case T::kNewsflash:
      return 37;
    case T::kWheel:
      // Only 1, 2, 3 and 8 spokes have ids of their own. Four spokes and any other count share 24,
      // so 5 spokes also play as 24.
      return t.spokes == 1 ? 21 : t.spokes == 2 ? 22 : t.spokes == 3 ? 23 : t.spokes == 8 ? 25 : 24;
    case T::kCircle:
      return 34;
    case T::kReveal:
      if (t.throughBlack) return dir == T::kRight ? 61 : 62;
      return dir == T::kRight ? 59 : 60;
    case T::kFlash:
      return 63;
    case T::kRipple:
      return dir == T::kLeftDown    ? 68
             : dir == T::kLeftUp    ? 66
             : dir == T::kRightDown ? 67
             : dir == T::kRightUp   ? 65
                                    : 64;
    case T::kHoneycomb:
      return 69;
    case T::kGlitter:
      // Pattern 2 uses the block 70 to 73, every other pattern the block 74 to 77.
      if (t.pattern == 2) return byDLRU(dir, 73, 70, 72, 71, 70);
      return byDLRU(dir, 75, 76, 74, 77, 76);
    case T::kVortex:
      return byDLRU(dir, 80, 79, 78, 81, 79);
    case T::kShred:
      if (t.pattern == 3) return dir == T::kOut ? 83 : 82;
      return dir == T::kOut ? 85 : 84;
    case T::kSwitch:
      return dir == T::kRight ? 87 : 86;
    case T::kFlip:
      return dir == T::kRight ? 89 : 88;
    case T::kGallery:
      return dir == T::kRight ? 90 : 91;
    case T::kPrism:
      // The test for both flags has to come first. With isInverted alone tested before it, an
      // inverted content prism would get 98 to 101 instead of 118 to 121.
      if (t.isInverted && t.isContent) return byDLRU(dir, 120, 119, 118, 121, 119);
      if (t.isInverted) return byDLRU(dir, 100, 99, 98, 101, 99);
      if (t.isContent) return byDLRU(dir, 114, 113, 112, 115, 113);
      return byDLRU(dir, 94, 93, 92, 95, 93);
    case T::kDoors:
      return vert ? 96 : 97;
    case T::kWarp:
      return dir == T::kIn ? 102 : 103;
    case T::kPan:
      return byDLRU(dir, 106, 105, 104, 107, 105);
    case T::kFerris:
      return dir == T::kRight ? 108 : 109;
    case T::kConveyor:
      return dir == T::kRight ? 110 : 111;
    case T::kWindow:
      return vert ? 116 : 117;
    case T::kFlythrough:
      if (t.hasBounce) return dir == T::kOut ? 125 : 124;
      return dir == T::kOut ? 123 : 122;
    case T::kWheelReverse:
      return 126;
    case T::kFallOver:
      // A set invX takes the higher number of the pair here, but the lower one for wind, airplane
      // and origami. The order of each pair matters, so these cases can't be folded into one
      // formula.
      return t.invX ? 128 : 127;
    case T::kDrape:
      return t.invX ? 130 : 129;
    case T::kCurtains:
      return 131;
    case T::kWind:
      return t.invX ? 132 : 133;
    case T::kPrestige:
      return 134;
    case T::kFracture:
      return 135;
    case T::kCrush:
      return 136;
    case T::kPeelOff:
      return t.invX ? 138 : 137;
    case T::kPageCurlDouble:
      return t.invX ? 140 : 139;
    case T::kPageCurlSingle:
      return t.invX ? 142 : 141;
    case T::kAirplane:
      return t.invX ? 143 : 144;
    case T::kOrigami:
      return t.invX ? 145 : 146;
    default:
      return 0;
  }
}

int32_t PresentationLoader::transitionDuration(const PptxTransition& t) {
  // An explicit duration wins over the speed class. Zero or less counts as not given, and any
  // speed other than 1 or 2 takes the longest time, 1000.
  if (t.duration > 0) return t.duration;
  return t.speed == 1 ? 750 : t.speed == 2 ? 500 : 1000;
}

int32_t PresentationLoader::pptTransitionDuration(uint8_t speed) {
  // Each class is 250 shorter than its counterpart in transitionDuration (750, 500, 250 against
  // 1000, 750, 500), so the two can't share a table.
  return speed == 1 ? 500 : speed == 2 ? 250 : 750;
}

// The direction byte has a different meaning for each type: a side, a corner, an in or out flag, a
// black flag or a spoke count. It must therefore be read inside the case for its type.
int32_t PresentationLoader::pptTransitionEffect(uint8_t type, uint8_t dir) {
  // The direction byte of blinds counts 0 vertical, 1 horizontal; that of
  // the checkerboard, random bars and comb the other way round (0
  // horizontal, anything else vertical).
  const bool vertical = dir != 0;
  switch (type) {
    case 0:
      return dir != 0 ? 4 : 3;
    case 1:
      return 58;
    case 2:
      return dir == 1 ? 50 : 51;
    case 3:
      return vertical ? 53 : 52;
    case 4: {
      // The byte counts left, up, right, down, left-up, right-up, left-down, and the ids match
      // those byEight picks for cover. Byte 1 gives 45, the id of kUp there. From 7 on the answer
      // is 48, right-down, which also keeps the index inside the table.
      static const int32_t kCover[] = {43, 45, 44, 42, 47, 49, 46};
      return dir <= 6 ? kCover[dir] : 48;
    }
    case 5:
      return 5;
    case 6:
      // The same id as a p:transition fade through black; type 23 gives the plain fade.
      return 2;
    case 7: {
      static const int32_t kPull[] = {12, 14, 13, 11, 16, 18, 15};
      return dir <= 6 ? kPull[dir] : 17;
    }
    case 8:
      return vertical ? 57 : 56;
    case 9:
      // The corners use the numbers 4 to 6 as in cover, and every other byte means right-down. The
      // p:transition half falls back to left-up (31) instead.
      return dir == 4 ? 31 : dir == 5 ? 33 : dir == 6 ? 30 : 32;
    case 10:
      return dir == 0 ? 7 : dir == 1 ? 9 : dir == 2 ? 8 : 6;
    case 11:
      return dir != 0 ? 19 : 20;
    case 13:
      // Bytes 0 and 1 are the horizontal split out and in, 2 and anything above the vertical split
      // out and in, matching the ids of kSplit.
      return dir == 0 ? 27 : dir == 1 ? 26 : dir == 2 ? 29 : 28;
    case 17:
      return 35;
    case 18:
      return 36;
    case 19:
      return 10;
    case 20:
      return dir == 0 ? 39 : dir == 1 ? 41 : dir == 2 ? 40 : 38;
    case 21:
      return vertical ? 55 : 54;
    case 22:
      return 37;
    // The alpha fade of later versions plays as the plain fade.
    case 23:
      return 1;
    case 26:
      // Here the direction byte is the number of spokes. Anything but 1 to 4 plays as the
      // eight-spoke wheel, so 5 gives 25 here, while transitionEffect gives 24 for 5 spokes.
      return dir == 1 ? 21 : dir == 2 ? 22 : dir == 3 ? 23 : dir == 4 ? 24 : 25;
    case 27:
      return 34;
    default:
      return 0;
  }
}
