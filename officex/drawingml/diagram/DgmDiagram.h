// DgmDiagram: one diagram of a graphic frame, read from its four parts
// (data, layout, quick style, colours, in that order) and laid out into a
// flat list of ordinary DrawingML shapes. The shapes are kept as one shape
// tree of the form a saved diagram drawing has (dsp:spTree with dsp:sp
// members in EMU relative to the frame), so that whoever draws saved
// diagram drawings draws these the same way.
#pragma once

#include <cstdint>
#include <memory>

#include "officex/drawingml/diagram/DgmDataModel.h"
#include "officex/drawingml/diagram/DgmLayoutDef.h"
#include "officex/drawingml/diagram/DgmStyleDef.h"

class DmlTextMeasure;
class DmlTheme;
struct DocxDrawingNode;

class DgmDiagram {
 public:
  // The frame's extent in EMU (its offset does not move the shapes, which
  // are relative to the frame).
  DgmDiagram(int64_t widthEmu, int64_t heightEmu);
  ~DgmDiagram();
  DgmDiagram(const DgmDiagram&) = delete;
  DgmDiagram& operator=(const DgmDiagram&) = delete;

  // The handlers of the four parts (data first).
  DgmDataModel* data() { return &m_data; }
  DgmLayoutDef* layout() { return &m_layout; }
  DgmStyleDef* styles() { return &m_styles; }
  DgmColorsDef* colours() { return &m_colours; }

  // Lays the diagram out and builds its shapes: false when the layout is
  // not one the engine lays out (or the diagram is over a bound); no
  // shape is built then. `theme` resolves colours for the colour spans,
  // `measure` fits text (both borrowed, may be null).
  bool build(const DmlTheme* theme, DmlTextMeasure* measure);

  // The built shapes (null before a successful build).
  const DocxDrawingNode* shapes() const { return m_shapes.get(); }
  DocxDrawingNode* shapes() { return m_shapes.get(); }
  size_t shapeCount() const;

 private:
  DgmDataModel m_data;
  DgmLayoutDef m_layout;
  DgmStyleDef m_styles;
  DgmColorsDef m_colours;
  std::unique_ptr<DocxDrawingNode> m_shapes;
  bool m_built = false;
};

// Refits the box a layout gave a turned shape: a quarter turn exchanges
// width and height about the centre; other angles shrink the box (same
// centre and proportions) until the turned shape stays inside it.
void DgmFitRotatedBox(DgmRect* box, int32_t degrees);

// A colour of a style label's colour list for instance i of n (a copy of
// a list colour, or an sRGB colour mixed between the first two); null for
// an empty list.
std::unique_ptr<DocxDrawingNode> DgmColourFor(const DgmColorList* list, int32_t i, int32_t n, const DmlTheme* theme);
