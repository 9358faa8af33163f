#pragma once
// The bitmap heading font for page titles: one pair of PNG pictures per printable ASCII character
// (w the letter, g its outline layer) and a metrics file, in the data folder's pricedown folder.
// Loaded once per run on first use while the pricedown_headings setting is on; a font with fewer
// than 90 complete characters is not used, and titles fall back to the overlay font. UI script only.
#include <string>

namespace heading_font {

// Whether titles may use the font: false while pricedown_headings is off; the first call with it
// on loads the font, and a failed load stays failed for the run.
bool headingFontReady();
// The text's width at the size (a fraction of the client height) as a fraction of the client width.
float headingWidth(const std::string& text, float size);
// Draws the text with its vertical centre on centreY; align 0 left of x, 1 centred on x, 2 ending
// at x; layer 0 the letters, 1 their outline layer; opacity multiplies the menu's draw opacity.
void drawHeading(const std::string& text, float x, float centreY, float size, int layer, float opacity, int align);
// Forgets the font so the next headingFontReady loads it again (after its files were replaced).
void resetHeadingFont();

}  // namespace heading_font
