// Placeholder: the libcurl client comes next. Requests fail at once with a transport error.
#include "platform/http.h"

#include <deque>
#include <utility>

namespace brimble::platform {

struct Http::Impl {
    struct Done {
        HttpCompletion fn;
        Owner owner;
    };
    std::deque<Done> done;
};

Http::Http() : impl_(std::make_unique<Impl>()) {}
Http::~Http() = default;

void Http::get(const std::string& url, HttpCompletion done, Owner owner) {
    sent_.push_back({"GET", url, {}});
    impl_->done.push_back({std::move(done), owner});
}

void Http::post(const std::string& url, const std::string& body, HttpCompletion done, Owner owner) {
    sent_.push_back({"POST", url, body});
    impl_->done.push_back({std::move(done), owner});
}

void Http::dropOwner(Owner owner) {
    for (auto& d : impl_->done)
        if (owner != 0 && d.owner == owner) d.fn = nullptr;
}

void Http::step() {
    auto due = std::move(impl_->done);
    impl_->done.clear();
    for (auto& d : due)
        if (d.fn) d.fn(HttpResponse{.isError = true});
}

size_t Http::inFlight() const {
    return impl_->done.size();
}

}  // namespace brimble::platform
