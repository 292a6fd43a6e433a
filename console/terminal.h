#pragma once
// The terminal backend on ncursesw, the only part of the platform that links it: code-page-437
// glyphs, DOS colours, blink, changed cells only.
#include <cstdint>
#include <memory>
#include <string>

#include "console/keyboard.h"
#include "console/renderer.h"

namespace console {

struct TerminalBackend {
    std::unique_ptr<Renderer> renderer;  // null when the terminal cannot be used
    std::unique_ptr<KeySource> keys;
    std::string problem;  // why not, when TERM names a terminal that cannot show the screen
};
TerminalBackend makeTerminalBackend();
// The key of what curses read: a character, or a function-key code when `functionKey`; empty
// when it is no key of the keyboard.
std::string cursesKeyText(bool functionKey, std::uint32_t code);

}  // namespace console
