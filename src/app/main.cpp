// Grossup 2025: the main window and its start-up.
#include <QApplication>

#include "shell/message.h"
#include "shell/publisher.h"
#include "shell/shared_state.h"
#include "shell/ui/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(gx::kProgramTitle));
    QApplication::setOrganizationName(QString::fromUtf8(gx::kPublisherName));

    gx::SharedState state;
    gx::ui::MDIForm1 mainWindow(state);
    // Closing the main window ends the program, whatever other windows are still up.
    QObject::connect(&mainWindow, &gx::ui::MDIForm1::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainWindow.startUp();
    if (mainWindow.phase() == gx::ui::MDIForm1::Phase::Ended)
        return 0;
    return QApplication::exec();
}
