// The whole program through the virtual platform: the input is typed as
// keys into the key loop (command lines, Cmd fields, bound keys). Host
// commands are recorded, never run. Before every key the directory Zenlo
// shows must be the one it is in, and the cursor must be on the screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/globals.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPlatform& vp = fresh_program();
  vp.type_bytes(std::string(reinterpret_cast<const char*>(data), size));
  run_program(nullptr, 0);
  check_shown_dir("at the end");
  if (!vp.on_plain && (vp.cursor_x() < 1 || vp.cursor_x() > vp.cols() || vp.cursor_y() < 1 ||
                       vp.cursor_y() > vp.rows()))
    property_failed("the cursor is off the screen",
                    std::to_string(vp.cursor_x()) + "," + std::to_string(vp.cursor_y()));
  return 0;
}
