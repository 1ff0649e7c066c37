// The report runner and the preview window: the preview and its export, and the message for
// each way a printout can fail.
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "payroll/rozuzeze.h"
#include "printing/preview_window.h"
#include "printing/report_runner.h"
#include "widgets/message_box.h"

using namespace gx::ui;

namespace {

// Runs printouts straight through the report runner, without a calculator window, and checks its
// return value, the messages it raises and the preview it opens. A job comes from a model
// calculated on the shared state; a test may then spoil one part of it or send it on as it is.
// Each test has its own temporary folder for the store and the exports, so none finds a table
// written by another. A MessageRecorder has to exist before the call whose messages are to be
// counted. Previews still open are closed in cleanup(), before init() replaces the folder and the
// state.
void closePreviews() {
    for (auto* p : PreviewWindow::openWindows())
        p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The folder and the shared state outlive each test's windows and are made anew by init().
class ReportRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failuresNameTheirCause_data();
    void failuresNameTheirCause();
    void previewShowsAndExports();
    void previewOpensFittedToItsWidth();
    void suitcaseAsksForTheFile();
    void secondFlavourRunsWhatWasWritten();
    void unreadableStoreIsReplacedAndSaid();

private:
    gx::PrintJob rozuzezeJob();

    // Held by pointer so that init() can put a new folder in its place; the old one is deleted
    // with its files at that moment.
    std::unique_ptr<QTemporaryDir> dir_;
    gx::SharedState shared_;
};

void ReportRunnerTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    qputenv("GROSSUP_DATA_DIR", dir_->path().toUtf8());
    // Assigning a new state drops what the test before left in it, such as a broken store path or
    // another destination. The path and the destination are then set on top of the initialised
    // values.
    shared_ = gx::SharedState{};
    shared_.initialiseAll();
    shared_.reportStorePath = dir_->filePath("Crysprin.db").toStdString();
    shared_.printDestination = 0;
}

void ReportRunnerTest::cleanup() {
    closePreviews();
}

// Builds a job that prints without error: income 370 500 at age 40, with a total tax of 77 362.
// The model is gone on return, so callers work with the job and shared_ alone, and may change the
// job's fields freely.
gx::PrintJob ReportRunnerTest::rozuzezeJob() {
    gx::RozuzEzeModel model(shared_);
    model.setTaxableIncome(370500);
    model.setAge(40);
    model.calculate();
    return model.viewReport();
}

// Each row breaks one thing and leaves the rest valid: "darorud" with "kwiktep.rpt" in
// "Crysprin.db" is the pair that works. The last column is the name the message must contain, so
// the user can tell which part failed.
void ReportRunnerTest::failuresNameTheirCause_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("store"); // relative to the temporary folder
    QTest::addColumn<QString>("named");
    QTest::newRow("missing template") << "darorud"
                                      << "Missing.rpt"
                                      << "Crysprin.db"
                                      << "Missing.rpt";
    QTest::newRow("unknown table") << "nosuch"
                                   << "kwiktep.rpt"
                                   << "Crysprin.db"
                                   << "nosuch";
    // The missing folders are not created for the store; the message names the store's file.
    QTest::newRow("store folder missing") << "darorud"
                                          << "kwiktep.rpt"
                                          << "no/such/folder/Crysprin.db"
                                          << "Crysprin.db";
}

void ReportRunnerTest::failuresNameTheirCause() {
    QFETCH(QString, table);
    QFETCH(QString, templateName);
    QFETCH(QString, store);
    QFETCH(QString, named);
    shared_.reportStorePath = dir_->filePath(store).toStdString();
    gx::PrintJob job = rozuzezeJob();
    job.table = table.toStdString();
    job.templateName = templateName.toStdString();

    // The same failure must be reported the same way for the preview (0) and for the printer (1).
    // Exactly one message also means that the printer path adds none of its own, about a missing
    // printer for instance.
    for (std::int16_t destination : {std::int16_t{0}, std::int16_t{1}}) {
        shared_.printDestination = destination;
        // Made inside the loop, so each destination starts its count at 0.
        MessageRecorder messages;
        QVERIFY(!runPrintJob(nullptr, shared_, job));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().icon, gx::Message::Icon::Error);
        QCOMPARE(messages.last().title, std::string(gx::kProgramTitle));
        QVERIFY2(QString::fromStdString(messages.last().text).contains(named), messages.last().text.c_str());
        QVERIFY(PreviewWindow::openWindows().isEmpty());
        // The cursor must be restored on the failing paths as well.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
}

void ReportRunnerTest::previewShowsAndExports() {
    MessageRecorder messages;
    QWidget owner;
    gx::PrintJob job = rozuzezeJob();
    job.templateName = "KWIKTEP.RPT"; // template names match without regard to case
    QVERIFY(runPrintJob(&owner, shared_, job));
    QCOMPARE(messages.count(), 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);

    const auto previews = PreviewWindow::openWindows();
    QCOMPARE(previews.size(), 1);
    PreviewWindow* preview = previews.first();
    QCOMPARE(preview->objectName(), QString(PreviewWindow::kObjectName));
    QCOMPARE(preview->windowTitle(), QString::fromStdString(job.previewTitle));
    // The preview has a parent and is still a window of its own: the parent decides its lifetime,
    // not its place on the screen.
    QVERIFY(preview->isWindow());
    QCOMPARE(preview->parentWidget(), &owner); // closes with the program
    QVERIFY(preview->testAttribute(Qt::WA_DeleteOnClose));

    // Navigation stays on the pages there are.
    QCOMPARE(preview->pageCount(), 1);
    // Pages count from 0 while the label counts from 1. With one page, both 5 and -2 end on page
    // 0, shown as "Page 1 of 1".
    preview->showPage(5);
    QCOMPARE(preview->currentPage(), 0);
    preview->showPage(-2);
    QCOMPARE(preview->currentPage(), 0);
    QCOMPARE(preview->findChild<QLabel*>("pageLabel")->text(), QString("Page 1 of 1"));
    // Zoom is held between 0.25 and 4.0: 10 becomes 4.0 and 0.01 becomes 0.25.
    preview->setZoom(10);
    QCOMPARE(preview->zoom(), 4.0);
    preview->setZoom(0.01);
    QCOMPARE(preview->zoom(), 0.25);

    // The suitcase exports.
    auto* exportAction = preview->findChild<QAction*>("actExport");
    QVERIFY(exportAction && !exportAction->icon().isNull());
    const QString pdf = dir_->filePath("out.pdf");
    // A returned value is an error text, so success is the empty result.
    QVERIFY(!preview->exportPdf(pdf));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every PDF file begins with these five bytes, so this tells a real export from an empty or
    // foreign file.
    QCOMPARE(file.read(5), QByteArray("%PDF-"));

    // A target that cannot be written must come back as a text, not pass silently.
    const auto error = preview->exportPdf(dir_->filePath("no/such/folder/out.pdf"));
    QVERIFY(error);
    QVERIFY(!error->empty());
}

// The page fills the view's width as the window first shows, and again after every resize,
// while "Page width" is chosen; "Whole page" fits the height as well.
void ReportRunnerTest::previewOpensFittedToItsWidth() {
    QWidget owner;
    QVERIFY(runPrintJob(&owner, shared_, rozuzezeJob()));
    // value(0) gives a null pointer when the list is empty, which the next check catches; first()
    // would not allow that.
    PreviewWindow* preview = PreviewWindow::openWindows().value(0);
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    auto* scroll = preview->findChild<QScrollArea*>("previewScroll");
    auto* page = preview->findChild<QWidget*>("previewPage");
    QVERIFY(scroll && page);
    QCOMPARE(preview->findChild<QComboBox*>("zoom")->currentText(), QString("Page width"));

    // The page leaves room for the vertical scroll bar, so the bar's appearing cannot push the
    // page out of the view and bring up a horizontal one.
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    // Two pixels are allowed for rounding. In a view of 800 with a bar of 15, a page of 783 to 785
    // pixels passes.
    auto fillsWidth = [&] {
        const int room = scroll->maximumViewportSize().width();
        return page->width() <= room - bar && page->width() >= room - bar - 2;
    };
    // The fit follows from resize events, which arrive through the event loop, so the check is
    // repeated until it holds or times out.
    QTRY_VERIFY2(fillsWidth(), qPrintable(QStringLiteral("page %1 px in a view of %2 px")
                                              .arg(page->width())
                                              .arg(scroll->maximumViewportSize().width())));
    // At the lower limit of 0.25 the width would come from the limit and not from the fit.
    QVERIFY(preview->zoom() > 0.25);
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());

    // Once wider and once narrower, as the page has to grow and to shrink with the view.
    preview->resize(preview->width() + 300, preview->height());
    QTRY_VERIFY(fillsWidth());
    preview->resize(preview->width() - 500, preview->height());
    QTRY_VERIFY(fillsWidth());

    // From here the height sets the size. The window is made wider and lower, so a page still
    // fitted to the width would be too tall.
    preview->fitPage();
    preview->resize(preview->width() + 100, preview->height() - 200);
    QTRY_VERIFY(page->height() <= scroll->maximumViewportSize().height() &&
                page->height() >= scroll->maximumViewportSize().height() - 2);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());

    // A zoom the user chose stays as chosen when the window is resized.
    preview->setZoom(1.0);
    const int fixedWidth = page->width();
    preview->resize(preview->width() + 200, preview->height());
    // A repeated check would pass at once, before the resize had any effect. A fixed wait gives an
    // unwanted refit the time to happen.
    QTest::qWait(50);
    QCOMPARE(page->width(), fixedWidth);
}

void ReportRunnerTest::suitcaseAsksForTheFile() {
    MessageRecorder messages;
    QVERIFY(runPrintJob(nullptr, shared_, rozuzezeJob()));
    PreviewWindow* preview = PreviewWindow::openWindows().value(0);
    QVERIFY(preview);
    // The user names the file without ".pdf"; the export adds it and says where it went.
    const QString chosen = dir_->filePath("my report");
    bool dialogSeen = false;
    // The export shows a modal dialog that blocks trigger() until it is closed. The timer is
    // therefore set beforehand and fires inside the dialog's own event loop, where it plays the
    // user.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Without a file dialog dialogSeen stays false, and the test fails on that instead of on a
        // missing file.
        if (!dialog)
            return;
        dialogSeen = true;
        dialog->selectFile(chosen);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Returns only after the dialog has closed, so the file and the message can be checked
    // straight away.
    preview->findChild<QAction*>("actExport")->trigger();
    QVERIFY(dialogSeen);
    QVERIFY(QFile::exists(chosen + ".pdf"));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().icon, gx::Message::Icon::Information);
    QVERIFY2(QString::fromStdString(messages.last().text).contains("my report.pdf"),
             messages.last().text.c_str());
}

// Writing the table and running the report are separate calls here, where runPrintJob() does both
// in one.
void ReportRunnerTest::secondFlavourRunsWhatWasWritten() {
    MessageRecorder messages;
    gx::PrintJob job = rozuzezeJob();
    // Running before anything was written: the store is not there yet.
    QVERIFY(!runReport(nullptr, shared_, job.templateName, job.previewTitle));
    QCOMPARE(messages.count(), 1);
    QVERIFY2(QString::fromStdString(messages.last().text).contains("Crysprin.db"),
             messages.last().text.c_str());

    // Drops the failure just checked, so the count below covers the two good calls only.
    messages.clear();
    QVERIFY(writeReportTable(nullptr, shared_, job));
    QVERIFY(PreviewWindow::openWindows().isEmpty()); // writing alone shows nothing
    // The title is an argument of its own: the window shows "Loan Buster", not the job's
    // previewTitle.
    QVERIFY(runReport(nullptr, shared_, job.templateName, "Loan Buster"));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(PreviewWindow::openWindows().size(), 1);
    QCOMPARE(PreviewWindow::openWindows().first()->windowTitle(), QString("Loan Buster"));
}

void ReportRunnerTest::unreadableStoreIsReplacedAndSaid() {
    {
        QFile garbage(QString::fromStdString(shared_.reportStorePath));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 4 096 bytes of "x" make a file that exists but is no database, which is a different case
        // from a missing store.
        garbage.write(QByteArray(4096, 'x'));
    }
    MessageRecorder messages;
    // The job still succeeds, and the user hears of the replacement through an information
    // message, not an error.
    QVERIFY(runPrintJob(nullptr, shared_, rozuzezeJob()));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().icon, gx::Message::Icon::Information);
    QVERIFY2(QString::fromStdString(messages.last().text).contains("Crysprin.db"),
             messages.last().text.c_str());
    QCOMPARE(PreviewWindow::openWindows().size(), 1);
    // The unreadable file was kept beside the new store.
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files).size() >= 2);
}

// Each test file has its own main() and so runs as a separate program.
QTEST_MAIN(ReportRunnerTest)
#include "report_runner_test.moc"
