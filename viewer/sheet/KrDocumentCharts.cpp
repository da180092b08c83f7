#include "viewer/sheet/KrDocumentCharts.h"

#include <cstring>
#include <memory>

#include "kwp/records/KrChartData.h"
#include "kwp/model/frames/KwpChartFrame.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "viewer/screen/commands/KrCommandCore_p.h"
#include "viewer/screen/commands/KrCommandPosters.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

using namespace kr_commands;

namespace {

constexpr uint16_t kChartDataCode = 543;
constexpr uint16_t kRowColCode = 576;

// The word-processor or slide document ready for the host, or null.
KwpDoc* ReadyDocument(int32_t* currentPage) {
  if (!KrIsDocumentOpen()) return nullptr;
  KrDocView* view = KrGetDocument();
  const int32_t cls = KrGetDocumentClass(view);
  if (cls != 1 && cls != 3) return nullptr;
  if (currentPage != nullptr) *currentPage = view->m_nCurPage;
  return KwpDoc::current();
}

int32_t PageOf(KwpChartFrame* frame) {
  const KwpPage* page = frame->storedPage();
  return page != nullptr ? page->m_nPageNumber : 0;
}

}  // namespace

KwpChartFrame* KrCurrentDocumentChart(KwpDoc* doc, int32_t currentPage) {
  if (doc == nullptr) return nullptr;
  // A selected chart frame first.
  for (KwpObjNode* n = doc->m_selFrames.firstNode(); n != nullptr; n = doc->m_selFrames.nextNode(n)) {
    KwpFrame* f = n->item;
    if (f != nullptr && f->m_nType == kKwpFrameChart) return static_cast<KwpChartFrame*>(f);
  }
  KwpChartFrame* first = nullptr;
  for (KwpChartFrame* chart : KwpChartFramesOf(doc)) {
    if (first == nullptr) first = chart;
    if (currentPage > 0 && PageOf(chart) == currentPage) return chart;
  }
  return first;
}

bool KrIsDocumentChartCommand(uint16_t code) { return code == kChartDataCode || code == kRowColCode; }

int32_t KrDocumentChartCommand(KrDocView* document, KrEngineCommand* command) {
  if (command == nullptr) return 0;
  const int32_t cls = KrGetDocumentClass(document);
  KwpDoc* doc = cls == 1 || cls == 3 ? KwpDoc::current() : nullptr;
  KwpChartFrame* chart = KrCurrentDocumentChart(doc, document != nullptr ? document->m_nCurPage : 0);
  int32_t changed = 0;
  if (chart != nullptr && command->nCode == kChartDataCode &&
      Fits(command, kKrChartDataEventDataAt, sizeof(KrChartData))) {
    std::unique_ptr<KrChartData> data(new KrChartData());
    std::memcpy(data.get(), KrPayload(command) + kKrChartDataEventDataAt, sizeof(KrChartData));
    changed = chart->applyChartData(data.get(), Word(command, 2));
  } else if (chart != nullptr && command->nCode == kRowColCode) {
    // Series between rows and columns: the data read the other way.
    std::unique_ptr<KrChartData> data(new KrChartData());
    if (chart->getChartData(data.get())) {
      data->bSeriesInRows = data->bSeriesInRows != 0 ? 0 : 1;
      data->nSeriesIn = data->bSeriesInRows;
      changed = chart->applyChartData(data.get(), 0x0200);
    }
  }
  if (changed != 0) ViewerUpdateAfterEdit(document, 1, 0);
  PostEngineCall5(command, 0, 0);
  return changed;
}

int32_t KrGetKWPChartData_Editor(void* record) {
  if (record == nullptr) return 0;
  int32_t page = 0;
  KwpChartFrame* chart = KrCurrentDocumentChart(ReadyDocument(&page), page);
  auto* out = static_cast<KrChartData*>(record);
  if (chart == nullptr) {
    std::memset(out, 0, sizeof *out);
    return 0;
  }
  return chart->getChartData(out) ? 1 : 0;
}

int32_t KrGetChartEffect_Editor(void) {
  int32_t page = 0;
  KwpChartFrame* chart = KrCurrentDocumentChart(ReadyDocument(&page), page);
  return chart != nullptr ? chart->getEffect() : 0;
}

int32_t KrGetChartStyle_Editor(void) {
  int32_t page = 0;
  KwpChartFrame* chart = KrCurrentDocumentChart(ReadyDocument(&page), page);
  return chart != nullptr ? chart->getStyleNumber() : -1;
}
