// The state a form control on a sheet shows: its kind, whether a check box
// or option button is ticked, the position of a scroll bar or spinner, and
// for an embedded object the part or storage its data lives in. Both
// readers fill it; the painter draws the control's look from it.
#pragma once

#include <cstdint>
#include <string>

struct xlsControlState {
  // Kinds as the binary object record numbers them (0: not a control).
  enum : uint8_t {
    kNone = 0,
    kButton = 7,
    kCheckBox = 11,
    kOptionButton = 12,
    kEditBox = 13,
    kLabel = 14,
    kDialog = 15,
    kSpinner = 16,
    kScrollBar = 17,
    kListBox = 18,
    kGroupBox = 19,
    kDropDown = 20,
  };
  uint8_t kind = kNone;
  uint8_t checked = 0;     // 0 off, 1 on, 2 mixed
  uint8_t horizontal = 0;  // scroll bars and spinners lying across
  uint8_t flat = 0;        // drawn without the sunken 3-D edge
  int32_t value = 0;
  int32_t minimum = 0;
  int32_t maximum = 100;

  // True for the kinds above; a form control read from a file of another
  // kind stays a plain shape.
  static bool isControlKind(int32_t kind);
  // The kind of a legacy drawing's object type ("Checkbox", "Button",
  // "Drop", ...), kNone for any other type.
  static uint8_t kindOfObjectType(const char* type);
  // Keeps value, minimum and maximum in order and in the 16-bit range a
  // file may write them in.
  void normalise();
};

struct xlsShapeText;
// Control labels whose runs give no size show at 8 points, as the
// producers draw them.
void XlsControlLabelSize(xlsShapeText* text);

// An embedded (OLE) object whose picture the sheet shows.
struct xlsEmbeddedObject {
  std::string part;    // package part ("xl/embeddings/oleObject1.bin") or storage ("MBD0002A3F1")
  std::string progId;  // "Excel.Sheet.8", "Package", ... (may be empty)
};
