/*
 * Answers the host's graphic-attribute query by document class: class 2 goes to the workbook's
 * frame, classes 1 and 3 to the word-processor document, and any other class gets 0.
 */
#include "viewer/kwp/PaintKwpGrapAttr.h"

#include "common/context/KibTry.h"
#include "kwp/model/document/KwpDoc.h"
#include "sheet/frame/xlsFrame.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

int32_t GetGrapAttrInfo_KWP(KrGrapAttrInfo* record, int32_t kindOnly) {
  return KwpFillGrapAttrInfo(KwpDoc::current(), record, kindOnly != 0);
}

int32_t SheetGetGraphicAttrInfo(KrGrapAttrInfo* record, int32_t kindOnly) {
  xlsFrame* frame = KrGetEditDocument();
  return frame != nullptr ? frame->getGraphicAttributes(record, kindOnly != 0) : 0;
}

KR_EXPORT int32_t KrGetKWPGrapAttrInfo_Editor(KrGrapAttrInfo* record, int32_t kindOnly) {
  if (record == nullptr || !KrIsDocumentOpen()) return 0;
  const int32_t cls = KrGetDocumentClass(KrGetDocument());
  if (cls != 1 && cls != 2 && cls != 3) return 0;
  // Filled into a copy so that a raise halfway leaves the host's record alone.
  KrGrapAttrInfo work = *record;
  int32_t result = 0;
  if (KrWithRecoveryPoint([&] {
        result = cls == 2 ? SheetGetGraphicAttrInfo(&work, kindOnly) : GetGrapAttrInfo_KWP(&work, kindOnly);
      }) != 0)
    return 0;
  // Only a result of exactly 1 copies the work record back; any other answer is returned with the
  // host's record unchanged.
  if (result == 1) *record = work;
  return result;
}
