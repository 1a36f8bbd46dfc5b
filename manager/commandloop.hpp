// The manager's main loop: draw the list, read a key, move the highlight or start a
// command; and the reload command.
#pragma once

#include <cstdint>

// Shows the main screen with the first entry highlighted and runs the loop until a
// command ends the program (Esc among them). Never returns.
[[noreturn]] void commandLoop();

// One turn of the loop after the drawing: reads a key and acts on it.
void readAndActOnKey();

using Command = void (*)();
// The action of a plain key (after upper-casing) or of an extended key's scan code;
// null for a key that does nothing.
Command plainKeyCommand(std::uint8_t key);
Command extendedKeyCommand(std::uint8_t scanCode);
// Letters a-z become A-Z; every other code stays.
std::uint8_t upperCaseKey(std::uint8_t key);

// Navigation on `top` and `selected`; comparisons with `count` on 32 bits.
void moveUp();
void moveDown();
void pageUp();
void pageDown();

// R: rereads the directory and shows the main screen again.
void reloadCatalogue();
// After the catalogue was rebuilt: brings `selected` back into 1..count and `top` into
// the window around it, and ends the program with code 1 when no map file is left.
void fitSelectionToCatalogue();
