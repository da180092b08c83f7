/*
 * Lays out, paints and measures a text object, a list of runs with a font each. Painting and box
 * layout share one body, RenderTextObject: it builds a reordered working copy where the text needs
 * one, lets PlaceTextRuns give the visible characters their positions, and then draws marks,
 * glyphs and lines or notes the character boxes. SetupRunFont prepares the font for these steps
 * and for ViewerMeasureTextObject, so that they agree on sizes. The view carries the end of the
 * last underline and strike-through from one run or object to the next, so objects have to be
 * painted in reading order for these lines to join.
 */
#include "viewer/screen/records/ViewerTextObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "equation/KrTextBoxSeam.h"
#include "font/KrBidi.h"
#include "font/KrFontContext.h"
#include "font/KrJustifyLine.h"
#include "font/KrParagraphRun.h"
#include "font/KrParagraphRuns.h"
#include "font/KrThaiText.h"
#include "font/KrVietText.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/records/KrRecordView.h"
#include "viewer/state/KrDocView.h"
#include "kwp/records/KrRunList.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewerGeometry.h"
#include "viewer/screen/records/ViewerViewServices.h"

namespace {

constexpr int32_t kDefaultFontSize = 240;  // twips: 12 points
constexpr uint16_t kNoBreakSpace = 0x00A0;

// The font record bytes as the record documents store them in KrFontEntry.
constexpr uint8_t kStyleBold = 0x01;
constexpr uint8_t kStyleItalic = 0x02;
constexpr uint8_t kLineUnderline = 0x01;
constexpr uint8_t kLineDouble = 0x02;
constexpr uint8_t kLineToEdge = 0x04;
constexpr uint8_t kLineDoubleToEdge = 0x08;
constexpr uint8_t kLineStrike = 0x10;
constexpr uint8_t kEffectEmboss = 0x01;
constexpr uint8_t kEffectEngrave = 0x02;

bool IsThai(uint32_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

// One call's view of the object and the view's scale.
struct Scope {
  KrDocView* view;
  KrPainter* painter;
  KrRunList* object;
  KrRunList* text;  // the line itself
  bool alt;
  int32_t resX, resY, zoom;
  KrPoint origin;

  // Logical units of the font context: twips, or pixels in the alternate mode.
  int32_t toPxX(int32_t v) const { return alt ? v : KrLogToPixel(v, resX, zoom); }
  int32_t toPxY(int32_t v) const { return alt ? v : KrLogToPixelEx(v, resY, false, zoom); }
  int32_t toLogX(int32_t px) const { return alt ? px : KrPixelToLog(px, resX, zoom); }
  int32_t objX() const { return object->left(alt); }
  int32_t objY() const { return object->top(alt); }  // the bottom edge
  int32_t objW() const { return object->width(alt); }
  int32_t objH() const { return object->height(alt); }
};

// Missing view settings get usable values here, so that later conversions never work with a zero
// resolution or zoom: 96 dpi, the horizontal resolution for a missing vertical one, and zoom
// 10000. At those values 240 twips are 16 pixels.
Scope MakeScope(KrDocView* view, KrPainter* painter, KrRunList* object, const KrPoint& origin) {
  Scope s;
  s.view = view;
  s.painter = painter;
  s.object = object;
  s.text = object;
  s.alt = (view->m_wFlags & kDocViewAltMode) != 0;
  s.resX = view->m_nResX > 0 ? view->m_nResX : 96;
  s.resY = view->m_nResY > 0 ? view->m_nResY : s.resX;
  s.zoom = view->m_nZoom > 0 ? view->m_nZoom : 10000;
  s.origin = origin;
  return s;
}

// Null when the view has no record document or the run is null; DecodeOrDefault turns that into
// the default font, so callers need no check of their own.
const KrFontRecord* FontFor(KrDocView* view, const KrTextRun* run) {
  const KrRecordView* doc = ViewerGetRecordDocument(view);
  return doc && run ? doc->fontAt(run->fontIndex) : nullptr;
}

KrTextBox* EquationOf(const Scope& s, int32_t runIndex) {
  KrTextRun* e = s.text ? s.text->runAt(runIndex) : nullptr;
  return e ? e->equation : nullptr;
}

// Counts stored units, including a final no-break space that VisibleLength leaves out. Zero tells
// the callers that there is nothing to place or draw.
int32_t TextLength(const KrRunList* object) {
  int64_t n = 0;
  for (int32_t r = 0; r < object->runCount(); ++r) {
    const KrTextRun* run = object->runAt(r);
    if (run) n += run->unitCount();
  }
  return n > 0x7FFF ? 0x7FFF : static_cast<int32_t>(n);
}

// The drawn text of a run: its units without a final no-break space when the
// run is the object's last.
int32_t VisibleLength(const KrRunList* object, int32_t runIndex) {
  const KrTextRun* run = object->runAt(runIndex);
  if (run == nullptr) return 0;
  int32_t n = run->unitCount();
  // Only one such space is dropped: "abc" and a no-break space give 3 in the last run but 4 in an
  // earlier one, and a last run holding nothing else gives 0.
  if (n > 0 && runIndex == object->runCount() - 1 && run->unitAt(n - 1) == kNoBreakSpace) --n;
  return n;
}

KrString RunString(const KrTextRun* run, int32_t n) {
  KrString str;
  // The length is tested first because an empty run has no first element to point at.
  if (run && n > 0) str.setUnicodeCodes(run->units.elementAt(0), n);
  return str;
}

// The decoded font of a run (the default when null).
ViewerRunFont DecodeOrDefault(const KrFontRecord* record) {
  ViewerRunFont f;
  if (record) {
    ViewerDecodeFontRecord(*record, &f);
  } else {
    // Zeroed fields mean no face name, no own colour and no lines. Highlight and shadow need -1
    // for none, since 0 would be the colour black.
    std::memset(&f, 0, sizeof(f));
    f.size = kDefaultFontSize;
    f.bold = 1;
    f.scale = 100;
    f.highlight = -1;
    f.shadow = -1;
  }
  return f;
}

struct Justify {
  KrJustifyResult r;
  // The pixels still to hand out; PlaceTextRuns counts this copy towards zero, one per character
  // or space, and leaves the result itself as it was.
  int32_t remainder = 0;
};

// Builds the rich-text paragraph of the object for reordering and
// justification; false when memory runs out.
bool BuildParagraph(const Scope& s, KrParagraphRuns* para) {
  para->setAvailableWidth(s.objW());
  for (int32_t r = 0; r < s.object->runCount(); ++r) {
    const KrTextRun* run = s.object->runAt(r);
    // A run is added even for a null or empty source run, so that indexes in the paragraph stay
    // those of the object until the text is reordered.
    KrParagraphRun* pr = para->addRun();
    if (pr == nullptr) return false;
    if (run == nullptr) continue;
    pr->styleIndex = run->fontIndex;
    // The whole run goes in, a final no-break space included; an empty one is skipped because it
    // has no first element.
    if (run->unitCount() > 0 && !pr->assign(run->units.elementAt(0), run->unitCount(), nullptr)) {
      return false;
    }
    const ViewerRunFont f = DecodeOrDefault(FontFor(s.view, run));
    pr->style.size = f.size;
    pr->style.scale = f.scale;
    pr->style.bold = f.bold;
    pr->style.italic = f.italic;
    pr->style.underline = f.underline;
    pr->style.strikeout = f.strike;
    pr->style.shadowColor = f.shadow;
    pr->style.renderFlag = f.renderFlag;
    // The name is copied up to its terminator or 32 units, whichever comes first, and its length
    // is kept beside it. The default font has a null name, which gives length 0.
    int32_t n = 0;
    while (n < 32 && f.faceName && f.faceName[n] != 0) ++n;
    if (n > 0) std::memcpy(pr->style.faceName, f.faceName, static_cast<size_t>(n) * 2);
    pr->style.faceNameLength = n;
  }
  return true;
}

// A working copy of the runs in visual order (right-to-left text) with the
// Vietnamese marks composed; null when the object can be drawn as it is.
KrRunList* MakeDerivedList(const Scope& s, KrFontContext* ctx) {
  KrParagraphRuns src;
  if (!BuildParagraph(s, &src)) return nullptr;
  KrParagraphRuns dst;
  KrParagraphRuns* drawn = nullptr;
  // The right-to-left ranges have to be tagged before ReorderParagraph, which works on the tagged
  // source. When it fails or gives no runs, the source order is kept.
  TagRtlRanges(&src, KrGetFileFormat());
  if (ReorderParagraph(&src, &dst, KrGetFileFormat()) && dst.count() > 0) drawn = &dst;
  bool hasMarks = false;
  KrParagraphRuns* candidate = drawn ? drawn : &src;
  for (int32_t r = 0; r < candidate->count() && !hasMarks; ++r) {
    const KrParagraphRun* run = candidate->run(r);
    for (int32_t i = 0; run && i < run->length(); ++i) {
      // The range 0x0300 to 0x036F holds the combining diacritical marks. One is enough to need a
      // working copy, even when the order of the runs did not change.
      if (run->at(i) >= 0x0300 && run->at(i) <= 0x036F) {
        hasMarks = true;
        break;
      }
    }
  }
  if (drawn == nullptr && !hasMarks) return nullptr;
  // Composes in place in whichever paragraph will be drawn, so it has to come before the runs are
  // copied out of it below.
  if (hasMarks) ComposeVietnameseRuns(ctx, candidate);
  auto* derived = new KrRunList();
  if (derived == nullptr) return nullptr;
  // The copy takes over the geometry and the line settings, because from here on the renderer
  // reads position, angle and kind from the copy. The caller owns it and deletes it.
  derived->x = s.object->x;
  derived->y = s.object->y;
  derived->w = s.object->w;
  derived->h = s.object->h;
  if (s.text) {
    derived->angle = s.text->angle;
    derived->centreX = s.text->centreX;
    derived->centreY = s.text->centreY;
    derived->objectKind = s.text->objectKind;
    derived->newLineWord = s.text->newLineWord;
    derived->contentHeight = s.text->contentHeight;
    derived->sizeUnit = s.text->sizeUnit;
  }
  for (int32_t r = 0; r < candidate->count(); ++r) {
    const KrParagraphRun* pr = candidate->run(r);
    KrTextRun* run = derived->appendRun();
    if (run == nullptr || !run->setUnits(pr->chars(), pr->length())) {
      // A half-built copy is thrown away; the null makes the caller draw the object in its stored
      // order.
      delete derived;
      return nullptr;
    }
    run->fontIndex = static_cast<uint16_t>(pr->styleIndex);
    if (KrTextRun* e = derived->runAt(r)) e->equation = EquationOf(s, r);
  }
  return derived;
}

void Rotate4(KrPoint* pts, const KrPoint& centre, int32_t angle) {
  RotatePointsDegInt(centre, pts, 4, angle);
}

}  // namespace

void ViewerDecodeFontRecord(const KrFontRecord& r, ViewerRunFont* out) {
  if (out == nullptr) return;
  // The name is borrowed, not copied, so the decoded font must not outlive the record's name.
  out->faceName = r.faceName;
  out->size = r.size;
  // Either sign is enough: the style bit, or a weight of 70 and more without it.
  out->bold = (r.styleBits & kStyleBold) || r.weight >= 70 ? 1 : 0;
  out->italic = (r.styleBits & kStyleItalic) ? 1 : 0;
  out->underline = (r.underlineStrike & kLineUnderline) ? 1 : 0;
  out->doubleUnderline = (r.underlineStrike & kLineDouble) ? 1 : 0;
  out->lineToEdge = (r.underlineStrike & kLineToEdge) ? 1 : 0;
  out->doubleLineToEdge = (r.underlineStrike & kLineDoubleToEdge) ? 1 : 0;
  out->strike = (r.underlineStrike & kLineStrike) ? 1 : 0;
  // All bits set stands for no colour. The test has to use the full value, because the next line
  // cuts it to 24 bits, where it would look like white.
  out->hasColour = r.colour != 0xFFFFFFFFu;
  out->colour = r.colour & 0xFFFFFF;
  out->renderFlag = r.bytes[0];
  out->scale = r.scale > 0 ? r.scale : 100;
  // None becomes -1 rather than 0, so that a black highlight can still be told from no highlight.
  out->highlight = r.backColour == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(r.backColour & 0xFFFFFF);
  // The entries carry no shadow colour.
  out->shadow = -1;
  out->emboss = (r.bytes[1] & kEffectEmboss) ? 1 : 0;
  out->engrave = (r.bytes[1] & kEffectEngrave) ? 1 : 0;
  // Values above 2 are taken as normal position.
  out->verticalPosition = r.lastByte <= 2 ? r.lastByte : 0;
}

ViewerMarkFill ViewerMarkFillFor(int32_t currentHit) {
  const KrEngineContext* ctx = KrGetContext();
  const ViewerTextZoomSettings* s = ViewerGetTextZoomSettings();
  // The night scheme needs all three: host format 12, a black text background and white text.
  // RenderTextObject recognises it by the colour and alpha returned for the current hit, so a
  // change of these values has to be made there too.
  const bool night = KrGetHostFormatCode() == 12 && ctx && ctx->m_nTextDocBgColour == 0 &&
                     ctx->m_nTextDocTextColour == 0xFFFFFF;
  if (night) return ViewerMarkFill{currentHit ? 0x1A6DE0u : 0x949494u, 255};
  if (currentHit) {
    const uint32_t c = s->nCurrentHitColour;
    // The colour 0x969600 is laid on half transparent and others cover what lies below.
    // RenderTextObject chooses the glyph colour over the mark by the same test.
    return ViewerMarkFill{c, static_cast<uint8_t>(c == 0x969600 ? 127 : 255)};
  }
  return ViewerMarkFill{0xBEBEBE, 127};
}

void FillMarkRect(KrPainter* painter, int32_t left, int32_t right, int32_t top, int32_t bottom,
                  int32_t currentHit, const KrPoint& centre, int32_t angle) {
  if (painter == nullptr) return;
  // The current hit is painted regardless of the setting; the other hits only when all are to be
  // marked.
  if (!currentHit && !ViewerGetTextZoomSettings()->bMarkAllHits) return;
  const ViewerMarkFill fill = ViewerMarkFillFor(currentHit);
  const uint8_t previous = painter->m_nConstAlpha;
  painter->m_nConstAlpha = fill.alpha;
  if (angle == 0) {
    painter->fillSolidRect(left, top, right, bottom, fill.colour);
  } else {
    // fillSolidRect knows only upright rectangles, so a turned mark is filled as a polygon of its
    // four rotated corners.
    KrPoint pts[4] = {KrPoint(left, top), KrPoint(right, top), KrPoint(right, bottom),
                      KrPoint(left, bottom)};
    Rotate4(pts, centre, angle);
    // The colour is split from its low byte up: 0x1A6DE0 gives 0xE0, 0x6D and 0x1A.
    KrBrush brush(fill.colour & 255, (fill.colour >> 8) & 255, (fill.colour >> 16) & 255);
    KrBrush* old = painter->selectBrush(&brush);
    painter->fillPolygon(pts, 4);
    // The brush is a local, so the old one has to be back in the painter before it goes out of
    // scope.
    painter->selectBrush(old);
  }
  painter->m_nConstAlpha = fill.alpha == 127 ? previous : 255;
}

void SetupRunFont(KrDocView* view, KrPainter* painter, KrRunList* object, const KrTextRun* run,
                  const KrFontRecord* font, KrFontContext* ctx, KrFontContext** previous,
                  ViewerRunMetrics* metrics, int32_t angle) {
  // On this exit the metrics stay untouched, which is why callers pass them zeroed.
  if (view == nullptr || object == nullptr || ctx == nullptr) return;
  const Scope s = MakeScope(view, painter, object, KrPoint(0, 0));
  ctx->setSizeUnit(s.text && s.text->sizeUnit > 0 ? s.text->sizeUnit : 1000);
  // The context is kept unrotated for measuring; RenderTextObject turns it just around a rotated
  // drawString call.
  ctx->setRotation(0);
  ctx->setDeviceScale(s.alt ? 0 : 2, s.zoom, s.resX, s.resY);
  const ViewerTextZoomSettings* settings = ViewerGetTextZoomSettings();
  // Display mode 1 replaces the document's sizes, styles and colours with the default look; a run
  // without a font record gets the same. Its face name and render flag are still used where there
  // is a record.
  const bool useDefault = ViewerGetProperties()->nDisplayMode == 1 || font == nullptr;
  const ViewerRunFont f = DecodeOrDefault(useDefault ? nullptr : font);
  const auto setFace = [&](const uint16_t* name) {
    int32_t n = 0;
    while (n < 32 && name[n] != 0) ++n;
    if (n > 0) ctx->setFaceName(name, n);
  };
  int32_t size;
  if (useDefault) {
    size = s.toPxY(kDefaultFontSize);
    if (font) setFace(font->faceName);
    ctx->setColor(settings->nTextColour);
    // The font takes logical units, while the size reported in the metrics is in pixels. In the
    // alternate mode the two are one number, because toPxY hands its argument back.
    ctx->setFontEx(s.alt ? size : kDefaultFontSize, 1, 0, 0, 0, 0, 0, 0, -1, angle,
                   font ? DecodeOrDefault(font).renderFlag : 0);
  } else {
    setFace(f.faceName);
    int32_t twips = f.size;
    // A raised or lowered run is set at half size: 240 twips become 120, so 8 pixels instead of 16
    // at 96 dpi and zoom 10000.
    if (f.verticalPosition == 1 || f.verticalPosition == 2) twips /= 2;
    size = s.toPxY(twips);
    // With the view's toggle flag on, the colours of the document give way to the text colour of
    // the settings, as they do for a run without a colour.
    const bool engineColour = (view->m_wFlags & kDocViewToggle) != 0 || !f.hasColour;
    ctx->setColor(engineColour ? settings->nTextColour : f.colour);
    ctx->setScale(f.scale);
    ctx->setEmboss(f.emboss);
    ctx->setEngrave(f.engrave);
    ctx->setFontEx(s.alt ? size : twips, f.bold, f.underline, f.doubleUnderline, f.lineToEdge,
                   f.doubleLineToEdge, f.strike, f.italic, f.shadow, angle, f.renderFlag);
  }
  if (KrGetFileFormat() == 11) ctx->setHint(1);
  if (painter) {
    KrFontContext* old = painter->selectFont(ctx);
    // Only the first foreign font is kept. Callers use one context for many runs, and from the
    // second call on the painter answers that same context; storing it would lose the font that
    // has to be put back at the end.
    if (previous && *previous == nullptr && old != ctx) *previous = old;
  }
  if (metrics == nullptr) return;
  metrics->size = size;
  int32_t descent = ctx->descent();
  int32_t ascent = ctx->ascent();
  int32_t height = ctx->cellHeight();
  if (height <= 0) height = ascent + descent;
  int32_t runIndex = -1;
  for (int32_t r = 0; r < object->runCount(); ++r) {
    // The run is looked up by address because the equation is found by index. A run that is not in
    // the object's list keeps -1 and is measured as plain text.
    if (object->runAt(r) == run) runIndex = r;
  }
  if (KrTextBox* eq = runIndex >= 0 ? EquationOf(s, runIndex) : nullptr) {
    // An equation brings its own measures in document units, so they are scaled here instead of
    // being taken from the font.
    descent = KrLogToPixelEx(eq->fontAscent(), s.resY, false, s.zoom);
    ascent = KrLogToPixelEx(eq->fontMetric(), s.resY, false, s.zoom);
  } else {
    // Keeps ascent and descent together within the cell height: height 20, descent 5 and ascent 18
    // give an ascent of 15.
    ascent = std::min(ascent, height - descent);
  }
  metrics->height = height;
  metrics->ascent = ascent;
  metrics->descent = descent;
}

void CollectRunMarks(KrRunList* object, int32_t runIndex, KrTypedArray<uint16_t>* visible,
                     KrTypedArray<ViewerMarkRange>* hits, KrTypedArray<ViewerMarkRange>* current) {
  if (object == nullptr) return;
  const KrTextRun* run = object->runAt(runIndex);
  if (run == nullptr) return;
  // Only visible characters are returned and searched for marks, so a final no-break space never
  // shows as marked.
  const int32_t n = VisibleLength(object, runIndex);
  if (visible) {
    visible->resize(0);
    for (int32_t i = 0; i < n; ++i) visible->append(run->unitAt(i));
  }
  KrRunList* text = object;
  KrTextRun* extra = text ? text->runAt(runIndex) : nullptr;
  if (extra == nullptr) return;
  const int32_t len = run->unitCount();
  const int32_t have = static_cast<int32_t>(extra->marks.count());
  // Marks are compared with the stored length, not the visible one, so they have to cover a final
  // no-break space as well. New entries are written as 0 because this path promises unmarked text.
  if (have < len) {
    // Marks that do not cover the text are grown unmarked and give no ranges.
    if (extra->marks.resize(static_cast<uint32_t>(len))) {
      for (int32_t i = have; i < len; ++i) *extra->marks.elementAt(static_cast<uint32_t>(i)) = 0;
    }
    return;
  }
  int32_t openKind = 0, openFirst = 0;
  // Ends the open range at an inclusive index and files it by its kind. With no range open it does
  // nothing, so it may be called at any change and again at the end.
  const auto close = [&](int32_t last) {
    if (openKind == 0) return;
    KrTypedArray<ViewerMarkRange>* into = openKind == kTextMarkHit ? hits : current;
    if (into) into->append(ViewerMarkRange{openFirst, last});
    openKind = 0;
  };
  for (int32_t i = 0; i < n; ++i) {
    const int32_t m = *extra->marks.elementAt(static_cast<uint32_t>(i));
    const int32_t kind = (m == kTextMarkHit || m == kTextMarkCurrent) ? m : 0;
    // A range grows while the kind stays the same. Marks of none, hit, hit, current give the hit
    // range 1 to 2 and the current range 3 to 3: at index 3 the hit closes before the current one
    // opens.
    if (kind == openKind) continue;
    close(i - 1);
    if (kind != 0) {
      openKind = kind;
      openFirst = i;
    }
  }
  // A range that reaches the last visible character has no change after it to close it.
  close(n - 1);
}

bool PlaceTextRuns(KrDocView* view, KrPainter* painter, KrRunList* object, const KrPoint& origin,
                   ViewerCharRecord* chars, int32_t* maxDescent, ViewerRunRecord* runs,
                   int32_t paintHighlight) {
  // The caller provides chars with an entry for each visible character and runs with one for each
  // run; nothing is written for an object without text.
  if (view == nullptr || object == nullptr || chars == nullptr || runs == nullptr) return false;
  const Scope s = MakeScope(view, painter, object, origin);
  if (TextLength(object) == 0) return false;
  KrFontContext ctx;
  KrFontContext* previous = nullptr;
  // Brings the angle into 0 to 359, negative ones too: -90 becomes 270 and 450 becomes 90.
  const int32_t angle = s.text ? ((s.text->angle % 360) + 360) % 360 : 0;
  const int32_t format = KrGetFileFormat();

  // The highlight band: the tallest highlighted font of the object.
  int32_t band = 0;
  int32_t lastFont = -1;
  for (int32_t r = 0; r < object->runCount(); ++r) {
    const KrTextRun* run = object->runAt(r);
    // Neighbouring runs with the same font would give the same height, so they are measured once.
    if (run == nullptr || run->unitCount() == 0 || run->fontIndex == lastFont) continue;
    lastFont = run->fontIndex;
    const KrFontRecord* rec = FontFor(view, run);
    if (rec == nullptr || DecodeOrDefault(rec).highlight == -1) continue;
    ViewerRunMetrics m{};
    SetupRunFont(view, painter, object, run, rec, &ctx, &previous, &m, angle);
    band = std::max(band, m.descent + m.ascent);
  }
  // The deepest descent of the runs fixes one baseline for the object. With the bottom at 100 and
  // D at 5 it lies at 95, and a run with ascent 15 starts at 80, whatever its own descent is.
  int32_t D = 0;
  for (int32_t r = 0; r < object->runCount(); ++r) {
    const KrTextRun* run = object->runAt(r);
    if (run == nullptr || run->unitCount() == 0) continue;
    ViewerRunMetrics m{};
    SetupRunFont(view, painter, object, run, FontFor(view, run), &ctx, &previous, &m, angle);
    D = std::max(D, m.descent);
  }
  if (maxDescent) *maxDescent = D;

  KrParagraphRuns para;
  para.setAvailableWidth(s.objW());
  // Justification is worked out only outside the alternate mode, and not when the paragraph could
  // not be built; the text is then placed without it.
  const bool paraOk = !s.alt && BuildParagraph(s, &para);
  Justify j;
  int32_t indent = 0;
  {
    const KrTextRun* first = object->runAt(0);
    // Spaces that open the first run are its indent. They are counted beforehand so that
    // justification can pass over them and stretch only the gaps between words.
    const int32_t n = VisibleLength(object, 0);
    while (first && indent < n && first->unitAt(indent) == 0x20) ++indent;
  }
  int32_t pendingIndent = indent;
  // The pen runs in logical units and in 64 bits. Positions are converted from the running sum, so
  // the rounding of single widths does not add up along the line.
  int64_t x = s.alt ? 0 : s.objX();
  int32_t k = 0;
  int16_t line = 0;
  const int32_t objBottomPx = s.toPxY(s.objY());
  for (int32_t r = 0; r < object->runCount(); ++r) {
    const KrTextRun* run = object->runAt(r);
    // Written before the empty runs are skipped, so that these too carry k, the index at which
    // their characters would start.
    runs[r] = ViewerRunRecord{0, 0, static_cast<int16_t>(k), 0};
    if (run == nullptr || run->unitCount() == 0) continue;
    const KrFontRecord* rec = FontFor(view, run);
    ViewerRunMetrics m{};
    SetupRunFont(view, painter, object, run, rec, &ctx, &previous, &m, angle);
    const ViewerRunFont f = DecodeOrDefault(rec);
    const int32_t n = VisibleLength(object, r);
    const KrString str = RunString(run, n);
    KrTextBox* eq = EquationOf(s, r);
    const int32_t width = eq ? eq->extent() : ThaiAwareTextWidth(&ctx, &str, n);
    if (!s.alt && paraOk) {
      KrJustifyInput in;
      in.dpiX = s.resX;
      in.zoom = s.zoom;
      in.context = &ctx;
      in.paragraph = &para;
      in.viewZoom = s.zoom;
      in.viewDpiX = s.resX;
      in.viewDpiY = s.resY;
      in.text = &str;
      in.count = n;
      in.width = width;
      JustifyLine(in, &j.r);
      // The remainder is filled anew for each run, because JustifyLine is asked per run.
      j.remainder = j.r.remainder;
    }
    KrTextRun* extra = s.text ? s.text->runAt(r) : nullptr;
    uint32_t prev = 0;
    for (int32_t i = 0; i < n; ++i, ++k) {
      const uint16_t c = run->unitAt(i);
      int32_t o = j.r.extraPerChar;
      // Hands out one pixel of the remainder, or takes one back when the line is too wide. A
      // remainder of 3 widens the first three takers by 1, and one of -2 narrows the first two.
      const auto takeUnit = [&] {
        if (j.remainder > 0) {
          ++o;
          --j.remainder;
        } else if (j.remainder < 0) {
          --o;
          ++j.remainder;
        }
      };
      const bool isIndent = pendingIndent > 0;
      if (isIndent) --pendingIndent;
      // A line without spaces is spread over its characters, otherwise over the spaces after the
      // indent. With 4 pixels per space and a remainder of 2, the first two spaces get 5 and the
      // rest 4.
      if (j.r.spaces == 0) {
        takeUnit();
      } else if (c == 0x20 && !isIndent) {
        o += j.r.extraPerSpace;
        takeUnit();
      }
      // A Thai mark that combines with the character before it gets no extra width, or it would
      // drift away from its base.
      if (IsThai(c) && i > 0 && ThaiCombines(prev, c)) o = 0;
      const int64_t start = x;
      int32_t advance = eq ? eq->extent() : TextCharWidthThai(&ctx, i > 0 ? prev : 0, c, 0);
      // For objects of kind 3 in the alternate mode, the stored width of a space is used in place
      // of the font's, where one is present.
      if (s.alt && s.text && s.text->objectKind == 3 && c == 0x20 && extra &&
          extra->widths.count() > static_cast<uint32_t>(i)) {
        advance = *extra->widths.elementAt(static_cast<uint32_t>(i)) & 0xFFFF;
      }
      x += advance;
      // In these two formats indent spaces count double while more of them follow. The counter has
      // already been lowered for this space, so three spaces of 60 twips move the pen by 300: two
      // doubled and the last one single.
      if ((format == 2 || format == 5) && pendingIndent > 0) x += advance;
      // The extra is in pixels and is added after the character, so it moves the next one and
      // leaves this advance as it is.
      x += s.toLogX(o);
      ViewerCharRecord& cr = chars[k];
      cr.x = s.toPxX(
          static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, start))));
      // The record holds the advance in 16 bits, so a wider one is limited instead of wrapping
      // round.
      cr.advance = static_cast<int16_t>(std::max(-32768, std::min(32767, s.toPxX(advance))));
      cr.line = line;
      const int32_t kind = s.text ? s.text->objectKind : 0;
      // In format 1 a character is set against the pixel edge of the one before it: after x 40 and
      // advance 9 it stands at 49, whatever the logical sum gives.
      if (!s.alt && format == 1 && kind != 3 && k > 0) cr.x = chars[k - 1].x + chars[k - 1].advance;
      if (s.alt && s.text && s.text->newLineWord != 0 && r == 0 && i == 0) {
        line = 2;
        cr.line = 2;
        cr.x = 0;
        x = advance;
      }
      // Painted while placing, so that the search marks and glyphs drawn later come on top of it.
      if (paintHighlight && painter && f.highlight != -1 && rec) {
        const int32_t top = objBottomPx - band - s.origin.y;
        painter->fillSolidRect(cr.x - s.origin.x, top, cr.x - s.origin.x + cr.advance,
                               top + s.toPxY(s.objH()), static_cast<uint32_t>(f.highlight));
      }
      prev = c;
    }
    runs[r].lineStartRun = 0;
    runs[r].lineStartChar = 0;
  }
  // The context is a local of this call, so the painter must not keep it.
  if (painter && previous) painter->selectFont(previous);
  return true;
}

namespace {

// Draws (or only measures) the object: the common body of PaintTextObject
// and LayoutTextObjectBoxes.
void RenderTextObject(KrDocView* view, KrPainter* painter, KrRunList* object, const KrPoint& origin,
                      bool recordBoxes, bool layoutOnly) {
  if (view == nullptr || object == nullptr || (!layoutOnly && painter == nullptr)) return;
  // Two scopes are in use: base holds the caller's object, which keeps the results, and s the list
  // that is drawn, which may be the working copy.
  const Scope base = MakeScope(view, painter, object, origin);
  const int32_t angle = base.text ? ((base.text->angle % 360) + 360) % 360 : 0;
  KrFontContext ctx;
  KrRunList* derived = MakeDerivedList(base, &ctx);
  KrRunList* drawn = derived ? derived : object;
  const Scope s = MakeScope(view, painter, drawn, origin);
  const int32_t total = TextLength(drawn);
  if (total == 0 || drawn->runCount() == 0) {
    delete derived;
    return;
  }
  auto* chars = static_cast<ViewerCharRecord*>(
      KrMalloc(static_cast<int32_t>(sizeof(ViewerCharRecord) * total)));
  auto* runs = static_cast<ViewerRunRecord*>(
      KrMalloc(static_cast<int32_t>(sizeof(ViewerRunRecord) * drawn->runCount())));
  if (chars == nullptr || runs == nullptr) {
    if (chars) KrFree(chars);
    if (runs) KrFree(runs);
    delete derived;
    return;
  }
  std::memset(chars, 0, sizeof(ViewerCharRecord) * total);
  std::memset(runs, 0, sizeof(ViewerRunRecord) * drawn->runCount());
  int32_t D = 0;
  // Everything is placed before anything is drawn, because marks and lines need the positions of
  // characters further on. A layout call paints no highlight.
  PlaceTextRuns(view, painter, drawn, origin, chars, &D, runs, layoutOnly ? 0 : 1);

  // The bottom edge of the object in pixels from the origin; the heights below are measured up
  // from it.
  const int32_t H = s.toPxY(s.objY()) - origin.y;
  KrPoint centre;
  {
    // The object's y is its bottom edge, so half the height is taken off to reach the middle. A
    // stored centre of 0, 0 counts as not given.
    int32_t cx = s.objX() + s.objW() / 2, cy = s.objY() - s.objH() / 2;
    if (base.text && (base.text->centreX != 0 || base.text->centreY != 0)) {
      cx = base.text->centreX;
      cy = base.text->centreY;
    }
    centre = KrPoint(s.toPxX(cx) - origin.x, s.toPxY(cy) - origin.y);
  }
  const ViewerTextZoomSettings* settings = ViewerGetTextZoomSettings();
  ViewerTextZoomSettings* hitOut = ViewerGetTextZoomSettings();
  const ViewerMarkFill night = ViewerMarkFillFor(1);
  const bool nightScheme = night.colour == 0x1A6DE0 && night.alpha == 255;
  KrFontContext* previous = nullptr;
  int64_t runLeft = s.objX();
  int32_t spanTop = INT32_MAX, spanBottom = INT32_MIN;
  const int32_t objHPx = s.toPxY(s.objH());
  bool firstHitBox = true;
  for (int32_t r = 0; r < drawn->runCount(); ++r) {
    const KrTextRun* run = drawn->runAt(r);
    if (run == nullptr || run->unitCount() == 0) continue;
    const KrFontRecord* rec = FontFor(view, run);
    ViewerRunMetrics m{};
    SetupRunFont(view, painter, drawn, run, rec, &ctx, &previous, &m, angle);
    // Kept because the glyph loop changes the context's colour for marked characters.
    const uint32_t defaultColour = ctx.colorRGB();
    KrTypedArray<uint16_t> visible;
    KrTypedArray<ViewerMarkRange> hits, current;
    CollectRunMarks(drawn, r, &visible, &hits, &current);
    const int32_t n = static_cast<int32_t>(visible.count());
    const int32_t first = runs[r].charsSoFar;
    // The distance between lines is four thirds of the text height: D 5 and ascent 16 give 28
    // pixels.
    const int32_t lineGap = 4 * (D + m.ascent) / 3;
    if (!layoutOnly) {
      // Plain hits are filled first and the current hit second, so that the current one stays on
      // top; both come before the glyphs.
      for (int pass = 0; pass < 2; ++pass) {
        KrTypedArray<ViewerMarkRange>& ranges = pass == 0 ? hits : current;
        for (uint32_t q = 0; q < ranges.count(); ++q) {
          const ViewerMarkRange range = *ranges.elementAt(q);
          int32_t a = range.first;
          while (a <= range.last) {
            int32_t b = a;
            while (b < range.last && chars[first + b + 1].line == chars[first + a].line) ++b;
            const int32_t L = s.alt ? 0 : chars[first + a].line * lineGap;
            const ViewerCharRecord& ca = chars[first + a];
            const ViewerCharRecord& cb = chars[first + b];
            FillMarkRect(painter, ca.x - origin.x, cb.x + cb.advance - origin.x,
                         H - m.ascent - D - L, H - L, pass == 1, centre, angle);
            a = b + 1;
          }
        }
      }
    }
    // The run that receives boxes. It stays null in a paint call that records none, and the box
    // code below then does nothing.
    KrTextRun* extra = nullptr;
    if (s.text && (recordBoxes || (layoutOnly && derived))) {
      extra = s.text->runAt(r);
    } else if (s.text && layoutOnly) {
      extra = s.text->runAt(r);
    }
    {
      if (extra && recordBoxes) extra->box = KrRect(-1, -1, -1, -1);
      const bool grow = recordBoxes || (layoutOnly && derived != nullptr);
      if (extra && grow && static_cast<int32_t>(extra->charBoxes.count()) < n) {
        const uint32_t had = extra->charBoxes.count();
        if (extra->charBoxes.resize(static_cast<uint32_t>(n) * sizeof(KrCharBox))) {
          for (uint32_t i = had; i < static_cast<uint32_t>(n); ++i)
            *extra->charBoxes.elementAt(i) = KrCharBox{0, 0, 0, 0};
        }
      }
    }
    KrTextRun* markSource = s.text ? s.text->runAt(r) : nullptr;
    KrTextBox* eq = EquationOf(s, r);
    int32_t T = 0;
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t c = *visible.elementAt(static_cast<uint32_t>(i));
      const ViewerCharRecord& cr = chars[first + i];
      const uint8_t mark = markSource && static_cast<uint32_t>(i) < markSource->marks.count()
                               ? *markSource->marks.elementAt(static_cast<uint32_t>(i))
                               : 0;
      uint32_t colour = defaultColour;
      if (nightScheme) {
        // On a marked character the glyph has to stand out from the fill: white in the night
        // scheme, black on a plain hit or on 0x969600, otherwise the inverse of the current
        // colour, such as 0xEFDF0F on 0x1020F0.
        colour = mark != 0 ? 0xFFFFFF : defaultColour;
      } else if (mark == kTextMarkHit) {
        colour = 0;
      } else if (mark == kTextMarkCurrent) {
        colour =
            settings->nCurrentHitColour == 0x969600 ? 0 : (~settings->nCurrentHitColour & 0xFFFFFF);
      }
      const int32_t L = s.alt ? 0 : cr.line * lineGap;
      if (IsThai(c)) {
        const KrString str = RunString(run, n);
        int32_t shift = 0;
        ThaiLowerVowelDrop(&ctx, &str, i, &shift, &T);
      }
      const uint8_t vpos = DecodeOrDefault(rec).verticalPosition;
      int32_t topY;
      if (s.alt || vpos == 0) {
        topY = H - m.ascent - D + T;
      } else if (vpos == 1) {
        topY = H - m.ascent + T;
      } else {
        topY = H - D;
      }
      if (!layoutOnly) {
        ctx.setColor(colour);
        if (angle == 0) {
          // An equation is painted as a whole at its run's character m, with its place converted
          // back to document units.
          if (eq && c == 'm') {
            const KrTextBoxDrawContext dc{s.resX, s.resY, s.zoom};
            eq->paint(painter, KrPixelToLog(cr.x - origin.x, s.resX, s.zoom),
                      KrPixelToLog(topY - L, s.resY, s.zoom), dc);
          } else {
            KrString ch;
            ch.setUnicodeCodes(&c, 1);
            ctx.drawString(painter, cr.x - origin.x, topY - L, &ch, 1, nullptr);
          }
        } else {
          KrString ch;
          ch.setUnicodeCodes(&c, 1);
          // The glyph's upper left corner is rotated about the centre, and then the glyph itself
          // is turned by the same angle; the context goes back to 0 for the next measurement.
          KrPoint p =
              RotatePointDegInt(centre, KrPoint(cr.x - origin.x, H - m.ascent - m.descent), angle);
          if (angle >= 91 && angle <= 269) p.y += m.descent - 3;
          ctx.setRotation(angle);
          ctx.drawString(painter, p.x, p.y, &ch, 1, nullptr);
          ctx.setRotation(0);
        }
      }
      const int32_t lb = layoutOnly && angle == 0 && s.alt ? 0 : L;
      // The box is the font's cell moved up by 2 pixels: bottom 100, ascent 15, descent 5 and
      // height 20 give 78 to 98 on the first line.
      KrCharBox box{cr.x - origin.x, H - m.ascent - m.descent - 2 - lb,
                    cr.x - origin.x + cr.advance, H - m.ascent - m.descent + m.height - 2 - lb};
      // Only boxes more than twice as tall as the object are noted; they enlarge its content
      // height after the loop.
      if (box.bottom - box.top > 2 * objHPx) {
        spanTop = std::min(spanTop, box.top);
        spanBottom = std::max(spanBottom, box.bottom);
      }
      // A layout call stores its boxes in document units, a recording paint call further down in
      // pixels from the origin. Whoever reads the boxes has to know which call ran last.
      if (layoutOnly) {
        if (extra && static_cast<uint32_t>(i) < extra->charBoxes.count()) {
          *extra->charBoxes.elementAt(static_cast<uint32_t>(i)) = KrCharBox{
              KrPixelToLog(box.left, s.resX, s.zoom), KrPixelToLog(box.top, s.resY, s.zoom),
              KrPixelToLog(box.right, s.resX, s.zoom), KrPixelToLog(box.bottom, s.resY, s.zoom)};
        }
        continue;
      }
      if (recordBoxes && extra && static_cast<uint32_t>(i) < extra->charBoxes.count()) {
        *extra->charBoxes.elementAt(static_cast<uint32_t>(i)) = box;
      }
      if (recordBoxes && mark == kTextMarkCurrent) {
        const int32_t b4[4] = {box.left, box.top, box.right, box.bottom};
        // The start is stored once per call and the end is overwritten by each current character,
        // so together they enclose the current hit in this object.
        if (firstHitBox) {
          std::memcpy(hitOut->nHitStart, b4, sizeof(b4));
          hitOut->bHitStartSet = 1;
          firstHitBox = false;
        }
        std::memcpy(hitOut->nHitEnd, b4, sizeof(b4));
      }
    }
    if (!layoutOnly && n > 0) {
      // Underline, double lines, lines to the edge and strike-through.
      const ViewerRunFont f = DecodeOrDefault(rec);
      const bool anyLine =
          f.underline || f.doubleUnderline || f.lineToEdge || f.doubleLineToEdge || f.strike;
      // The first style that applies decides the kind passed on with the end of the underline;
      // strike-through alone leaves it 0 and draws no underline.
      const int32_t underlineByte = f.underline          ? 1
                                    : f.doubleUnderline  ? 2
                                    : f.lineToEdge       ? 3
                                    : f.doubleLineToEdge ? 4
                                                         : 0;
      if (anyLine) {
        // The line takes the colour the context was left with, that of the last glyph drawn.
        KrPen pen(0, 1, ctx.colorRGB());
        KrPen* oldPen = painter->selectPen(&pen);
        // The sign of the descent is dropped, so the line lies below the baseline either way: with
        // the bottom at 100 and a descent of 5 it runs at 98.
        const int32_t descent = std::abs(ctx.descent());
        const int32_t uy = H - descent + 3;
        const int32_t sy =
            (f.verticalPosition == 1 ? H - objHPx + m.ascent + D : H) - (m.ascent + D) / 2 + 2;
        const bool toEdge = f.lineToEdge || f.doubleLineToEdge;
        const bool twoLines = f.doubleUnderline || f.doubleLineToEdge;
        int32_t lastUx = 0, lastSx = 0;
        bool drew = false;
        // Both ends are rotated about the object's centre, so the line follows turned text.
        const auto drawSeg = [&](int32_t x1, int32_t x2, int32_t y) {
          KrPoint a(x1, y), b(x2, y);
          if (angle != 0) {
            a = RotatePointDegInt(centre, a, angle);
            b = RotatePointDegInt(centre, b, angle);
          }
          painter->drawLine(a.x, a.y, b.x, b.y);
        };
        int32_t a = 0;
        bool firstSeg = true;
        while (a < n) {
          int32_t b = a;
          while (b + 1 < n && chars[first + b + 1].line == chars[first + a].line) ++b;
          const int32_t x1 = chars[first + a].x - origin.x;
          const int32_t x2 = toEdge ? painter->m_nWidth - 4
                                    : chars[first + b].x + chars[first + b].advance + 1 - origin.x;
          if (underlineByte) {
            int32_t start = x1;
            // When the run before ended a line at the same height, this one starts at that end
            // instead of its own left edge, which closes the gap between them. Only the first
            // segment may do so, as later ones begin new lines.
            if (firstSeg && view->m_bDecorContinue && view->m_nUnderlineEndY == uy)
              start = view->m_nUnderlineEndX;
            drawSeg(start, x2, uy);
            if (twoLines) drawSeg(start, x2, uy + 2);
            lastUx = x2;
          }
          if (f.strike) {
            int32_t start = x1;
            if (firstSeg && view->m_bDecorContinue && view->m_nStrikeEndY == sy)
              start = view->m_nStrikeEndX;
            drawSeg(start, x2, sy);
            lastSx = x2;
          }
          drew = true;
          firstSeg = false;
          a = b + 1;
        }
        if (underlineByte) ViewerSetUnderlineEnd(view, underlineByte, lastUx, uy);
        if (f.strike) ViewerSetStrikeEnd(view, 1, lastSx, sy);
        view->m_bDecorContinue = drew || anyLine ? 1 : 0;
        painter->selectPen(oldPen);
      } else {
        // A run without lines breaks the chain, so the next underline does not reach back across
        // it.
        view->m_bDecorContinue = 0;
      }
    }
    // The run's box in twips; the running left edge moves on.
    const int32_t spanPx =
        n > 0 ? chars[first + n - 1].x + chars[first + n - 1].advance - chars[first].x : 0;
    // Widths are added up in twips, so each run's box starts where the one before it ended; 96
    // pixels at 96 dpi and zoom 10000 add 1440.
    const int64_t right = runLeft + KrPixelToLog(spanPx, s.resX, s.zoom);
    if (extra && recordBoxes) {
      extra->box = KrRect(static_cast<int32_t>(runLeft), s.objY() - s.objH(),
                          static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX)), s.objY());
    }
    runLeft = right;
    if ((recordBoxes || layoutOnly) && derived && base.text && extra) {
      // The working copy is deleted at the end, so its boxes are copied to the caller's object. A
      // run index that the object does not have is passed over.
      if (KrTextRun* target = base.text->runAt(r)) {
        target->charBoxes.resize(0);
        for (uint32_t i = 0; i < extra->charBoxes.count(); ++i)
          target->charBoxes.append(*extra->charBoxes.elementAt(i));
        target->box = extra->box;
      }
    }
  }
  if (painter && previous) painter->selectFont(previous);
  // The span still has its starting values, top above bottom, when no tall box was met. The
  // content height only grows, so repeated calls do not shrink it.
  if (spanTop <= spanBottom && base.text) {
    const int32_t span = KrPixelToLog(spanBottom - spanTop, s.resY, s.zoom);
    base.text->contentHeight = std::max(base.text->contentHeight, span);
  }
  KrFree(chars);
  KrFree(runs);
  delete derived;
}

}  // namespace

void PaintTextObject(KrDocView* view, KrPainter* painter, KrRunList* object, const KrPoint& origin,
                     int32_t recordBoxes) {
  RenderTextObject(view, painter, object, origin, recordBoxes != 0, false);
}

void LayoutTextObjectBoxes(KrDocView* view, KrPainter* painter, KrRunList* object,
                           KrObjectList* list, const KrPoint& origin, int32_t unused) {
  (void)list;
  (void)unused;
  // A layout call draws nothing and therefore works with a null painter.
  RenderTextObject(view, painter, object, origin, false, true);
}

int32_t ViewerMeasureTextObject(KrDocView* view, const KrDrawRecord* record, int32_t* lineHeight) {
  if (lineHeight != nullptr) *lineHeight = 0;
  if (view == nullptr || record == nullptr || record->typeId() != KrRunList::kType) return 0;
  // The cast is needed because the helpers take a changeable list; this path only reads it.
  auto* object = const_cast<KrRunList*>(static_cast<const KrRunList*>(record));
  const Scope s = MakeScope(view, nullptr, object, KrPoint(0, 0));
  KrFontContext ctx;
  KrFontContext* previous = nullptr;
  int64_t width = 0;
  int32_t tallest = 0;
  for (int32_t r = 0; r < object->runCount(); ++r) {
    const KrTextRun* run = object->runAt(r);
    const int32_t n = VisibleLength(object, r);
    if (run == nullptr || n == 0) continue;
    // A run holding one space or one no-break space is the gap a writer
    // puts between boxes, not text.
    if (n == 1 && (run->unitAt(0) == 0x20 || run->unitAt(0) == kNoBreakSpace)) continue;
    ViewerRunMetrics m{};
    // Measured without a painter and at angle 0, so no font is selected anywhere and none has to
    // be put back.
    SetupRunFont(view, nullptr, object, run, FontFor(view, run), &ctx, &previous, &m, 0);
    const KrString str = RunString(run, n);
    KrTextBox* eq = EquationOf(s, r);
    // The font context measures in its logical units: twips, or pixels
    // in the alternate mode, as the object's geometry is.
    width += eq ? eq->extent() : ThaiAwareTextWidth(&ctx, &str, n);
    tallest = std::max(tallest, m.height);
  }
  // The cell height comes from the context in pixels and is converted to twips, to match the
  // width. In the alternate mode both are pixels already.
  if (lineHeight != nullptr) *lineHeight = s.alt ? tallest : KrPixelToLog(tallest, s.resY, s.zoom);
  return width > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(width);
}

bool ViewerGetFindHitRect(KrDocView* view, KrRect* rect) {
  const KrRecordView* doc = view != nullptr ? static_cast<const KrRecordView*>(view->m_pDocModel) : nullptr;
  // The caller's rectangle stays untouched when there is no hit; a null one just asks whether a
  // hit exists.
  if (doc == nullptr || doc->hitRect.isEmpty()) return false;
  if (rect != nullptr) *rect = doc->hitRect;
  return true;
}

void ViewerFillMarkRect(KrPainter* painter, const KrRect& rect) {
  // Filled as the current hit, so the setting for marking all hits plays no part; at angle 0 the
  // centre is not used.
  FillMarkRect(painter, rect.left, rect.right, rect.top, rect.bottom, 1, KrPoint(0, 0), 0);
}
