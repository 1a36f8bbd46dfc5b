// Brindex: writes a dated listing of the map files of the current directory, one line
// per map with its name, description, terrain and size, and a total; to the screen a
// page at a time, or with the first argument "/f" to the text file BRINDEX.TXT.
#pragma once

// The whole run, from the banner to the footer. Ends normally for exit code 0; every
// failure ends the program through the I/O check.
void runBrindex();
