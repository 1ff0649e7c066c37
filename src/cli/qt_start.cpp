// The one Qt application of grossup-cli-qt, started by print and chart only when they get that
// far: a usage error or a refusal before it costs no Qt start-up.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QString>
#include <QtGlobal>

#include "cli/cli.h"

namespace gx::cli {

// The report engine lays text out with Qt's fonts and Qt Charts draws the pictures (graphics
// widgets), so the application is a widget one; no window is ever shown, so no display is
// needed either.
void startQt() {
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own chatter (a missing runtime folder, font notes) is not this program's to report:
    // standard error carries only what the user must hear.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
    static int argc = 1;
    static char name[] = "grossup-cli";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

} // namespace gx::cli
