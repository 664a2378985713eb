// The HTTP client: asynchronous GET and POST with a text body, over libcurl's multi interface
// driven from the frame loop (no thread of ours). Every request ends in exactly one
// completion, delivered on the game's thread at the frame's HTTP step, with the transport's
// error flag, the HTTP status and the body.
//
// The client's own limits: 10 s to connect, 30 s for the whole request. The game sets no
// header of its own (libcurl adds the form content type a POST body needs).
//
// A completion belongs to the scene that sent the request: once that scene is discarded it is
// dropped (the request still runs to its end). Headless runs can wait, at each HTTP step,
// until the requests in flight have completed (bounded by the limits), so a scripted session
// against a live server replays the same every time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/timeline.h"

namespace brimble::platform {

struct HttpRequest {
    std::string method;  // "GET" or "POST"
    std::string url;
    std::string body;  // POST only
};

struct HttpResponse {
    bool isError = false;  // the transport failed: no connection, no answer, a limit passed
    long status = 0;       // the HTTP status; 0 when there was none
    std::string body;
    // An answer the game can read: the transport worked and the status is 2xx.
    bool ok() const { return !isError && status >= 200 && status < 300; }
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

class Http {
  public:
    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    void get(const std::string& url, HttpCompletion done, Owner owner = 0);
    void post(const std::string& url, const std::string& body, HttpCompletion done,
              Owner owner = 0);
    // Forgets the completions of a discarded scene.
    void dropOwner(Owner owner);

    // Frame step: moves the transfers on and delivers the completions that have arrived, in
    // the order they arrived. With waitForReplies, first waits until nothing is in flight
    // (each request is bounded by the client's limits).
    void step();
    void setWaitForReplies(bool wait) { waitForReplies_ = wait; }

    size_t inFlight() const;
    // Every request sent in the run, in order (the test driver reads it).
    const std::vector<HttpRequest>& sent() const { return sent_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<HttpRequest> sent_;
    bool waitForReplies_ = false;
};

}  // namespace brimble::platform
