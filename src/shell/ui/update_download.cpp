/*
 * Runs one HTTP fetch bounded in time and size. start() sends the request, the reply's signals
 * feed readSome(), and success, failure, timeout and oversize all meet in done(). There finished_
 * lets the first outcome win; it is never reset, so an object serves a single download.
 */
#include "shell/ui/update_download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace gx::ui {

UpdateDownload::UpdateDownload(QObject* parent) : QObject(parent) {
    network_ = new QNetworkAccessManager(this);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { done(false); });
}

UpdateDownload::~UpdateDownload() {
    if (reply_) {
        // abort() emits the reply's finished signal at once, so without the disconnect the handler
        // would run during destruction.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void UpdateDownload::start(const QUrl& url, int timeoutMs, int maxBytes) {
    maxBytes_ = maxBytes;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https")) {
        // Goes through the event loop, so this failure is not emitted from inside start().
        QTimer::singleShot(0, this, [this] { done(false); });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setRawHeader("Accept", "text/plain");
    request.setTransferTimeout(timeoutMs);
    reply_ = network_->get(request);
    // The whole exchange, not just each pause in it, must end within the limit.
    timer_->start(timeoutMs);
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes_)
            done(false);
    });
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateDownload::readSome);
    connect(reply_, &QNetworkReply::finished, this, [this] {
        if (finished_)
            return;
        // Collects what is still buffered; that can pass the limit and call done(), hence the
        // second test.
        readSome();
        if (finished_)
            return;
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        done(reply_->error() == QNetworkReply::NoError && status >= 200 && status < 300);
    });
}

void UpdateDownload::readSome() {
    if (finished_ || !reply_)
        return;
    // Asks for one byte beyond the limit as proof of excess: with a limit of 256 and 250 held, it
    // reads at most 7.
    body_ += reply_->read(maxBytes_ + 1 - body_.size());
    if (body_.size() > maxBytes_)
        done(false);
}

void UpdateDownload::done(bool ok) {
    if (finished_)
        return;
    finished_ = true;
    timer_->stop();
    if (reply_) {
        // Disconnected first, because abort() would signal back into this object; deleteLater()
        // because done() may be running inside one of the reply's own signals.
        QNetworkReply* reply = reply_;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    emit finished(ok ? body_ : QByteArray(), ok);
}

} // namespace gx::ui
