#include "race_check.h"

namespace brimble::server {

struct RaceCheck::Tracks {};

RaceCheck::RaceCheck(std::unique_ptr<Tracks> tracks) : tracks_(std::move(tracks)) {}
RaceCheck::~RaceCheck() = default;

std::unique_ptr<RaceCheck> RaceCheck::load(const std::string&, std::string&) {
    return std::unique_ptr<RaceCheck>(new RaceCheck(std::make_unique<Tracks>()));
}

std::optional<std::string> RaceCheck::problem(std::string_view, const RaceClaim&) const {
    return std::nullopt;
}

}  // namespace brimble::server
