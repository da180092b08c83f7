// The engine API's pen-data entries for word-processor and slide
// documents: the host's pen-drawing mode (bit 0: the lasso picks ink
// alone), whether ink exists, and whether the pen's marks are hidden.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// Stores the pen-drawing mode: 1, or 0 without a word-processor or slide
// document. Mode 0 also lets go of ink that leads the object selection.
KR_EXPORT_ATTR int32_t KrSetCorvaPenDrawMode(int32_t mode);
KR_EXPORT_ATTR int32_t KrGetCorvaPenDrawMode(void);
// 1 when the document holds ink (an ink frame or a group made of ink).
KR_EXPORT_ATTR int32_t KrExistCorvaPenDrawData(void);
// With the pen on: 1 while the pen's marks are hidden.
KR_EXPORT_ATTR int32_t KrIsHideModeForPenData(void);
// With the pen on: 1 when the document holds a pen drawing (a shape of the
// pen tool or of a free drawing), and 1 when one of them is new (not yet
// committed by the pen mode 23).
KR_EXPORT_ATTR int32_t KrIsPenData(void);
KR_EXPORT_ATTR int32_t KrIsNewPenData(void);
// With pen marking on, in a presentation: the strokes drawn during a slide
// show leave the document; 1 when any did, else 0. Another kind of document
// answers its class.
KR_EXPORT_ATTR int32_t KrDeletePenDataForSlideShow(int32_t page);
// With pen marking on, in a presentation: 1 when slide `page` holds strokes
// drawn during a slide show.
KR_EXPORT_ATTR int32_t KrIsPenDataForSlideShow(int32_t page);
// With the pen on, in a word-processor document or presentation: 1 when
// the document holds free-drawing ink; in a workbook, when a sheet holds an
// ink drawing.
KR_EXPORT_ATTR int32_t KrIsPenDataForFreeDraw(void);
// With the pen on, in a word-processor document or presentation: the ink of
// free drawing leaves the document; 1 when any did, else 0. Another kind of
// document answers its class.
KR_EXPORT_ATTR int32_t KrDeletePenDataForFreeDraw(void);
// Before the host changes the screen: the stroke in progress (free drawing
// or the pen tool) ends where it last was, as a release there. The
// release's answer (1 when it made a frame), 0 without a stroke or with the
// pen off.
KR_EXPORT_ATTR int32_t KrCommitPenDataForChangeScreen(void);
KR_END_C

class KrDocView;
// The body of KrCommitPenDataForChangeScreen for the document view.
int32_t CommitPenStroke_KWP(KrDocView* view);

// Before a save: with pen marking on during a slide show, the show's
// strokes are committed (no longer new).
void FinishSlidePen_KWP();
