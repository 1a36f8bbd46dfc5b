// The answer to a "(Y/[N])" question.
#pragma once

// Reads one key code and writes a line end; true for "Y" or "y". An extended key gives
// its 0 here, which declines, and leaves its scan code for the next read.
bool answeredYes();
