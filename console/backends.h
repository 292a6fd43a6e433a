#pragma once
// The backends of a process's console that need no library beyond the standard one: the
// screen as text lines, keys from stdin, and the sound outputs. The terminal (console/terminal.h)
// and live sound (console/audio_sdl.h) are libraries of their own, linked where they are used.
#include <memory>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/renderer.h"
#include "console/speaker.h"

namespace console {

// Without a terminal: completed screen rows go to stdout as UTF-8 lines.
std::unique_ptr<Renderer> makeHeadlessRenderer();
void attachHeadlessTranscript(Renderer& renderer, Screen& screen);
// Keys are the bytes of stdin (a line end is ENTER); end of input closes the keyboard.
std::unique_ptr<KeySource> makeStdinKeySource();
// Turns bytes of stdin into keys; a CR LF split between two reads still counts once.
class StdinKeyDecoder {
  public:
    void decode(std::string_view bytes, Keyboard& keyboard);

  private:
    bool lastWasCr_ = false;
};

// Sound from a setting: "off", "wav:FILE", or empty for live sound opened by `liveSound` at
// the first tone (silent when it gives none, or there is none).
std::unique_ptr<AudioOutput> makeAudioOutput(const std::string& setting,
                                             const LiveSound& liveSound = {});

}  // namespace console
