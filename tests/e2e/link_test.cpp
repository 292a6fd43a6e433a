// The libraries each program loads: the terminal library in all four, the sound library (and
// with it the sound server's client) only in WHYSMOKE, the one program that sounds.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/terminal_session.h"

namespace {

TEST(LinkLevel, OnlyTheProgramThatSoundsLoadsTheSoundLibrary) {
    const struct {
        const char* program;
        bool sounds;
    } programs[] = {
        {VITA1_PROGRAM, false},
        {PRSETUP_PROGRAM, false},
        {VITAIN1_PROGRAM, false},
        {WHYSMOKE_PROGRAM, true},
    };
    for (const auto& p : programs) {
        const std::string libraries = fixtures::commandOutput({"ldd", p.program});
        ASSERT_NE(std::string::npos, libraries.find("libc.so")) << p.program << "\n" << libraries;
        EXPECT_NE(std::string::npos, libraries.find("libncursesw")) << p.program;
        EXPECT_EQ(p.sounds, libraries.find("libSDL2") != std::string::npos) << p.program << "\n"
                                                                            << libraries;
    }
}

}  // namespace
