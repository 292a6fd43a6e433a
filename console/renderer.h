#pragma once
// Shows the screen's cells somewhere: a terminal or a text transcript.
#include "console/screen.h"

namespace console {

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Brings the display up to date with the screen; `force` skips any pacing.
    virtual void present(const Screen& screen, bool force) = 0;
    // Gives the terminal back (before another program is started) and takes it again.
    virtual void suspend() {}
    virtual void resume() {}
    // The program ends: leave the display as a person expects to find it.
    virtual void finish(const Screen&) { suspend(); }
};

}  // namespace console
