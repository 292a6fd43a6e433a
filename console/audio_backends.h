#pragma once
// The sound backends behind makeAudioOutput(): live sound through SDL2 and a WAV file writer.
#include <memory>
#include <string>

#include "console/speaker.h"

namespace console {

// Live sound on the machine's audio device; null when no device can be opened.
std::unique_ptr<AudioOutput> openSdlAudioOutput();
// The sound written to a 16-bit mono WAV file, tone after tone with no gaps between them (the
// idle time between tunes is not kept); null when the file cannot be created.
std::unique_ptr<AudioOutput> openWavAudioOutput(const std::string& path);

}  // namespace console
