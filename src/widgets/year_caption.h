#pragma once
// A calculator window's caption in its tax year (gx::yearCaption), kept true when the main
// window's choice of year changes while the window is open: the window stays in its year, and
// its caption says when that is not the year chosen.
#include <string>

class QWidget;

namespace gx {
class SharedState;
}

namespace gx::ui {

// Sets the window's title: `caption` in the window's year, beside the year chosen in `shared`.
void showYearCaption(QWidget* window, const std::string& caption, int windowYear, const gx::SharedState& shared);

// The year chosen is now `chosenYear`: `root` and every window under it that showYearCaption
// captioned say anew whether they are in that year.
void chosenYearChanged(QWidget* root, int chosenYear);

} // namespace gx::ui
