/*
 * Fetches one page at a time through a shared QNetworkAccessManager and turns its bytes into text.
 * Load cancels any earlier reply. readyRead appends bytes through Arrived, which keeps the size
 * cap, and finished hands the page, or nothing, to the stored callback. reply_ marks the current
 * reply, and signals from any other reply are ignored by comparing against it. DecodePage tries
 * the header's charset, then the HTML's, then UTF-8, then the ANSI code page.
 */
#include "gui/PageLoader.h"

#include "platform/text/CodePage.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <string>
#include <utility>

namespace gui {
namespace {

QNetworkAccessManager& Network() {
    // The manager is parented to the application and watched by a QPointer, so it is made again if
    // the application deleted it.
    static QPointer<QNetworkAccessManager> manager;
    if (manager == nullptr) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return *manager;
}

QByteArray CharsetOf(const QByteArray& contentType) {
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) {
            // Quotes are removed, so charset="utf-8" yields utf-8.
            return p.mid(8).trimmed().replace('"', "").replace('\'', "");
        }
    }
    return {};
}

std::optional<QString> DecodeAs(const QByteArray& body, QStringConverter::Encoding encoding) {
    // The decoder is stateless, so its error flag covers the whole body in one call. Any invalid
    // sequence rejects this encoding.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(body);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

QString DecodePage(const QByteArray& body, const QByteArray& contentType) {
    std::optional<QStringConverter::Encoding> encoding;
    if (const QByteArray charset = CharsetOf(contentType); !charset.isEmpty()) {
        encoding = QStringConverter::encodingForName(charset.constData());
    } else {
        encoding = QStringConverter::encodingForHtml(body);
    }
    // Latin-1 is skipped here because it decodes any bytes without error, so such pages go to the
    // ANSI fallback below.
    if (encoding && *encoding != QStringConverter::Latin1) {
        if (auto text = DecodeAs(body, *encoding)) {
            return *text;
        }
    }
    // UTF-8 is tried only when no charset was found. A named charset that fails goes straight to
    // the code page.
    if (!encoding) {
        if (auto text = DecodeAs(body, QStringConverter::Utf8)) {
            return *text;
        }
    }
    // Latin-1, an unknown charset or bytes that are not UTF-8: the Windows-era page's own
    // code page, as the program reads its other replies.
    const std::string utf8 = platform::text::FromAnsi(
        std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    return QString::fromStdString(utf8);
}

PageLoader::PageLoader(QObject* owner) : QObject(owner) {}

PageLoader::~PageLoader() {
    Cancel();
}

void PageLoader::Cancel() {
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        // The reply is disconnected before abort, so the finished signal that abort raises does
        // not reach Finished for a cancelled load.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    body_ = QByteArray();
    done_ = nullptr;
}

void PageLoader::Load(const QUrl& url, std::function<void(std::optional<Page>)> done) {
    Cancel();
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    done_ = std::move(done);
    QNetworkReply* reply = Network().get(request);
    reply_ = reply;
    // Bytes are taken as they arrive; the network layer stops reading from the connection
    // while its own buffer is full.
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == reply_) {
            Arrived(reply);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
}

bool PageLoader::Arrived(QNetworkReply* reply) {
    // The check comes before reading, so body_ never grows past kMaxPageBytes. The subtraction
    // keeps the sum from overflowing.
    if (reply->bytesAvailable() > kMaxPageBytes - body_.size()) {
        // Over the limit: the page is dropped and the connection closed (finished follows).
        body_ = QByteArray();
        reply->abort();
        return false;
    }
    body_ += reply->readAll();
    return true;
}

void PageLoader::Finished(QNetworkReply* reply) {
    // Every reply is deleted later, a stale one included.
    reply->deleteLater();
    if (reply != reply_) {
        return;
    }
    // Arrived takes the bytes left after the last readyRead. It is skipped on error, and if it
    // fails, the load counts as incomplete.
    const bool whole = reply->error() == QNetworkReply::NoError && Arrived(reply);
    reply_ = nullptr;
    const QByteArray body = std::exchange(body_, QByteArray());
    auto done = std::exchange(done_, nullptr);
    if (!done) {
        return;
    }
    if (!whole) {
        done(std::nullopt);
        return;
    }
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    Page page;
    page.text = DecodePage(body, contentType);
    // Only a text/plain content type is read as plain text; a missing header counts as HTML.
    page.html = !contentType.trimmed().toLower().startsWith("text/plain");
    page.url = reply->url();
    done(std::move(page));
}

} // namespace gui
