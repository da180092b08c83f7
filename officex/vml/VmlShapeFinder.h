// Lookups over a legacy VML drawing part for the importers that do not
// convert its shapes (sheet comments, form controls, OLE previews):
//
// VmlShapeFinder looks for one shape by its id (`id` or `o:spid`) and keeps
// the relationship id of its picture, its position and size (points, as its
// own `style` writes them) and the cell anchor of its x:ClientData.
// VmlShapeCollector keeps every shape of the part with its id, picture and
// position. Both are handlers of the part's parse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xml_parser/XmlReader.h"

class VmlShapeFinder : public XmlHandler {
 public:
  explicit VmlShapeFinder(std::string wantedId) : m_wanted(std::move(wantedId)) {}

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // Whether the wanted shape was met.
  bool found() const { return m_found; }

  std::string m_relationshipId;  // empty: the shape or its picture was not found
  double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  // The cell anchor: columns and rows, offsets (16 bits).
  int32_t m_firstColumn = 0, m_lastColumn = 0, m_firstRow = 0, m_lastRow = 0;
  uint16_t m_topOffset = 0, m_leftOffset = 0, m_bottomOffset = 0, m_rightOffset = 0;

 private:
  void readAnchor(const char* text);

  std::string m_wanted;
  bool m_found = false;
};

struct VmlShapeEntry {
  std::string id;
  std::string relationshipId;  // of its v:imagedata
  double left = 0, top = 0, width = 0, height = 0;  // points
};

class VmlShapeCollector : public XmlHandler {
 public:
  static constexpr size_t kMaxShapes = 65536;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;

  std::vector<std::unique_ptr<VmlShapeEntry>> m_entries;
};

// The value of one property of a VML `style` in points: `name` exactly
// ("margin-left"), or, with `marginToo`, also "margin-" + name. A value in
// points is read as written, other units are converted; 0 when missing.
double VmlStylePoints(const char* style, const char* name, bool marginToo);
