// A word document with its view and a viewer document view on a started
// engine heap, and an 800 x 1200 screen bitmap with a painter: what the
// word-processor painters of the viewer work on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "viewer/state/KrDocView.h"

class PaintKwpFixture : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    context()->m_nCurScreenWidth = 800;
    context()->m_nCurScreenHeight = 1200;
    m_env = new KwpEnvState();
    context()->m_pEnvState = m_env;
    m_doc = new KwpDoc();
    ASSERT_EQ(KwpDoc::current(), m_doc);
    m_doc->init(0, -1, 1, 0, 1);
    m_doc->m_nViewKind = 1;
    m_view = new KrDocView();
    m_view->m_nResX = m_view->m_nResY = 96;
    m_view->m_nZoom = 10000;
    m_view->m_nViewKind = 1;
    m_view->m_nCurPage = 1;
    m_view->m_nDocumentClass = 1;
    context()->m_pDocument = m_view;
    m_doc->m_view.setResolution(96, 96);
    m_doc->m_view.zoom = 10000;  // 15 twips a pixel
    m_dib.create(800, 1200, 16);
    m_dib.fill(0xFFFFFF, 255);
    m_painter = std::make_unique<KrPainter>();
    m_painter->begin(&m_dib);
  }
  void TearDown() override {
    m_painter.reset();
    m_dib.release();
    context()->m_pDocument = nullptr;
    delete m_view;
    delete m_doc;
    context()->m_pEnvState = nullptr;
    delete m_env;
    KrTestHeap::TearDown();
  }
  KwpView& kv() { return m_doc->m_view; }

  KwpEnvState* m_env = nullptr;
  KwpDoc* m_doc = nullptr;
  KrDocView* m_view = nullptr;
  KrDib m_dib;
  std::unique_ptr<KrPainter> m_painter;
};
