// The numbered drawing objects a metafile creates (pens, brushes, fonts and
// placeholders for the kinds the player does not draw) and the object table
// that holds them.
//
// Objects are reference-counted: the table holds one reference, and so does
// every drawing state (current or saved) that names the object as its pen,
// brush or font. Deleting a selected object, or restoring a state that names
// a deleted one, therefore keeps a live object, as the recording device did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KrDib;

class MfObject {
 public:
  enum Type : int32_t { kPlaceholder = 0, kFont = 1, kPen = 2, kBrush = 3 };

  explicit MfObject(int32_t type) : m_nType(type) {}
  virtual ~MfObject() = default;
  MfObject(const MfObject&) = delete;
  MfObject& operator=(const MfObject&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  // Null-safe reference counting; the last release deletes.
  static void retain(MfObject* object);
  static void release(MfObject* object);

  int32_t m_nType;
  int32_t m_nRefs = 1;
};

class MfPen : public MfObject {
 public:
  MfPen(uint32_t color, int32_t width, int32_t style)
      : MfObject(kPen), m_nColor(color), m_nWidth(width), m_nStyle(style) {}
  uint32_t m_nColor;
  int32_t m_nWidth;  // painter pixels
  int32_t m_nStyle;  // 0 none, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot
};

class MfBrush : public MfObject {
 public:
  MfBrush(uint32_t color, int32_t style) : MfObject(kBrush), m_nColor(color), m_nStyle(style) {}
  ~MfBrush() override;
  uint32_t m_nColor;
  int32_t m_nStyle;  // 0 none, 1 solid, 2..6 hatch, 7 own 8 x 8 pattern, 8 image pattern
  uint8_t m_pattern[8] = {};  // style 7: rows top first
  KrDib* m_pImage = nullptr;  // style 8: owned
};

class MfFont : public MfObject {
 public:
  MfFont() : MfObject(kFont) {}
  int32_t m_nWidthPercent = 0;  // 0 = normal width
  int32_t m_nHeight = 1;        // painter pixels, positive
  // The height is the character cell's (ascent and descent, as a positive
  // logical height asks), not the em's.
  bool m_bCellHeight = false;
  int32_t m_nEscapement = 0;    // degrees, stored as 360 - angle; 0 none
  int32_t m_nWeight = 400;
  int32_t m_nCharset = 0;
  uint8_t m_bItalic = 0;
  uint8_t m_bUnderline = 0;
  uint8_t m_bStrikeOut = 0;
  uint16_t m_face[32] = {};  // NUL-padded
  bool faceIs(const char* name) const;
};

// A counted reference to an object (copying retains, destruction releases).
class MfRef {
 public:
  MfRef() = default;
  MfRef(const MfRef& other) : m_p(other.m_p) { MfObject::retain(m_p); }
  MfRef& operator=(const MfRef& other) {
    set(other.m_p);
    return *this;
  }
  ~MfRef() { MfObject::release(m_p); }
  void set(MfObject* object) {
    MfObject::retain(object);
    MfObject::release(m_p);
    m_p = object;
  }
  MfObject* get() const { return m_p; }

 private:
  MfObject* m_p = nullptr;
};

// The metafile's numbered objects. WMF adds to the first free slot (at most
// kMaxSlots slots); EMF names the slot and its header sizes the table.
class MfObjectTable {
 public:
  static constexpr uint32_t kMaxSlots = 65535;

  MfObjectTable() = default;
  ~MfObjectTable() { clear(); }
  MfObjectTable(const MfObjectTable&) = delete;
  MfObjectTable& operator=(const MfObjectTable&) = delete;

  // Takes the caller's reference; false (object released) when no slot is left.
  bool add(MfObject* object);
  // Takes the caller's reference; an index beyond the table discards the object.
  void put(uint32_t index, MfObject* object);
  void remove(uint32_t index);
  // Empties every slot (the table keeps its size).
  void removeAll();
  // Resizes to `slots` empty slots (capped at kMaxSlots).
  void resize(uint32_t slots);
  void clear();
  MfObject* at(uint32_t index) const { return index < m_slots.size() ? m_slots[index] : nullptr; }
  uint32_t size() const { return static_cast<uint32_t>(m_slots.size()); }

 private:
  std::vector<MfObject*> m_slots;
  uint32_t m_nFreeHint = 0;  // no free slot below this index
};
