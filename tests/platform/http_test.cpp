// The HTTP client against the real game server: one completion per request, at the HTTP step
// of a frame, with the transport's error flag, the status and the body.
#include <gtest/gtest.h>

#include <regex>

#include "support/localserver.h"

namespace brimble::platform {
namespace {

// Sends requests through the platform's HTTP client to a local server and checks what comes back.
// A request only starts the exchange; the completion from record() fills got during a later
// p.frame(), so the tests run a frame before they read got. The server is declared before the
// platform and so outlives it, since members are destroyed in reverse order.
struct Fixture {
    test::LocalServer server;
    test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    std::vector<HttpResponse> got;
    HttpCompletion record() {
        return [this](const HttpResponse& r) { got.push_back(r); };
    }
};

TEST(Http, ReplyArrivesAtTheNextFrameExactlyOnce) {
    Fixture f;
    ASSERT_TRUE(f.server.running());
    f.p.http.get(f.server.url() + "/healthz", f.record());
    EXPECT_TRUE(f.got.empty()) << "a completion never runs inside the call that sent it";
    f.p.frame();
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_TRUE(f.got[0].ok());
    EXPECT_EQ(f.got[0].status, 200);
    EXPECT_EQ(f.got[0].body, "ok");
    // Two extra frames would expose a completion delivered twice.
    f.p.frame();
    f.p.frame();
    EXPECT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.p.http.inFlight(), 0u);
}

TEST(Http, FormPostIsReadByTheServer) {
    Fixture f;
    f.p.http.post(f.server.url() + "/trivane/signup.php", "userid=0&game=User", f.record());
    f.p.frame();
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_TRUE(f.got[0].ok()) << f.got[0].status << " " << f.got[0].body;
    // regex_match must cover the whole body: digits, a comma and at least one more character, so
    // "12,ab" passes and "12," fails.
    EXPECT_TRUE(std::regex_match(f.got[0].body, std::regex("[0-9]+,.+"))) << f.got[0].body;
    ASSERT_EQ(f.p.http.sent().size(), 1u);
    EXPECT_EQ(f.p.http.sent()[0].method, "POST");
    EXPECT_EQ(f.p.http.sent()[0].body, "userid=0&game=User");
}

TEST(Http, AnHttpErrorStatusIsAnAnswerNotATransportError) {
    Fixture f;
    f.p.http.get(f.server.url() + "/no/such/page", f.record());
    f.p.frame();
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_FALSE(f.got[0].isError);
    EXPECT_EQ(f.got[0].status, 404);
    // ok() takes the status into account as well: it is false here although isError is false too.
    EXPECT_FALSE(f.got[0].ok());
}

TEST(Http, AStoppedServerIsATransportError) {
    Fixture f;
    // The URL is copied out first, so the post goes to an address whose server has already
    // stopped.
    std::string url = f.server.url() + "/healthz";
    f.server.stop();
    f.p.http.post(url, "a=b", f.record());
    f.p.frame();
    ASSERT_EQ(f.got.size(), 1u);
    EXPECT_TRUE(f.got[0].isError);
    EXPECT_EQ(f.got[0].status, 0);
}

TEST(Http, DroppedOwnersCompletionIsNeverCalled) {
    Fixture f;
    constexpr Owner kScene = 7;
    f.p.http.get(f.server.url() + "/healthz", f.record(), kScene);
    // This request belongs to owner 8, so dropping owner 7 must leave exactly this one completion.
    f.p.http.get(f.server.url() + "/healthz", f.record(), kScene + 1);
    f.p.http.dropOwner(kScene);
    f.p.frame();
    EXPECT_EQ(f.got.size(), 1u);
    EXPECT_EQ(f.p.http.inFlight(), 0u) << "the dropped request still ran to its end";
}

TEST(Http, CompletionMaySendTheNextRequest) {
    Fixture f;
    std::string base = f.server.url();
    f.p.http.get(base + "/healthz", [&](const HttpResponse& first) {
        f.got.push_back(first);
        f.p.http.get(base + "/healthz", f.record());
    });
    f.p.frame();
    EXPECT_EQ(f.got.size(), 1u) << "the second reply comes at a later step";
    f.p.frame();
    ASSERT_EQ(f.got.size(), 2u);
    EXPECT_TRUE(f.got[1].ok());
}

TEST(Http, RequestsInFlightAtShutdownCallNothing) {
    test::LocalServer server;
    bool called = false;
    {
        // Leaving this block destroys p with its request still pending, as no frame has run;
        // server and called live outside and outlast it.
        test::TempDir dir;
        Platform p{PlatformConfig{.headless = true, .dataDir = dir.path()}};
        p.http.get(server.url() + "/healthz", [&](const HttpResponse&) { called = true; });
    }
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace brimble::platform
