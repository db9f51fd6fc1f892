#include "commands/interpreter.h"

#include <string>

#include "core/globals.h"
#include "keyboard/read_key.h"
#include "platform/platform.h"

void begin_plain_output() {
  // One clear per command: later output of the same command follows below.
  if (!screen_dirty) platform().plain_clear();
  screen_dirty = 1;
  pause_pending = 1;
}

void show_error(const char* text) {
  begin_plain_output();
  std::string message = "\n\aError: \"";
  message += text;
  message += "\"\n";
  platform().plain_write(message.c_str());
}

void pause_if_needed() {
  if (!pause_pending) return;
  platform().plain_write("\n--- Press any key to continue ---\n");
  read_key();
}

void execute_command() {}
void EXECUTE() {}
void CMND() {}
void RETRIEVE() {}
