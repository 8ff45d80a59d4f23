/*
 * Checks that an error keeps its text from the throw to the handler, and that a failed assertion
 * arrives as the same exception type with its expression, line and file in the message. The
 * reporting function is tested first with fixed arguments, then through the macro that supplies
 * them.
 */
#include "core/ZelError.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ZelAssert.h"

TEST(ZelError, CarriesItsMessage) {
    try {
        throw ZelError("Unknown block ID.");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unknown block ID.");
    }
}

TEST(ZelError, CopyRethrownKeepsItsText) {
    try {
        try {
            throw ZelError(std::string("Problem loading NavNet."));
        } catch (const ZelError& e) {
            ZelError copy(e);
            // Throws the copy, not the original, so the text read outside must belong to the
            // copied object.
            throw copy;
        }
    } catch (const ZelError& e) {
        EXPECT_STREQ(e.what(), "Problem loading NavNet.");
        EXPECT_EQ(e.Message(), "Problem loading NavNet.");
    }
}

TEST(ZelAssert, ReportThrowsZelErrorWithExpressionLineAndFile) {
    try {
        ReportAssertion("!_isnan(rNewRotZ)", 39, "core/Location4D.cpp");
        // Without this the test would pass when nothing is thrown, as the checks sit in the
        // handler.
        FAIL() << "no throw";
    } catch (const ZelError& e) {
        EXPECT_STREQ(e.what(),
                     "Assertion failure: (!_isnan(rNewRotZ)) line: 39 file: core/Location4D.cpp");
    }
}

TEST(ZelAssert, MacroReportsItsOwnLineAndFile) {
    int evaluations = 0;
    // The counter shows that the macro evaluates its expression exactly once.
    EXPECT_NO_THROW(ZEL_ASSERT(++evaluations == 1));
    EXPECT_EQ(evaluations, 1);
    // The assertion stands two lines below. Any line inserted between them makes this number
    // wrong.
    const int line = __LINE__ + 2;
    try {
        ZEL_ASSERT(evaluations > 1);
        FAIL() << "no throw";
    } catch (const ZelError& e) {
        EXPECT_EQ(std::string(e.what()), "Assertion failure: (evaluations > 1) line: " +
                                             std::to_string(line) + " file: " + __FILE__);
    }
}
