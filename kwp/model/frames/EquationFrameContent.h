// EquationFrameContent: what an equation frame (type 29) holds. It owns the
// equation object its reader gives it (none at first) and passes a drawing
// request on to it; copying a frame copies the equation.
#pragma once

#include "kwp/base/KwpObject.h"

class KrPainter;
class KwpFrame;
class OmmlEquation;
struct KrRect;
struct MathDevice;

class EquationFrameContent : public KwpObject {
 public:
  EquationFrameContent() = default;
  // Takes the equation (may be null).
  explicit EquationFrameContent(OmmlEquation* equation) : m_pEquation(equation) {}
  ~EquationFrameContent() override;
  EquationFrameContent(const EquationFrameContent&) = delete;
  EquationFrameContent& operator=(const EquationFrameContent&) = delete;

  // The content of an equation frame, else null.
  static EquationFrameContent* ofFrame(const KwpFrame* frame);
  // The equation of an equation frame, else null.
  static OmmlEquation* equationOf(const KwpFrame* frame);

  OmmlEquation* equation() const { return m_pEquation; }
  // Takes the equation; the one held before is deleted.
  void setEquation(OmmlEquation* equation);
  // A content of its own with a copy of the equation (an equation that
  // cannot be copied leaves the copy without one).
  EquationFrameContent* clone() const;
  // Draws the equation into the rectangle; nothing without one.
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect);

 private:
  OmmlEquation* m_pEquation = nullptr;  // owned
};
