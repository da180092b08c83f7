// The word-processor painter's formatting commands (the editing entry
// points of font attributes, font styles, paragraph alignment, paragraph
// attributes, line spacing, indentation, bullets and numbering, letter
// case, memo view and the text-to-speech string), and the edit stage's
// entry that routes their command codes.
#pragma once

#include <cstdint>

struct KrDocView;
struct KrEngineCommand;

// The codes KrRunTextCommand serves.
bool KrIsTextCommand(uint16_t code);
// Runs the command's operation on the current word-processor document: 1
// when it changed something (the caller then tells the host), 0 otherwise.
int32_t KrRunTextCommand(KrDocView* view, KrEngineCommand* command);

// Attributes from the host's font record: +0 face (UTF-8, 32 bytes), +32
// size in points (16 bits), +34 underline kind (16 bits), +36 the attribute
// word (0x400 bold, 0x200 italic, 0x100 underline, 0x80 strike-out, 0x4000
// double strike-out, 1 superscript, 2 subscript, 4 engraved, 8 embossed,
// 0x20 outline), +40 the mask of the fields given (1 face, 4 size, 0x20
// bold, 0x40 italic, 0x80 underline, 0x100 strike-out, 0x200 outline,
// 0x1000 subscript, 0x2000 superscript, 0x4000 colour, 0x8000 highlight,
// 0x10000 embossed, 0x20000 engraved), +44 text colour, +48 highlight
// colour (-1 none), +52 underline colour.
int32_t SetFontAttribute_KWP(KrDocView* view, const uint8_t* record, int32_t size);
// The character or paragraph style with the id.
int32_t ApplyStyle_KWP(KrDocView* view, int32_t id);
// 0 left, 1 right, 2 centre, 3 justify, 4 to 6 the distributed kinds.
int32_t SetParagraphAlign_KWP(KrDocView* view, int32_t alignment);
// The ten values of the host's paragraph record (vertical alignment,
// alignment, left and right indent, first-line kind and indent, line
// spacing kind and value, space before and after; lengths in points) under
// the mask of the values given (bit i: value i).
int32_t SetParaAttribute_KWP(KrDocView* view, const int32_t* values, uint32_t mask);
// Line spacing in percent.
int32_t SetLineSpace_KWP(KrDocView* view, int32_t percent);
// 1 a level (or indent step) more, 0 less.
int32_t Indentation_KWP(KrDocView* view, int32_t more);
// Bullets: kind 1-6 a bullet preset, 0 off. Numbering: kind 1-7 a numbering
// (1., circled, A., a., I., i., 1)), 0 off; start 0 continues. Off for both
// with `both`.
int32_t Bullets_KWP(KrDocView* view, int32_t kind);
int32_t Numbering_KWP(KrDocView* view, int32_t kind, int32_t start);
int32_t ListsOff_KWP(KrDocView* view);
// 2 upper case, 3 title case, 4 toggled case, any other value lower case.
int32_t ChangeCase_KWP(KrDocView* view, int32_t mode);
