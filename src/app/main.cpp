// Grossup 2025: the main window and its start-up.
#include <QApplication>

#include "core/message.h"
#include "core/publisher.h"
#include "core/shared_state.h"
#include "shell/ui/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(gx::kProgramTitle));
    QApplication::setOrganizationName(QString::fromUtf8(gx::kPublisherName));

    gx::SharedState state;
    gx::ui::MDIForm1 mainWindow(state, gx::ui::standardWindows());
    // Closing the main window ends the program, whatever other windows are still up.
    QObject::connect(&mainWindow, &gx::ui::MDIForm1::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    mainWindow.startUp();
    if (mainWindow.phase() == gx::ui::MDIForm1::Phase::Ended)
        return 0;
    return QApplication::exec();
}
