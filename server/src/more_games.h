// The maker's more-games page that the game shows in its web popup, and the pictures of its
// games, drawn by the server itself so the page needs nothing from elsewhere. Each game's
// store link is "quorva:<name>/", the form the game turns into the store page of that name.
// The page keeps to plain block layout and simple CSS, which the game's small layout engine
// draws as a browser would.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimble::server {

const std::string& moreGamesPage();

// The PNG picture of the named game of the page; nothing for a name the page does not list.
std::optional<std::string_view> moreGamesIcon(std::string_view game);

}  // namespace brimble::server
