// Fixture for the frame searches, the reading order and frame building: the
// layout fixture plus a stand-in table code and helpers that put frames on
// pages, anchor frames in text lines and make lines of marks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "KwpFakeTables.h"
#include "KwpLayoutFixture.h"
#include "kwp/layout/KwpPageFlow.h"

class KwpFrameTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    m_tables = new KwpFakeTables();
  }
  void TearDown() override {
    // The table frames (and their anchors) go with the document; the cells
    // are the stand-in's.
    delete m_tables;
    m_tables = nullptr;
    KwpLayoutTest::TearDown();
  }

  KwpFakeTables& tables() { return *m_tables; }

  // A frame with its content in a ring of the page (the body ring, or the
  // second ring), not anchored.
  KwpFrame* onPage(KwpPage* p, uint8_t type, const KrRect& rect, bool secondRing = false) {
    KwpFrame* f = make(type, rect);
    (secondRing ? p->secondRing() : p->bodyRing())->insertByOrder(f, kKwpOrderAppend);
    f->setPage(p, 0);
    return f;
  }
  // A frame of the document's floating objects (anchored by a cell).
  KwpFrame* floating(uint8_t type, const KrRect& rect, bool inlineFrame = false) {
    KwpFrame* f = make(type, rect);
    if (inlineFrame) f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    f->setPage(page(), 0);
    return f;
  }
  // A child of a group frame.
  KwpFrame* member(KwpFrame* group, uint8_t type, const KrRect& rect) {
    KwpFrame* f = make(type, rect);
    group->memberList()->insertByOrder(f, kKwpOrderAppend);
    f->setPage(group->storedPage(), 0);
    return f;
  }

  // Cells of the kinds of the model.
  KwpChar text(uint16_t code) { return {charProps(200), code}; }
  KwpChar anchor(const KwpFrame* f) {
    return {charProps(200, kKwpCharObject), static_cast<uint16_t>(f->m_nId)};
  }
  KwpChar link(uint16_t id, uint8_t role) { return {charProps(200, kKwpCharHyperlink, role), id}; }
  KwpChar noteRef(uint16_t id, uint8_t role) { return {charProps(200, kKwpCharMark, role), id}; }
  KwpChar rangeMark(uint8_t role) { return {charProps(200, kKwpCharField, role), 0}; }

  // A line of the cells appended to a text frame; the anchors of the line
  // record it.
  KwpLine* line(KwpFrame* frame, std::initializer_list<KwpChar> cells) {
    KwpLine* l = new KwpLine();
    KwpItemList* list = new KwpItemList(static_cast<int32_t>(cells.size()));
    int32_t i = 0;
    bool anchors = false, links = false, notes = false;
    for (const KwpChar& c : cells) {
      *list->cellAt(i) = c;
      uint8_t kind = KwpChar::recordIn(&doc()->m_charProps, c.propIndex).kind;
      anchors |= kind == kKwpCharObject;
      links |= kind == kKwpCharHyperlink;
      notes |= kind == kKwpCharMark;
      ++i;
    }
    l->setCells(list);
    l->setFlag(kKwpLineParaPos, 3);
    l->setFlag(kKwpLinePositionsValid, 1);
    l->setFlag(kKwpLineNeedsLayout, 0);
    if (anchors) l->setFlag(kKwpLineHasObjects, 1);
    if (links) l->setFlag(kKwpLineHasLinks, 1);
    if (notes) l->setFlag(kKwpLineHasNoteRefs, 1);
    frame->linkedText()->append(l);
    return l;
  }

  // A page added after the last one, with a body frame like page 1's.
  KwpFrame* addPage() {
    return KwpLayout::insertPage(doc(), doc()->getPageCount(), false, true, false);
  }

 private:
  KwpFrame* make(uint8_t type, const KrRect& rect) {
    KwpFrame* f = new KwpFrame();
    f->m_nType = type;
    f->setContent(f->createContent(type));
    f->setId(doc()->issueFrameId(), 0);
    f->m_rect = rect;
    return f;
  }

  KwpFakeTables* m_tables = nullptr;
};
