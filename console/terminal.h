#pragma once
// The terminal backend on ncursesw, the only part of the platform that links it: code-page-437
// glyphs, DOS colours, blink, changed cells only.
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

}  // namespace console
