// Pictures of a map's layout in mode 13h: one pixel per square, coloured by the
// square's code and the map's terrain.
#pragma once

#include <cstdint>

#include "mapfile.hpp"

// The colour of a square code on a terrain: the tabled colour of the known codes on
// terrains 0..3, else the code's low byte.
std::uint8_t squareColour(std::uint16_t code, TerrainCode terrain);

// V: the selected map's picture in the middle of the graphics screen, its name and
// description above; a key returns to the main screen (showMapPicture is in
// commands.hpp).

// One step of the browse mode: the selected map's picture in the box at the right and
// its description in the bottom row. A waiting key cuts the picture short after the
// current row and stays unread. Leaves mode 13h on and text going into the frame.
void drawMapPreview();
