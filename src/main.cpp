/*
 * Hands the command line to zenlo_main and exits with its result.
 */
#include "startup.h"

int main(int argc, char** argv) { return zenlo_main(argc, argv); }
