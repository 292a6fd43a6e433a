#pragma once
// The WAV file writer behind makeAudioOutput().
#include <memory>
#include <string>

#include "console/speaker.h"

namespace console {

// The sound written to a 16-bit mono WAV file, tone after tone with no gaps between them (the
// idle time between tunes is not kept); null when the file cannot be created.
std::unique_ptr<AudioOutput> openWavAudioOutput(const std::string& path);

}  // namespace console
