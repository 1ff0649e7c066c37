/*
 * Sends each beep to the newest recorder, or to the application when there is none; nested
 * recorders must be destroyed in reverse order.
 */
#include "widgets/beep.h"

#include <QApplication>

namespace gx::ui {

namespace {
BeepRecorder* recorder = nullptr;
}

void beep() {
    if (recorder)
        ++recorder->count_;
    else
        QApplication::beep();
}

BeepRecorder::BeepRecorder() : previous_(recorder) { recorder = this; }

BeepRecorder::~BeepRecorder() { recorder = previous_; }

} // namespace gx::ui
