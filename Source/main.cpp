// Quillet's program entry: `quillet [--] [file ...]` starts the application
// and opens the files it is given.

#include "app/ApplicationMain.h"

int main(int argc, char** argv) { return ApplicationMain(argc, argv); }
