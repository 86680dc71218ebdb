#pragma once
// Loads a web page in the background for a browser control: one page at a time, a newer
// load replaces an older one, failures give no page.
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace gui {

struct Page {
    QString text;
    bool html = true;
    QUrl url; // where the page came from, after redirects
};

class PageLoader : public QObject {
public:
    // Pages larger than this are dropped as their bytes arrive, as is a page whose bytes stop
    // coming for longer than the time-out. The network layer holds at most kReadBufferBytes
    // beyond what the loader has taken, so a load never holds much more than the limit.
    static constexpr qint64 kMaxPageBytes = 8 * 1024 * 1024;
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    static constexpr int kTimeoutMs = 60000;

    explicit PageLoader(QObject* owner);
    ~PageLoader() override;
    PageLoader(const PageLoader&) = delete;
    PageLoader& operator=(const PageLoader&) = delete;

    // Starts loading an http or https address; done runs later with the page, or with
    // nothing when the load failed. A load still running is dropped first.
    void Load(const QUrl& url, std::function<void(std::optional<Page>)> done);
    void Cancel();
    bool Busy() const { return reply_ != nullptr; }
    // The bytes of the page being loaded taken so far.
    qint64 HeldBytes() const { return body_.size(); }

private:
    // Takes the bytes that arrived; false (and the load aborted) when they pass the limit.
    bool Arrived(QNetworkReply* reply);
    void Finished(QNetworkReply* reply);
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    std::function<void(std::optional<Page>)> done_;
};

// The page's bytes as text: the charset of the reply's content type or of the page itself,
// else UTF-8 when the bytes are valid UTF-8, else the system's ANSI code page.
QString DecodePage(const QByteArray& body, const QByteArray& contentType);

} // namespace gui
