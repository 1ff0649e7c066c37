#pragma once
// MDIForm1: the main window. It runs the start-up (background, title, stores, about box, update
// check, disclaimer), carries the menu bar, and opens each calculator window inside its
// document area, at most once each.
//
// Start-up never blocks: startUp() runs up to the update check and returns; the check answers
// by signal, and the disclaimer is shown modally but without a nested event loop. phase() and
// phaseChanged() tell where start-up stands, so a test can drive it step by step.
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <future>
#include <map>

#include "core/shared_state.h"
#include "store/startup_state.h"
#include "shell/ui/window_factory.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace gx::ui {

class frmAbout;
class frmDisclaimerYesNo;
class frmHelpBrowser;
class frmWebExpiry;
class MuralArea;

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    enum class Phase {
        Created,            // before startUp()
        Starting,           // start-up steps, the update check included
        AwaitingDisclaimer, // the disclaimer dialog is open
        Running,            // waiting for menu commands
        Ended,              // closed; the program ends
    };
    Q_ENUM(Phase)

    explicit MDIForm1(gx::SharedState& state, WindowFactory factory = standardWindows(),
                      QWidget* parent = nullptr);
    ~MDIForm1() override;

    // The start-up steps, in order. Returns once the disclaimer is up, start-up is complete, or
    // the update check is under way (it continues by itself).
    void startUp();
    Phase phase() const { return phase_; }
    const gx::StartupState& startupState() const { return startup_; }

    // Menu actions.
    QWidget* openWindow(const QString& name); // create or bring forward; null without a creator
    void initialiseAll();
    void showAbout();
    void showHelp();
    void openVideoLectures();
    void startCalculator();
    // Tile, with every window left inside the document area.
    void tileWindows();
    void printerSetup();

    // The open window of that name (calculators, frmAbout, frmWebExpiry, frmHelpBrowser), or null.
    QWidget* findWindow(const QString& name) const;
    QMdiArea* mdiArea() const;
    frmDisclaimerYesNo* disclaimer() const;

    // Adds (or, with an empty creator, removes) a window and updates the menu entries.
    void setWindowCreator(const QString& name, WindowCreator creator);
    const WindowFactory& windowFactory() const { return factory_; }

    // The background picture; an empty or unreadable file leaves the area plain grey.
    void loadBackground(const QString& path);

    // How long the update check may take, in milliseconds.
    void setUpdateTimeout(int ms) { updateTimeoutMs_ = ms; }

    // Places a child window of the document area at ((W - w) / 2, (H - h) / divisor), W and H
    // being the main window's size.
    void placeChild(QWidget* child, int divisor);

signals:
    void phaseChanged(gx::ui::MDIForm1::Phase phase);
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // The tax-year menu (a button in the menu bar's corner, mnuTaxYear): the years found, the
    // chosen one ticked. Windows opened afterwards work in the chosen year.
    void buildTaxYearMenu();
    void chooseTaxYear(int year, bool remember);
    void tellBadYearFiles();
    void updateMenuState();
    void listOpenWindows(QMenu* menu);
    // Scrolls the document area so that `widget` (inside a child window) is in view.
    void bringIntoView(QWidget* widget);
    void setPhase(Phase phase);
    void continueStartUp(double webNumber);
    void disclaimerClosed();
    void showUpdateNotice(double webNumber);
    void resetSharedState();
    QMdiSubWindow* liveSubWindow(const QString& name) const;
    QMdiSubWindow* adopt(const QString& name, QWidget* widget, Qt::WindowFlags flags);
    void closeWindow(const QString& name);
    QSize mainSize() const;

    gx::SharedState& state_;
    WindowFactory factory_;
    MuralArea* area_ = nullptr;
    // The background picture, read on a worker thread while the menus are built.
    QString muralPath_;
    std::future<QImage> muralRead_;
    std::map<QString, QAction*> windowActions_;
    std::map<QString, QPointer<QMdiSubWindow>> windows_;
    QPointer<frmHelpBrowser> help_;
    QPointer<frmDisclaimerYesNo> disclaimer_;
    gx::StartupState startup_;
    QMenu* taxYearMenu_ = nullptr;
    bool yearFaultsTold_ = false;
    Phase phase_ = Phase::Created;
    int updateTimeoutMs_;
    bool waitCursor_ = false;
};

} // namespace gx::ui
