// Listen mode: what a received text records.
#include "service/ListenedSignal.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseListenedSignal, ClassifiesByVerbAndArgument)
{
    struct Case {
        std::string text;
        char kind;
        std::string argument;
    };
    const Case cases[] = {
        {"play;Jump", 'e', "Jump"},
        {"stop;Jump", 'e', "Jump"},
        {"load;GameA", 'g', "GameA"},
        {"active;GameA", 'g', "GameA"},
        {"unload;GameA", 'g', "GameA"},
        {"play;X;extra", 'e', "X"},  // a third field is ignored
        {"play;;X", 'e', ""},        // a second ';' right after the first: present and empty
        {"load;;", 'g', ""},
        {"stop", 'x', ""},           // no ';'
        {"play;", 'x', ""},          // nothing after the ';'
        {"", 'x', ""},
        {";Jump", 'x', ""},          // empty verb
        {"Play;Jump", 'x', ""},      // verbs are case-sensitive
        {"unknown;Jump", 'x', ""},
    };
    for (const Case& c : cases) {
        const std::pair<char, std::string> signal = Vornel::ParseListenedSignal(c.text);
        EXPECT_EQ(signal.first, c.kind) << c.text;
        EXPECT_EQ(signal.second, c.argument) << c.text;
    }
}

} // namespace
