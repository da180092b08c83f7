// The text of converted DOCX lines as UTF-8, with the text of the tables
// anchored in them (cell by cell, rows in order) where their anchors stand.
#pragma once

#include <cstdint>
#include <string>

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"

inline void DocxAppendUtf8(std::string* s, uint16_t c) {
  if (c < 0x80) {
    *s += static_cast<char>(c);
  } else if (c < 0x800) {
    *s += static_cast<char>(0xC0 | (c >> 6));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *s += static_cast<char>(0xE0 | (c >> 12));
    *s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline std::string DocxTextOfLines(KwpDoc* doc, KwpLine* first, int depth = 0);

// One line's text; a table anchor gives its cells' text (nested tables
// too, `depth` bounding the walk).
inline std::string DocxTextOfLine(KwpDoc* doc, KwpLine* l, int depth) {
  std::string s;
  for (int32_t i = 0; i < l->getCount(); ++i) {
    const KwpChar* c = l->getAt(i);
    const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
    if (r.kind != kKwpCharObject) {
      DocxAppendUtf8(&s, c->code);
      continue;
    }
    KwpFrame* f = doc->findFrameById(c->code);
    KwpTable* t = f != nullptr && depth < 40 ? f->table() : nullptr;
    for (KwpRow* row = t != nullptr ? t->m_pFirstRow : nullptr; row != nullptr;
         row = row->m_pNext) {
      for (KwpCell* cell = row->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
        KwpLinkedText* text = cell->m_pFrame != nullptr ? cell->m_pFrame->linkedText() : nullptr;
        for (KwpLine* x = text != nullptr ? text->first() : nullptr; x != nullptr;
             x = text->nextInList(x)) {
          s += DocxTextOfLine(doc, x, depth + 1);
        }
      }
    }
  }
  return s;
}

// Lines from `first` on in their flow.
inline std::string DocxTextOfLines(KwpDoc* doc, KwpLine* first, int depth) {
  std::string s;
  for (KwpLine* l = first; l != nullptr; l = l->nextInFlow()) s += DocxTextOfLine(doc, l, depth);
  return s;
}
