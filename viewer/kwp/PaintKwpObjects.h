// The object commands and object questions of word-processor documents
// and slides: the stacking order of the selection and the host's record of
// the selected object's place.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

struct KrDocView;

// Stacking orders of the shape command 297 (its first 16-bit field).
enum : int32_t {
  kKrObjectOrderFront = 0,
  kKrObjectOrderBack = 1,
  kKrObjectOrderForward = 2,
  kKrObjectOrderBackward = 3,
};

// The selected objects restacked; 1 when the order changed (the screen is
// brought up to date), 0 otherwise.
int32_t SetObjectOrder_KWP(KrDocView* view, int32_t order);

// The drawing tool of the next drag or clicks (2 text box, 3 the preset
// shape shapeKind, 4 line, 5 and 6 box, 7 ellipse, 8, 9 and 11 polyline, 10
// connector, 12 arc): 1 when it was picked, 0 for another value or a
// document that may not be edited. A shapeKind of 0 keeps the last one.
int32_t ArmDrawingTool_KWP(KrDocView* view, int32_t tool, int32_t shapeKind = 0);

// The picture file at the path put into the text at the caret (the host's
// picture insertion): at its pixel size, fitted into the text area, then
// selected, as one undo step; with no caret it floats over the page on the
// screen. 1 when it was placed (the screen is brought up to date), 0 for a
// file that is no picture, a document that may not be edited or no place.
int32_t InsertPictureFile_KWP(KrDocView* view, const char* path);

// Crops the one selected picture by percents of its size from each side
// (KwpView::cropPicture), as one undo step; 1 when it changed (the screen
// is brought up to date), 0 otherwise.
int32_t CropSelectedPicture_KWP(KrDocView* view, int32_t left, int32_t top, int32_t right, int32_t bottom);
KR_EXPORT int32_t KrCropSelectedPicture_Editor(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The picture crop mode of the last selected picture: mode 1 enters it
// (the picture's handles then move the crop's edges), 2 commits the crop
// (one undo step) and leaves it, 0 leaves it without a change. 1 when the
// mode changed (the screen is brought up to date), 0 otherwise.
enum : int32_t { kKrCropModeCancel = 0, kKrCropModeOn = 1, kKrCropModeCommit = 2 };
int32_t SetPictureCropMode_KWP(KrDocView* view, int32_t mode);
KR_EXPORT int32_t KrSetPictureCropMode_Editor(int32_t mode);

// The selected-object record (KrSelectedObjectInfo, 104 bytes, kwp/model/frames/KwpFrameStyles.h)
// of the first selected object into record, kept as the document's record
// too; 1, or 0 (the record zeroed) without a selected object.
KR_EXPORT int32_t KrGetSelectedObjectInfo_Editor(uint8_t* record);

// The screen point of adjustment handle index (1 to 8) of the first
// selected object's preset shape into point[0], point[1]; 1, or 0 (point
// zeroed) when it has no such handle.
KR_EXPORT int32_t KrGetAdjustHandlePoint_Editor(int32_t index, int32_t* point);

// The host's shape-style command (294): with mask bit 0x4000 the selected
// frames take quick style shapeStyle (KwpFrame::applyShapeStyle), with
// 0x2000 the shadow preset shadowStyle (0 none). 1 when a frame changed
// (the screen is brought up to date), 0 otherwise.
enum : uint32_t { kKrShadowStyleMask = 0x2000, kKrShapeStyleMask = 0x4000 };
int32_t SetShapeStyle_KWP(KrDocView* view, uint32_t mask, int32_t shapeStyle, int32_t shadowStyle);

// The selected-object record, 32-bit words (the host clears it first):
//  0 selected objects (0: none, the rest stays 0)
//  1 page number of the first selected object
//  2-5 its rectangle in twips on the page (left, top, right, bottom)
//  6 rotation in degrees (0 to 359); 7 flips: bit 0 horizontal, bit 1 vertical
//  8 frames of its page below it in the stacking order; 9 floating frames on the page
//  10 placement: bit 0 behind the text, bit 1 in line with the text
//  11-14 its unrotated rectangle on the screen (pixels)
//  15-16 the screen point of its turning handle before rotation
//  17 its frame type
//  18-21 its page's rectangle on the screen (pixels)
constexpr int32_t kKrObjectRecordWords = 22;
int32_t GetSelectedObject_KWP(int32_t* record);
KR_EXPORT int32_t KrGetSelectedObject_Editor(int32_t* record);
