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

// Asks `question` with Yes and No (No the default, so a stray Enter removes nothing); true for
// Yes. Tests answer through setQuestionHandler instead of a modal box.
bool askQuestion(QWidget* parent, const gx::Message& question);
using QuestionHandler = std::function<bool(QWidget* parent, const gx::Message& question)>;
QuestionHandler setQuestionHandler(QuestionHandler handler);

// Records every message shown while it lives (for tests). Restores the previous handler on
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

private:
    std::vector<gx::Message> messages_;
    MessageHandler previous_;
};

} // namespace gx::ui
