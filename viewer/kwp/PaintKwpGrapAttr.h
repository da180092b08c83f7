// The host's graphic-attribute query of word-processor documents, slides
// and workbooks: the line, fill, kind, transform and permissions of the
// selection.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"
#include "kwp/model/frames/KwpFrameStyles.h"

// Fills the record (see KrGrapAttrInfo); with kindOnly the line, fill,
// picture and transform fields stay as the host set them. 1 when filled; 0
// without a word-processor document or record, the record untouched.
int32_t GetGrapAttrInfo_KWP(KrGrapAttrInfo* record, int32_t kindOnly);

// The same for the workbook on view (xlsFrame::getGraphicAttributes, with
// kindOnly its detail skipped); 0 without one.
int32_t SheetGetGraphicAttrInfo(KrGrapAttrInfo* record, int32_t kindOnly);

KR_BEGIN_C
KR_EXPORT_ATTR int32_t KrGetKWPGrapAttrInfo_Editor(KrGrapAttrInfo* record, int32_t kindOnly);
KR_END_C
