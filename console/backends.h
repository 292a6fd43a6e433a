#pragma once
// The backends a console can be built from; each lives in a file of its own so that the
// terminal and sound libraries stay inside them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/renderer.h"
#include "console/speaker.h"

namespace console {

struct TerminalBackend {
    std::unique_ptr<Renderer> renderer;  // null when the terminal cannot be used
    std::unique_ptr<KeySource> keys;
    std::string problem;  // why not, when TERM names a terminal that cannot show the screen
};
// The terminal on ncursesw: code-page-437 glyphs, DOS colours, blink, changed cells only.
TerminalBackend makeTerminalBackend();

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
// The key of what curses read: a character, or a function-key code when `functionKey`; empty
// when it is no key of the keyboard.
std::string cursesKeyText(bool functionKey, std::uint32_t code);

// Sound from a setting: "off", "wav:FILE", or empty for live sound (silent when no device).
std::unique_ptr<AudioOutput> makeAudioOutput(const std::string& setting);

}  // namespace console
