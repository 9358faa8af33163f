// The picture makers of tools/make-art: each writes its files under the data folder it is given
// and answers false with a reason when it cannot.
#pragma once
#include <string>

#include "canvas.h"

namespace art {

// pricedown/: the heading font's w_NNN.png and g_NNN.png for codes 33 to 126, and metrics.txt.
bool makeHeadingFont(const std::string& ttfPath, const std::string& dir, std::string* why);

// xmas/: the holiday banner's snowflakes, bulbs, glows, bokeh, star, holly, snow cap and stripe.
bool makeHolidayPictures(const std::string& dir, std::string* why);

// banner.png: the picture shown in the banner in place of the drawn word mark.
bool makeBanner(const std::string& path, std::string* why);

// Pictures of the menu's banner and title bar built from the files just written, laid out the way
// the menu lays them out, for a person to look at; never part of the data folder.
bool makePreviews(const std::string& dataDir, const std::string& outDir, std::string* why);

}  // namespace art
