/*
 * Passes the process arguments to RunWindowProgram and returns its exit code.
 */
#include "Startup.h"

int main(int argc, char** argv) { return quennow::RunWindowProgram(argc, argv); }
