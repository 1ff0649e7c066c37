#pragma once
// Fetches the short update file without holding up the window: the answer arrives by signal,
// after at most the time limit, and never holds more than the byte limit.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace gx::ui {

class UpdateDownload : public QObject {
    Q_OBJECT
public:
    explicit UpdateDownload(QObject* parent = nullptr);
    ~UpdateDownload() override;

    // Starts the download; finished() follows exactly once, also for an invalid address.
    void start(const QUrl& url, int timeoutMs, int maxBytes);

signals:
    // ok is false for any failure: no answer, an error status, too slow, too long.
    void finished(const QByteArray& body, bool ok);

private:
    void readSome();
    void done(bool ok);

    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer* timer_ = nullptr;
    QByteArray body_;
    int maxBytes_ = 0;
    bool finished_ = false;
};

} // namespace gx::ui
