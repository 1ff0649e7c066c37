// A damaged tax-year file in the user's data folder: the program starts, says once which file is
// at fault and why, and the other years stay in the menu and usable. The years are read once per
// process, so the folder is made before the first window asks for them.
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <memory>

#include "core/tax_years.h"
#include "shell/ui/main_window.h"
#include "../../support/shell_test_support.h"
#include "widgets/message_box.h"

using gx::ui::MDIForm1;
using gx::ui::MessageRecorder;
using Phase = MDIForm1::Phase;

class BadYearFileWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsNamesTheFileOnceAndKeepsTheOtherYears();

private:
    std::unique_ptr<gx::test::DataFolder> folder_;
};

void BadYearFileWindowTest::initTestCase() {
    folder_ = std::make_unique<gx::test::DataFolder>();
    const QString years = folder_->path() + "/taxyears";
    QVERIFY(QDir().mkpath(years));
    std::ofstream((years + "/2030.json").toStdString()) << R"({"year": 2030, "rateTable": [)";
    folder_->writeStartup(false, 120);
}

void BadYearFileWindowTest::startsNamesTheFileOnceAndKeepsTheOtherYears() {
    MessageRecorder told;
    gx::SharedState state;
    MDIForm1 w(state, gx::ui::WindowFactory{});
    w.startUp();
    QTRY_COMPARE(w.phase(), Phase::Running);

    int warnings = 0;
    for (const gx::Message& m : told.messages()) {
        if (m.text.find("2030.json") == std::string::npos)
            continue;
        ++warnings;
        QCOMPARE(m.title, std::string("Grossup 2025"));
        QCOMPARE(m.icon, gx::Message::Icon::Warning);
        QVERIFY2(m.text.find("2030.json: file: not JSON") != std::string::npos, m.text.c_str());
    }
    QCOMPARE(warnings, 1);

    auto* button = w.menuBar()->findChild<QToolButton*>("mnuTaxYear");
    QVERIFY(button && button->menu());
    const QList<QAction*> entries = button->menu()->actions();
    QCOMPARE(entries.size(), 3); // 2025, 2026, 2027; the damaged 2030 is not offered
    entries[2]->trigger();
    QCOMPARE(state.year->year, 2027);
    QCOMPARE(gx::taxYears().find(2030), gx::YearPtr{});
}

QTEST_MAIN(BadYearFileWindowTest)
#include "bad_year_file_window_test.moc"
