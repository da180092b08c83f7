// The font-backed text measurer of text effects: glyph advances and
// outlines from the font engine for the layout of graphics/TextMeasurer.
#pragma once

// Installs the measurer as the one KrCreateTextMeasurer makes.
void KrFontInstallTextMeasurer();
