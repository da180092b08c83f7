// The quick-style and colour parts of a diagram (styleDef, colorsDef), both
// by style label: the style part makes a record per label the data model
// knows (its shape style), the colour part adds colour lists to the
// records that exist. Shape styles and colour lists are kept as captured
// trees; their colours resolve against a theme when asked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xml_parser/XmlReader.h"

class DgmDataModel;
class DmlTheme;
class DocxDrawingCapture;
struct DocxDrawingNode;

struct DgmColorList {
  std::unique_ptr<DocxDrawingNode> node;  // the list element; its children are colours
  uint8_t hueDirection = 0;  // 0 none, 1 ccw, 2 cw
  uint8_t method = 2;        // 0 repeat, 1 cycle, 2 span

  DgmColorList();
  ~DgmColorList();
  DgmColorList(DgmColorList&&) noexcept;
  DgmColorList& operator=(DgmColorList&&) noexcept;

  // The colour elements of the list (hslClr, prstClr, schemeClr, scrgbClr,
  // srgbClr, sysClr); other children do not count.
  size_t count() const;
  // The colour at `index` with its transforms; false when there is none or
  // it does not resolve.
  bool colour(size_t index, const DmlTheme* theme, uint32_t* out) const;
};

struct DgmStyleLabel {
  enum List { kFill, kLine, kEffect, kTextFill, kTextLine, kTextEffect, kLists };

  int16_t id = -1;
  std::unique_ptr<DocxDrawingNode> style;  // lnRef, fillRef, effectRef, fontRef
  std::unique_ptr<DgmColorList> lists[kLists];

  DgmStyleLabel();
  ~DgmStyleLabel();
};

class DgmStyleDef : public XmlHandler {
 public:
  explicit DgmStyleDef(const DgmDataModel* model);
  ~DgmStyleDef() override;
  DgmStyleDef(const DgmStyleDef&) = delete;
  DgmStyleDef& operator=(const DgmStyleDef&) = delete;

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  DgmStyleLabel* findLabel(int32_t id) const;
  DgmStyleLabel* findLabelByName(const char* name) const;

  std::vector<std::unique_ptr<DgmStyleLabel>> m_labels;

  // The element callback of a label's children (shared with the colour
  // part's reader).
  void startLabelChild(XmlCallbackFrame* frame, DgmStyleLabel* label);
  void endCapture(XmlCallbackFrame* frame);

 private:
  const DgmDataModel* m_model;  // borrowed
  std::unique_ptr<DocxDrawingCapture> m_capture;
  std::unique_ptr<DocxDrawingNode>* m_slot = nullptr;
};

class DgmColorsDef : public XmlHandler {
 public:
  explicit DgmColorsDef(DgmStyleDef* styles) : m_styles(styles) {}

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

 private:
  DgmStyleDef* m_styles;  // borrowed
};
