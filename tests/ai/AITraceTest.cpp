// The trace log formats whole lines, short ones and those longer than its stack buffer alike.
#include <gtest/gtest.h>

#include <string>

#include "ai/frame/AITrace.h"
#include "tests/ai/AITestSupport.h"

TEST(AITrace, ShortAndLongLinesArriveWhole) {
    ScopedTrace trace;
    // Lines of 5, 511, 512 and 5005 characters around a 512-byte buffer.
    for (const size_t length : {size_t{0}, size_t{506}, size_t{507}, size_t{5000}}) {
        trace->Clear();
        const std::string body(length, 'x');
        AI_TRACE("[%s] %d\n", body.c_str(), 7);
        EXPECT_EQ(trace->Text(), "[" + body + "] 7\n") << length;
    }
}
