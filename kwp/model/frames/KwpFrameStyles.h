// What the host's object panels read about the selection of a
// word-processor document: the graphic-attribute record and the codes it
// carries.
#pragma once

#include <cstddef>
#include <cstdint>

class KrFillFormat;
class KrLineFormat;
class KwpDoc;
class KwpFrame;

// The graphic-attribute record, little-endian 32-bit words (the host clears
// it and converts the two colours itself).
struct KrGrapAttrInfo {
  int32_t nFillColor;  // -1 without fill
  int32_t nGradient;   // gradient kind of the fill
  int32_t nBorderColor;
  int32_t nBorderWidth;  // 1 instead of 0 for a drawn line of width 0
  int32_t nBorderStyle;  // KwpHostBorderStyle
  int32_t nArrowType;    // KwpHostArrowBits
  int32_t nWidth;        // always 0
  int32_t nHeight;       // always 0
  int32_t nRate;         // always 0
  int32_t eObjectType;   // KwpHostObjectKind, 0 text, 2 cell range
  int32_t nBright;
  int32_t nContrast;
  int32_t nTransparency;
  int32_t nFurther;  // not read by the host
  int32_t bFlip;     // flipped vertically
  int32_t bMirror;   // mirrored horizontally
  int32_t nShadowStyle;
  int32_t nShapeStyle;
  int32_t nShapeType;
  int32_t nTableStyleID;
  int32_t nTableStyleOption;
  int32_t nUnused;
  int32_t nFrameByte;  // a signed frame byte, sign-extended
  int32_t nRotationState;
  int32_t bRotationAllowed;
  int32_t bReplacementAllowed;
  int32_t bHyperlinkAllowed;
  int32_t bMedia;  // 1 for picture and embedded-object frames holding media
};
static_assert(sizeof(KrGrapAttrInfo) == 112, "graphic-attribute record is 112 bytes");
static_assert(offsetof(KrGrapAttrInfo, eObjectType) == 36, "object kind at 36");
static_assert(offsetof(KrGrapAttrInfo, nTransparency) == 48, "transparency at 48");
static_assert(offsetof(KrGrapAttrInfo, nTableStyleID) == 76, "table style at 76");
static_assert(offsetof(KrGrapAttrInfo, nFrameByte) == 88, "frame byte at 88");
static_assert(offsetof(KrGrapAttrInfo, bHyperlinkAllowed) == 104, "hyperlink permission at 104");
static_assert(offsetof(KrGrapAttrInfo, bMedia) == 108, "media flag at 108");

// The selected-object record: what the host's editing screens show of one
// selected frame. Little-endian 32-bit words; lengths in millimetres are
// twips x 254 / 14400, rounded half away from zero.
constexpr int32_t kKrObjectInfoMaxAnimations = 10;
struct KrSelectedObjectInfo {
  int32_t nKind;        // object kind code (KwpObjectInfoKind), bit 12 from nOptions
  int32_t nFlags;       // KwpFrame::getFormatFlags
  int32_t nLeft, nTop, nRight, nBottom;  // on the screen; a line's two end points
  int32_t bStartGlued, bEndGlued;        // a line's ends glued to shapes
  int32_t nWidthMm, nHeightMm, nLeftMm, nTopMm;
  int32_t nRotation;    // 0 to 359
  int32_t nId;          // the frame id
  int32_t nLastHandle;  // the handle of the last handle hit test
  int32_t bMovable, bRotatable, bAcceptsPicture, bHasUserText;
  int32_t nAnchorLock;
  int32_t bPictureObject;  // a picture or embedded-object frame holding a picture
  int32_t nAnimationCount;
  uint8_t animationExits[12];  // per animation of the frame (up to 10): 1 for an exit
  uint32_t nOptions;           // the host's option bits, kept across fills
};
static_assert(sizeof(KrSelectedObjectInfo) == 104, "selected-object record is 104 bytes");
static_assert(offsetof(KrSelectedObjectInfo, nLeft) == 8, "rectangle at 8");
static_assert(offsetof(KrSelectedObjectInfo, nWidthMm) == 32, "sizes at 32");
static_assert(offsetof(KrSelectedObjectInfo, nRotation) == 48, "rotation at 48");
static_assert(offsetof(KrSelectedObjectInfo, bMovable) == 60, "permissions at 60");
static_assert(offsetof(KrSelectedObjectInfo, nAnimationCount) == 84, "animation count at 84");
static_assert(offsetof(KrSelectedObjectInfo, animationExits) == 88, "animation flags at 88");
static_assert(offsetof(KrSelectedObjectInfo, nOptions) == 100, "options at 100");

// The object kind of the selected-object record: 4 table, 9 line, 15 closed
// and 96 open polyline, 17 and 18 placeholders showing their content
// icons, 6 and 7 text, 10 and 19 groups, 8 chart, 19 ink, 13, 16, 14, 7 and
// 5 pictures, 6 anything else.
int32_t KwpObjectInfoKind(KwpFrame* frame);
// Twips to millimetres, rounded half away from zero.
int32_t KwpTwipsToMm(int64_t twips);

// The host's line style for a line word (style byte low, compound byte
// next): 0 without compound; else by the style byte.
int32_t KwpHostBorderStyle(uint32_t lineWord);
// Arrow bits: start kinds 1, 2-3, 4, 5 give 0x1, 0x2, 0x4, 0x8; end kinds
// the same shifted by four.
int32_t KwpHostArrowBits(int32_t startKind, int32_t endKind);
// The line and fill words of the record (line colour, width and style,
// fill colour or -1, gradient, arrow bits; the three size words 0).
void KwpPutLineAndFill(const KrLineFormat& line, const KrFillFormat& fill, KrGrapAttrInfo* record);
// The trailing words with nothing selected: nothing turnable, replaceable
// or media, hyperlinks allowed.
void KwpPutNothingSelected(KrGrapAttrInfo* record);
// 1 for a line frame, or a text box whose shape is a line or connector.
bool KwpIsShapeFrame(const KwpFrame* frame);
// The host's object kind of a selected frame (4 table, 9 drawing shape,
// 7 text, 8 chart, 5 embedded object, 15/96 picture, 19 marked group,
// 6 other).
int32_t KwpHostObjectKind(KwpFrame* frame);
// Fills the record for the document's selection; kindOnly leaves the line,
// fill, picture and transform fields alone. 0 without document, else 1.
int32_t KwpFillGrapAttrInfo(KwpDoc* doc, KrGrapAttrInfo* record, bool kindOnly);
