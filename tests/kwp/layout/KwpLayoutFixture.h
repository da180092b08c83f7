// Fixture for the layout spine: a started engine heap, a current document
// whose first page carries one body frame, and helpers that fill the frame
// with paragraphs and dump the laid-out lines (start, count, position,
// ascent, descent, end x) so that a failing comparison reads as a table.
//
// Characters are measured by the deterministic stand-in (half the size for
// Latin text, a full cell for CJK and Hangul): with the default record
// (200 twips) a Latin letter is 100 twips wide and a line 200 twips high.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"

class KwpLayoutTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    context()->m_nCurScreenWidth = 800;
    context()->m_nCurScreenHeight = 600;
    m_env = new KwpEnvState();
    context()->m_pEnvState = m_env;
    m_doc = new KwpDoc();
    KwpLayoutDocState::reset(m_doc);
    KwpLayoutEnv::resetCurrent();
    KwpCharMeasurer::select(&m_measurer);
    m_page = m_doc->getPageAt(1);
    ASSERT_NE(m_page, nullptr);
    m_body = newFrame(kKwpFrameBody, KrRect(1440, 1701, 10466, 15398));
  }
  void TearDown() override {
    KwpCharMeasurer::select(nullptr);
    KwpLayout::setTimeCheckHook(nullptr, nullptr);
    KwpLayoutDocState::forget(m_doc);
    delete m_doc;
    context()->m_pEnvState = nullptr;
    delete m_env;
    KrTestHeap::TearDown();
  }

  KwpDoc* doc() { return m_doc; }
  KwpPage* page() { return m_page; }
  KwpFrame* body() { return m_body; }

  // A text frame of the page with the rectangle.
  KwpFrame* newFrame(uint8_t type, const KrRect& rect) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = type;
    f->setContent(f->createContent(type));
    f->setId(m_doc->issueFrameId(), 0);
    f->m_rect = rect;
    m_page->bodyRing()->insertByOrder(f, kKwpOrderAppend);
    f->setPage(m_page, 0);
    return f;
  }

  // A character record index with the sizes (East Asian = Latin = size).
  uint16_t charProps(int32_t size, uint8_t kind = 0, uint8_t flags = 0) {
    KwpCharProps p;
    p.size = static_cast<uint16_t>(size);
    p.altSize = static_cast<uint16_t>(size);
    p.kind = kind;
    p.kindFlags = flags;
    return static_cast<uint16_t>(m_doc->m_charProps.findOrAdd(p));
  }
  uint16_t paraProps(const KwpParaProps& p) {
    return static_cast<uint16_t>(m_doc->m_paraProps.findOrAdd(p));
  }

  // A pending one-line paragraph of UTF-16 text, ended by a paragraph mark
  // unless the text ends with its own break.
  KwpLine* paragraph(KwpFrame* frame, const std::u16string& text, uint16_t prop = 0,
                     uint16_t para = 0, bool mark = true) {
    KwpLine* line = new KwpLine();
    int32_t n = static_cast<int32_t>(text.size()) + (mark ? 1 : 0);
    KwpItemList* cells = new KwpItemList(n);
    for (int32_t i = 0; i < n; ++i) {
      cells->cellAt(i)->propIndex = prop;
      cells->cellAt(i)->code = i < static_cast<int32_t>(text.size()) ? text[i] : 10;
    }
    line->setCells(cells);
    line->setFlag(kKwpLineParaPos, 3);
    line->m_nParaIndex = para;
    frame->linkedText()->append(line);
    return line;
  }
  KwpLine* paragraph(const std::string& ascii) {
    return paragraph(m_body, std::u16string(ascii.begin(), ascii.end()));
  }
  // A pending paragraph of the frame: the anchor cell of `object`, then
  // `letters` letters in words of nine and a space.
  KwpLine* anchoringParagraph(KwpFrame* frame, const KwpFrame* object, int32_t letters) {
    std::u16string text(1, u'\x01');
    for (int32_t i = 0; i < letters; ++i) text += (i % 10 == 9) ? u' ' : u'a';
    KwpLine* line = paragraph(frame, text);
    line->getAt(0)->propIndex = charProps(200, kKwpCharObject);
    line->getAt(0)->code = static_cast<uint16_t>(object->m_nId);
    line->setFlag(kKwpLineHasObjects, 1);
    return line;
  }

  // Empties a frame's text.
  static void clearFrame(KwpFrame* frame) { frame->linkedText()->clear(); }

  struct LineDump {
    int32_t count, position, ascent, descent, endX;
    std::string text;
    bool operator==(const LineDump& o) const {
      return count == o.count && position == o.position && ascent == o.ascent &&
             descent == o.descent && endX == o.endX && text == o.text;
    }
  };

  static std::vector<LineDump> dump(KwpFrame* frame) {
    std::vector<LineDump> out;
    KwpLinkedText* list = frame->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      LineDump d;
      d.count = l->getCount();
      d.position = l->m_nTop;
      d.ascent = l->m_nExtentA;
      d.descent = l->m_nExtentB;
      uint32_t n = l->m_cellX.count();
      d.endX = n > 0 ? l->m_cellX.at(n - 1) : -1;
      for (int32_t i = 0; i < l->getCount() && i < 12; ++i) {
        uint16_t c = l->getAt(i)->code;
        d.text += c >= 32 && c < 127 ? static_cast<char>(c) : '~';
      }
      out.push_back(d);
    }
    return out;
  }

  static std::string dumpText(const std::vector<LineDump>& lines) {
    std::string s = "  #  count position ascent descent endX text\n";
    char buf[160];
    for (size_t i = 0; i < lines.size(); ++i) {
      const LineDump& d = lines[i];
      snprintf(buf, sizeof(buf), "%4zu %6d %8d %6d %7d %5d %s\n", i, d.count, d.position, d.ascent,
               d.descent, d.endX, d.text.c_str());
      s += buf;
    }
    return s;
  }

  KwpLine* layoutAll(KwpFrame* frame) {
    return KwpLayout::layoutText(m_doc, frame->linkedText()->first(), nullptr, false, 0, false,
                                 false);
  }

 private:
  KwpEnvState* m_env = nullptr;
  KwpDoc* m_doc = nullptr;
  KwpPage* m_page = nullptr;
  KwpFrame* m_body = nullptr;
  KwpCellMeasurer m_measurer;
};
