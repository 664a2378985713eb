// A loopback web server of a test's own, for replies the real game server never gives. Each
// connection brings one request, read whole (its head and the body its Content-Length names,
// so the client sees no reset); the test's answer turns it into the reply, and the connection
// is closed. One connection at a time.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace brimble::test {

class StubServer {
  public:
    struct Reply {
        std::string status = "200 OK";
        std::string type;  // no Content-Type header when empty
        std::string body;
    };
    using Answer = std::function<Reply(const std::string& request)>;

    explicit StubServer(Answer answer);
    ~StubServer();
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    std::string url(const std::string& path = "") const;
    // The target of a request's first line ("/a/page?x=1").
    static std::string pathOf(const std::string& request);

  private:
    void serve();
    Answer answer_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace brimble::test
