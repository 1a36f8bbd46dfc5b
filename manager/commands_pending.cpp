// Commands not built yet: each does nothing and leaves the main screen as it is. A
// command's own file replaces its definition here.
#include "commands.hpp"

void printDirectory() {}
