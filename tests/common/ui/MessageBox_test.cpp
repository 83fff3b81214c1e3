#include "common/ui/MessageBox.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxFlags, IconRule)
{
    const struct {
        unsigned flags;
        unsigned effective;
    } cases[] = {
        { 0, 0x40 },  // OK alone gains the information icon
        { 1, 0x21 },  // OK/Cancel
        { 2, 0x22 },  // Abort/Retry/Ignore
        { 3, 0x23 },  // Yes/No/Cancel
        { 4, 0x24 },  // Yes/No
        { 5, 0x25 },  // Retry/Cancel
        { 6, 6 },
        { 36, 36 },   // Yes/No with the question icon
        { 48, 48 },   // OK with the warning icon
        { 0x10, 0x10 },
        { 0x41, 0x41 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectiveMessageBoxFlags(c.flags), c.effective) << c.flags;
}

} // namespace
