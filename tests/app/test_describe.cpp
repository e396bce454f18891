// `siteworks describe`: what level designers read to write component entries.
#include "app/Describe.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(DescribeCommand, ListsTypesAndOneTypesTable) {
    std::ostringstream all;
    // An empty name list asks for every type; the newline in the match keeps a longer name that
    // merely starts with TestMover from passing.
    EXPECT_EQ(sw::describeTypes({}, all), 0);
    EXPECT_NE(all.str().find("TestMover\n"), std::string::npos);

    std::ostringstream one;
    EXPECT_EQ(sw::describeTypes({"TestMover"}, one), 0);
    const std::string text = one.str();
    // Each string runs through its newline, so padding, default and line ending must match
    // exactly; the order of lines is not checked.
    for (const char* line : {"  field   speed: float = 1\n", "  field   key: key = \"None\"\n",
                             "  field   probe: component reference (HookProbe) = none\n",
                             "  state   go: bool = false\n", "  handler setSpeed(float)\n",
                             "  message ReklamAc(bool)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    std::ostringstream bad;
    // One unknown name makes the result 1 even after a valid one, and the message goes to the same
    // stream as the tables.
    EXPECT_EQ(sw::describeTypes({"TestMover", "NoSuchType"}, bad), 1);
    EXPECT_NE(bad.str().find("unknown component type 'NoSuchType'"), std::string::npos);
}
