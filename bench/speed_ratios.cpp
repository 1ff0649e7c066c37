// Speed as ratios against a floor, in one run:
//  - start-up: a new process up to the main window drawn, against a bare QMainWindow shown the
//    same way on the same display (kept at or below 1.5x: the program fails otherwise);
//  - one printout to PDF: window model -> report row -> template -> PDF, against the same page
//    rendered from the row already in the store.
// Run it on the display to be measured (xvfb-run, or QT_QPA_PLATFORM=offscreen for a quick look):
//   build/speed_ratios [runs]
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/program_folder.h"
#include "core/program_version.h"
#include "core/shared_state.h"
#include "payroll/monthly.h"
#include "report/report.h"
#include "shell/ui/main_window.h"
#include "store/report_store.h"
#include "store/startup_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The child processes: each starts like the program and ends once its main window is drawn.
int childBare(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Grossup 2025");
    w.showMaximized();
    QCoreApplication::processEvents();
    return 0;
}

int childGrossup(int argc, char** argv) {
    QApplication app(argc, argv);
    gx::SharedState state;
    gx::ui::MDIForm1 w(state, gx::ui::standardWindows());
    w.startUp(); // shows the main window and draws it before it returns
    QCoreApplication::processEvents();
    return 0;
}

double runChild(const char* self, const char* mode) {
    const auto t0 = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(self, self, mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s %s failed\n", self, mode);
        std::exit(2);
    }
    return ms(Clock::now() - t0);
}

gx::PrintJob monthlyPrintout(gx::SharedState& shared) {
    gx::MonthlyModel m(shared);
    m.load();
    m.setAge(40);
    m.setSalary(20000);
    m.setEmployerMedical(1500);
    m.setBeneficiaries(2);
    m.setBonus(5000);
    m.calculate();
    m.setName("T. Mokoena");
    m.selectAfrikaansPrint();
    return m.viewReport();
}

double renderFromRow(const std::string& storePath, const std::string& templateName, const QString& pdf) {
    const auto t0 = Clock::now();
    auto loaded = gx::report::Report::load(gx::programFolder(), templateName, storePath);
    if (std::holds_alternative<gx::report::Error>(loaded) || std::get<gx::report::Report>(loaded).writePdf(pdf)) {
        std::fprintf(stderr, "the printout failed\n");
        std::exit(2);
    }
    return ms(Clock::now() - t0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare")
        return childBare(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--grossup")
        return childGrossup(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    // Stores of their own, as a user who accepted this version's disclaimer left them.
    QTemporaryDir data;
    ::setenv("GROSSUP_DATA_DIR", data.path().toLocal8Bit().constData(), 1);
    gx::writeViewAbout(gx::startupStorePath(), false);
    gx::writeVar1(gx::startupStorePath(), gx::VersionNumber());

    std::vector<double> bare, grossup;
    runChild(argv[0], "--bare"); // warm the file cache for both
    runChild(argv[0], "--grossup");
    for (int i = 0; i < runs; ++i) { // interleaved, so a busy moment hits both alike
        bare.push_back(runChild(argv[0], "--bare"));
        grossup.push_back(runChild(argv[0], "--grossup"));
    }
    const double startRatio = median(grossup) / median(bare);

    QApplication app(argc, argv);
    gx::SharedState shared;
    shared.settingsStorePath = gx::dataFile("Settings.db");
    shared.reportStorePath = gx::dataFile("Crysprin.db");
    const QString pdf = data.filePath("out.pdf");
    std::vector<double> whole, fromRow;
    for (int i = 0; i < runs + 1; ++i) {
        const auto t0 = Clock::now();
        const gx::PrintJob job = monthlyPrintout(shared);
        if (!gx::writePrintJob(shared.reportStorePath, job).ok)
            return 2;
        renderFromRow(shared.reportStorePath, job.templateName, pdf);
        const double w = ms(Clock::now() - t0);
        const double r = renderFromRow(shared.reportStorePath, job.templateName, pdf);
        if (i > 0) { // the first pair warms fonts and caches
            whole.push_back(w);
            fromRow.push_back(r);
        }
    }
    const double printRatio = median(whole) / median(fromRow);

    std::printf("start-up to the main window (median of %d): Grossup %.0f ms, bare Qt main window %.0f ms: %.2fx\n",
                runs, median(grossup), median(bare), startRatio);
    std::printf("one printout to PDF (median of %d): window model -> row -> template -> PDF %.1f ms, "
                "from the ready row %.1f ms: %.2fx\n",
                runs, median(whole), median(fromRow), printRatio);
    if (startRatio > 1.5) {
        std::printf("start-up is above 1.5x the bare main window\n");
        return 1;
    }
    return 0;
}
