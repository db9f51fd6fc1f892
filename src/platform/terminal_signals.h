// The signals Zenlo handles while it holds the terminal. A break request
// (SIGINT), a resize and a continue only set flags and wake the key read; a
// stop gives the terminal back before Zenlo stops, unless a host command in
// a process group of its own holds the terminal; every signal whose
// default action ends the process gives the terminal back, says so on
// standard error and then ends Zenlo as usual. What the handlers write is
// made beforehand, so that they call only async-signal-safe functions.
#pragma once

#include <string>

// What the handlers write to hand the terminal back from the full screen
// (made anew after a resize) and from the plain screen, and what takes the
// plain screen back when a host command goes on after a stop.
void set_full_hand_back_text(const std::string& text);
void set_plain_hand_back_texts(const std::string& hand_back, const std::string& resume);

// Installs the handlers and the wake-up pipe, with no request waiting;
// restore puts back what was there before and closes the pipe.
void install_terminal_signals();
void restore_terminal_signals();

// Zenlo holds the terminal (between open and close), and the full screen
// is what it shows: which of the texts a handler writes.
void set_terminal_held(bool held);
void set_full_showing(bool showing);

// A break request or a resize waits.
bool interruption_waiting();
// Each of these is true once for each time its signal arrived.
bool take_break_flag();
bool take_resize_flag();
bool take_continued_flag();  // the resize flag is set with it

// The read end of the pipe the handlers wake the key read with (-1 when
// there is none), and emptying it.
int wake_descriptor();
void drain_wake();
