// The HTTP download: URL parts and request text, then whole downloads from a
// scripted loopback server (well-formed, split, stalled and broken answers),
// into a file and into memory within bounds.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/help_pages.h"
#include "platform/http.h"
#include "tests/platform/loopback_server.h"

using namespace kx;
using kx::test::holdOpen;
using kx::test::LoopbackServer;
using kx::test::pauseFor;
using kx::test::sendText;

namespace {

// Short waits keep the suite fast; a stall costs one second.
constexpr HttpTimeouts quick{1, 1, 1};

std::string requestFor(std::string_view url) {
    auto parts = parseHttpUrl(url);
    return parts ? httpRequestText(*parts) : "(no request)";
}

// The first line and the Host line of the request sent for `url`.
std::string requestStart(std::string_view url) {
    std::string r = requestFor(url);
    return r.substr(0, r.find("\r\nConnection"));
}

// Each download test works in a fresh folder of its own under the build folder.
class HttpGet : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::string(KLARBRIX_BUILD_DIR) + "/scratch-http/HttpGet." +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::removeTree(folder_);
        fs::makeFolder(std::string(KLARBRIX_BUILD_DIR) + "/scratch-http/");
        ASSERT_TRUE(fs::makeFolder(folder_));
        file_ = folder_ + "update.txt";
    }
    void TearDown() override { fs::removeTree(folder_); }

    // Serves `answer` in one write and returns httpGet's result.
    int fetch(std::string answer) {
        LoopbackServer server({sendText(std::move(answer))});
        return httpGet(server.url("/update.txt"), file_, quick);
    }
    std::string stored() { return fs::readFile(file_).value_or("(no file)"); }

    std::string folder_, file_;
};

}  // namespace

TEST(HttpUrl, RequestText) {
    EXPECT_EQ(requestFor("http://klarbrix.fr"),
              "GET / HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Host: klarbrix.fr\r\n"
              "Connection: close\r\n"
              "\r\n");
    EXPECT_EQ(requestStart("ftp://klarbrix.fr:8080/aide/?q=1#top"),  // the scheme is not looked at
              "GET /aide/?q=1#top HTTP/1.1\r\nAccept: */*\r\nHost: klarbrix.fr:8080");
    EXPECT_EQ(requestStart("http://klarbrix.fr:80/update.txt"),
              "GET /update.txt HTTP/1.1\r\nAccept: */*\r\nHost: klarbrix.fr");
}

TEST(HttpUrl, UserInfoOnlyBeforeThePath) {
    EXPECT_EQ(requestStart("http://user:secret@host:81/a"), "GET /a HTTP/1.1\r\nAccept: */*\r\nHost: host:81");
    // An "@" or ":" inside the path belongs to the path.
    EXPECT_EQ(requestStart("http://host/mail@example.org:25/x"),
              "GET /mail@example.org:25/x HTTP/1.1\r\nAccept: */*\r\nHost: host");
}

TEST(HttpUrl, RefusedUrls) {
    for (const char* url : {"", "klarbrix.fr/update.txt", "http://", "http:///update.txt", "http://:8080/",
                            "http://user@/x", "http://host:0/", "http://host:65536/", "http://host:80a/",
                            "http://host:/x", "http://host:-1/", "http://host/a\r\nX-Extra: 1"}) {
        EXPECT_FALSE(parseHttpUrl(url)) << url;
    }
    EXPECT_FALSE(parseHttpUrl(std::string_view("http://ho\0st/", 13)));
    EXPECT_TRUE(parseHttpUrl("http://host:65535/"));
}

TEST_F(HttpGet, ContentLengthBodyAndTheRequestSent) {
    LoopbackServer server({sendText("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nServer: t\r\n\r\n86\r\nEXTRA")});
    ASSERT_EQ(httpGet(server.url("/update.txt"), file_, quick), 1);
    EXPECT_EQ(stored(), "86\r\n");  // bytes past the length are not stored
    EXPECT_EQ(server.request(), "GET /update.txt HTTP/1.1\r\n"
                                "Accept: */*\r\n"
                                "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"
                                "Connection: close\r\n"
                                "\r\n");
}

TEST_F(HttpGet, HeaderNamesInAnyCaseAndLooseBlanks) {
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nCONTENT-LENGTH:3\r\n\r\nabcdef"), 1);
    EXPECT_EQ(stored(), "abc");
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\ncontent-length: \t2 \r\n\r\nabcdef"), 1);
    EXPECT_EQ(stored(), "ab");
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nabc"), 1);
    EXPECT_EQ(stored(), "");
}

TEST_F(HttpGet, RefusedStatusLeavesTheFileAlone) {
    ASSERT_TRUE(fs::writeFile(file_, "old"));
    EXPECT_EQ(fetch("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"), 0);
    EXPECT_EQ(stored(), "old");
    EXPECT_EQ(fetch("86\r\n"), 0);  // no status line at all
    // A status that only contains 200 or 302 is neither.
    for (const char* line : {"HTTP/1.1 2000 OK", "HTTP/1.1 1200 OK", "HTTP/1.1 404 200", "X 200 OK", "HTTP/1.1 3021"})
        EXPECT_EQ(fetch(std::string(line) + "\r\nContent-Length: 2\r\n\r\n86"), 0) << line;
    EXPECT_EQ(fetch(""), 0);        // the peer hangs up at once
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nContent-Le"), 0);  // the head never ends
    EXPECT_EQ(stored(), "old");

    fs::removeFile(file_);
    EXPECT_EQ(fetch("HTTP/1.1 500 Internal Error\r\n\r\n"), 0);
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(HttpGet, RedirectPageIsStoredNotFollowed) {
    EXPECT_EQ(fetch("HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\nContent-Length: 13\r\n\r\n<html></html>"), 1);
    EXPECT_EQ(stored(), "<html></html>");
}

TEST_F(HttpGet, BadContentLengthRefusesTheAnswer) {
    ASSERT_TRUE(fs::writeFile(file_, "old"));
    const std::string thirtyTwo = std::string(31, '0') + "5";
    for (std::string value : {"-5", "12abc", "", "1 2", "0x10", "99999999999999999999", thirtyTwo.c_str()}) {
        EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nContent-Length: " + value + "\r\n\r\n12345"), 0) << value;
    }
    EXPECT_EQ(stored(), "old");
    // Thirty-one characters are still a length.
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nContent-Length: " + thirtyTwo.substr(1) + "\r\n\r\n12345678"), 1);
    EXPECT_EQ(stored(), "12345");
}

TEST_F(HttpGet, AnswerInSmallPiecesAndAcrossBlocks) {
    // A head longer than one receive block, then the body, all in 7-byte writes.
    std::string head = "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(3000, 'f') + "\r\nContent-Length: 2000\r\n\r\n";
    std::string body;
    for (int i = 0; i < 200; ++i) body += "0123456789";
    LoopbackServer server({sendText(head, 1024, 2), sendText(body, 7)});
    EXPECT_EQ(httpGet(server.url(), file_, quick), 1);
    EXPECT_EQ(stored(), body);
}

TEST_F(HttpGet, HeadEndSplitBetweenCrAndLf) {
    LoopbackServer server({sendText("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r"), pauseFor(100), sendText("\n86")});
    EXPECT_EQ(httpGet(server.url(), file_, quick), 1);
    EXPECT_EQ(stored(), "86");
}

TEST_F(HttpGet, LineFeedOnlyHeaders) {
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\nContent-Length: 3\n\n86\nXX"), 1);
    EXPECT_EQ(stored(), "86\n");
}

TEST_F(HttpGet, EndlessHeadIsRefused) {
    ASSERT_TRUE(fs::writeFile(file_, "old"));
    std::string lines;
    while (lines.size() < 70 * 1024) lines += "X-Padding: " + std::string(100, 'p') + "\r\n";
    LoopbackServer server({sendText("HTTP/1.1 200 OK\r\n"), sendText(lines, 4096), holdOpen()});
    EXPECT_EQ(httpGet(server.url(), file_, quick), 0);
    EXPECT_EQ(stored(), "old");
}

TEST_F(HttpGet, ChunkedBody) {
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3\r\n86\n\r\n0\r\n\r\n"), 1);
    EXPECT_EQ(stored(), "86\n");

    // Upper-case hex, an extension after the size, a trailer that is not read.
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
                    "A;name=x\r\n0123456789\r\n1\r\n!\r\n0\r\nTrailer: t\r\n\r\n"),
              1);
    EXPECT_EQ(stored(), "0123456789!");
}

TEST_F(HttpGet, ChunkedBodyByteByByte) {
    std::string chunks = "5\r\nhello\r\n1\r\n \r\n5\r\nworld\r\n0\r\n\r\n";
    LoopbackServer server({sendText("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"), sendText(chunks, 1, 1)});
    EXPECT_EQ(httpGet(server.url(), file_, quick), 1);
    EXPECT_EQ(stored(), "hello world");
}

TEST_F(HttpGet, MalformedChunksEndTheBodyThere) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    EXPECT_EQ(fetch(head + "2\r\nok\r\nzz\r\nlost\r\n0\r\n\r\n"), 1);
    EXPECT_EQ(stored(), "ok");
    EXPECT_EQ(fetch(head + "2\r\nok\r\nFFFFFFFFFFFFFFFFFFFF\r\nlost"), 1);  // would overflow
    EXPECT_EQ(stored(), "ok");
    EXPECT_EQ(fetch(head + "2\r\nok" + std::string(20000, '1')), 1);  // no line end after the data
    EXPECT_EQ(stored(), "ok");
    EXPECT_EQ(fetch(head + std::string(20000, '0') + "1\r\nx\r\n0\r\n\r\n"), 1);  // over-long size line
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(fetch(head + "2\r\nokXX\r\n1\r\nlost\r\n0\r\n\r\n"), 1);  // data longer than announced
    EXPECT_EQ(stored(), "ok");
}

TEST_F(HttpGet, ContentLengthWinsOverChunked) {
    std::string body = "3\r\n86\n\r\n0\r\n\r\n";
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body),
              1);
    EXPECT_EQ(stored(), body);
}

TEST_F(HttpGet, BodyUntilThePeerStops) {
    std::string body(5000, 'b');
    body += "end";
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n" + body), 1);
    EXPECT_EQ(stored(), body);

    // The peer keeps the connection open: the body ends after the short wait.
    LoopbackServer server({sendText("HTTP/1.1 200 OK\r\n\r\nfirst "), pauseFor(200), sendText("second"), holdOpen()});
    EXPECT_EQ(httpGet(server.url(), file_, quick), 1);
    EXPECT_EQ(stored(), "first second");
}

TEST_F(HttpGet, StallsAndEarlyEnds) {
    // Stalls mid-body: the file keeps what arrived.
    {
        LoopbackServer server({sendText("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x')), holdOpen()});
        EXPECT_EQ(httpGet(server.url(), file_, quick), 1);
        EXPECT_EQ(stored(), std::string(40, 'x'));
    }
    // A huge length that never comes, a chunk that ends half-way.
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nContent-Length: 9000000000000000000\r\n\r\npartial"), 1);
    EXPECT_EQ(stored(), "partial");
    EXPECT_EQ(fetch("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"), 1);
    EXPECT_EQ(stored(), "abc");
    // Never answers: no file.
    fs::removeFile(file_);
    {
        LoopbackServer server({holdOpen()});
        EXPECT_EQ(httpGet(server.url(), file_, quick), 0);
    }
    // Stops in the middle of the head.
    {
        LoopbackServer server({sendText("HTTP/1.1 200 OK\r\nContent-"), holdOpen()});
        EXPECT_EQ(httpGet(server.url(), file_, quick), 0);
    }
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(HttpGet, NothingToConnectToOrNowhereToWrite) {
    std::uint16_t unused;
    {
        net::TcpListener l;
        ASSERT_TRUE(l.listenLoopback());
        unused = l.port();
    }
    EXPECT_EQ(httpGet("http://127.0.0.1:" + std::to_string(unused) + "/update.txt", file_, quick), 0);
    EXPECT_FALSE(fs::exists(file_));

    LoopbackServer server({sendText("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n86")});
    EXPECT_EQ(httpGet(server.url(), folder_ + "missing/update.txt", quick), 0);
}

TEST_F(HttpGet, HostByName) {
    {
        net::TcpListener probe;
        net::TcpConnection c;
        if (!probe.listenLoopback() || !c.connect("localhost", probe.port()))
            GTEST_SKIP() << "the name localhost does not lead here on this machine (no hosts file)";
    }
    LoopbackServer server({sendText("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n86")});
    EXPECT_EQ(httpGet("http://localhost:" + std::to_string(server.port()) + "/", file_, quick), 1);
    EXPECT_EQ(stored(), "86");
    EXPECT_NE(server.request().find("\r\nHost: localhost:" + std::to_string(server.port()) + "\r\n"), std::string::npos);
}

// ---- fetches into memory, within bounds ----

namespace {

std::optional<std::string> fetchInMemory(std::vector<kx::test::Step> script, HttpLimits limits = {quick, 5, 64}) {
    LoopbackServer server(std::move(script));
    return httpFetch(server.url("/update.txt"), limits);
}

}  // namespace

TEST(HttpFetch, WholeBodiesOnly) {
    EXPECT_EQ(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n86\r\nEXTRA")}), "86\r\n");
    EXPECT_EQ(fetchInMemory({sendText("HTTP/1.1 200 OK\r\n\r\nuntil the end")}), "until the end");
    EXPECT_EQ(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n86\r\n0\r\n\r\n")}),
              "86");
    // Cut off: short of the length, no last chunk, a malformed chunk; refused statuses.
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n86")}));
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n86"), holdOpen()}));
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n86\r\n")}));
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n86\r\nzz\r\n")}));
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n86")}));
}

TEST(HttpFetch, BodiesBeyondTheLimitAreNoAnswer) {
    const std::string limit(64, 'a'), over(65, 'a');
    EXPECT_EQ(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n" + limit)}), limit);
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n" + over)}));
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\n\r\n" + over)}));
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n" + over +
                                         "\r\n0\r\n\r\n")}));
}

TEST(HttpFetch, TheDeadlineEndsASlowAnswer) {
    // Each byte comes well within the wait for one block; the whole takes longer than the deadline.
    EXPECT_FALSE(fetchInMemory(
        {sendText("HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n"), sendText(std::string(40, 'x'), 1, 100)},
        {{10, 10, 10}, 1, 64}));
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\n\r\n"), sendText(std::string(40, 'x'), 1, 100)},
                               {{10, 10, 10}, 1, 64}));
    EXPECT_FALSE(fetchInMemory({sendText("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n86", 1, 100)},
                               {{10, 10, 10}, 1, 64}));
}

// The help window's pages: what httpGet would store, or nothing.
TEST(SiteHelpPages, TheBodyHttpGetWouldStore) {
    struct Case {
        std::string answer;
        std::optional<std::string> page;
    };
    for (const Case& c : std::vector<Case>{
             {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n<p>ok</p>", "<p>ok</p>"},
             {"HTTP/1.1 302 Found\r\nContent-Length: 13\r\n\r\n<html></html>", "<html></html>"},
             {"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n<p>coup", "<p>coup"},  // cut short: kept
             {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", std::nullopt},
             {"", std::nullopt}}) {
        LoopbackServer server({sendText(c.answer)});
        EXPECT_EQ(SiteHelpPages().fetch(server.url("/aide/")), c.page) << c.answer;
    }
    EXPECT_EQ(SiteHelpPages().fetch("http://127.0.0.1:1/aide/"), std::nullopt);  // nobody listens there
}
