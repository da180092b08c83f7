// Fixture for the model's leaf records: a started engine heap (KrTestHeap,
// which also checks that every heap byte is given back) and a current
// word-processor document whose pools the cells use. Helpers build lines of
// cells and frames with text.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "common/KrTestHeap.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"

class KwpModelTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_doc = new KwpDoc();
    ASSERT_EQ(KwpDoc::current(), m_doc);
  }
  void TearDown() override {
    delete m_doc;
    m_doc = nullptr;
    KrTestHeap::TearDown();
  }

  KwpDoc* doc() { return m_doc; }
  KwpCharPropsPool& charPool() { return m_doc->m_charProps; }
  KwpParaPropsPool& paraPool() { return m_doc->m_paraProps; }

  // A line of text cells with the given record index; paraPos 1 first of
  // paragraph, 2 last, 3 both.
  static KwpLine* makeLine(const char* text, uint16_t prop = 0, int paraPos = 3) {
    KwpLine* line = new KwpLine();
    int32_t n = static_cast<int32_t>(std::strlen(text));
    KwpItemList* cells = new KwpItemList(n);
    for (int32_t i = 0; i < n; ++i) {
      cells->cellAt(i)->propIndex = prop;
      cells->cellAt(i)->code = static_cast<uint8_t>(text[i]);
    }
    line->setCells(cells);
    line->setFlag(kKwpLineParaPos, paraPos);
    return line;
  }

 public:
  // The text of a line, for readable comparisons.
  static std::string textOf(const KwpLine* line) {
    std::string s;
    for (int32_t i = 0; line != nullptr && i < line->getCount(); ++i) {
      s += static_cast<char>(line->getAt(i)->code);
    }
    return s;
  }

 protected:
  // A frame of the type with its content; lines given are appended.
  static KwpFrame* makeFrame(uint8_t type, std::initializer_list<KwpLine*> lines = {}) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = type;
    f->setContent(f->createContent(type));
    for (KwpLine* l : lines) f->linkedText()->append(l);
    return f;
  }

 private:
  KwpDoc* m_doc = nullptr;
};
