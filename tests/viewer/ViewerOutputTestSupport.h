// Fixture of the output tests: an engine context with its heap, an engine
// temporary folder, the document readers, a word-processor document opened
// from a file and its view record, and a host callback that keeps every
// message.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "graphics/painter/KrPainter.h"
#include "html/HtmlSource.h"
#include "image/KrDib.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/tables/KwpTable.h"
#include "officex/docx/DocxLoader.h"
#include "platform/BSettings.h"
#include "platform/KrIcuConverters.h"
#include "tests/KrCorpusFiles.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/host/KrHostScreen.h"
#include "viewer/engine/KrOutputJobs.h"
#include "viewer/screen/commands/KrPrintRequest.h"
#include "word/DocFilter.h"

namespace kr_output_test {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline int64_t SizeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// One host message as the callback saw it.
struct SeenMessage {
  int32_t event;
  int32_t code;
  int32_t value;
  std::vector<uint8_t> payload;  // the first bytes of the record, when there is one
  std::string text;              // a file name the record points at (word 3 / word 0)
};

class OutputFixture : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    HtmlInstallReader();
    DocxInstallReader();
    DocInstallReader();
    loadUCNVlib();
    g_messages = &m_messages;
    context()->m_status.nStatus = 1;
    context()->m_nCurScreenWidth = context()->m_nScreenWidth = 480;
    context()->m_nCurScreenHeight = context()->m_nScreenHeight = 800;
    context()->m_nResolution = context()->m_nDeviceResolution = 96;
    context()->m_bThumbnailsEnabled = 1;
    char base[] = "/tmp/kr-output-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    m_dir = base;
    impNativeSetTempPathUtf8(base);
    m_env = new KwpEnvState();
    context()->m_pEnvState = m_env;
    m_doc = new KwpDoc();
    m_view = new KrDocView();
    m_view->m_nResX = m_view->m_nResY = 96;
    m_view->m_nZoom = 10000;
    m_view->m_nViewKind = 1;
    m_view->m_nCurPage = 1;
    m_view->m_nDocumentClass = 1;
    m_view->m_bLoaded = 1;
    context()->m_pDocument = m_view;
  }
  void TearDown() override {
    context()->m_pDocument = nullptr;
    delete m_view->m_pPainter;
    if (m_view->m_dibScreen.bBorrowed == 0) delete m_view->m_dibScreen.pDib;
    delete m_view;
    delete m_doc;
    context()->m_pEnvState = nullptr;
    delete m_env;
    KrCleanEngineTempFolder();
    std::system(("rm -rf '" + m_dir + "'").c_str());
    g_messages = nullptr;
    KrTestHeap::TearDown();
  }

  // Opens the file into the document and makes it the open one: true when
  // it loaded completely.
  bool open(const std::string& path, int32_t format) {
    m_doc->clear(true);
    if (m_doc->openFile(nullptr, path.c_str(), 7, 1) != 1) return false;
    for (int32_t guard = 0, next = 1; !m_doc->isLoaded() && guard < 100000; ++guard) {
      if (m_doc->continueLoading(++next) != 1) return false;
    }
    if (!m_doc->isLoaded()) return false;
    std::memset(context()->m_docOptions.szPath, 0, sizeof context()->m_docOptions.szPath);
    std::strncpy(context()->m_docOptions.szPath, path.c_str(),
                 sizeof context()->m_docOptions.szPath - 1);
    KrSetFileFormat(format);
    KrSetPageCount(m_doc->getPageCount());
    return true;
  }

  // The document's text (body flow, text frames and table cells by the
  // writer's rule), ASCII and BMP units as UTF-8, paragraph ends as '\n'.
  static std::string textOf(KwpDoc* doc) {
    std::u16string units;
    collect(doc, doc->getFirstBodyLine(), &units, 0);
    std::string out;
    for (char16_t u : units) Utf8(u, &out);
    return out;
  }

  static void Utf8(char16_t u, std::string* out) {
    if (u < 0x80) {
      out->push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (u >> 6)));
      out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xE0 | (u >> 12)));
      out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }

  // A save command (code 262) for `path`, with an optional page list.
  static std::vector<uint8_t> SaveCommand(const std::string& path,
                                          const std::vector<int32_t>& pages = {}) {
    std::vector<uint8_t> record(kKrCommandPayloadOffset + 5136, 0);
    KrInitCommand(record.data(), 262, static_cast<uint16_t>(record.size()), 262, &Callback);
    std::memcpy(KrPayload(record.data()), path.data(), std::min<size_t>(path.size(), 1023));
    for (size_t i = 0; i < pages.size(); ++i) {
      KrPutI32(KrPayload(record.data()), 1032 + 4 * i, pages[i]);
    }
    KrPutI32(KrPayload(record.data()), 5128, static_cast<int32_t>(pages.size()));
    return record;
  }

  static int32_t Callback(void* message, intptr_t, void*) {
    if (message == nullptr || g_messages == nullptr) return 0;
    KrHostMessageView m;
    std::memcpy(&m, message, sizeof m);
    SeenMessage seen{m.nEvent, m.nCode, m.nValue, {}, {}};
    if (m.pPayload != nullptr) {
      // Only the records these tests know, at their own sizes.
      const auto* p = static_cast<const uint8_t*>(m.pPayload);
      if (m.nCode == kKrThumbnailDelivered) {
        KrThumbnailDelivery d;
        std::memcpy(&d, p, sizeof d);
        seen.payload.assign(p, p + sizeof d);
        if (d.nFormat >= 1 && d.nFormat <= 3 && d.nSize == 0 && d.pImage != nullptr) {
          seen.text = static_cast<const char*>(d.pImage);
        }
      } else if (m.nCode == 16 && m.nEvent == 40 && (m.nValue < 12288 || m.nValue > 12292)) {
        // A page notice (the print's end notice carries the print state and
        // a smaller block).
        KrPrintPageNotice n;
        std::memcpy(&n, p, sizeof n);
        seen.payload.assign(p, p + sizeof n);
        if ((n.nMode == 0 || n.nMode == 2) && n.pData != nullptr) {
          seen.text = static_cast<const char*>(n.pData);
        }
      } else if (m.nCode == 545) {
        seen.payload.assign(p, p + 4);
      }
    }
    g_messages->push_back(seen);
    return 1;
  }

  // The print's page notices (event 40, code 16), without its end notice.
  std::vector<SeenMessage> pageNotices() const {
    std::vector<SeenMessage> out;
    for (const SeenMessage& m : m_messages) {
      if (m.event == 40 && m.code == 16 && (m.value < 12288 || m.value > 12292)) out.push_back(m);
    }
    return out;
  }
  // The print's end notices: the print state 12292 when the print ended.
  int32_t endNotices() const {
    int32_t n = 0;
    for (const SeenMessage& m : m_messages) n += m.event == 40 && m.code == 16 && m.value == 12292;
    return n;
  }

  std::vector<SeenMessage> messages(int32_t code) const {
    std::vector<SeenMessage> out;
    for (const SeenMessage& m : m_messages) {
      if (m.code == code) out.push_back(m);
    }
    return out;
  }

  std::string m_dir;
  KwpEnvState* m_env = nullptr;
  KwpDoc* m_doc = nullptr;
  KrDocView* m_view = nullptr;
  std::vector<SeenMessage> m_messages;
  static inline std::vector<SeenMessage>* g_messages = nullptr;

 private:
  static void collect(KwpDoc* doc, KwpLine* first, std::u16string* out, int depth) {
    if (depth > 16) return;
    for (KwpLine* l = first; l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() == kKwpCharObject) {
          KwpFrame* f = doc->findFrameById(c->code);
          if (f != nullptr && f->m_nType == kKwpFrameTable && f->table() != nullptr) {
            KwpCell* firstCell = f->table()->firstCell();
            for (KwpCell* cell = firstCell; cell != nullptr; cell = cell->nextCell(true)) {
              if (cell->m_pFrame != nullptr)
                collect(doc, KwpFrame::firstLine(cell->m_pFrame), out, depth + 1);
              if (cell->nextCell(true) == firstCell) break;
            }
          } else if (f != nullptr && KwpFrame::firstLine(f) != nullptr &&
                     f->m_nType != kKwpFrameTable) {
            collect(doc, KwpFrame::firstLine(f), out, depth + 1);
          } else {
            out->push_back(u' ');
          }
          continue;
        }
        if (!c->isText()) continue;
        out->push_back(c->code == 11 ? u'\n' : static_cast<char16_t>(c->code));
      }
    }
  }
};

}  // namespace kr_output_test
