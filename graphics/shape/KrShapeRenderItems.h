// Render items: pictures made from a shape and its effects, with their
// placement in thousandths of a twip ("fine" units), cached on the shape and
// drawn scaled to the current zoom. Kinds: 1 content, 2 outer shadow, 3 glow,
// 4 reflection of the content, 5 reflection of the outer shadow; 8 in
// queries means any kind.
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "graphics/shape/KrShapeHeap.h"

class KrDib;
class KrPainter;
struct KrPoint;

struct ShapeRenderItem {
  int32_t m_nKind;
  int32_t m_nTag;
  float m_p1[2];
  float m_p2[2];
  int32_t m_rect2[4];
  float m_offset[2];
  KrDib* m_pPicture;  // owned

  // Kind and picture; all geometry zero.
  static void init(ShapeRenderItem* item, int32_t kind, KrDib* picture);
  // Every field but the picture (none).
  static void copyFrom(ShapeRenderItem* item, const ShapeRenderItem* other);
  // As copyFrom, then a copy of the other's picture (none when copying fails).
  static void construct(ShapeRenderItem* item, const ShapeRenderItem* other);
  // A new item on the engine heap, or null.
  static ShapeRenderItem* create(int32_t kind, KrDib* picture);
  // Deletes the picture and frees the item.
  static void destroy(ShapeRenderItem* item);
};

// The view a render item is placed for: resolutions in dots per inch, zoom in
// 1/100 percent.
struct ShapeRenderView {
  int32_t resX;
  int32_t resY;
  int32_t zoom;
};

class ShapeRenderItemList : public KrShapeHeapObject {
 public:
  ShapeRenderItemList(int32_t tag, const int32_t words[10]);
  virtual ~ShapeRenderItemList();

  bool isEmpty() const { return m_items.count() == 0; }
  bool contains(int32_t kind) const;
  // The item (when given), then every item of the other list (when given);
  // the list owns what it holds.
  bool append(ShapeRenderItem* item, ShapeRenderItemList* other);
  ShapeRenderItem* itemOfKind(int32_t kind) const;
  ShapeRenderItem* at(int32_t index) const;
  uint32_t count() const { return m_items.count(); }
  void destroyItems();
  // Bounding box in twips of every item's area.
  void bounds(float out[4]) const;
  int32_t renderZoom() const { return m_words[1]; }
  // Stretch-draws the items' pictures from the last to the first, scaled by
  // the view's zoom over the zoom they were rendered at (kind 8: all).
  void drawAll(KrPainter* painter, const KrPoint& origin, const ShapeRenderView& view) const;
  void drawKind(KrPainter* painter, const KrPoint& origin, const ShapeRenderView& view,
                int32_t kind) const;

  // Device offset of an item's area and its size.
  static void devicePosition(const ShapeRenderItem* item, const ShapeRenderView& view,
                             int32_t out[2]);
  static void deviceSize(const ShapeRenderItem* item, const ShapeRenderView& view, int32_t out[2]);

  KrTypedArray<ShapeRenderItem*> m_items;
  int32_t m_nTag;
  int32_t m_words[10];
};
