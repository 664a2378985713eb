// Base64 as the game server decodes it: standard alphabet, "=" padding, no line breaks.
#include <gtest/gtest.h>

#include <string>

#include "platform/base64.h"

namespace brimble::platform {
namespace {

TEST(Base64, EncodesTheRfc4648VectorsAndEveryByte) {
    struct Case {
        std::string bytes;
        const char* text;
    } cases[] = {
        // RFC 4648, section 10.
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // The two characters beyond the letters and digits are "+" and "/", never "-" or "_".
        {"\xfb\xef\xbe", "++++"},
        {"\xff\xff\xff", "////"},
        // Bytes are unsigned, and a zero byte is data like any other.
        {std::string("\x00\x80\xff", 3), "AID/"},
        {std::string(1, '\0'), "AA=="},
        // A race file, the text the game sends.
        {"0,-1.5,270,3,/", "MCwtMS41LDI3MCwzLC8="},
    };
    for (const Case& c : cases) EXPECT_EQ(base64(c.bytes), c.text) << c.text;
}

TEST(Base64, ALongInputStaysOneLine) {
    std::string text = base64(std::string(40000, 'x'));
    EXPECT_EQ(text.size(), 53336u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace brimble::platform
