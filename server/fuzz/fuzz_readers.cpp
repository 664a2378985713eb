// Every reader of untrusted text, fed the same input: as a form body (and each of its values as a
// number, a race time, Base64 of a race file and a user name), and as a race file and a name
// directly. Besides the sanitizers' checks, the readers' promises are checked here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "form.h"
#include "names.h"
#include "race_file.h"

namespace {

void check(bool promise) {
    if (!promise) __builtin_trap();
}

void readValue(const brimble::server::NameRules& names, std::string_view value) {
    using namespace brimble::server;
    if (const auto whole = parseWhole(value, 14)) check(*whole >= 0 && value.size() <= 14);
    if (const auto tenths = parseTenths(value)) {
        check(*tenths >= 0);
        check(parseTenths(formatTenths(*tenths)) == tenths);
    }
    if (const auto decoded = decodeBase64(value, kMaxRaceFileBytes)) {
        check(decoded->size() <= kMaxRaceFileBytes);
        if (!raceFileProblem(*decoded)) check(decoded->back() == '/');
    }
    if (!names.problem(value)) {
        check(!value.empty() && value.find_first_of("',/\"&") == std::string_view::npos);
        // What is stored is a name too, the same name: NFC once and for all, with the same key.
        const std::string stored = names.stored(value);
        check(!names.problem(stored) && names.stored(stored) == stored);
        check(stored.find_first_of("',/\"&") == std::string::npos);
        const std::string key = names.key(value);
        check(!key.empty() && names.key(stored) == key);
        // The store marks keys with control characters that no name's key may hold.
        for (const char c : key) check(static_cast<unsigned char>(c) >= 0x20);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brimble::server;
    static const NameRules names;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string why;
    if (const auto form = Form::parse(text, why)) {
        for (std::string_view name : {"image_file", "userid", "timer", "UserName", "Page", "a"}) {
            if (const auto value = form->get(name)) {
                check(value->find('&') == std::string_view::npos);
                readValue(names, *value);
            }
        }
    } else {
        check(!why.empty());
    }
    readValue(names, text);
    if (!raceFileProblem(text)) check(text.size() >= 9 && text.back() == '/');
    return 0;
}
