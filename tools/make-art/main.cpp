// make-art: writes the pictures of the data folder (heading font, holiday decorations, banner)
// from our own code and one free font, the same bytes on every run.
//
//   make-art --font FILE.ttf --data DATA_DIR [--preview DIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "art.h"

int main(int argc, char** argv) {
    std::string font, data, preview;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--font")) font = argv[i + 1];
        else if (!std::strcmp(argv[i], "--data")) data = argv[i + 1];
        else if (!std::strcmp(argv[i], "--preview")) preview = argv[i + 1];
    }
    if (font.empty() || data.empty()) {
        std::fprintf(stderr, "usage: make-art --font FILE.ttf --data DATA_DIR [--preview DIR]\n");
        return 2;
    }
    std::string why;
    bool ok = art::makeHeadingFont(font, data + "/pricedown", &why) && art::makeHolidayPictures(data + "/xmas", &why) &&
              art::makeBanner(data + "/banner.png", &why) && (preview.empty() || art::makePreviews(data, preview, &why));
    if (!ok) {
        std::fprintf(stderr, "make-art: %s\n", why.c_str());
        return 1;
    }
    return 0;
}
