// Browser controls: pages loaded in the background from the address the program navigated
// to; failures show nothing; a clicked orvane: link goes to the desktop's handler as written.
#include "GuiTest.h"

#include "gui/PageLoader.h"
#include "gui/QtFrontEnd.h"
#include "platform/forms/Form.h"
#include "platform/forms/WebBrowser.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace guitest {
namespace {

// Answers every request with the same reply and counts the requests.
class PageServer {
public:
    explicit PageServer(QByteArray reply) : reply_(std::move(reply)) {
        // Listening without a port lets the system pick a free one; Address reads it back through
        // serverPort.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // A request can arrive in pieces, so bytes gather in request_ until the blank line
                // that ends the headers. Only then is the request counted and answered; a request
                // body is not waited for.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (request_.contains("\r\n\r\n")) {
                        ++requests;
                        lastRequest = request_;
                        request_.clear();
                        socket->write(reply_);
                        // The reply goes out and the connection is closed, as the "Connection:
                        // close" of HtmlReply announces.
                        socket->disconnectFromHost();
                    }
                });
                // Each socket is freed once its peer is gone. Because the socket is also the
                // context of its own connections, they end with it.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    int requests = 0;
    QByteArray lastRequest;

private:
    QTcpServer server_;
    QByteArray reply_;
    QByteArray request_;
};

QByteArray HtmlReply(const QByteArray& body, const QByteArray& contentType = "text/html") {
    // Content-Length is the body's byte count: "counted" gives 7.
    return "HTTP/1.0 200 OK\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class BrowserForm : public Form {
public:
    BrowserForm() : Form("BrowserForm") {
        SetClientSize(6000, 4500);
        page.Move(0, 0, 6000, 4500);
        // A 15 by 15 browser that is never made visible, for the tests of loads in a hidden
        // control.
        counter.Move(0, 0, 15, 15);
        counter.SetVisible(false);
    }
    WebBrowser page{*this, "page"};
    WebBrowser counter{*this, "counter"};
};

class BrowserViewTest : public GuiTest {
protected:
    // Null when the control's widget is not a QTextBrowser.
    QTextBrowser* View(const Control& c) { return qobject_cast<QTextBrowser*>(gui::WidgetOf(c)); }

    // Clicks the first link of the shown page.
    void ClickFirstLink(QTextBrowser* view) {
        QTextDocument* doc = view->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.charFormat().isAnchor()) {
                    QTextCursor cursor(doc);
                    // One past the fragment's start puts the cursor inside the anchor text, so the
                    // centre of its rectangle lies on the link.
                    cursor.setPosition(fragment.position() + 1);
                    const QPoint at = view->cursorRect(cursor).center();
                    Click(view->viewport(), at);
                    return;
                }
            }
        }
        // FAIL ends only this helper; the calling test goes on to its expectations.
        FAIL() << "no link on the page";
    }
};

TEST_F(BrowserViewTest, navigate_shownForm_loadsPageInBackground) {
    PageServer server(HtmlReply("<html><body><p>Featured lyrics of the week</p></body></html>"));
    BrowserForm form;
    form.Load();
    form.Show();
    form.page.Navigate(server.Address("/orvane/featured.php?v=2.2+RDQxx01"));
    QTextBrowser* view = View(form.page);
    ASSERT_TRUE(WaitUntil([&] { return view->toPlainText().contains("Featured lyrics"); }));
    // The query, '+' included, must reach the server unchanged.
    EXPECT_TRUE(server.lastRequest.startsWith("GET /orvane/featured.php?v=2.2+RDQxx01 HTTP/1.1"));
}

TEST_F(BrowserViewTest, navigate_hiddenBrowserTwiceToSameAddress_requestsBoth) {
    PageServer server(HtmlReply("counted"));
    BrowserForm form;
    form.Load();
    form.Show();
    form.counter.Navigate(server.Address("/orvane/lyrics/count.php?code=7"));
    // The first request is seen before the second navigation, so a count of two proves the same
    // address was fetched again.
    ASSERT_TRUE(WaitUntil([&] { return server.requests == 1; }));
    form.counter.Navigate(server.Address("/orvane/lyrics/count.php?code=7"));
    EXPECT_TRUE(WaitUntil([&] { return server.requests == 2; }));
}

TEST_F(BrowserViewTest, navigate_beforeFirstShow_loadsWhenWindowOpens) {
    PageServer server(HtmlReply("<p>early</p>"));
    BrowserForm form;
    form.Load();
    // Navigated while the window is still hidden; the page must arrive only once Show has run.
    form.page.Navigate(server.Address("/early"));
    form.Show();
    EXPECT_TRUE(WaitUntil([&] { return View(form.page)->toPlainText().contains("early"); }));
}

TEST_F(BrowserViewTest, navigate_unreachable_showsNothing) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const auto port = closed.serverPort();
    // Closing the listener leaves a local port with nothing behind it, so the connection is
    // refused.
    closed.close();
    BrowserForm form;
    form.Load();
    form.Show();
    form.page.Navigate("http://127.0.0.1:" + std::to_string(port) + "/gone");
    Pump(300);
    EXPECT_TRUE(View(form.page)->toPlainText().isEmpty());
}

TEST_F(BrowserViewTest, linkClick_orvaneScheme_goesToDesktopHandlerAsWritten) {
    PageServer server(
        HtmlReply(R"(<html><body><a href="orvane:\\4711 -find">Rainfall</a></body></html>)"));
    BrowserForm form;
    form.Load();
    form.Show();
    form.page.Navigate(server.Address("/"));
    QTextBrowser* view = View(form.page);
    ASSERT_TRUE(WaitUntil([&] { return view->toPlainText().contains("Rainfall"); }));
    ClickFirstLink(view);
    // The raw string puts two backslashes into the href. The escaped literal here spells the same
    // two, so the link reaches the fixture's openedLinks unaltered.
    EXPECT_THAT(openedLinks, ElementsAre("orvane:\\\\4711 -find"));
    // The click adds nothing to the browser's history; only the Navigate call is in it.
    EXPECT_EQ(form.page.History().size(), 1u); // nothing goes back into the model
}

TEST_F(BrowserViewTest, linkClick_fileScheme_isNotOpened) {
    PageServer server(HtmlReply(R"(<a href="file:///etc/passwd">local</a>)"));
    BrowserForm form;
    form.Load();
    form.Show();
    form.page.Navigate(server.Address("/"));
    QTextBrowser* view = View(form.page);
    ASSERT_TRUE(WaitUntil([&] { return view->toPlainText().contains("local"); }));
    ClickFirstLink(view);
    // A file: link reaches no handler at all.
    EXPECT_THAT(openedLinks, IsEmpty());
}

struct DecodeCase {
    const char* name;
    QByteArray body;
    QByteArray contentType;
    QString text;
};

TEST(DecodePageTest, charsets_decodeToText) {
    // Bytes that are not valid UTF-8 fall back to the code page, even under a Latin-1 header. The
    // meta case has no content type and keeps the markup in the returned text.
    const std::vector<DecodeCase> cases = {
        {"utf-8 header", "Caf\xC3\xA9", "text/html; charset=UTF-8", QString::fromUtf8("Café")},
        {"no charset, valid utf-8", "Caf\xC3\xA9", "text/html", QString::fromUtf8("Café")},
        // 0x92 is the typographic apostrophe of Windows-1252.
        {"no charset, not utf-8", "It\x92s", "text/html", QString::fromUtf8("It’s")},
        {"latin-1 header read as the code page", "It\x92s", "text/html; charset=iso-8859-1",
         QString::fromUtf8("It’s")},
        {"meta charset", "<meta charset=\"utf-8\">Caf\xC3\xA9", "",
         QString::fromUtf8("<meta charset=\"utf-8\">Café")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gui::DecodePage(c.body, c.contentType), c.text);
    }
}

} // namespace
} // namespace guitest
