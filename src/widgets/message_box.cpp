/*
 * Puts messages and questions to the user by one of two routes: an installed handler if there is
 * one, otherwise a modal QMessageBox. The two handlers are kept in function-local statics shared
 * by all callers, and each setter hands back the previous one so that it can be restored.
 * showMessage() finishes with the focus step on either route, while askYesNo() has no such step.
 */
#include "widgets/message_box.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace gx::ui {

namespace {

MessageHandler& handlerSlot() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static MessageHandler handler;
    return handler;
}

QMessageBox::Icon qtIcon(gx::Message::Icon icon) {
    switch (icon) {
    case gx::Message::Icon::Information:
        return QMessageBox::Information;
    case gx::Message::Icon::Warning:
        return QMessageBox::Warning;
    case gx::Message::Icon::Error:
        return QMessageBox::Critical;
    case gx::Message::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QuestionHandler& questionSlot() {
    static QuestionHandler handler;
    return handler;
}

} // namespace

QuestionHandler setQuestionHandler(QuestionHandler handler) {
    QuestionHandler previous = std::move(questionSlot());
    questionSlot() = std::move(handler);
    return previous;
}

bool askYesNo(QWidget* parent, const gx::Message& message) {
    if (auto& handler = questionSlot())
        return handler(parent, message);
    const QString title = QString::fromStdString(message.title.empty() ? gx::kProgramTitle : message.title);
    // A message without an icon gets the question mark here, where showMessage() would show none.
    QMessageBox box(message.icon == gx::Message::Icon::None ? QMessageBox::Question : qtIcon(message.icon), title,
                    QString::fromStdString(message.text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Override cursors form a stack: the arrow goes on top only when another cursor is already
    // set, and the matching restore brings that one back.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    return answer == QMessageBox::Yes;
}

MessageHandler setMessageHandler(MessageHandler handler) {
    MessageHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

QWidget* focusNamedChild(QWidget* parent, const QString& objectName) {
    if (!parent || objectName.isEmpty())
        return nullptr;
    // The parent itself may be the target. The rest of the top-level window is searched only when
    // this fails, so the nearer of two widgets with the same name wins.
    QWidget* target = parent->objectName() == objectName ? parent : parent->findChild<QWidget*>(objectName);
    if (!target && parent->window() != parent)
        target = parent->window()->findChild<QWidget*>(objectName);
    if (!target)
        return nullptr;
    target->setFocus(Qt::OtherFocusReason);
    // With the text selected, the next key typed replaces the old entry.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(target))
        spin->selectAll();
    return target;
}

void showMessage(QWidget* parent, const gx::Message& message) {
    if (auto& handler = handlerSlot()) {
        handler(parent, message);
    } else {
        const QString title =
            QString::fromStdString(message.title.empty() ? gx::kProgramTitle : message.title);
        QMessageBox box(qtIcon(message.icon), title, QString::fromStdString(message.text), QMessageBox::Ok,
                        parent);
        box.setDefaultButton(QMessageBox::Ok);
        // The wait cursor of a running job must not hide the box's own pointer.
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        box.exec();
        if (busy)
            QApplication::restoreOverrideCursor();
    }
    // Comes last because an open modal box keeps the focus to itself.
    focusNamedChild(parent, QString::fromStdString(message.focusTarget));
}

// Members are initialised in the order they are declared, so the lists and answer_ exist before
// the handlers that use them are installed. Both handlers capture this, which ties them to this
// one object.
MessageRecorder::MessageRecorder()
    : previous_(setMessageHandler([this](QWidget*, const gx::Message& m) { messages_.push_back(m); })),
      previousQuestion_(setQuestionHandler([this](QWidget*, const gx::Message& m) {
          questions_.push_back(m);
          return answer_;
      })) {}

MessageRecorder::~MessageRecorder() {
    // Puts back the pair found at construction, so nested recorders must end in reverse order.
    setQuestionHandler(std::move(previousQuestion_));
    setMessageHandler(std::move(previous_));
}

} // namespace gx::ui
