#pragma once
// Helpers of the payroll tax window tests: a private folder for the stores, typing into the
// window's controls by name, reading what the results show, and the printout as text.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <string>

#include "store/report_store.h"
#include "store/settings_store.h"
#include "core/shared_state.h"
#include "printing/preview_window.h"
#include "widgets/date_edit.h"
#include "widgets/number_edit.h"
#include "widgets/panel.h"
#include "widgets/text_edit.h"

namespace gx::test {

// The stores of one test live in a folder of their own, emptied when it ends.
class StoreFolder {
public:
    explicit StoreFolder(bool seedSettings = true) {
        qputenv("GROSSUP_DATA_DIR", dir_.path().toLocal8Bit());
        shared.settingsStorePath = path("Settings.db");
        shared.reportStorePath = path("Crysprin.db");
        // A store with the delivered settings, as an installed copy has (a missing one is
        // created by the first window, which says so).
        if (seedSettings)
            gx::loadSettings(shared.settingsStorePath);
    }
    std::string path(const char* name) const { return QDir(dir_.path()).filePath(name).toStdString(); }
    QString folder() const { return dir_.path(); }

    gx::SharedState shared;

private:
    QTemporaryDir dir_;
};

template <class T> T* child(QWidget* window, const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qWarning("no control named %s", name);
    return w;
}

// Shows the window and makes it the active one, so focus moves as a user's would.
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Types into an edit as a user does: into the field, over what it holds, then Tab out of it
// (the focus leaving commits the entry).
inline void typeInto(QWidget* window, const char* name, const QString& text, bool leave = true) {
    auto* edit = child<QLineEdit>(window, name);
    QVERIFY2(edit, name);
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, text);
    if (leave)
        QTest::keyClick(edit, Qt::Key_Tab);
}

// Digits only: the date edits keep their own slashes ("15032024" for 15/03/2024).
inline void typeDate(QWidget* window, const char* name, const QString& digits, bool leave = true) {
    typeInto(window, name, digits, leave);
}

inline QString shown(QWidget* window, const char* name) {
    auto* edit = child<QLineEdit>(window, name);
    return edit ? edit->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

inline void click(QWidget* window, const char* name) {
    auto* b = child<QAbstractButton>(window, name);
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Every caption of the window's labels, group boxes and panels.
inline QStringList captions(QWidget* window) {
    QStringList out;
    for (auto* l : window->findChildren<QLabel*>())
        out << l->text();
    for (auto* g : window->findChildren<QGroupBox*>())
        out << g->title();
    return out;
}

inline bool panelShowing(QWidget* window, const char* name) {
    auto* p = child<QWidget>(window, name);
    return p && p->isVisible();
}

// The newest preview window, if one opened.
inline gx::ui::PreviewWindow* newestPreview() {
    const auto open = gx::ui::PreviewWindow::openWindows();
    return open.isEmpty() ? nullptr : open.last();
}

inline void closePreviews() {
    for (auto* p : gx::ui::PreviewWindow::openWindows())
        delete p;
}

// The text of a PDF as pdftotext gives it (empty when the tool is missing or fails).
inline QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool havePdftotext() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The value of one column of a single-row report table.
inline std::optional<gx::sql::Value> reportValue(const std::string& store, const char* table,
                                                 const char* column, int* rows = nullptr) {
    auto data = gx::readReportTable(store, table);
    if (!data)
        return std::nullopt;
    if (rows)
        *rows = static_cast<int>(data->rows.size());
    for (std::size_t i = 0; i < data->columns.size(); ++i)
        if (data->columns[i] == column && !data->rows.empty())
            return data->rows.front()[i];
    return std::nullopt;
}

// Saves a picture of the window in $GROSSUP_SCREENSHOT_DIR when that is set (the pictures of
// the documentation are taken from the tests' own calculations).
inline void screenshot(QWidget* window, const char* fileName) {
    const QByteArray dir = qgetenv("GROSSUP_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QApplication::processEvents();
    window->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QLatin1String(fileName)));
}

} // namespace gx::test
