// Takes over the terminal as zenlo does, then fails with an exception, so
// that a test sees how an uncaught exception ends the program.
#include <new>

#include "startup.h"

int main(int argc, char** argv) {
  return run_on_terminal(argc, argv, [](int, char**) -> int { throw std::bad_alloc(); });
}
