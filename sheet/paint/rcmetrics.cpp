/*
 * Turns the stored sizes of one axis into pixels or twips. A lookup finds the run covering an
 * index, hidden or uncovered indexes become 0, and the stored value is then scaled by the axis
 * resolution or, for columns in character units, by the digit width. Sums take the same conversion
 * as single sizes, so a caller chooses where rounding happens. The heading band has its own path,
 * with switches from a source shared by the whole process. Sheet, window and heading test are
 * borrowed and have to outlive the object's use.
 */
#include "sheet/paint/rcmetrics.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"

namespace {
// Atomic, so the source can be installed while another thread is measuring.
std::atomic<rcHeadingScaleFn> g_headingScale{nullptr};

// a * b / c rounded half away from zero (c > 0).
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  // Negative products are rounded as their opposites, which keeps the result symmetric: 5 / 2
  // gives 3 and -5 / 2 gives -3.
  const int64_t p = a * b;
  return p < 0 ? -((-p + c / 2) / c) : (p + c / 2) / c;
}

int32_t Saturate32(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(v, INT32_MAX)));
}

// Stored sizes are 32-bit, sums of a whole axis stay far below 2^40; the
// products with a resolution or a character width fit 64 bits.
constexpr int64_t kMaxSum = int64_t{1} << 44;
}  // namespace

void rcmetricsSetHeadingScaleSource(rcHeadingScaleFn source) { g_headingScale.store(source); }

rcmetrics::rcmetrics(const xlsSheet* sheet, const xlsSheetWindow* window, const xlsHeadingTest* headingTest,
                     bool isRow) {
  set(sheet, window, headingTest, 96, 96, isRow ? 0 : 8, isRow);
}

rcmetrics::rcmetrics(const xlsSheet* sheet, const xlsSheetWindow* window, const xlsHeadingTest* headingTest,
                     bool isRow, int32_t fontIndex) {
  const xlsBook* book = sheet != nullptr ? sheet->getBook() : nullptr;
  set(sheet, window, headingTest, 96, 96, isRow || book == nullptr ? 0 : book->getDigitWidth(fontIndex), isRow);
}

void rcmetrics::assign(const rcmetrics& other) {
  m_pSheet = other.m_pSheet;
  m_pWindow = other.m_pWindow;
  m_pHeadingTest = other.m_pHeadingTest;
  m_nResX = other.m_nResX;
  m_nResY = other.m_nResY;
  m_nCharWidth = other.m_nCharWidth;
  m_bRows = other.m_bRows;
}

void rcmetrics::set(const xlsSheet* sheet, const xlsSheetWindow* window, const xlsHeadingTest* headingTest,
                    int32_t resX, int32_t resY, int32_t charWidth, bool isRow) {
  m_pSheet = sheet;
  m_pWindow = window;
  m_pHeadingTest = headingTest;
  m_nResX = resX;
  m_nResY = resY;
  m_nCharWidth = charWidth;
  m_bRows = isRow ? 1 : 0;
}

void rcmetrics::setResolution(int32_t res) {
  // The other axis's resolution is left alone; conversions here never read it.
  if (m_bRows != 0) {
    m_nResY = res;
  } else {
    m_nResX = res;
  }
}

const xlsRowColInfoList* rcmetrics::getInfoList() const {
  if (m_pSheet == nullptr) return nullptr;
  return m_bRows != 0 ? m_pSheet->getRowInfoList() : m_pSheet->getColumnInfoList();
}

const xlsRowColInfo* rcmetrics::getInfo(int32_t index) const {
  const xlsRowColInfoList* list = getInfoList();
  return list != nullptr ? list->lookup(index) : nullptr;
}

int32_t rcmetrics::getStoredSize(int32_t index) const {
  const xlsRowColInfo* run = getInfo(index);
  // A negative stored size counts as 0, so callers can treat 0 as not shown.
  return run == nullptr || run->hidden != 0 ? 0 : std::max(run->size, 0);
}

bool rcmetrics::widthsInUnits() const {
  const xlsBook* book = m_pSheet != nullptr ? m_pSheet->getBook() : nullptr;
  // Rows are always in twips, and without a workbook columns are taken as twips too.
  return m_bRows == 0 && book != nullptr && !book->hasTwipsWidths();
}

int64_t rcmetrics::pixelsOf(int64_t stored) const {
  if (stored == 0) return 0;
  // Bounds the sum so that the product below stays within 64 bits for any multiplier under 2^19.
  stored = std::max(-kMaxSum, std::min(stored, kMaxSum));
  // 300 twips at 96 dpi are 300 * 96 / 1440 = 20 pixels; a resolution of 0 gives 0.
  if (m_bRows != 0) return m_nResY > 0 ? MulDivRound(stored, m_nResY, 1440) : 0;
  int64_t px = 0;
  if (widthsInUnits()) {
    // A width of 2304 units with an 8-pixel digit is 2304 * 8 / 256 = 72 pixels; the resolution
    // plays no part.
    px = m_nCharWidth > 0 ? MulDivRound(stored, m_nCharWidth, 256) : 0;
  } else {
    px = m_nResX > 0 ? MulDivRound(stored, m_nResX, 1440) : 0;
  }
  // Formulas need room: every column shows at twice its width.
  if (m_pWindow != nullptr && m_pWindow->isShowFormulas()) px *= 2;
  return px;
}

int64_t rcmetrics::twipsOf(int64_t stored) const {
  if (stored == 0) return 0;
  stored = std::max(-kMaxSum, std::min(stored, kMaxSum));
  int64_t twips = stored;
  // One pixel at 96 dpi is 15 twips, so the 72-pixel column of 2304 units is 1080 twips whatever
  // m_nResX holds.
  if (widthsInUnits()) twips = m_nCharWidth > 0 ? MulDivRound(stored, int64_t{m_nCharWidth} * 15, 256) : 0;
  if (m_bRows == 0 && m_pWindow != nullptr && m_pWindow->isShowFormulas()) twips *= 2;
  return twips;
}

int32_t rcmetrics::getSizeInPixels(int32_t index) const { return Saturate32(pixelsOf(getStoredSize(index))); }

int32_t rcmetrics::getHeaderSize() const {
  // The column letters sit over the rows, the row numbers beside the columns.
  if (m_pHeadingTest == nullptr) return 0;
  if (!(m_bRows != 0 ? m_pHeadingTest->showColHeadings() : m_pHeadingTest->showRowHeadings())) return 0;
  const xlsRowColInfoList* list = getInfoList();
  const int64_t standard = list != nullptr ? std::max(list->headerExtent, 0) : 0;
  // Bands in character units end here; the keepSize, doubled and halved switches do not reach
  // them.
  if (widthsInUnits()) return Saturate32(m_nCharWidth > 0 ? MulDivRound(standard, m_nCharWidth, 256) : 0);
  const int64_t res = m_bRows != 0 ? m_nResY : m_nResX;
  if (res <= 0) return 0;
  // Loaded once, so the null test and the call use the same pointer.
  const rcHeadingScaleFn source = g_headingScale.load();
  const rcHeadingScale scale = source != nullptr ? source() : rcHeadingScale();
  // Division here cuts off instead of rounding: 310 twips at 96 dpi give 20, where pixelsOf()
  // gives 21.
  if (!scale.keepSize) return Saturate32(standard * res / 1440);
  // The band keeps its size whatever the zoom: the zoom comes out again.
  const int64_t zoom = m_pWindow != nullptr && m_pWindow->getZoom() > 0 ? m_pWindow->getZoom() : 10000;
  // Zoom counts 10000 as 100 %: a resolution of 192 at zoom 20000 comes back to 96, so a band of
  // 300 twips stays at 20 pixels.
  int64_t size = standard * (res * 10000 / zoom) / 1440;
  if (scale.doubled) size *= 2;
  if (m_pSheet != nullptr && m_pSheet->isHeadingHalved()) size /= 2;
  return Saturate32(size);
}

int32_t rcmetrics::convertWidth(int32_t value, bool toTwips) const {
  const double c = m_nCharWidth / 256.0;
  const double t = m_nResX / 1440.0;
  // Without a measured digit or a resolution there is nothing to convert by.
  if (c <= 0 || t <= 0) return 0;
  // Both ways go through pixels: with an 8-pixel digit at 96 dpi, 2304 units are 72 pixels and so
  // 1080 twips.
  const double x = toTwips ? value * c / t : value * t / c;
  const double r = x + 0.5;
  // The limits are tested first because casting a double outside the int32_t range is undefined.
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}
