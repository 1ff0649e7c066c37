#pragma once
// The one way a window shows a message box. Models hand their messages over as data
// (gx::Message); this turns one into a modal box with an icon, a title, the text and a single
// OK button, and afterwards puts the focus on the control the message names.
//
// Tests replace the box with a handler that records the message instead of blocking:
//
//     gx::ui::MessageRecorder seen;          // installs itself, removes itself when destroyed
//     window.findChild<QPushButton*>("cmdCalculate")->click();
//     QCOMPARE(seen.count(), 1);
//     QCOMPARE(seen.last().title, std::string("Incorrect Date"));
//
// The focus step runs with or without a handler, so a test can also check where focus went.
#include <QString>
#include <functional>
#include <vector>

#include "core/message.h"

class QWidget;

namespace gx::ui {

// Shows `message` modally over `parent` (which may be null) and returns when the user presses OK.
// An empty title shows as gx::kProgramTitle. When message.focusTarget is not empty, the child
// widget of that objectName (looked up in `parent`, then in the rest of parent's top-level window)
// gets the keyboard focus after the box closes; an edit's text is then selected.
void showMessage(QWidget* parent, const gx::Message& message);

// Replaces the modal box by `handler` for every later showMessage call; an empty handler
// restores the box. Returns the handler that was installed before.
using MessageHandler = std::function<void(QWidget* parent, const gx::Message& message)>;
MessageHandler setMessageHandler(MessageHandler handler);

// The focus step of showMessage on its own: focuses the child named `objectName`, if any.
// Returns the widget that got the focus, or null.
QWidget* focusNamedChild(QWidget* parent, const QString& objectName);

// Asks `message` in a modal box with Yes and No, No being the default (Esc answers No). Returns
// true for Yes. Like showMessage, a handler can stand in for the box.
bool askYesNo(QWidget* parent, const gx::Message& message);
using QuestionHandler = std::function<bool(QWidget* parent, const gx::Message& message)>;
QuestionHandler setQuestionHandler(QuestionHandler handler);

// Records every message shown while it lives (for tests); a question is recorded apart
// (questions()) and answered with answer() (Yes unless told otherwise). Restores the previous handler on
// destruction. Not copyable.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<gx::Message>& messages() const { return messages_; }
    int count() const { return static_cast<int>(messages_.size()); }
    const gx::Message& last() const { return messages_.back(); } // only when count() > 0
    void clear() { messages_.clear(); }

    const std::vector<gx::Message>& questions() const { return questions_; }
    void setAnswer(bool yes) { answer_ = yes; }

private:
    std::vector<gx::Message> messages_;
    std::vector<gx::Message> questions_;
    bool answer_ = true;
    MessageHandler previous_;
    QuestionHandler previousQuestion_;
};

} // namespace gx::ui
