// Fixture for the document tests: a started engine heap (KrTestHeap checks
// that every heap byte is given back), a screen size, an environment and a
// current document. Helpers build lines of cells and frames with text.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "common/KrTestHeap.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"

class KwpDocTestBase : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    context()->m_nCurScreenWidth = 800;
    context()->m_nCurScreenHeight = 600;
    m_env = new KwpEnvState();
    context()->m_pEnvState = m_env;
    m_doc = new KwpDoc();
    ASSERT_EQ(KwpDoc::current(), m_doc);
  }
  void TearDown() override {
    delete m_doc;
    context()->m_pEnvState = nullptr;
    delete m_env;
    KrTestHeap::TearDown();
  }

  KwpDoc* doc() { return m_doc; }
  KwpEnvState* env() { return m_env; }

  static KwpLine* makeLine(const char* text, uint16_t prop = 0) {
    KwpLine* line = new KwpLine();
    int32_t n = static_cast<int32_t>(std::strlen(text));
    KwpItemList* cells = new KwpItemList(n);
    for (int32_t i = 0; i < n; ++i) {
      cells->cellAt(i)->propIndex = prop;
      cells->cellAt(i)->code = static_cast<uint8_t>(text[i]);
    }
    line->setCells(cells);
    line->setFlag(kKwpLineParaPos, 3);
    return line;
  }

  static std::string textOf(const KwpLine* line) {
    std::string s;
    for (int32_t i = 0; line != nullptr && i < line->getCount(); ++i) {
      s += static_cast<char>(line->getAt(i)->code);
    }
    return s;
  }

  // A frame of the type with its content, an id from the document and the
  // lines given.
  KwpFrame* makeFrame(uint8_t type, std::initializer_list<KwpLine*> lines = {}) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = type;
    f->setContent(f->createContent(type));
    f->setId(m_doc->issueFrameId(), 0);
    for (KwpLine* l : lines) f->linkedText()->append(l);
    return f;
  }

 private:
  KwpEnvState* m_env = nullptr;
  KwpDoc* m_doc = nullptr;
};

// UTF-16 literals as the engine's unit type.
inline const uint16_t* W(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }
