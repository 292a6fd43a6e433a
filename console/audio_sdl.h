#pragma once
// Live sound through SDL2, a library of its own: only the program that sounds links it.
#include <memory>

#include "console/speaker.h"

namespace console {

// Live sound on the machine's audio device; null when no device can be opened.
std::unique_ptr<AudioOutput> openSdlAudioOutput();

}  // namespace console
