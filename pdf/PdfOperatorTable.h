// The two content-stream operator tables of the PDF engine (full and
// text-only), kept in the engine context and filled once by the context
// initialiser.
#pragma once

#include <cstdint>

struct KrEngineContext;
struct PdfObject;
class PdfGfx;

constexpr int32_t kPdfOperatorCount = 73;
constexpr int32_t kPdfMaxOperands = 33;

enum PdfOperandKind : int32_t {
  opkBool = 0,
  opkInt = 1,
  opkNum = 2,
  opkString = 3,
  opkName = 4,
  opkArray = 5,
  opkProps = 6,  // a dictionary or a name
  opkColor = 7,  // a number or a name
  opkNone = 8,
};

using PdfOperatorHandler = void (PdfGfx::*)(PdfObject* args, int32_t numArgs);

struct PdfOperatorEntry {
  char name[4];
  // n >= 0: exactly n operands; -n: any number from 0 to n.
  int32_t operandCount;
  PdfOperandKind operandKinds[kPdfMaxOperands];
  PdfOperatorHandler handler;
};

struct PdfOperatorTable {
  // Both in strcmp order of the names.
  PdfOperatorEntry m_full[kPdfOperatorCount];
  PdfOperatorEntry m_textOnly[kPdfOperatorCount];

  // Makes (or refills) the tables kept in `context`.
  static void init(KrEngineContext* context);
  // Frees them.
  static void release(KrEngineContext* context);
  // Installs the two as the context's part hooks (start-up).
  static void install();
};
