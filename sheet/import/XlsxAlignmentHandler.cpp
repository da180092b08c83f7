/*
 * Copies the attributes of a cell format's alignment and protection elements into the
 * xlsCellFormat its owner is reading. install makes the handler on first use, binds it to the
 * frame and runs CallbackStartElement at once, so that the element in hand is read too. The target
 * is asked of the owner at each start, so one handler can serve one format after another.
 */
#include "sheet/import/XlsxAlignmentHandler.h"

#include <cstring>

#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/book/xlsCellFormat.h"

int32_t XlsxAlignmentHandler::CallbackStartElement(XmlCallbackFrame* f) {
  f->flags |= kXmlSkip;
  xlsCellFormat* xf = owner_ != nullptr ? owner_->alignmentTarget() : nullptr;
  if (xf == nullptr || f->element == nullptr) return 1;
  const char* local = XlsxLocalName(f->element->name);
  const char* const* a = f->element->attributes;
  if (std::strcmp(local, "alignment") == 0) {
    static const char* const kHorizontal[] = {"general", "left",    "center",           "right",
                                              "fill",    "justify", "centerContinuous", "distributed"};
    if (const char* h = XlsxFindAttr(a, "horizontal")) {
      for (uint16_t i = 0; i < 8; ++i) {
        if (std::strcmp(h, kHorizontal[i]) == 0) xf->hAlign = i;
      }
    }
    if (const char* v = XlsxFindAttr(a, "vertical")) {
      // A given value other than top or bottom becomes 1, while a missing attribute means bottom,
      // 2.
      xf->vAlign = std::strcmp(v, "top") == 0 ? 0 : std::strcmp(v, "bottom") == 0 ? 2 : 1;
    } else {
      xf->vAlign = 2;
    }
    // A deviation kept on purpose: wrapText="false" (LibreOffice) does not wrap.
    if (const char* w = XlsxFindAttr(a, "wrapText")) xf->wrap = XlsxReadBool(w) ? 1 : 0;
    const int32_t rotation = XlsxReadInt(XlsxFindAttr(a, "textRotation"));
    // A textRotation of 45 is kept, 200 becomes 0, and 255 passes as the one value above 180.
    xf->alignWord1 = static_cast<uint16_t>((rotation >= 0 && rotation <= 180) || rotation == 255 ? rotation : 0);
    const int32_t indent = XlsxReadInt(XlsxFindAttr(a, "indent"));
    xf->alignWord2 = static_cast<uint16_t>(indent >= 0 && indent <= 250 ? indent : 0);
    const int32_t order = XlsxReadInt(XlsxFindAttr(a, "readingOrder"));
    xf->alignWord3 = static_cast<uint16_t>(order == 1 || order == 2 ? order : 0);
  } else if (std::strcmp(local, "protection") == 0) {
    if (const char* l = XlsxFindAttr(a, "locked")) xf->locked = XlsxReadBool(l) ? 1 : 0;
    if (const char* h = XlsxFindAttr(a, "hidden")) xf->hidden = XlsxReadBool(h) ? 1 : 0;
  }
  return 1;
}

XlsxAlignmentHandler* XlsxAlignmentHandler::install(std::unique_ptr<XlsxAlignmentHandler>* slot,
                                                    XlsxAlignmentOwner* owner, XmlCallbackFrame* frame) {
  if (slot == nullptr) return nullptr;
  // A filled slot keeps its handler and the owner that was made with; the owner argument counts on
  // first use only.
  if (!*slot) *slot = std::make_unique<XlsxAlignmentHandler>(owner);
  XlsxAlignmentHandler* handler = slot->get();
  if (frame != nullptr) {
    frame->binding.handler = handler;
    frame->binding.user1 = 0;
    frame->binding.user2 = 0;
    handler->CallbackStartElement(frame);
  }
  return handler;
}
