// The update check at start-up, against a small web server of the test's own on 127.0.0.1.
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "core/shared_state.h"
#include "shell/ui/main_window.h"
#include "shell/ui/twips.h"
#include "shell/ui/update_notice.h"
#include "../../support/shell_test_support.h"

using gx::ui::MDIForm1;
using Phase = gx::ui::MDIForm1::Phase;

namespace {

// Answers every request in the way the test asks for.
class TinyWebServer : public QObject {
public:
    // A test picks the mode before starting the window, since it is read when the request is
    // complete. Except for Silent, the body is sent in each mode, so a client that overlooked the
    // status or the time limit would really get a version number.
    enum class Mode {
        Body,     // 200 with the body
        NotFound, // 404 with the body
        Slow,     // the whole answer only after delayMs
        Trickle,  // the answer a byte at a time, each after delayMs
        Silent,   // accepts and never answers
        NoLength, // 200 without Content-Length, the body ended by closing
    };

    // Listens on the loopback address only and leaves the port to the system, so several runs do
    // not collide; address() tells which port it became.
    TinyWebServer() {
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Counted on connecting, before a byte is read, so even a client that sends
                // nothing is noticed.
                ++connections;
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    QString address() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }

    Mode mode = Mode::Body;
    // Sent exactly as given; the announced length is taken from its size.
    QByteArray body;
    int delayMs = 0;
    int connections = 0;
    // Request targets in order of arrival, noted even when the mode is Silent.
    QStringList paths;

private:
    // Collects a request, which may arrive in several pieces, until the blank line that ends its
    // head, then answers once in the chosen mode. Each connection has its own buffer, so parallel
    // requests do not mix.
    void read(QTcpSocket* socket) {
        QByteArray& request = requests_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n") || answered_.contains(socket))
            return;
        // Marked before anything is sent, so further bytes on the same connection cannot set off a
        // second answer.
        answered_.insert(socket);
        // The target is the second word: "GET /a HTTP/1.1" gives "/a". value() yields an empty
        // entry where a malformed line has no second word.
        paths.append(QString::fromLatin1(request.split(' ').value(1)));
        const QByteArray status = mode == Mode::NotFound ? "404 Not Found" : "200 OK";
        QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        // Without a length the client cannot tell the size beforehand and has to read until the
        // connection closes.
        if (mode != Mode::NoLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "\r\n";
        switch (mode) {
        case Mode::Silent:
            return;
        case Mode::Slow:
            // The answer is captured by copy, so it stays the one asked for. With the socket as
            // context object, the call is dropped if the socket is gone by then.
            QTimer::singleShot(delayMs, socket, [socket, all = head + body] {
                socket->write(all);
                socket->disconnectFromHost();
            });
            return;
        case Mode::Trickle: {
            // The head goes out at once and whole; only the body is drawn out, one byte per tick.
            socket->write(head);
            auto* timer = new QTimer(socket);
            // The lambda is mutable because it eats up its own copy of the body. One tick after
            // the last byte it finds nothing left, stops and closes.
            connect(timer, &QTimer::timeout, socket, [socket, timer, rest = body]() mutable {
                if (rest.isEmpty()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(rest.left(1));
                rest.remove(0, 1);
            });
            timer->start(delayMs);
            return;
        }
        // Body, NotFound and NoLength end here; they differ only in the head built above.
        // disconnectFromHost() still sends what is waiting to be written before it closes.
        default:
            socket->write(head + body);
            socket->disconnectFromHost();
        }
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> requests_;
    QSet<QTcpSocket*> answered_;
};

// Time allowed for the update check in these tests. The delays and limits further down are
// multiples or fractions of it, so they shift together when it is changed.
constexpr int kTimeoutMs = 800;

// Holds a started window together with its state. The members are destroyed in reverse order, so
// the window goes before the state it was given. The state lives on the heap, so its address stays
// the same when the struct is returned or moved.
struct Started {
    std::unique_ptr<gx::SharedState> state = std::make_unique<gx::SharedState>();
    std::unique_ptr<MDIForm1> window;
    qint64 startUpMs = 0; // how long startUp() itself took
    qint64 settledMs = 0; // until start-up was through
};

// Starts the main window against `server` (or none) and waits until start-up is through.
Started start(const gx::test::DataFolder& folder, const QString& server) {
    // Stored before the window exists, so that start-up finds the address in the settings.
    folder.writeSetting(gx::kSettingUpdateServer, server);
    Started s;
    s.window = std::make_unique<MDIForm1>(*s.state, gx::ui::WindowFactory{});
    // Has to come before startUp(), which sets off the check.
    s.window->setUpdateTimeout(kTimeoutMs);
    QElapsedTimer clock;
    clock.start();
    s.window->startUp();
    // Read before any waiting is done, so it shows whether startUp() itself blocks; the later
    // reading includes the answer or the timeout.
    s.startUpMs = clock.elapsed();
    // The lambda gives the macro a void function to return from. Ten seconds is far above the 800
    // ms limit, so only a start-up that truly hangs fails here.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(s.window->phase() != Phase::Starting, 10000); }();
    s.settledMs = clock.elapsed();
    return s;
}

template <class T> T* child(QWidget* parent, const char* name) {
    T* c = parent ? parent->findChild<T*>(name) : nullptr;
    if (!c)
        qWarning("no child %s", name);
    return c;
}

} // namespace

// Runs the main window's start-up against the local server and checks when the update notice
// appears, which number is remembered, and that a poor answer neither stops nor holds up the
// program. Most tests store version 120 with the about box off, which keeps the disclaimer and
// that box out of the way and lets start-up reach Running.
class ShellUpdateTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the environment is settled before any
    // window sends a request.
    void initTestCase() {
        // The requests go straight to the test's server.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }
    void noticeOnlyForANewerVersion_data();
    void noticeOnlyForANewerVersion();
    void badAnswersAreIgnored_data();
    void badAnswersAreIgnored();
    void refusedConnection();
    void noServerNoRequest();
    void theNoticeAndItsNumbers();
    void noticeThenDisclaimer();
};

// The program's own number is 1.2, so 1.3 and 2 bring the notice while 1.2 and 1.1 do not, though
// both are still remembered. Text that is not a number as a whole, even with 1.3 inside it, counts
// as 0, and so does a negative number.
void ShellUpdateTest::noticeOnlyForANewerVersion_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<double>("webNumber");
    QTest::newRow("newer") << QByteArray("1.3") << true << 1.3;
    QTest::newRow("newer with line end") << QByteArray("1.3\r\n") << true << 1.3;
    QTest::newRow("next major") << QByteArray("2") << true << 2.0;
    QTest::newRow("same") << QByteArray("1.2") << false << 1.2;
    QTest::newRow("older") << QByteArray("1.1") << false << 1.1;
    QTest::newRow("garbage") << QByteArray("version 1.3") << false << 0.0;
    QTest::newRow("html page") << QByteArray("<html><body>1.3</body></html>") << false << 0.0;
    QTest::newRow("empty") << QByteArray() << false << 0.0;
    QTest::newRow("negative") << QByteArray("-5") << false << 0.0;
}

void ShellUpdateTest::noticeOnlyForANewerVersion() {
    QFETCH(QByteArray, body);
    QFETCH(bool, notice);
    QFETCH(double, webNumber);
    gx::test::DataFolder folder;
    folder.writeStartup(false, 120);
    TinyWebServer server;
    server.body = body;
    Started s = start(folder, server.address());
    // Comparing the whole list also shows that there was one request and no second try.
    QCOMPARE(server.paths, QStringList{"/dev/textfiles/gx2025.txt"});
    QCOMPARE(s.window->phase(), Phase::Running);
    QCOMPARE(s.window->findWindow("frmWebExpiry") != nullptr, notice);
    QCOMPARE(s.state->webNumber, webNumber);
}

void ShellUpdateTest::badAnswersAreIgnored_data() {
    // The mode travels as an int, so the enum need not be known to Qt's type system; the test
    // casts it back.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    // Each of these bodies would read as a newer version if it got through whole.
    const QByteArray huge = "2" + QByteArray(100000, ' ');
    QTest::newRow("not found") << int(TinyWebServer::Mode::NotFound) << QByteArray("2") << 0;
    // This row announces its 100001 bytes in the head, while the next gives no length, so there
    // the size shows only as the data comes in.
    QTest::newRow("huge") << int(TinyWebServer::Mode::Body) << huge << 0;
    QTest::newRow("huge, no length") << int(TinyWebServer::Mode::NoLength) << huge << 0;
    // 3 * 800 = 2400 ms, well past the 800 ms limit.
    QTest::newRow("slow") << int(TinyWebServer::Mode::Slow) << QByteArray("2") << 3 * kTimeoutMs;
    // A byte arrives every 200 ms, so the connection is never quiet for long, yet the whole body
    // takes about two seconds. A limit on silence alone would let it through; only one on the
    // total time stops it.
    QTest::newRow("trickling") << int(TinyWebServer::Mode::Trickle) << QByteArray("2          ")
                               << kTimeoutMs / 4;
    QTest::newRow("silent") << int(TinyWebServer::Mode::Silent) << QByteArray("2") << 0;
}

void ShellUpdateTest::badAnswersAreIgnored() {
    QFETCH(int, mode);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    gx::test::DataFolder folder;
    folder.writeStartup(false, 120);
    TinyWebServer server;
    server.mode = TinyWebServer::Mode(mode);
    server.body = body;
    server.delayMs = delayMs;
    Started s = start(folder, server.address());
    // Proves that the bad answer was really asked for; without a connection the checks below would
    // pass for the wrong reason.
    QCOMPARE(server.connections, 1);
    // Start-up went on, without the notice, and the window was never held up.
    QCOMPARE(s.window->phase(), Phase::Running);
    QVERIFY(!s.window->findWindow("frmWebExpiry"));
    QCOMPARE(s.state->webNumber, 0.0);
    // Under 400 ms, half the time limit: a startUp() that waited for the silent server would take
    // longer.
    QVERIFY2(s.startUpMs < kTimeoutMs / 2, qPrintable(QString::number(s.startUpMs)));
    // Under 2400 ms, the moment the slow answer would be sent, so start-up must have given up on
    // it instead of waiting.
    QVERIFY2(s.settledMs < 3 * kTimeoutMs, qPrintable(QString::number(s.settledMs)));
    // A wait cursor put up during the check must be taken down after a failure too.
    QVERIFY(!QApplication::overrideCursor());
}

void ShellUpdateTest::refusedConnection() {
    quint16 port = 0;
    {
        // Borrows a free port from the system and gives it back at the end of the block, so that
        // nothing is listening when the window tries to connect.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    gx::test::DataFolder folder;
    folder.writeStartup(false, 120);
    Started s = start(folder, QString("http://127.0.0.1:%1").arg(port));
    QCOMPARE(s.window->phase(), Phase::Running);
    QVERIFY(!s.window->findWindow("frmWebExpiry"));
    QCOMPARE(s.state->webNumber, 0.0);
}

void ShellUpdateTest::noServerNoRequest() {
    gx::test::DataFolder folder;
    folder.writeStartup(false, 120);
    TinyWebServer server;
    // Would bring up the notice if it were fetched. The server is running, but its address is not
    // handed to the window.
    server.body = "9";
    Started s = start(folder, "");
    QCOMPARE(s.window->phase(), Phase::Running);
    // The server notices connections only while the event loop runs, so a stray request needs this
    // moment to be counted.
    QTest::qWait(50);
    QCOMPARE(server.connections, 0);
    QVERIFY(!s.window->findWindow("frmWebExpiry"));
}

// Checks the notice from its wording and place to its hidden numbers and its closing. The body
// ends in a line feed, which must not show up in the web number.
void ShellUpdateTest::theNoticeAndItsNumbers() {
    gx::test::DataFolder folder;
    folder.writeStartup(false, 120);
    TinyWebServer server;
    server.body = "1.35\n";
    Started s = start(folder, server.address());
    QWidget* notice = s.window->findWindow("frmWebExpiry");
    QVERIFY(notice);
    QCOMPARE(notice->windowTitle(), QString("Warning - Grossup Needs Updating ! ! !"));
    QCOMPARE(child<QLabel>(notice, "Label3")->text(), QString("! ! ! Warning ! ! !"));
    QCOMPARE(child<QLabel>(notice, "Label4")->text(), QString("Your Grossup program is out-of-date!"));
    QCOMPARE(
        child<QLabel>(notice, "Label1")->text(),
        QString(
            "An update has been issued for your Grossup program!  You need to download and run the update "
            "as soon as possible to cater for the latest changes, additional features, reports etc."));
    QCOMPARE(child<QLabel>(notice, "Label2")->text(),
             QString("Exit this Grossup program, go to the Software downloads     page on our web site"));
    QCOMPARE(child<QLabel>(notice, "Label6(1)")->text(), QString("Software downloads "));
    QCOMPARE(
        child<QLabel>(notice, "Label5(0)")->text(),
        QString("Download and run the update for an existing copy of Grossup from the  Software downloads   "
                "page. The Unzip button will extract all the latest-version files.  Note that the new update "
                "contains everything that was included in previous updates."));
    QCOMPARE(child<QLabel>(notice, "Label5(2)")->text(), QString("and run"));
    QCOMPARE(child<QLabel>(notice, "Label5(3)")->text(), QString("Software downloads"));
    QVERIFY(child<QLabel>(notice, "Label5(1)")->text().contains("012 345 6789"));
    QCOMPARE(child<QLineEdit>(notice, "Text1")->text(), QString("www.grossupsoftware.co.za"));
    QCOMPARE(child<QPushButton>(notice, "cmdOK")->text(), QString("OK"));
    QCOMPARE(child<QLabel>(notice, "Label7(0)")->text(), QString("Web Number:"));
    QCOMPARE(child<QLabel>(notice, "Label7(1)")->text(), QString("1.35"));
    QCOMPARE(child<QLabel>(notice, "Label7(2)")->text(), QString("Program Number:"));
    QCOMPARE(child<QLabel>(notice, "Label7(3)")->text(), QString("1.2"));

    // A child of the document area, half across and a third down, without a control box.
    auto* frame = qobject_cast<QMdiSubWindow*>(notice->parentWidget());
    QVERIFY(frame);
    // Taken from the space left over: a window of 1000 by 900 with a frame of 400 by 300 gives the
    // point 300, 200.
    QCOMPARE(frame->pos(),
             QPoint((s.window->width() - frame->width()) / 2, (s.window->height() - frame->height()) / 3));
    // The three flags are tested as one mask, so a single one of them being set is enough to fail.
    QVERIFY(!(frame->windowFlags() &
              (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(notice->palette().color(QPalette::Window), QColor(Qt::white));

    // The numbers lie below what shows until F6 or "u"; other keys change nothing.
    auto numbersShow = [&] {
        // A label counts as showing only if it lies wholly inside the notice, and all four must do
        // so.
        for (const char* name : {"Label7(0)", "Label7(1)", "Label7(2)", "Label7(3)"})
            if (!notice->rect().contains(child<QLabel>(notice, name)->geometry()))
                return false;
        return true;
    };
    auto* ok = child<QPushButton>(notice, "cmdOK");
    const int shortHeight = frame->height();
    QVERIFY(!numbersShow());
    // The keys go to the button and not to the notice, so this also shows that they get through
    // while the button has the focus.
    QTest::keyClick(ok, Qt::Key_F5);
    // A capital U is among the keys without effect; only the small letter opens the lower part.
    QTest::keyClick(ok, 'U', Qt::ShiftModifier);
    QVERIFY(!numbersShow());
    QCOMPARE(frame->height(), shortHeight);
    QTest::keyClick(ok, 'u');
    QVERIFY(numbersShow());
    // The frame may follow the notice's new size a little later, so its growth is waited for.
    QTRY_VERIFY(frame->height() > shortHeight);
    const int grown = frame->height() - shortHeight;
    // The growth is 5500 - 4725 = 775 twips, at 1440 to the inch about 52 pixels on a 96 dpi
    // screen. Two pixels of play allow for rounding in the frame.
    QVERIFY2(qAbs(grown - gx::ui::twipsY(notice, 5500 - 4725)) <= 2, qPrintable(QString::number(grown)));

    // The program stays usable, and OK closes the notice.
    QVERIFY(s.window->findChild<QAction*>("mnuAbout")->isEnabled());
    ok->click();
    QTRY_VERIFY(!s.window->findWindow("frmWebExpiry"));
}

// Nothing is stored in the folder beforehand, so the disclaimer is due as well; the notice must
// still be open when it comes up.
void ShellUpdateTest::noticeThenDisclaimer() {
    gx::test::DataFolder folder;
    TinyWebServer server;
    server.body = "1.3";
    Started s = start(folder, server.address());
    QCOMPARE(s.window->phase(), Phase::AwaitingDisclaimer);
    QVERIFY(s.window->findWindow("frmWebExpiry"));
    QVERIFY(s.window->disclaimer());

    // F6 on a notice of its own, outside the start-up.
    gx::ui::frmWebExpiry notice(1.3, 1.2);
    notice.show();
    // Measured after show(), so that the difference comes from the key alone.
    const int before = notice.height();
    QTest::keyClick(&notice, Qt::Key_F6);
    QCOMPARE(notice.height() - before, gx::ui::twipsY(&notice, 5500 - 4725));
}

// Qt Test's main() runs the private slots in the order they are declared and leaves out the _data
// functions, which only feed rows to their namesakes.
QTEST_MAIN(ShellUpdateTest)
#include "shell_update_test.moc"
