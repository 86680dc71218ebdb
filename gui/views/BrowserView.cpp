// WebBrowser: a QTextBrowser that loads each address the program navigates to in the
// background and shows the page; a failed load shows nothing. Links to web pages open in the
// browser itself; a link of another scheme (orvane:) goes to the desktop's handler of it.
// Nothing goes back into the model.
#include "gui/Guard.h"
#include "gui/LinkOpener.h"
#include "gui/PageLoader.h"
#include "gui/QtText.h"
#include "gui/views/EventHook.h"
#include "gui/views/Views.h"

#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBrowser>

namespace gui {
namespace {

// The scheme of an address ("orvane", "http"), lower case; empty for a relative address. A
// single letter is a drive ("c:\..."), not a scheme.
QString SchemeOf(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const auto match = scheme.match(address.trimmed());
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

bool IsWeb(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Schemes a page's link never hands to the desktop: they would open local files or run
// script outside the page.
bool IsRefused(const QString& scheme) {
    return scheme == QLatin1String("file") || scheme == QLatin1String("javascript") ||
           scheme == QLatin1String("vbscript") || scheme == QLatin1String("data") ||
           scheme == QLatin1String("about");
}

class BrowserView : public ControlView {
public:
    BrowserView(platform::WebBrowser& browser, QWidget* parent)
        : ControlView(browser, new QTextBrowser(parent)), browser_(browser), loader_(nullptr) {
        widget_ = static_cast<QTextBrowser*>(Widget());
        widget_->setOpenLinks(false);
        widget_->setOpenExternalLinks(false);
        // The address exactly as the page wrote it, taken where the mouse lets go.
        new EventHook(widget_->viewport(), this, [this](QEvent* event) {
            if (event->type() == QEvent::MouseButtonRelease) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                pressedAnchor_ = widget_->anchorAt(mouse->position().toPoint());
            }
            return false;
        });
        connect(widget_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            const QString raw = pressedAnchor_.isEmpty() ? url.toString() : pressedAnchor_;
            pressedAnchor_.clear();
            Guarded([&] { Follow(raw); });
        });
    }

protected:
    void SyncContent() override {
        // Every navigation loads, also a repeated one to the same address.
        if (browser_.History().size() != navigations_) {
            navigations_ = browser_.History().size();
            Show(ToQ(browser_.LocationURL()));
        }
    }

private:
    void Show(const QString& address) {
        const QString scheme = SchemeOf(address);
        if (!IsWeb(scheme)) {
            loader_.Cancel();
            widget_->clear();
            return;
        }
        const QUrl url(address.trimmed(), QUrl::TolerantMode);
        loader_.Load(url, [this, url](std::optional<Page> page) {
            if (!page) {
                widget_->clear();
                return;
            }
            widget_->document()->setBaseUrl(page->url.isValid() ? page->url : url);
            if (page->html) {
                widget_->setHtml(page->text);
            } else {
                widget_->setPlainText(page->text);
            }
        });
    }

    void Follow(const QString& raw) {
        if (raw.startsWith(QLatin1Char('#'))) {
            widget_->scrollToAnchor(raw.mid(1));
            return;
        }
        const QString scheme = SchemeOf(raw);
        if (scheme.isEmpty()) {
            const QUrl target = widget_->document()->baseUrl().resolved(QUrl(raw));
            if (IsWeb(target.scheme().toLower())) {
                Show(target.toString());
            }
            return;
        }
        if (IsWeb(scheme)) {
            Show(raw);
        } else if (!IsRefused(scheme)) {
            OpenExternalLink(FromQ(raw));
        }
    }

    platform::WebBrowser& browser_;
    QTextBrowser* widget_;
    PageLoader loader_;
    std::size_t navigations_ = 0;
    QString pressedAnchor_;
};

} // namespace

std::unique_ptr<ControlView> MakeBrowserView(platform::WebBrowser& browser, QWidget* parent) {
    return std::make_unique<BrowserView>(browser, parent);
}

} // namespace gui
