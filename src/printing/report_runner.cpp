/*
 * Takes a print job from its rows to the printer or a preview window, telling failures in message
 * boxes. runPrintJob writes the table and loads the report within one store call; writeReportTable
 * and runReport do it as two steps, in that order if the new rows are to appear. A loaded result
 * goes through shown, which deals with an error, to show, which picks printer or preview. One
 * WaitCursor is handed down by reference so that a step with a message can lift it early.
 * showPrinterSetup fills the program-wide printer choice that printReport reads.
 */
#include "printing/report_runner.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <optional>
#include <variant>

#include "report/report.h"
#include "core/message.h"
#include "core/program_folder.h"
#include "printing/preview_window.h"
#include "widgets/message_box.h"

namespace gx::ui {

namespace {

// The hourglass for as long as the printout works; lifted before anything is shown to the user.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // May run more than once, since the destructor calls it again after an early release. Qt keeps
    // override cursors on a stack, so without active_ the second restore would take off a cursor
    // set by somebody else.
    void release() {
        if (active_)
            QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

void tell(QWidget* parent, const std::string& text, gx::Message::Icon icon = gx::Message::Icon::Error) {
    showMessage(parent, gx::Message{gx::kProgramTitle, text, icon, {}});
}

// The notice is told before ok is looked at, so a store that was repaired and still could not be
// written gives two messages, in that order.
bool write(QWidget* parent, gx::SharedState& shared, const gx::PrintJob& job, WaitCursor& wait) {
    const gx::ReportStoreResult result = gx::writePrintJob(reportStorePath(shared), job);
    if (!result.notice.empty()) {
        wait.release();
        tell(parent, result.notice, gx::Message::Icon::Information);
    }
    if (!result.ok) {
        wait.release();
        tell(parent, "The printout could not be written to the report store.\n\n" + result.error);
        return false;
    }
    return true;
}

// Takes the report by value so that it can be moved into the preview window. A printDestination of
// 1 prints without asking; 0 or another value opens the preview.
bool show(QWidget* parent, gx::SharedState& shared, gx::report::Report report, const std::string& templateName,
          const std::string& previewTitle, WaitCursor& wait) {
    const QString title = QString::fromStdString(previewTitle);
    if (shared.printDestination == 1) {
        const bool printed = printReport(parent, report, QString::fromStdString(templateName), false);
        wait.release();
        return printed;
    }
    QWidget* owner = parent ? parent->window() : nullptr;
    // On the heap because show() returns at once and the window has to outlive this function.
    auto* preview = new PreviewWindow(std::move(report), title, owner);
    wait.release();
    preview->show();
    preview->raise();
    preview->activateWindow();
    return true;
}

// The report is moved out of loaded, so the caller must not use the variant afterwards.
bool shown(QWidget* parent, gx::SharedState& shared,
           std::variant<gx::report::Report, gx::report::Error>& loaded, const std::string& templateName,
           const std::string& previewTitle, WaitCursor& wait) {
    if (auto* error = std::get_if<gx::report::Error>(&loaded)) {
        wait.release();
        tell(parent, "The report could not be prepared.\n\n" + error->message);
        return false;
    }
    return show(parent, shared, std::move(std::get<gx::report::Report>(loaded)), templateName, previewTitle,
                wait);
}

bool run(QWidget* parent, gx::SharedState& shared, const std::string& templateName,
         const std::string& previewTitle, WaitCursor& wait) {
    // No chart is passed, so load takes its empty default and a chart element has nothing to draw.
    auto loaded = gx::report::Report::load(gx::programFolder(), templateName, reportStorePath(shared));
    return shown(parent, shared, loaded, templateName, previewTitle, wait);
}

} // namespace

PrinterChoice& printerChoice() {
    static PrinterChoice choice;
    return choice;
}

namespace {

// The platform's printer dialog, worded for choosing rather than printing.
class PrinterSetupDialog : public QPrintDialog {
public:
    PrinterSetupDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
        // Replaces the whole option set rather than adding to it; that is what removes the choices
        // Qt offers by default.
        setOptions(QAbstractPrintDialog::PrintShowPageSize);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QPrintDialog::showEvent(event);
        // The dialog words itself for printing as it shows; reword it after.
        setWindowTitle(tr("Printer Setup"));
        for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                ok->setText(tr("OK"));
    }
};

} // namespace

void showPrinterSetup(QWidget* parent, const QString& objectName) {
    PrinterChoice& choice = printerChoice();
    // A scratch printer: it carries the current choice into the dialog and the user's answers back
    // out. Nothing is painted on it.
    QPrinter printer(QPrinter::HighResolution);
    if (!choice.printerName.isEmpty())
        printer.setPrinterName(choice.printerName);
    // The delivered templates are laid out on A4: the paper on offer until the user picks another.
    const QPageSize offered = choice.paper.value_or(QPageSize(QPageSize::A4));
    printer.setPageSize(offered);
    PrinterSetupDialog dialog(&printer, parent);
    dialog.setObjectName(objectName);
    // Cancelling keeps the choice there was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    choice.printerName = printer.printerName();
    const QPageSize paper = printer.pageLayout().pageSize();
    // An untouched A4 offer is not a choice: with no paper chosen before, OK on A4 leaves paper
    // empty and templates keep their own size. Picking A5 stores A5. Going back from A5 to A4 is
    // stored too, because a paper was already chosen and the user means to change it.
    if (!paper.isEquivalentTo(offered) || choice.paper)
        choice.paper = paper;
}

std::string reportStorePath(const gx::SharedState& shared) {
    return shared.reportStorePath.empty() ? gx::dataFile("Crysprin.db") : shared.reportStorePath;
}

bool printReport(QWidget* parent, const gx::report::Report& report, const QString& documentName,
                 bool askFirst) {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty()) {
        tell(parent,
             "No printer is installed, so the report cannot be printed.\n\n"
             "Install a printer, or use \"View/Export report\" to see the report and export it as a PDF "
             "file.",
             gx::Message::Icon::Warning);
        return false;
    }
    const PrinterChoice& choice = printerChoice();
    // Tried in turn: the printer from the setup, the system default, the first one installed. A
    // null QPrinterInfo means no such printer, so a chosen printer that has since been removed
    // falls through to the default. The list was found not empty above, so first() is valid.
    QPrinterInfo chosen;
    if (!choice.printerName.isEmpty())
        chosen = QPrinterInfo::printerInfo(choice.printerName);
    if (chosen.isNull())
        chosen = QPrinterInfo::defaultPrinter();
    if (chosen.isNull())
        chosen = printers.first();
    QPrinter printer(chosen, QPrinter::HighResolution);
    printer.setDocName(documentName);
    if (askFirst) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    // print returns an error or nothing, so entering this branch means failure. A chosen paper
    // selects the overload that scales the page to it.
    if (auto error = choice.paper ? report.print(printer, *choice.paper) : report.print(printer)) {
        tell(parent, "The report could not be printed on " + chosen.printerName().toStdString() + ".\n\n" +
                         error->message);
        return false;
    }
    return true;
}

bool writeReportTable(QWidget* parent, gx::SharedState& shared, const gx::PrintJob& job) {
    WaitCursor wait;
    return write(parent, shared, job, wait);
}

bool runReport(QWidget* parent, gx::SharedState& shared, const std::string& templateName,
               const std::string& previewTitle) {
    WaitCursor wait;
    return run(parent, shared, templateName, previewTitle, wait);
}

bool runPrintJob(QWidget* parent, gx::SharedState& shared, const gx::PrintJob& job) {
    // A model hands over a job without a table when it has nothing to print (its results are
    // out of date or were refused): nothing is written and no page is made.
    if (job.table.empty())
        return false;
    WaitCursor wait;
    // The page is laid out while the store is still held, so another print (another window,
    // the command line) cannot put its row under this printout.
    std::optional<std::variant<gx::report::Report, gx::report::Error>> loaded;
    // The callback reads the tables through the reader it is given instead of opening the store by
    // path. A template or table error does not fail the write: it lands in loaded, and shown tells
    // it.
    const gx::ReportStoreResult result =
        gx::writePrintJob(reportStorePath(shared), job, [&](const gx::ReportTableReader& read) {
            loaded = gx::report::Report::load(gx::programFolder(), job.templateName, read, job.chart);
        });
    if (!result.notice.empty()) {
        wait.release();
        tell(parent, result.notice, gx::Message::Icon::Information);
    }
    // loaded stays empty when the callback never ran, and it is dereferenced below, so ok alone is
    // not enough to go on.
    if (!result.ok || !loaded) {
        wait.release();
        tell(parent, "The printout could not be written to the report store.\n\n" + result.error);
        return false;
    }
    return shown(parent, shared, *loaded, job.templateName, job.previewTitle, wait);
}

} // namespace gx::ui
