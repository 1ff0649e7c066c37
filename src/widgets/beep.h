#pragma once
// The one way a window sounds a beep, so that tests can hear it:
//
//     gx::ui::BeepRecorder beeps;   // installs itself, removes itself when destroyed
//     spinDown->click();
//     QCOMPARE(beeps.count(), 1);
namespace gx::ui {

// QApplication::beep(), or the recorder's count while one lives.
void beep();

class BeepRecorder {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;

    int count() const { return count_; }
    void clear() { count_ = 0; }

private:
    friend void beep();
    int count_ = 0;
    BeepRecorder* previous_;
};

} // namespace gx::ui
