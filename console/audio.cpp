// Chooses the sound backend from the platform setting.
#include <cstdio>

#include "console/audio_backends.h"
#include "console/backends.h"

namespace console {

std::unique_ptr<AudioOutput> makeAudioOutput(const std::string& setting) {
    if (setting == "off") return std::make_unique<NullAudioOutput>();
    const std::string wavPrefix = "wav:";
    if (setting.rfind(wavPrefix, 0) == 0) {
        const std::string path = setting.substr(wavPrefix.size());
        if (auto wav = openWavAudioOutput(path)) return wav;
        // Said before the screen is taken over; the program goes on in silence.
        std::fprintf(stderr, "sound: cannot write %s; playing no sound\n", path.c_str());
        return std::make_unique<NullAudioOutput>();
    }
    if (auto live = openSdlAudioOutput()) return live;
    return std::make_unique<NullAudioOutput>();
}

}  // namespace console
