// Pictures of a map's layout in mode 13h: one pixel per square, coloured by the
// square's code and the map's terrain.
#pragma once

#include <cstdint>

#include "mapfile.hpp"
#include "platform/dos/dosfile.hpp"

// The colour of a square code on a terrain: the tabled colour of the known codes on
// terrains 0..3, else the code's low byte.
std::uint8_t squareColour(std::uint16_t code, TerrainCode terrain);

// Where the grid's rows start in the open map `file`. Maps saved by the expansion set's
// editor have longer sections before the square codes, so the section headers (4-byte
// name, 32-bit little-endian length) are walked from the start of the file; the "SQM "
// section is taken when it holds exactly N x N codes, else the fixed offset of the
// size class.
std::int64_t gridOffset(platform::ByteFile& file, const GridStart& grid);

// V: the selected map's picture in the middle of the graphics screen, its name and
// description above; a key returns to the main screen (showMapPicture is in
// commands.hpp).

// One step of the browse mode: the selected map's picture in the box at the right and
// its description in the bottom row. A waiting key cuts the picture short after the
// current row and stays unread. Leaves mode 13h on and text going into the frame.
void drawMapPreview();
