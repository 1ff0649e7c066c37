// print: the window's print routine writes its report table, then the report engine renders the
// template to a PDF file. Only this path needs Qt, and it starts Qt only when it gets here.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli/cli.h"
#include "core/program_folder.h"

#ifndef GROSSUP_NO_PRINT
#include <QApplication>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <variant>

#include "report/report.h"
#endif

namespace gx::cli {

#ifndef GROSSUP_NO_PRINT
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
#endif

namespace {

#ifndef GROSSUP_NO_PRINT
Message failure(const std::string& text) {
    return Message{kProgramTitle, text, Message::Icon::Error, {}};
}

int render(PrintJob&& job, const std::string& storePath, const std::string& pdfPath) {
    startQt();
    // The page is laid out from the store while this print still holds it: a print running at
    // the same moment cannot put its own row under this one's page.
    std::optional<std::variant<report::Report, report::Error>> loaded;
    // The job's rows are let go of once in the store: the layout reads them back from there.
    const std::string templateName = job.templateName;
    const ChartData chart = job.chart;
    ReportStoreResult written = writePrintJob(storePath, std::move(job), [&](const ReportTableReader& read) {
        loaded = report::Report::load(programFolder(), templateName, read, chart);
    });
    if (!written.notice.empty())
        std::fprintf(stderr, "%s: %s\n", kProgramTitle, written.notice.c_str());
    if (!written.ok || !loaded)
        return refused(failure(written.error));
    if (auto* e = std::get_if<report::Error>(&*loaded))
        return refused(failure(e->message));
    if (auto e = std::get<report::Report>(*loaded).writePdf(QString::fromStdString(pdfPath)))
        return refused(failure(e->message));
    return kExitOk;
}
#endif

} // namespace

int runPrint(const io::Calculator& calc, const std::string& inputPath, int language,
             const std::string& pdfPath) {
#ifdef GROSSUP_NO_PRINT
    (void)calc;
    (void)inputPath;
    (void)language;
    (void)pdfPath;
    return usage({"print", calc.name, "calc or batch: printing is not available in this build"});
#else
    if (!calc.print)
        return usage({"NAME", calc.name, "a calculator with a printout"});
    // The folder must be there before anything is written, so that a bad path leaves no trace.
    std::error_code ec;
    const auto folder = std::filesystem::absolute(pdfPath, ec).parent_path();
    if (ec || !std::filesystem::is_directory(folder, ec) || std::filesystem::is_directory(pdfPath, ec))
        return usage({"--pdf", pdfPath, "a file name in an existing folder"});

    // The input's copy for the check and the input itself are let go of as soon as they are
    // done with: a register of thousands of cars is large in every form.
    io::UsageError err;
    io::json input;
    if (!readJsonInput(inputPath, inputLimit(calc), input, err))
        return usage(err);

    // The name box is the print panel's, not the calculation's: check it here and hand the
    // calculation's own check the rest.
    if (calc.hasName && input.is_object() && input.contains("name")) {
        const FieldSpec nameSpec{.key = "name", .control = "Text1", .kind = FieldKind::Text, .maxLength = 50};
        if (auto e = io::checkValue(nameSpec, input["name"]))
            return usage(*e);
        io::json calcInput = input;
        calcInput.erase("name");
        if (auto e = calc.validate(calcInput))
            return usage(*e);
    } else if (auto e = calc.validate(input)) {
        return usage(*e);
    }

    Message settingsFailure;
    auto settings = loadStoreSettings(settingsFailure);
    if (!settings)
        return refused(settingsFailure);
    SharedState shared = freshSharedState();
    io::CalcContext ctx{shared, *settings};
    io::PrintOutcome outcome = calc.print(input, ctx, language);
    input = nullptr;
    if (auto* e = std::get_if<io::UsageError>(&outcome))
        return usage(*e);
    auto& result = std::get<io::PrintResult>(outcome);
    if (result.refusal)
        return refused(*result.refusal);
    if (!result.job)
        return refused(io::silentRefusal("Nothing was printed: the window prints nothing with these inputs."));

    return render(std::move(*result.job), shared.reportStorePath, pdfPath);
#endif
}

} // namespace gx::cli
