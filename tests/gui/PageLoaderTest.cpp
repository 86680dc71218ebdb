// The page loader against a local server: a page within the limit arrives whole; a page over
// it, finite or endless, is dropped as its bytes arrive and the connection is closed, so the
// bytes held stay bounded whatever the server sends.
#include "GuiTest.h"

#include "gui/PageLoader.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <optional>

namespace guitest {
namespace {

// Answers each request with a page of `size` bytes of 'a' (text/plain), sent with a length or
// in chunks; a size below zero sends chunks for as long as the client reads them. Counts the
// bytes it wrote and notes when the client closed the connection.
class PageSender {
public:
    static constexpr qint64 kEndless = -1;

    PageSender(qint64 size, bool chunked) : size_(size), chunked_(chunked) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                Serve(socket);
            }
        });
    }
    QUrl Address() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/orvane/lyrics/").arg(server_.serverPort()));
    }
    qint64 sent = 0;
    bool closedByClient = false;

private:
    void Serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            request_ += socket->readAll();
            if (!request_.contains("\r\n\r\n") || started_) {
                return;
            }
            started_ = true;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
            head += chunked_ ? QByteArray("Transfer-Encoding: chunked\r\n")
                             : "Content-Length: " + QByteArray::number(size_) + "\r\n";
            socket->write(head + "Connection: close\r\n\r\n");
            Fill(socket);
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                         [this, socket](qint64) { Fill(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            closedByClient = !finished_;
            socket->deleteLater();
        });
    }

    // Keeps about a megabyte queued on the socket until the page is out.
    void Fill(QTcpSocket* socket) {
        constexpr qint64 kBlock = 64 * 1024;
        while (!finished_ && socket->bytesToWrite() < 16 * kBlock) {
            const qint64 left = size_ < 0 ? kBlock : size_ - sent;
            const qint64 n = std::min(kBlock, left);
            if (n > 0) {
                const QByteArray block(n, 'a');
                socket->write(chunked_ ? QByteArray::number(n, 16) + "\r\n" + block + "\r\n"
                                       : block);
                sent += n;
            }
            if (size_ >= 0 && sent >= size_) {
                finished_ = true;
                if (chunked_) {
                    socket->write("0\r\n\r\n");
                }
                socket->disconnectFromHost();
            }
        }
    }

    QTcpServer server_;
    qint64 size_;
    bool chunked_;
    QByteArray request_;
    bool started_ = false;
    bool finished_ = false;
};

class PageLoaderTest : public GuiTest {
protected:
    // Loads the address; the page, or nothing, once the load is done.
    std::optional<gui::Page> LoadPage(const QUrl& url, int timeoutMs = 20000) {
        gui::PageLoader loader(nullptr);
        bool done = false;
        std::optional<gui::Page> result;
        qint64 held = 0;
        loader.Load(url, [&](std::optional<gui::Page> page) {
            done = true;
            result = std::move(page);
        });
        EXPECT_TRUE(WaitUntil(
            [&] {
                held = std::max(held, loader.HeldBytes());
                return done;
            },
            timeoutMs));
        maxHeld = held;
        return result;
    }
    qint64 maxHeld = 0;
};

constexpr qint64 kLimit = gui::PageLoader::kMaxPageBytes;
// More than the bytes that can be on their way when the load is aborted: the reply's read
// buffer and the connection's socket buffers.
constexpr qint64 kInFlight = 32 * 1024 * 1024;

struct SizeCase {
    const char* name;
    qint64 size;
    bool chunked;
    bool shown;
};

TEST_F(PageLoaderTest, load_pageSizesAroundTheLimit_wholePageOrNothing) {
    const std::vector<SizeCase> cases = {
        {"small page with a length", 1000, false, true},
        {"page at the limit with a length", kLimit, false, true},
        {"page at the limit in chunks", kLimit, true, true},
        {"one byte over the limit with a length", kLimit + 1, false, false},
        {"one byte over the limit in chunks", kLimit + 1, true, false},
        {"200 MB page in chunks", 200LL * 1024 * 1024, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageSender sender(c.size, c.chunked);
        const auto page = LoadPage(sender.Address());
        ASSERT_EQ(page.has_value(), c.shown);
        if (c.shown) {
            EXPECT_EQ(page->text.size(), c.size);
            EXPECT_FALSE(page->html);
        } else if (c.size > kLimit + kInFlight) {
            // Dropped on the way: the rest of the page was never sent.
            EXPECT_TRUE(WaitUntil([&] { return sender.closedByClient; }));
            EXPECT_LT(sender.sent, kLimit + kInFlight);
        }
        EXPECT_LE(maxHeld, kLimit);
    }
}

TEST_F(PageLoaderTest, load_endlessChunkedPage_abortedWithBoundedBytes) {
    PageSender sender(PageSender::kEndless, true);
    EXPECT_FALSE(LoadPage(sender.Address()).has_value());
    EXPECT_LE(maxHeld, kLimit);
    ASSERT_TRUE(WaitUntil([&] { return sender.closedByClient; }));
    // What the server got out before the close: the limit, the reply's read buffer and the
    // connection's socket buffers, nothing like an endless page.
    EXPECT_LT(sender.sent, kLimit + kInFlight);
}

} // namespace
} // namespace guitest
