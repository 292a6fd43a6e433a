// The console's sound backends: the WAV writer's length and pitch, the square wave's phase
// across tone changes, and the choice of backend from the setting.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "console/audio_backends.h"
#include "console/audio_sdl.h"
#include "console/backends.h"
#include "console/square_wave.h"
#include "smoketest/state.h"
#include "smoketest/tunes.h"
#include "tests/smoketest/helpers.h"
#include "tests/support/test_console.h"

namespace {

using testing_smoke::TempDirectory;

struct Wav {
    std::uint32_t riffSize = 0, formatSize = 0, sampleRate = 0, byteRate = 0, dataSize = 0;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::string riff, wave, fmt, data;
    std::vector<std::int16_t> samples;
};

Wav readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto u = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | static_cast<std::uint8_t>(bytes.at(at + std::size_t(i)));
        return v;
    };
    Wav w;
    w.riff = bytes.substr(0, 4);
    w.riffSize = u(4, 4);
    w.wave = bytes.substr(8, 4);
    w.fmt = bytes.substr(12, 4);
    w.formatSize = u(16, 4);
    w.format = std::uint16_t(u(20, 2));
    w.channels = std::uint16_t(u(22, 2));
    w.sampleRate = u(24, 4);
    w.byteRate = u(28, 4);
    w.blockAlign = std::uint16_t(u(32, 2));
    w.bits = std::uint16_t(u(34, 2));
    w.data = bytes.substr(36, 4);
    w.dataSize = u(40, 4);
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
        w.samples.push_back(std::int16_t(std::uint16_t(u(at, 2))));
    return w;
}

// Frequency from the sign changes between two sample positions.
double measuredHz(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to,
                  int sampleRate) {
    int changes = 0;
    int lastSign = 0;
    std::size_t first = 0, last = 0;
    for (std::size_t i = from; i < to; ++i) {
        const int sign = s[i] > 0 ? 1 : s[i] < 0 ? -1 : 0;
        if (sign == 0) continue;
        if (lastSign != 0 && sign != lastSign) {
            if (changes == 0) first = i;
            last = i;
            ++changes;
        }
        lastSign = sign;
    }
    if (changes < 2) return 0;
    return (changes - 1) / 2.0 / (double(last - first) / sampleRate);
}

int peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int p = 0;
    for (std::size_t i = from; i < to; ++i)
        p = std::max(p, std::abs(int(s[i])));
    return p;
}

TEST(WavOutput, WarningTuneHasItsLengthAndPitches) {
    TempDirectory dir;
    const std::string path = (dir.path() / "tune.wav").string();
    smoketest::Tables tables;
    smoketest::buildNoteFrequencies(tables.noteFrequency);
    const smoketest::Tune tune = smoketest::warningNotes();
    {
        fixtures::VirtualClock clock;
        console::Speaker speaker(clock, console::makeAudioOutput("wav:" + path));
        smoketest::playTune(speaker, tables.noteFrequency, tune, true);
    }
    const Wav w = readWav(path);
    EXPECT_EQ("RIFF", w.riff);
    EXPECT_EQ("WAVE", w.wave);
    EXPECT_EQ("fmt ", w.fmt);
    EXPECT_EQ("data", w.data);
    EXPECT_EQ(16u, w.formatSize);
    EXPECT_EQ(1, w.format);
    EXPECT_EQ(1, w.channels);
    EXPECT_EQ(16, w.bits);
    EXPECT_EQ(2, w.blockAlign);
    EXPECT_EQ(w.sampleRate * 2, w.byteRate);
    EXPECT_EQ(w.samples.size() * 2, w.dataSize);
    EXPECT_EQ(36 + w.dataSize, w.riffSize);

    // 320 ticks of notes and 40 one-tick rests.
    const double rate = w.sampleRate;
    EXPECT_EQ(std::llround(360 / console::ticksPerSecond * rate), std::llround(w.samples.size()));

    // Each note at its pitch, each rest silent (a millisecond's fade aside).
    const std::size_t fade = std::size_t(rate / 500);
    double ticks = 0;
    for (const smoketest::Note& note : tune) {
        const auto start = std::size_t(std::llround(ticks / console::ticksPerSecond * rate));
        ticks += note.ticks;
        const auto end = std::size_t(std::llround(ticks / console::ticksPerSecond * rate));
        const auto restEnd =
            std::size_t(std::llround((ticks + 1) / console::ticksPerSecond * rate));
        ticks += 1;
        if (note.n == 0) {
            EXPECT_EQ(0, peak(w.samples, start + fade, end)) << "rest at tick " << ticks;
        } else {
            const double hz = std::round(tables.noteFrequency[note.n]);
            EXPECT_NEAR(hz, measuredHz(w.samples, start + fade, end - fade, w.sampleRate),
                        hz * 0.01)
                << "note " << note.n << " at tick " << ticks;
            EXPECT_GT(peak(w.samples, start + fade, end), 8000);
        }
        EXPECT_EQ(0, peak(w.samples, end + fade, restEnd)) << "pause after tick " << ticks;
    }
}

// Across a change of tone the wave goes on from the phase it had: no half-wave is cut short.
TEST(SquareWave, ChangeOfToneKeepsThePhase) {
    console::SquareWave wave(44100);
    std::vector<std::int16_t> s(44100);
    wave.render(441, s.data(), 1000);         // 100 samples a period; 1000 samples is 10
    wave.render(441, s.data() + 1000, 1030);  // ends 30 samples into a half-wave of 50
    wave.render(882, s.data() + 2030, 3000);  // half-waves of 25
    std::vector<int> runs;
    int run = 0;
    for (std::size_t i = 100; i < 5000; ++i) {
        if (i > 100 && (s[i] > 0) != (s[i - 1] > 0)) {
            runs.push_back(run);
            run = 0;
        }
        ++run;
    }
    for (int r : runs) {
        EXPECT_GE(r, 24);
        EXPECT_LE(r, 51);
    }
    EXPECT_EQ(25, runs.back());
}

TEST(AudioSetting, OffIsSilentAndWavWritesAFile) {
    TempDirectory dir;
    auto off = console::makeAudioOutput("off", console::openSdlAudioOutput);
    EXPECT_NE(nullptr, dynamic_cast<console::NullAudioOutput*>(off.get()));
    auto wav = console::makeAudioOutput("wav:sound.wav");
    EXPECT_EQ(nullptr, dynamic_cast<console::NullAudioOutput*>(wav.get()));
    EXPECT_TRUE(std::filesystem::exists("sound.wav"));
    // A file that cannot be made leaves the program in silence.
    auto unwritable = console::makeAudioOutput("wav:no-such-directory/sound.wav");
    EXPECT_NE(nullptr, dynamic_cast<console::NullAudioOutput*>(unwritable.get()));
    // A program without live sound (all but WHYSMOKE) is silent by default.
    auto silent = console::makeAudioOutput("");
    EXPECT_NE(nullptr, dynamic_cast<console::NullAudioOutput*>(silent.get()));
}

// No sound device: live sound opens nothing, the tones pass in silence, and what the audio
// libraries say about the missing device (ALSA prints its failures) stays off the screen.
TEST(AudioSetting, LiveSoundWithoutADeviceIsSilentAndQuiet) {
    // The sound server's client makes a runtime folder when it finds none (in TMPDIR): it gets
    // one of the test's own, removed with it.
    TempDirectory runtime;
    ::setenv("PULSE_RUNTIME_PATH", runtime.path().c_str(), 1);
    for (const char* driver : {"no-such-driver", "alsa", "pulseaudio"}) {
        SCOPED_TRACE(driver);
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        testing::internal::CaptureStderr();
        if (std::string(driver) == "no-such-driver") {
            EXPECT_EQ(nullptr, console::openSdlAudioOutput());
        }
        {
            fixtures::VirtualClock clock;
            console::Speaker speaker(clock,
                                     console::makeAudioOutput("", console::openSdlAudioOutput));
            const double start = clock.now();
            speaker.sound(440, 1);
            speaker.sound(32767, 1);
            speaker.waitUntilQuiet();
            EXPECT_NEAR(2 * console::tickSeconds, clock.now() - start, 1e-9);
        }
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("PULSE_RUNTIME_PATH");
}

// SDL's disk driver stands for a sound card and writes what it plays to a file: the tones of
// the speaker reach it in order, at their pitch and for their length.
TEST(AudioSetting, LiveSoundPlaysTheTonesOnADevice) {
    TempDirectory dir;
    const std::string played = (dir.path() / "played.raw").string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    {
        console::SystemClock clock;
        console::Speaker speaker(clock, console::openSdlAudioOutput());
        speaker.sound(440, 2);
        speaker.sound(32767, 1);
        speaker.sound(660, 2);
        speaker.waitUntilQuiet();
    }  // the output lets the queued tones play out before it closes
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(played, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    // The sounding stretches: runs of samples with no silence of a millisecond inside.
    constexpr int rate = 44100;
    std::vector<std::pair<std::size_t, std::size_t>> tones;
    std::size_t quiet = rate, from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 0) {
            if (++quiet == rate / 1000 && !tones.empty() && tones.back().second == 0)
                tones.back().second = i - quiet + 1;
            continue;
        }
        if (quiet >= std::size_t(rate / 1000)) from = i, tones.push_back({from, 0});
        quiet = 0;
    }
    if (!tones.empty() && tones.back().second == 0) tones.back().second = s.size();
    ASSERT_EQ(2u, tones.size()) << bytes.size() << " bytes played";
    const double toneSamples = 2 / console::ticksPerSecond * rate;
    const int expectedHz[] = {440, 660};
    for (std::size_t t = 0; t < 2; ++t) {
        const auto [begin, end] = tones[t];
        EXPECT_NEAR(toneSamples, double(end - begin), toneSamples * 0.03) << t;
        EXPECT_NEAR(expectedHz[t], measuredHz(s, begin, end, rate), expectedHz[t] * 0.02) << t;
    }
    // The rest between them lasts its tick.
    EXPECT_NEAR(rate / console::ticksPerSecond, double(tones[1].first - tones[0].second),
                rate / console::ticksPerSecond * 0.1);
}

}  // namespace
