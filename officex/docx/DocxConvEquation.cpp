// Equations in the converter: an m:oMathPara or a bare m:oMath of a
// paragraph is read into an equation object, which becomes an equation
// frame inline in the paragraph's text.
#include <algorithm>
#include <new>

#include "equation/OmmlEquation.h"
#include "kwp/model/frames/EquationFrameContent.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "officex/docx/DocxConv.h"

void DocxConv::beginEquation(XmlCallbackFrame* frame) {
  // Hidden text shows no equation either; one still open (an unfinished
  // element) is dropped.
  m_equation.reset(new (std::nothrow) OmmlEquation(15));
  // Its runs take the paragraph's text size unless they give their own.
  resolveParagraph();
  if (m_equation != nullptr && m_paraBase.size > 0) m_equation->setDefaultSize(m_paraBase.size / 20);
  if (m_equation != nullptr) m_equation->setHostTextWidth(sectionTextWidth());
  if (m_equation == nullptr || m_equation->startElement(frame) == 0) {
    m_equation.reset();
    frame->flags |= kXmlSkip;
  }
}

void DocxConv::placeEquation() {
  std::unique_ptr<OmmlEquation> eq = std::move(m_equation);
  if (eq == nullptr || eq->root() == nullptr) return;
  if (m_runProps != nullptr && m_runProps->hidden()) return;
  const int32_t width = eq->width();
  const int32_t height = eq->height();
  if (width <= 0 || height <= 0) return;
  const bool hasParagraph = eq->hasParagraph();
  const int32_t justification = eq->justification();
  const int32_t position = eq->position();
  KwpPage* page = currentPage();
  if (page == nullptr) return;
  KwpFrame* f = m_doc->createFrame(kKwpFrameEquation);
  if (f == nullptr) return;
  f->m_rect = KrRect(0, 0, width > 31680 ? 31680 : width, height > 31680 ? 31680 : height);
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x20);  // from a DOCX file
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);  // inline
  f->setContent(new EquationFrameContent(eq.release()));
  f->ensureStamp();
  if (m_headerMode && m_noteKind == 0) {
    m_doc->m_extraFrames.insertByOrder(f, kKwpOrderAppend);
  } else {
    m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  }
  if (f->m_nId <= 0 || f->m_nId > 0xFFFF) return;  // no cell can name it
  // The equation stands raised or lowered as its runs say.
  uint16_t props = runIndex();
  if (position != 0) {
    KwpCharProps cp = KwpChar::recordIn(&m_doc->m_charProps, props);
    cp.signedAttr = static_cast<int16_t>(std::clamp<int64_t>(int64_t{position} * 10, -31680, 31680));
    props = m_doc->m_charProps.findOrAdd(cp);
  }
  KwpChar anchor;
  anchor.set(static_cast<uint16_t>(f->m_nId), props, kKwpCharObject, 0);
  m_cells.push_back(anchor);
  m_filled += height;
  if (hasParagraph) {
    // An equation paragraph takes its own justification: centred unless it
    // says left or right.
    KwpParaProps pp = m_paraRecord;
    const uint8_t align = justification == 2 ? 0 : justification == 3 ? 1 : 2;
    pp.align = static_cast<uint8_t>((pp.align & 0xF0) | align);
    const int32_t index = m_doc->m_paraProps.findOrAdd(pp);
    if (index >= 0) {
      m_paraRecord = pp;
      m_paraIndex = index;
    }
  }
}
