/*
 * Answers HTTP requests on a loopback port from a background thread. The constructor listens
 * before it starts the thread, so url() works at once and early clients wait in the backlog. The
 * destructor raises stop_ and joins before it closes the socket the thread polls. The answer runs
 * on that thread, so state it shares with the test needs its own synchronisation.
 */
#include "support/stubserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace brimble::test {

StubServer::StubServer(Answer answer) : answer_(std::move(answer)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // The zeroed address asks for port 0, so the system picks a free one, which getsockname reads
    // back.
    bind(fd_, reinterpret_cast<sockaddr*>(&a), n);
    listen(fd_, 8);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

StubServer::~StubServer() {
    stop_ = true;
    thread_.join();
    close(fd_);
}

std::string StubServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string StubServer::pathOf(const std::string& request) {
    size_t from = request.find(' ') + 1;
    return request.substr(from, request.find(' ', from) - from);
}

void StubServer::serve() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 20 ms timeout lets an idle loop notice stop_ soon.
        if (poll(&p, 1, 20) <= 0) continue;
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        std::string request;
        char buf[1024];
        // Stays npos, meaning read on, until the blank line ending the head arrives.
        size_t want = std::string::npos;
        while (request.size() < want) {
            ssize_t got = read(c, buf, sizeof buf);
            if (got <= 0) break;
            request.append(buf, static_cast<size_t>(got));
            size_t head = request.find("\r\n\r\n");
            if (want == std::string::npos && head != std::string::npos) {
                size_t at = request.find("Content-Length: ");
                // at < head rules out both a missing header (npos) and a match in the body; 16 is
                // the length of "Content-Length: ".
                size_t length = at < head ? std::strtoul(&request[at + 16], nullptr, 10) : 0;
                want = head + 4 + length;
            }
        }
        Reply r = answer_(request);
        std::string reply = "HTTP/1.1 " + r.status + "\r\n" +
                            (r.type.empty() ? "" : "Content-Type: " + r.type + "\r\n") +
                            "Content-Length: " + std::to_string(r.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + r.body;
        (void)!write(c, reply.data(), reply.size());
        close(c);
    }
}

}  // namespace brimble::test
