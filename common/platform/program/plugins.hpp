// What a program adds to the presentations every program has (the terminal's text
// screen and the headless one), named in its ProgramInfo. Each addition is a library
// of its own, made by one of the functions below, so that a program links only the
// presentation it uses.
#pragma once

#include <memory>

#include "platform/presentation/presentation.hpp"
#include "platform/presentation/terminal/graphicspresenter.hpp"

namespace platform {

struct PresentationPlugins {
    // The presentation when standard output is no terminal (none: the program refuses
    // to run then, unless the presentation is the headless one).
    std::unique_ptr<Presentation> (*withoutTerminal)() = nullptr;
    // What draws mode 13h on the terminal (none: the terminal shows text only).
    GraphicsPresenterMaker pictures = nullptr;
};

// The plain presentation where standard output is a file or a pipe (program_plain).
PresentationPlugins plainOutput();
// Mode 13h on the terminal, by pixels or block symbols (program_pictures).
PresentationPlugins terminalPictures();

}  // namespace platform
