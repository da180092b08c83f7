// The host's format panel reads the selected drawing object's formatting one
// group at a time: each query hands one record to the document's own
// reader (the sheet frame for a workbook, the document viewer for text and
// slide documents) and answers 1 when the record was filled, else 0.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"
#include "graphics/shape/KrFrameFormatRecords.h"

// The word-processor and slide side of the queries: the first selected
// frame's formats, the view's cropping mode (1 while a picture's crop is
// edited) and the shades of the selected frames that have a shape format.
int32_t ViewerGetFrameFormat(const KrFrameFormatRequest& request);
int32_t ViewerGetFrameCroppingMode();
int32_t ViewerGetGradientDrawColorInfo(int32_t bright, uint32_t colour, uint32_t* c1, uint32_t* c2, uint32_t* c3);

KR_BEGIN_C
KR_EXPORT_ATTR int32_t KrGetFrameQuickStyle_Editor(KR_FRAME_FORMAT_QUICK_STYLE* record);
KR_EXPORT_ATTR int32_t KrGetFrameFill_Editor(KR_FRAME_FORMAT_FILL* record);
KR_EXPORT_ATTR int32_t KrGetFrameLineColor_Editor(KR_FRAME_FORMAT_LINE_COLOR* record);
KR_EXPORT_ATTR int32_t KrGetFrameLineStyle_Editor(KR_FRAME_FORMAT_LINE_STYLE* record);
KR_EXPORT_ATTR int32_t KrGetFrameShadow_Editor(KR_FRAME_FORMAT_SHADOW* record);
KR_EXPORT_ATTR int32_t KrGetFrameReflection_Editor(KR_FRAME_FORMAT_REFLECTION* record);
KR_EXPORT_ATTR int32_t KrGetFrameGlow_Editor(KR_FRAME_FORMAT_GLOW* record);
KR_EXPORT_ATTR int32_t KrGetFrameSoftEdge_Editor(KR_FRAME_FORMAT_SOFTEDGE* record);
KR_EXPORT_ATTR int32_t KrGetFrame3DFormat_Editor(KR_FRAME_FORMAT_3D_FORMAT* record);
KR_EXPORT_ATTR int32_t KrGetFrame3DRotation_Editor(KR_FRAME_FORMAT_3D_ROATION* record);
KR_EXPORT_ATTR int32_t KrGetFramePictureCorrection_Editor(KR_FRAME_FORMAT_PICTURE_CORRECTION* record);
KR_EXPORT_ATTR int32_t KrGetFramePictureColor_Editor(KR_FRAME_FORMAT_PICTURE_COLOR* record);
KR_EXPORT_ATTR int32_t KrGetFrameArtisticEffect_Editor(int32_t* record);
KR_EXPORT_ATTR int32_t KrGetFrameCropping_Editor(KR_FRAME_FORMAT_CROPPING* record);
KR_EXPORT_ATTR int32_t KrGetFrameSize_Editor(KR_FRAME_FORMAT_SIZE* record);
KR_EXPORT_ATTR int32_t KrGetFrameLocation_Editor(KR_FRAME_FORMAT_LOCATION* record);
KR_EXPORT_ATTR int32_t KrGetFrameTextBox_Editor(int32_t* record);
// The picture cropping mode of the selected object (1 on, else 0).
KR_EXPORT_ATTR int32_t KrGetFrameCroppingMode_Editor(void);
// Three lighter (bright) or darker shades of a colour for the gradient
// swatches of the selected object: 1 with the shades, else 0.
KR_EXPORT_ATTR int32_t B_GetGradientDrawColorInfo(int32_t bright, uint32_t colour, uint32_t* c1, uint32_t* c2,
                                                  uint32_t* c3);
KR_END_C
