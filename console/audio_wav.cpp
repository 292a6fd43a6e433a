// The WAV writer: the speaker's tones as 16-bit mono samples in a RIFF file whose header is
// kept up to date after every tone, so that the file is complete whenever the program stops.
#include <cstdio>
#include <vector>

#include "console/audio_backends.h"
#include "console/square_wave.h"

namespace console {

namespace {

void putLittleEndian(std::vector<unsigned char>& out, unsigned long value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

std::vector<unsigned char> wavHeader(int sampleRate, unsigned long dataBytes) {
    std::vector<unsigned char> h;
    const auto tag = [&h](const char* t) { h.insert(h.end(), t, t + 4); };
    tag("RIFF");
    putLittleEndian(h, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    putLittleEndian(h, 16, 4);  // size of the format chunk
    putLittleEndian(h, 1, 2);   // PCM
    putLittleEndian(h, 1, 2);   // mono
    putLittleEndian(h, static_cast<unsigned long>(sampleRate), 4);
    putLittleEndian(h, static_cast<unsigned long>(sampleRate) * 2, 4);  // bytes per second
    putLittleEndian(h, 2, 2);                                           // bytes per frame
    putLittleEndian(h, 16, 2);                                          // bits per sample
    tag("data");
    putLittleEndian(h, dataBytes, 4);
    return h;
}

class WavAudioOutput : public AudioOutput {
  public:
    explicit WavAudioOutput(std::FILE* file) : file_(file), timeline_(wave_.sampleRate()) {
        writeHeader();
    }
    ~WavAudioOutput() override { std::fclose(file_); }

    void tone(int frequencyHz, double seconds) override {
        const std::size_t count = timeline_.samplesFor(seconds);
        samples_.resize(count);
        wave_.render(frequencyHz, samples_.data(), count);
        bytes_.clear();
        for (std::int16_t s : samples_)
            putLittleEndian(bytes_, static_cast<unsigned long>(static_cast<std::uint16_t>(s)), 2);
        std::fseek(file_, 0, SEEK_END);
        std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
        dataBytes_ += bytes_.size();
        writeHeader();
    }

  private:
    void writeHeader() {
        const auto h = wavHeader(wave_.sampleRate(), dataBytes_);
        std::fseek(file_, 0, SEEK_SET);
        std::fwrite(h.data(), 1, h.size(), file_);
        std::fflush(file_);
    }

    std::FILE* file_;
    SquareWave wave_;
    SampleTimeline timeline_;
    unsigned long dataBytes_ = 0;
    std::vector<std::int16_t> samples_;
    std::vector<unsigned char> bytes_;
};

}  // namespace

std::unique_ptr<AudioOutput> openWavAudioOutput(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return nullptr;
    return std::make_unique<WavAudioOutput>(file);
}

}  // namespace console
