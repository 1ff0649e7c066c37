#include "shell/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QLayout>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QActionGroup>
#include <QUrl>

#include "core/message.h"
#include "core/program_folder.h"
#include "core/program_version.h"
#include "core/tax_years.h"
#include "printing/report_runner.h"
#include "shell/ui/about_box.h"
#include "shell/ui/disclaimer_dialog.h"
#include "shell/ui/help_browser.h"
#include "shell/ui/twips.h"
#include "shell/ui/update_download.h"
#include "shell/ui/update_notice.h"
#include "shell/update_check.h"
#include "widgets/child_window.h"
#include "widgets/message_box.h"
#include "widgets/year_caption.h"

namespace gx::ui {

// The document area with the background picture: grey, with the picture scaled to cover it.
// A smooth scale of a full-HD picture costs more than drawing the rest of the window, so a new
// size is first drawn with a quick scale and the smooth one follows once the window is idle.
class MuralArea : public QMdiArea {
public:
    explicit MuralArea(QWidget* parent) : QMdiArea(parent) {
        refine_.setSingleShot(true);
        refine_.setInterval(kRefineAfterMs);
        connect(&refine_, &QTimer::timeout, this, [this] {
            if (mural_.isNull() || smooth_)
                return;
            scale(Qt::SmoothTransformation);
            viewport()->update();
        });
    }
    void setMural(const QPixmap& picture) {
        mural_ = picture;
        scaled_ = QPixmap();
        viewport()->update();
    }
    bool hasMural() const { return !mural_.isNull(); }

protected:
    // The picture stays put while the windows scroll. The area's own scrolling copies what is
    // drawn along with the windows, which would repeat the picture with a seam at the strip
    // drawn anew (seen as soon as the windows outgrow the area, as at a scale factor of 2), so
    // the whole area is drawn again instead.
    void scrollContentsBy(int dx, int dy) override {
        QMdiArea::scrollContentsBy(dx, dy);
        if (!mural_.isNull())
            viewport()->update();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        const QRect r = viewport()->rect();
        painter.fillRect(r, QColor(0xC0, 0xC0, 0xC0));
        if (mural_.isNull() || r.isEmpty())
            return;
        if (scaled_.isNull() || scaledFor_ != r.size()) {
            scale(Qt::FastTransformation);
            refine_.start();
        }
        const QSizeF s = scaled_.deviceIndependentSize();
        painter.drawPixmap(QPointF((r.width() - s.width()) / 2, (r.height() - s.height()) / 2), scaled_);
    }

private:
    static constexpr int kRefineAfterMs = 40;

    void scale(Qt::TransformationMode mode) {
        const QSize size = viewport()->size();
        const qreal dpr = devicePixelRatioF();
        scaled_ = mural_.scaled(size * dpr, Qt::KeepAspectRatioByExpanding, mode);
        scaled_.setDevicePixelRatio(dpr);
        scaledFor_ = size;
        smooth_ = mode == Qt::SmoothTransformation;
    }

    QPixmap mural_;
    QPixmap scaled_;
    QSize scaledFor_;
    bool smooth_ = false;
    QTimer refine_;
};

namespace {

// The hourglass for as long as the guard lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The program's icon, drawn rather than shipped: a blue tile with a white "G".
QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, size, size);
        fill.setColorAt(0, QColor(0x3a, 0x6e, 0xa5));
        fill.setColorAt(1, QColor(0x1f, 0x3f, 0x66));
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        QFont f("DejaVu Sans");
        f.setBold(true);
        f.setPixelSize(size * 3 / 4);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, "G");
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Windows cascaded with all the others when they open.
bool cascades(const QString& name) {
    return name == "frmGrossupMon" || name == "frmGrossupAnn" || name == "frmFTaxMon" ||
           name == "frmFTaxAnn" || name == "frmCarAll1";
}

// Closed by Initialise All, in this order: every calculator window (the fortnightly one and
// RozuzEze too, whose values it clears as well) and the help. frmAbout stays open.
const char* const kInitialiseAllCloses[] = {
    "frmAnnual",     "frmMonthly",    "frmFortNight", "frmWeekly",     "frmDaily",    "frmDaroRud",
    "frmCompCar",    "frmCarAll1",    "frmHelpBrowser", "frmInflation", "frmLoans",   "frmLoanBuster",
    "frmLoanComp",   "frmDayBal",     "frmGrossupMon", "frmGrossupAnn", "frmFTaxMon", "frmFTaxAnn",
};

constexpr Qt::WindowFlags kAboutFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kNoticeFlags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

} // namespace

MDIForm1::MDIForm1(gx::SharedState& state, WindowFactory factory, QWidget* parent)
    : QMainWindow(parent), state_(state), factory_(std::move(factory)),
      updateTimeoutMs_(gx::kUpdateTimeoutMs) {
    setObjectName("MDIForm1");
    // Decoding the picture takes about as long as building the window; do both at once.
    muralPath_ = QString::fromStdString(programFile("Mural.jpg"));
    muralRead_ = std::async(std::launch::async, [path = muralPath_] { return QImage(path); });
    QApplication::setWindowIcon(programIcon());
    setWindowTitle(QString::fromUtf8(gx::kProgramTitle));
    area_ = new MuralArea(this);
    area_->setObjectName("mdiArea");
    // A child window larger than the area (the company-car window on a small screen, any window
    // at a large scale factor) can be scrolled to, and the control taking the focus is scrolled
    // into view, so no control is ever out of reach.
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { bringIntoView(now); });
    setCentralWidget(area_);
    buildMenus();
    resize(twipsX(this, 12000), twipsY(this, 8400));
}

MDIForm1::~MDIForm1() {
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

QMdiArea* MDIForm1::mdiArea() const {
    return area_;
}

frmDisclaimerYesNo* MDIForm1::disclaimer() const {
    return disclaimer_;
}

void MDIForm1::buildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [&](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    auto command = [&](QMenu* m, const char* name, const char* caption, auto handler) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto opens = [&](QMenu* m, const char* name, const char* caption, const char* window) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        const QString w = QString::fromLatin1(window);
        connect(a, &QAction::triggered, this, [this, w] { openWindow(w); });
        windowActions_[w] = a;
        return a;
    };
    auto separator = [&](QMenu* m, const char* name) { m->addSeparator()->setObjectName(name); };

    QMenu* file = menu("mnuFile", "&File");
    command(file, "mnuNew", "&Initialise All", &MDIForm1::initialiseAll);
    separator(file, "Space1");
    command(file, "mnuPrinterSet", "&Printer Setup", &MDIForm1::printerSetup);
    separator(file, "Space2");
    command(file, "mnuExit", "E&xit", &QWidget::close);

    QMenu* grossup = menu("mnuMural", "&Grossup");
    opens(grossup, "mnuMuralMon", "&Monthly", "frmGrossupMon");
    opens(grossup, "mnuMuralAnn", "&Annual", "frmGrossupAnn");

    // The bar's keys reach it from inside every calculator window too, so none of them is a
    // key a window uses itself (Calculate, OK, Settings, Print ...).
    QMenu* forward = menu("mnuFTax", "ForwardTa&x");
    opens(forward, "mnuFTaxMon", "&Monthly", "frmFTaxMon");
    opens(forward, "mnuFTaxAnn", "&Annual", "frmFTaxAnn");

    QMenu* tax = menu("mnuTaxCalc", "&TaxCalcs");
    opens(tax, "mnuAnnual", "&Annual", "frmAnnual");
    opens(tax, "mnuMonthly", "&Monthly", "frmMonthly");
    opens(tax, "mnuFortNight", "&FortNightly", "frmFortNight");
    opens(tax, "mnuWeekly", "&Weekly", "frmWeekly");
    opens(tax, "mnuDaily", "&Daily", "frmDaily");

    // A command on the bar itself, with no entries below it.
    QAction* rozuzeze = bar->addAction("Ro&zuzEze");
    rozuzeze->setObjectName("RozuzEze");
    connect(rozuzeze, &QAction::triggered, this, [this] { openWindow("frmDaroRud"); });
    windowActions_["frmDaroRud"] = rozuzeze;

    QMenu* car = menu("mnuCarCalcs", "Car Calc&ulations");
    opens(car, "mnuCompCar", "&Company car", "frmCompCar");
    opens(car, "mnuCarAll1", "Car &Allowance", "frmCarAll1");

    QMenu* business = menu("mnuBusinessCalcs", "Bus&iness Calculations");
    opens(business, "mnuInflationProject", "&Inflation Projections", "frmInflation");
    opens(business, "mnuLoans", "&Loans", "frmLoans");
    opens(business, "mnuLoansBuster", "Loan &buster", "frmLoanBuster");
    opens(business, "mnuLoansComparison", "Loan c&omparison", "frmLoanComp");
    opens(business, "mnuDailyBalance", "&Daily balance", "frmDayBal");

    QAction* calculator = bar->addAction("&MS-Calculator");
    calculator->setObjectName("mnuMSCalculator");
    connect(calculator, &QAction::triggered, this, &MDIForm1::startCalculator);

    QMenu* windows = menu("mnuWindow", "&Window");
    command(windows, "mnuCascade", "&Cascade", [this] { area_->cascadeSubWindows(); });
    command(windows, "mnuTile", "&Tile", [this] { tileWindows(); });
    separator(windows, "Space4");
    // The open windows are listed each time the menu opens.
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { listOpenWindows(windows); });

    QMenu* help = menu("mnuHelp", "&Help/Videos");
    command(help, "mnuContents", "Grossup 2025 &Help", &MDIForm1::showHelp);
    command(help, "VideoLectures1", "&Video Lectures", &MDIForm1::openVideoLectures);
    separator(help, "Space3");
    command(help, "mnuAbout", "&About Grossup2025...", &MDIForm1::showAbout);

    buildTaxYearMenu();
    updateMenuState();
}

void MDIForm1::listOpenWindows(QMenu* menu) {
    const QList<QAction*> actions = menu->actions();
    bool past = false;
    for (QAction* a : actions) {
        if (past)
            delete a;
        else if (a->isSeparator())
            past = true;
    }
    const QList<QMdiSubWindow*> open = area_->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    for (QMdiSubWindow* sub : open) {
        if (!sub->isVisible() && !sub->isMinimized())
            continue;
        ++n;
        // &1 .. &9, then letters (not C or T, Cascade's and Tile's): each line has a key of its own.
        static const QString kLetters = QStringLiteral("ABDEFGHIJKLMNOPQRSUVWXYZ");
        const QString key = n <= 9 ? QString::number(n) : QString(kLetters.at((n - 10) % kLetters.size()));
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(key, sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == area_->activeSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            area_->setActiveSubWindow(target);
            target->raise();
        });
    }
}

void MDIForm1::buildTaxYearMenu() {
    auto* button = new QToolButton(menuBar());
    button->setObjectName("mnuTaxYear");
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    taxYearMenu_ = new QMenu(button);
    taxYearMenu_->setObjectName("mnuTaxYearList");
    auto* group = new QActionGroup(taxYearMenu_);
    group->setExclusive(true);
    for (const gx::YearPtr& y : gx::taxYears().years()) {
        QString text = QStringLiteral("%1 tax year (%2 - %3)")
                           .arg(y->year)
                           .arg(QString::fromStdString(y->firstDayText), QString::fromStdString(y->lastDayText));
        const std::string missing = gx::missingSectionsInWords(*y);
        if (!missing.empty())
            text += QStringLiteral(" - not published: ") + QString::fromStdString(missing);
        QAction* a = taxYearMenu_->addAction(text);
        a->setObjectName(QStringLiteral("mnuTaxYear%1").arg(y->year));
        a->setCheckable(true);
        a->setData(y->year);
        group->addAction(a);
        const int year = y->year;
        connect(a, &QAction::triggered, this, [this, year] { chooseTaxYear(year, true); });
    }
    button->setMenu(taxYearMenu_);
    menuBar()->setCornerWidget(button, Qt::TopRightCorner);
    chooseTaxYear(state_.year ? state_.year->year : gx::kDefaultTaxYear, false);
}

void MDIForm1::chooseTaxYear(int year, bool remember) {
    gx::YearPtr y = gx::taxYears().find(year);
    if (!y)
        return; // a year not found keeps the one in use
    state_.year = y;
    if (taxYearMenu_)
        for (QAction* a : taxYearMenu_->actions())
            a->setChecked(a->data().toInt() == year);
    if (auto* button = menuBar()->findChild<QToolButton*>("mnuTaxYear"))
        button->setText(QStringLiteral("Tax &year: %1").arg(year));
    // The open windows stay in their years; each says so when that is not the one chosen now.
    gx::ui::chosenYearChanged(area_, year);
    if (remember)
        gx::writeProgramSetting(gx::startupStorePath(), gx::kSettingTaxYear, std::to_string(year));
}

void MDIForm1::tellBadYearFiles() {
    const auto& faults = gx::taxYears().faults();
    if (faults.empty() || yearFaultsTold_)
        return;
    yearFaultsTold_ = true;
    std::string text = "These tax-year files could not be used; the other years work as usual:\n";
    for (const gx::YearFileFault& f : faults)
        text += "\n" + f.text();
    showMessage(this, gx::Message{gx::kProgramTitle, text, gx::Message::Icon::Warning, {}});
}

void MDIForm1::updateMenuState() {
    // A window that is not part of this build keeps its place in the menu, greyed out.
    for (auto& [window, action] : windowActions_)
        action->setEnabled(factory_.has(window));
}

void MDIForm1::setWindowCreator(const QString& name, WindowCreator creator) {
    factory_.add(name, std::move(creator));
    updateMenuState();
}

void MDIForm1::loadBackground(const QString& path) {
    if (muralRead_.valid() && path == muralPath_) {
        area_->setMural(QPixmap::fromImage(muralRead_.get()));
        return;
    }
    area_->setMural(QPixmap(path));
}

void MDIForm1::setPhase(Phase phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit phaseChanged(phase);
}

// ---- start-up ----

void MDIForm1::startUp() {
    if (phase_ != Phase::Created)
        return;
    setPhase(Phase::Starting);

    // 1. The background picture; plain grey without it.
    loadBackground(QString::fromStdString(programFile("Mural.jpg")));
    // 2. The title with the version.
    setWindowTitle(QString::fromStdString(mainWindowTitle()));
    // 3. Shown, and drawn before anything else appears.
    showMaximized();
    QCoreApplication::processEvents();
    if (phase_ != Phase::Starting)
        return;
    // 4, 5. Fresh shared state; the stores are only named here, each window opens its own.
    resetSharedState();
    state_.reportStorePath = dataFile("Crysprin.db");
    state_.settingsStorePath = dataFile("Settings.db");
    // 6. What earlier runs left.
    startup_ = readStartupState(startupStorePath());
    // 7. The about box when asked for; it does not hold up the start.
    if (startup_.showAbout) {
        WaitCursor hourglass;
        showAbout();
    }
    // 8. The update check, when a server is set. It answers by signal; the window stays usable
    // meanwhile.
    const ProgramSettings settings = readProgramSettings(startupStorePath());
    // The tax year chosen last time, when its file is still there and sound.
    if (!settings.taxYear.empty() && settings.taxYear.size() <= 4 &&
        settings.taxYear.find_first_not_of("0123456789") == std::string::npos)
        chooseTaxYear(std::stoi(settings.taxYear), false);
    else
        chooseTaxYear(state_.year ? state_.year->year : kDefaultTaxYear, false);
    tellBadYearFiles();
    const QString url = QString::fromStdString(updateFileUrl(settings.updateServer));
    if (url.isEmpty()) {
        continueStartUp(0);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursor_ = true;
    auto* download = new UpdateDownload(this);
    connect(download, &UpdateDownload::finished, this, [this, download](const QByteArray& body, bool ok) {
        download->deleteLater();
        continueStartUp(ok ? parseWebNumber(body.toStdString()) : 0);
    });
    download->start(QUrl(url), updateTimeoutMs_, kUpdateMaxBytes);
}

void MDIForm1::continueStartUp(double webNumber) {
    // 9. The normal pointer again.
    if (waitCursor_) {
        waitCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
    if (phase_ != Phase::Starting)
        return; // closed while the check was under way
    state_.webNumber = webNumber;
    if (updateIssued(webNumber, ProgramNumber()))
        showUpdateNotice(webNumber);

    // 10. The disclaimer, once per version.
    if (VersionNumber() <= startup_.disclaimerVersion) {
        setPhase(Phase::Running);
        return;
    }
    auto* dialog = new frmDisclaimerYesNo(state_, startupStorePath(), this);
    disclaimer_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, this, &MDIForm1::disclaimerClosed);
    dialog->adjustSize();
    const QSize main = mainSize();
    const QPoint origin = geometry().topLeft();
    dialog->move(origin.x() + qMax(0, (main.width() - dialog->width()) / 2),
                 origin.y() + qMax(0, (main.height() - dialog->height()) / 4));
    setPhase(Phase::AwaitingDisclaimer);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MDIForm1::disclaimerClosed() {
    if (phase_ != Phase::AwaitingDisclaimer)
        return;
    if (state_.disclaimerAccepted == true) {
        startup_.disclaimerVersion = static_cast<std::int16_t>(VersionNumber());
        setPhase(Phase::Running);
    } else {
        close();
    }
}

void MDIForm1::showUpdateNotice(double webNumber) {
    if (auto* sub = liveSubWindow("frmWebExpiry")) {
        area_->setActiveSubWindow(sub);
        return;
    }
    auto* notice = new frmWebExpiry(webNumber, ProgramNumber());
    QMdiSubWindow* sub = adopt("frmWebExpiry", notice, kNoticeFlags);
    sub->show();
    notice->applyHeight();
    placeChild(sub, 3);
    area_->setActiveSubWindow(sub);
    sub->raise();
}

// ---- windows ----

QSize MDIForm1::mainSize() const {
    // Just after showMaximized() the window system may not have resized us yet.
    if ((windowState() & Qt::WindowMaximized) && screen())
        return size().expandedTo(screen()->availableGeometry().size() - (frameGeometry().size() - size()));
    return size();
}

void MDIForm1::placeChild(QWidget* child, int divisor) {
    const QSize main = mainSize();
    child->move(qMax(0, (main.width() - child->width()) / 2),
                qMax(0, (main.height() - child->height()) / divisor));
}

QMdiSubWindow* MDIForm1::liveSubWindow(const QString& name) const {
    auto it = windows_.find(name);
    if (it == windows_.end() || !it->second)
        return nullptr;
    QMdiSubWindow* sub = it->second;
    // A window that closed or hid itself counts as closed, even before its frame is gone. (A
    // minimised or rolled-up frame hides its window too, but that window is still open.)
    if (sub->isHidden() || !sub->widget() ||
        (sub->widget()->isHidden() && !sub->isMinimized() && !sub->isShaded()))
        return nullptr;
    return sub;
}

QMdiSubWindow* MDIForm1::adopt(const QString& name, QWidget* widget, Qt::WindowFlags flags) {
    if (auto old = windows_.find(name); old != windows_.end() && old->second)
        old->second->deleteLater();
    if (widget->objectName().isEmpty())
        widget->setObjectName(name);
    widget->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area_->addSubWindow(widget, flags);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window of fixed size gets a frame that cannot be dragged either.
    if (widget->minimumSize() == widget->maximumSize() && sub->layout())
        sub->layout()->setSizeConstraint(QLayout::SetFixedSize);
    sub->setObjectName(name + "Frame");
    // A window that closes itself takes its frame with it.
    QPointer<QMdiSubWindow> guard(sub);
    connect(widget, &QObject::destroyed, this, [guard] {
        if (guard)
            guard->deleteLater();
    });
    windows_[name] = sub;
    return sub;
}

QWidget* MDIForm1::findWindow(const QString& name) const {
    if (name == "frmHelpBrowser")
        return help_ && help_->isVisible() ? help_.data() : nullptr;
    QMdiSubWindow* sub = liveSubWindow(name);
    return sub ? sub->widget() : nullptr;
}

QWidget* MDIForm1::openWindow(const QString& name) {
    if (!factory_.has(name))
        return nullptr;
    WaitCursor hourglass;
    QMdiSubWindow* sub = liveSubWindow(name);
    if (sub) {
        // Already open: only brought forward, with whatever it holds.
        if (sub->isMinimized())
            sub->showNormal();
    } else {
        QWidget* widget = factory_.create(name, state_, this);
        if (!widget)
            return nullptr;
        const Qt::WindowFlags own = widget->windowFlags();
        const Qt::WindowFlags flags = (own & Qt::CustomizeWindowHint)
                                          ? ((own & ~Qt::WindowType_Mask) | Qt::SubWindow)
                                          : fixedChildWindowFlags();
        sub = adopt(name, widget, flags);
        sub->show();
    }
    area_->setActiveSubWindow(sub);
    sub->raise();

    if (cascades(name)) {
        area_->cascadeSubWindows();
    } else if (name == "frmCompCar") {
        // Wide enough for the company-car window, but only a window the user has sized himself.
        if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
            const int frame = frameGeometry().width() - width();
            resize(qMax(1, twipsX(this, 13405) - frame), height());
            area_->cascadeSubWindows();
        }
    }
    return sub->widget();
}

void MDIForm1::bringIntoView(QWidget* widget) {
    QWidget* viewport = area_->viewport();
    if (!widget || !viewport->isAncestorOf(widget))
        return;
    const QRect r(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    const QRect room = viewport->rect();
    // How far to scroll along one axis: the start of a control larger than the room, otherwise
    // just enough to bring the whole of it in.
    auto shift = [](int lo, int hi, int roomLo, int roomHi) {
        if (lo < roomLo || hi - lo > roomHi - roomLo)
            return lo - roomLo;
        return hi > roomHi ? hi - roomHi : 0;
    };
    if (const int dx = shift(r.left(), r.right(), room.left(), room.right()))
        area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() + dx);
    if (const int dy = shift(r.top(), r.bottom(), room.top(), room.bottom()))
        area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() + dy);
}

void MDIForm1::closeWindow(const QString& name) {
    if (name == "frmHelpBrowser") {
        if (help_)
            help_->close();
        return;
    }
    auto it = windows_.find(name);
    if (it == windows_.end())
        return;
    QPointer<QMdiSubWindow> sub = it->second;
    if (!sub || sub->close())
        windows_.erase(name);
}

void MDIForm1::resetSharedState() {
    WaitCursor hourglass;
    state_.initialiseAll();
}

void MDIForm1::initialiseAll() {
    const gx::Message question{gx::kProgramTitle,
                               "Initialise All closes the calculator windows and clears every value typed "
                               "into them. Continue?",
                               gx::Message::Icon::None,
                               {}};
    if (!askYesNo(this, question))
        return;
    // Closed first, so that nothing a window keeps on closing outlives the reset.
    for (const char* name : kInitialiseAllCloses)
        closeWindow(QString::fromLatin1(name));
    resetSharedState();
}

// ---- help, about and utilities ----

void MDIForm1::showAbout() {
    if (QMdiSubWindow* sub = liveSubWindow("frmAbout")) {
        area_->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    const std::string path = startupStorePath();
    auto* about = new frmAbout(readStartupState(path).showAbout, path);
    QMdiSubWindow* sub = adopt("frmAbout", about, kAboutFlags);
    sub->adjustSize();
    placeChild(sub, 4);
    sub->show();
    area_->setActiveSubWindow(sub);
}

void MDIForm1::showHelp() {
    if (!help_) {
        help_ = new frmHelpBrowser(this);
        help_->move(geometry().center() - help_->rect().center());
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void MDIForm1::openVideoLectures() {
    const std::string url = videoLecturesUrl(readProgramSettings(startupStorePath()).videoLecturesServer);
    // Whether a browser opened it is not reported.
    if (!url.empty())
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

namespace {

// A program's bare name, as a setting may list it: letters, digits, ".", "_", "+" and "-" only,
// so that no path, option or shell text can come in with it.
bool programName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_+][A-Za-z0-9._+-]*$"));
    return plain.match(name).hasMatch();
}

// The calculators to try, the running desktop's own first.
QStringList calculatorsInTurn(const std::vector<std::string>& listed) {
    QStringList names;
    for (const std::string& n : listed)
        if (programName(QString::fromStdString(n)))
            names << QString::fromStdString(n);
    static const std::pair<const char*, const char*> kOwn[] = {
        {"KDE", "kcalc"}, {"GNOME", "gnome-calculator"}, {"MATE", "mate-calc"}, {"XFCE", "galculator"}};
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    for (const auto& [name, program] : kOwn) {
        const QString own = QString::fromLatin1(program);
        if (desktop.split(QLatin1Char(':')).contains(QLatin1String(name)) && names.contains(own)) {
            names.removeAll(own);
            names.prepend(own);
            break;
        }
    }
    return names;
}

} // namespace

void MDIForm1::startCalculator() {
    const QStringList names = calculatorsInTurn(readProgramSettings(startupStorePath()).calculatorPrograms);
    QStringList failed;
    for (const QString& name : names) {
        // Started by its full path, without a shell and without arguments.
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            continue;
        if (QProcess::startDetached(path, {}))
            return;
        failed << path;
    }
    const std::string text =
        failed.isEmpty()
            ? "No desktop calculator was found" +
                  (names.isEmpty() ? std::string(".")
                                   : " (looked for " + names.join(QStringLiteral(", ")).toStdString() +
                                         " on the search path).")
            : "The desktop calculator could not be started: " + failed.join(QStringLiteral(", ")).toStdString() +
                  ".";
    showMessage(this, gx::Message{gx::kProgramTitle, text, gx::Message::Icon::Warning, {}});
}

void MDIForm1::tileWindows() {
    area_->tileSubWindows();
    // A calculator window keeps its size, which can be larger than its tile: one that fits the
    // area is moved back inside it, never left standing half outside. One wider or taller than
    // the area keeps its tile's place that way (the area scrolls to it), so that the windows
    // still do not all pile up in one corner.
    const QRect inside = area_->viewport()->rect();
    for (QMdiSubWindow* sub : area_->subWindowList()) {
        if (!sub->isVisible() || sub->isMinimized() || sub->isMaximized())
            continue;
        QRect r = sub->geometry();
        if (r.width() <= inside.width())
            r.moveLeft(std::max(0, std::min(r.left(), inside.width() - r.width())));
        if (r.height() <= inside.height())
            r.moveTop(std::max(0, std::min(r.top(), inside.height() - r.height())));
        sub->move(r.topLeft());
    }
}

void MDIForm1::printerSetup() {
    // The printer and paper chosen are the ones later prints use; cancelling is fine.
    showPrinterSetup(this, QStringLiteral("CommonDialog1"));
}

// ---- closing ----

void MDIForm1::closeEvent(QCloseEvent* event) {
    setPhase(Phase::Ended);
    if (disclaimer_)
        disclaimer_->close();
    area_->closeAllSubWindows();
    // The help window is not inside the document area, so it is closed by hand.
    if (help_)
        help_->close();
    if (waitCursor_) {
        waitCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
    event->accept();
    emit closed();
}

} // namespace gx::ui
