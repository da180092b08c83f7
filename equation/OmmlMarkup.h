// Equations of hosts that keep their parts as element trees (presentation
// slides, sheet drawings): the host writes the a14:m element's content back
// as markup and the equation is read from it through the XML reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "equation/OmmlEquation.h"

// The first m:oMathPara or m:oMath of the markup (not inside another) read
// into an equation of the host kind; null when there is none, the markup
// is malformed or the heap refuses. An equation that read with failures
// (skipped nesting) is still answered. A presentation (host kind 20) gives
// its default run style, or null.
std::unique_ptr<OmmlEquation> OmmlEquationFromMarkup(const std::string& markup, int32_t hostKind,
                                                     const OmmlRunStyle* presentationStyle = nullptr);

// Appends text escaped for an element's content or an attribute value.
void OmmlAppendEscaped(std::string* out, const std::string& text);
