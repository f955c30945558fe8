// The hashes the engine sorts destinations by: the two names that the
// component's destination tests give as names whose hashes agree do agree, so
// that those tests show names told apart by their bytes.

#include <gtest/gtest.h>

#include <string>

#include "platform/pdf/engine/contenthashes.h"

namespace {

TEST(ContentHashesTest, TheDestinationTestsCollidingNamesHashAlike)
{
    const std::string first = "Recipient 000001", second = "RcptAGP0v*WwLHSx";
    EXPECT_EQ(ContentHashes(first.data(), first.size()), ContentHashes(second.data(), second.size()));
    EXPECT_NE(ContentHashes(first.data(), first.size()), ContentHashes("Recipient 000002", first.size()));
}

}  // namespace
