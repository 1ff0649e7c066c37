#pragma once
// Runs a printout: writes the window's report table, lays its template over it with the report
// engine, and sends the pages to the preview window or the printer, as printDestination says
// (1 printer, 0 preview). The pointer shows the hourglass while it works.
//
// Every failure is told in a message box (through gx::ui::showMessage) naming the file or table
// at fault: a store that cannot be written, a missing template, a table the template names that
// is not there, no printer installed. A store that had to be repaired on the way is mentioned
// first, and the printout then goes on.
#include <QPageSize>
#include <QString>
#include <optional>
#include <string>

#include "store/report_store.h"
#include "core/shared_state.h"

class QPrinter;
class QWidget;

namespace gx::report {
class Report;
}

namespace gx::ui {

class PreviewWindow;

// First flavour: writes job.rows into job.table of the store at shared.reportStorePath, then
// runs job.templateName to shared.printDestination, titling the preview job.previewTitle.
// Returns true when the report was shown or sent to the printer.
bool runPrintJob(QWidget* parent, gx::SharedState& shared, const gx::PrintJob& job);

// Second flavour, step one: only writes the table (the window's print step).
bool writeReportTable(QWidget* parent, gx::SharedState& shared, const gx::PrintJob& job);

// Second flavour, step two: runs a template over what the store holds now.
bool runReport(QWidget* parent, gx::SharedState& shared, const std::string& templateName,
               const std::string& previewTitle);

// The printer part on its own: the default printer (or the first there is), or, with
// askFirst, the printer dialog. Says so when there is no printer. Returns true when printed.
bool printReport(QWidget* parent, const gx::report::Report& report, const QString& documentName,
                 bool askFirst);

// The printer and paper that File -> Printer Setup chose for the prints that follow. An empty
// name: the default printer; no paper: the template's own.
struct PrinterChoice {
    QString printerName;
    std::optional<QPageSize> paper;
};
PrinterChoice& printerChoice();

// File -> Printer Setup: the printer dialog as a setup dialog ("Printer Setup", OK and Cancel,
// no page range, no printing to a file). OK keeps the printer, and the paper when it was
// changed, for later prints; it prints nothing. `objectName` names the dialog.
void showPrinterSetup(QWidget* parent, const QString& objectName);

// The store a printout writes: shared.reportStorePath, or Crysprin.db in the data folder when
// the path was never set.
std::string reportStorePath(const gx::SharedState& shared);

} // namespace gx::ui
