#include "commands/host_commands.h"

#include <cstring>
#include <string>

#include "commands/interpreter.h"
#include "core/globals.h"
#include "platform/platform.h"
#include "textutil/display_text.h"
#include "textutil/strings.h"

void run_host_command(char* text) {
  trim_blanks(text);
  begin_plain_output();
  if (*text == '\0') {
    // The host subset never goes to the resident shell: it is the user's own
    // interactive shell, left with its own "exit".
    platform().plain_write("\nEntering HOST subset.\n\n");
    platform().run_command("");
    return;
  }
  // The echo shows the command safely; the shell still gets the real bytes.
  std::string echo = "\n>>> " + plain_safe_text(text) + "\n";
  platform().plain_write(echo.c_str());
  if (int2e_on)
    int2e_execute(text);
  else
    platform().run_command(text);
}

void int2e_execute(const char* text) {
  // Length byte, up to INT2E_MAX characters, CR.
  static unsigned char record[1 + INT2E_MAX + 1];
  size_t length = strlen(text);
  if (length > static_cast<size_t>(INT2E_MAX)) {
    // The record cannot hold it and its length byte would wrap: rather than
    // refuse or cut the command, it runs whole in a shell of its own, so it
    // does not see the resident shell's directory or variables.
    platform().run_command(text);
    return;
  }
  record[0] = static_cast<unsigned char>(length & 0xFF);
  memcpy(record + 1, text, length);
  record[1 + length] = '\r';
  // The resident shell is handed exactly what the record carries.
  std::string carried(reinterpret_cast<const char*>(record + 1), record[0]);
  platform().run_resident_command(carried.c_str());
}
