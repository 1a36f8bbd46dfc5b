// The commands the main screen starts. Each is modal: it takes over the screen as it
// needs, works on the catalogue's selected entry, and calls restoreMainScreen before it
// returns to the loop.
#pragma once

void viewDescription();   // Enter: show the description file
void editDescription();   // D: edit the description file with the user's editor
void eraseDescription();  // Backspace: confirm and erase the description file
void eraseMapFile();      // Del: confirm and erase the map file
void runMapEditor();      // E: start the game's map editor on the map
void searchCatalogue();   // S: search by description or file name
void printDirectory();    // P: print the directory listing
void showMapPicture();    // V: full-screen picture of the map
void runGraphicalMode();  // G: graphical browse mode
