#include "sheet/paint/xlsScrollPicture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A run of pixels on one axis that moves by `move` (0: stays), or that is
// painted anew (`repaint`).
struct Segment {
  int32_t lo, hi, move;
  bool repaint;
};

// The segments of an axis between the picture's state and the new one:
// false when the step cannot reuse the picture on this axis.
bool AxisSegments(const xlsScrollAxis& was, const xlsScrollAxis& now, int32_t extent, Segment out[3],
                  int32_t* count) {
  *count = 0;
  if (extent <= 0 || was.frozen != now.frozen || was.margin != now.margin || was.mirrored != now.mirrored)
    return false;
  const int64_t move64 = int64_t{was.scroll} - now.scroll;
  if (move64 <= -extent || move64 >= extent) return false;
  const int32_t move = static_cast<int32_t>(move64);
  int32_t fixed = 0, edge = 0;
  if (now.frozen) {
    // The frozen part moves with the page while the margin shows and stays
    // once it is scrolled away; a step across the margin moves both.
    if (was.scroll >= was.margin && now.scroll >= now.margin && now.mirrored) {
      // The moving part takes, on the new screen, from where it lands (a
      // step to the left covers cells with it) to the screen's end.
      if (was.room <= 0 || int64_t{now.scroll} - was.scroll >= was.room) return false;
      const int32_t start = std::clamp(was.fixedEnd, 0, extent);
      fixed = std::clamp(start + std::min(move, 0), 0, extent);
      if (fixed > 0) out[(*count)++] = Segment{0, fixed, 0, false};
      if (fixed < extent) out[(*count)++] = Segment{fixed, extent, move, false};
      return true;
    }
    if (was.scroll >= was.margin && now.scroll >= now.margin) {
      fixed = std::clamp(was.fixedEnd, 0, extent);
      edge = std::clamp(was.edge, 0, extent - fixed);
    } else if (was.scroll > was.margin || now.scroll > now.margin) {
      return false;
    }
  }
  const int32_t moving = extent - fixed - edge;
  if (move != 0 && std::abs(move) >= moving) return false;
  if (fixed > 0) out[(*count)++] = Segment{0, fixed, 0, false};
  if (edge > 0) out[(*count)++] = Segment{fixed, fixed + edge, move, true};
  if (moving > 0) out[(*count)++] = Segment{fixed + edge, extent, move, false};
  return true;
}

void Unite(KrRect* bounds, const KrRect& r) {
  if (bounds->isEmpty()) {
    *bounds = r;
    return;
  }
  *bounds = KrRect(std::min(bounds->left, r.left), std::min(bounds->top, r.top), std::max(bounds->right, r.right),
                   std::max(bounds->bottom, r.bottom));
}

bool Is16BitOf(const KrDib* dib, int32_t width, int32_t height) {
  if (dib == nullptr || dib->dib() == nullptr || dib->bits() == nullptr || dib->bitCount() != 16) return false;
  int32_t w = 0, h = 0;
  dib->size(&w, &h);
  return w == width && h == height && dib->bytesPerLine(32) >= width * 2;
}

}  // namespace

bool xlsScrollPicture::keep(const KrDib* target, const Key& key, const xlsScrollAxis& x, const xlsScrollAxis& y) {
  valid_ = false;
  if (!Is16BitOf(target, key.width, key.height)) return false;
  if (!Is16BitOf(&picture_, key.width, key.height) && picture_.create(key.width, key.height, 16) != 1) {
    picture_.release();
    return false;
  }
  if (picture_.imageSize() != target->imageSize() || picture_.bytesPerLine(32) != target->bytesPerLine(32)) {
    return false;
  }
  std::memcpy(picture_.bits(), target->bits(), static_cast<size_t>(target->imageSize()));
  key_ = key;
  x_ = x;
  y_ = y;
  valid_ = true;
  return true;
}

bool xlsScrollPicture::plan(const Key& key, const xlsScrollAxis& x, const xlsScrollAxis& y,
                            xlsUpdateRecord* out) const {
  if (out == nullptr) return false;
  out->reset();
  Segment xs[3], ys[3];
  int32_t nx = 0, ny = 0;
  if (!valid_ || !(key == key_) || !AxisSegments(x_, x, key.width, xs, &nx) ||
      !AxisSegments(y_, y, key.height, ys, &ny)) {
    return false;
  }
  out->fullRepaint = false;
  out->shiftX = x_.scroll - x.scroll;
  out->shiftY = y_.scroll - y.scroll;
  const bool moves = out->shiftX != 0 || out->shiftY != 0;
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      const KrRect q(xs[i].lo, ys[j].lo, xs[i].hi, ys[j].hi);
      const int32_t mx = xs[i].move, my = ys[j].move;
      if (xs[i].repaint || ys[j].repaint) {
        // An edge: painted whole while anything moves, else kept.
        if (moves) {
          out->exposed.push_back(q);
        } else {
          out->inPlace.push_back(q);
        }
        continue;
      }
      // What of the part stays on screen after the move, where it lands.
      const KrRect d(std::max(q.left, q.left + mx), std::max(q.top, q.top + my), std::min(q.right, q.right + mx),
                     std::min(q.bottom, q.bottom + my));
      if (d.right > d.left && d.bottom > d.top) {
        xlsScrollBlock block{KrRect(d.left - mx, d.top - my, d.right - mx, d.bottom - my), mx, my};
        if (mx == 0 && my == 0) {
          out->inPlace.push_back(block.source);
        } else {
          out->moved.push_back(block);
        }
      }
      // The strip the horizontal move uncovers runs the part's height; the
      // vertical one runs across what the horizontal one leaves.
      if (mx != 0) {
        const KrRect strip = mx > 0 ? KrRect(q.left, q.top, q.left + mx, q.bottom)
                                    : KrRect(q.right + mx, q.top, q.right, q.bottom);
        out->exposed.push_back(strip);
        Unite(&out->stripX, strip);
      }
      if (my != 0 && d.right > d.left) {
        const KrRect strip = my > 0 ? KrRect(d.left, q.top, d.right, q.top + my)
                                    : KrRect(d.left, q.bottom + my, d.right, q.bottom);
        out->exposed.push_back(strip);
        Unite(&out->stripY, strip);
      }
    }
  }
  // The heading band over the moving part of an axis with frozen records
  // (a column band on top, a row band at the left) where the band stands
  // on the other axis.
  auto bandAt = [](const xlsScrollAxis& a) {
    return a.frozen && a.scroll >= a.margin ? 0 : a.margin - a.scroll;
  };
  auto addBand = [&](const KrRect& r) {
    const KrRect c(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, key.width),
                   std::min(r.bottom, key.height));
    if (c.right > c.left && c.bottom > c.top) out->exposed.push_back(c);
  };
  // (What the layout says comes from the kept paint: the frozen records
  // and the bands do not change with the scroll.)
  // Mirrored, the record partly under the frozen columns or the row band
  // is one of the cells that stay: the column band is painted across, and
  // the row band from where the moving part now starts.
  if (out->shiftX != 0 && (x_.hasFrozen || x_.mirrored) && x.scroll >= x.margin && y_.band > 0) {
    const int32_t top = bandAt(y);
    addBand(KrRect(x_.mirrored ? 0 : x_.fixedEnd, top, key.width, top + y_.band));
  }
  if (out->shiftY != 0 && y_.hasFrozen && y.scroll >= y.margin && x_.mirrored) {
    const int32_t left = std::clamp(x_.fixedEnd, 0, key.width) + (x.scroll >= x.margin ? out->shiftX : 0);
    addBand(KrRect(left, y_.fixedEnd, key.width, key.height));
  } else if (out->shiftY != 0 && y_.hasFrozen && y.scroll >= y.margin && x_.band > 0) {
    const int32_t left = bandAt(x);
    addBand(KrRect(left, y_.fixedEnd, left + x_.band, key.height));
  }
  return true;
}

bool xlsScrollPicture::copyMovedAreas(const xlsUpdateRecord& record, KrDib* target) const {
  if (!valid_ || record.fullRepaint || !Is16BitOf(target, key_.width, key_.height) ||
      target->bytesPerLine(32) != picture_.bytesPerLine(32)) {
    return false;
  }
  const int32_t stride = picture_.bytesPerLine(32);
  const uint8_t* from = picture_.bits();
  uint8_t* to = target->bits();
  auto copy = [&](const KrRect& source, int32_t dx, int32_t dy) {
    const int32_t left = std::max(source.left, 0), right = std::min(source.right, key_.width);
    const int32_t top = std::max(source.top, 0), bottom = std::min(source.bottom, key_.height);
    if (right <= left || left + dx < 0 || right + dx > key_.width) return;
    for (int32_t row = top; row < bottom; ++row) {
      if (row + dy < 0 || row + dy >= key_.height) continue;
      std::memcpy(to + static_cast<size_t>(row + dy) * stride + static_cast<size_t>(left + dx) * 2,
                  from + static_cast<size_t>(row) * stride + static_cast<size_t>(left) * 2,
                  static_cast<size_t>(right - left) * 2);
    }
  };
  for (const xlsScrollBlock& block : record.moved) copy(block.source, block.dx, block.dy);
  for (const KrRect& r : record.inPlace) copy(r, 0, 0);
  return true;
}

bool xlsScrollPicture::restore(KrDib* target) const {
  if (!valid_ || !Is16BitOf(target, key_.width, key_.height) || picture_.imageSize() != target->imageSize() ||
      picture_.bytesPerLine(32) != target->bytesPerLine(32)) {
    return false;
  }
  std::memcpy(target->bits(), picture_.bits(), static_cast<size_t>(target->imageSize()));
  return true;
}
