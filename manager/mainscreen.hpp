// The main screen: the stored image brought back whole, and the list, counter and
// scroll-bar thumb drawn on it from the catalogue.
#pragma once

// Copies the stored main screen into text video memory; cursor and colours stay.
void restoreMainScreen();

// Draws the 21 list rows from `top`, the counter and the thumb. Expects the main screen
// on the screen. Leaves the cursor on the thumb and the attribute at 1Fh.
void drawList();
