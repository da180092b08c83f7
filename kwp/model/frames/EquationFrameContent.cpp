/*
 * Holds at most one equation, deleted with the content or when another replaces it; lookups from a
 * frame check the frame's type before they cast its content.
 */
#include "kwp/model/frames/EquationFrameContent.h"

#include "equation/OmmlEquation.h"
#include "kwp/model/frames/KwpFrame.h"

EquationFrameContent::~EquationFrameContent() { delete m_pEquation; }

EquationFrameContent* EquationFrameContent::ofFrame(const KwpFrame* frame) {
  if (frame == nullptr || frame->m_nType != kKwpFrameEquation) return nullptr;
  return static_cast<EquationFrameContent*>(frame->content());
}

OmmlEquation* EquationFrameContent::equationOf(const KwpFrame* frame) {
  EquationFrameContent* c = ofFrame(frame);
  return c != nullptr ? c->m_pEquation : nullptr;
}

void EquationFrameContent::setEquation(OmmlEquation* equation) {
  // Setting the equation already held must do nothing: deleting it first would leave m_pEquation
  // pointing at freed memory.
  if (equation == m_pEquation) return;
  delete m_pEquation;
  m_pEquation = equation;
}

EquationFrameContent* EquationFrameContent::clone() const {
  auto* copy = new EquationFrameContent();
  if (m_pEquation != nullptr) copy->m_pEquation = m_pEquation->clone();
  return copy;
}

void EquationFrameContent::draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) {
  if (m_pEquation != nullptr) m_pEquation->draw(painter, device, rect);
}
