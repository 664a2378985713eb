#include "platform/http.h"

#include <curl/curl.h>

#include <cassert>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace brimble::platform {

namespace {

constexpr long kConnectLimitMs = 10'000;
constexpr long kRequestLimitMs = 30'000;
// How long one wait for activity lasts while headless runs wait for their replies; the
// transfers' own limits bound the whole wait.
constexpr int kPollSliceMs = 250;
// A reply larger than this is a fault of the server, not something the game reads.
constexpr size_t kMaxBodyBytes = 8u << 20;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t n = size * count;
    if (body->size() + n > kMaxBodyBytes) return 0;  // libcurl ends the transfer with an error
    body->append(data, n);
    return n;
}

}  // namespace

struct Http::Impl {
    struct Transfer {
        HttpCompletion done;
        Owner owner = 0;
        std::string body;  // the reply as it arrives
    };
    struct Ready {
        HttpCompletion done;
        Owner owner = 0;
        HttpResponse response;
    };

    CURLM* multi = nullptr;
    std::map<CURL*, Transfer> transfers;
    // Finished, waiting for their completion to be called at the HTTP step.
    std::deque<Ready> ready;

    Impl() {
        initCurlOnce();
        multi = curl_multi_init();
    }
    ~Impl() {
        // Requests still in flight end here; their completions are never called.
        for (auto& [easy, t] : transfers) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        if (multi) curl_multi_cleanup(multi);
    }

    void start(const HttpRequest& request, HttpCompletion done, Owner owner) {
        CURL* easy = multi ? curl_easy_init() : nullptr;
        if (!easy) {
            ready.push_back({std::move(done), owner, HttpResponse{.isError = true}});
            return;
        }
        Transfer& t = transfers[easy];
        t.done = std::move(done);
        t.owner = owner;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectLimitMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kRequestLimitMs);
        // Addresses come from settings and pages: nothing but the web may be reached.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t.body);
        if (request.method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            ready.push_back({std::move(t.done), owner, HttpResponse{.isError = true}});
            transfers.erase(easy);
            curl_easy_cleanup(easy);
        }
    }

    // Moves the transfers on; true while some are still running.
    bool perform() {
        int running = 0;
        curl_multi_perform(multi, &running);
        collect();
        return running > 0;
    }

    // Takes the finished transfers out of the multi handle, in the order they finished.
    void collect() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            auto it = transfers.find(easy);
            assert(it != transfers.end() && "a finished transfer the client never started");
            HttpResponse r;
            r.isError = result != CURLE_OK;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
            r.body = std::move(it->second.body);
            ready.push_back({std::move(it->second.done), it->second.owner, std::move(r)});
            transfers.erase(it);
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
    }
};

Http::Http() : impl_(std::make_unique<Impl>()) {}
Http::~Http() = default;

void Http::get(const std::string& url, HttpCompletion done, Owner owner) {
    sent_.push_back({"GET", url, {}});
    impl_->start(sent_.back(), std::move(done), owner);
}

void Http::post(const std::string& url, const std::string& body, HttpCompletion done, Owner owner) {
    sent_.push_back({"POST", url, body});
    impl_->start(sent_.back(), std::move(done), owner);
}

void Http::dropOwner(Owner owner) {
    if (owner == 0) return;
    for (auto& [easy, t] : impl_->transfers)
        if (t.owner == owner) t.done = nullptr;
    for (auto& r : impl_->ready)
        if (r.owner == owner) r.done = nullptr;
}

void Http::step() {
    if (!impl_->multi) {
        // No multi handle: every request already failed into the ready queue.
    } else if (waitForReplies_) {
        while (impl_->perform()) curl_multi_poll(impl_->multi, nullptr, 0, kPollSliceMs, nullptr);
    } else {
        impl_->perform();
    }
    // Only what has finished by now is delivered: requests a completion sends are answered
    // at a later step.
    for (size_t n = impl_->ready.size(); n > 0 && !impl_->ready.empty(); --n) {
        Impl::Ready r = std::move(impl_->ready.front());
        impl_->ready.pop_front();
        if (r.done) r.done(r.response);
    }
}

size_t Http::inFlight() const {
    return impl_->transfers.size() + impl_->ready.size();
}

}  // namespace brimble::platform
