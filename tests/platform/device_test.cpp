// The mail composer's address: nothing in a subject or body can add a recipient or a header.
#include <gtest/gtest.h>

#include "platform/device.h"

namespace brimble::platform {
namespace {

TEST(MailComposer, SubjectAndBodyArePercentEncodedUtf8WithCrLfLineBreaks) {
    EXPECT_EQ(mailtoUrl("Best lap & more?", "a=1 100%\nZoë\r\nend"),
              "mailto:?subject=Best%20lap%20%26%20more%3F"
              "&body=a%3D1%20100%25%0D%0AZo%C3%AB%0D%0Aend");
    EXPECT_EQ(mailtoUrl("one\ntwo", ""), "mailto:?subject=one%20two&body=")
        << "a subject is one line";
}

}  // namespace
}  // namespace brimble::platform
