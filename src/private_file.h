// Small files of the user's own (the allowed profiles, the directory handed
// back to the shell), written so that no other user can read them and no
// reader ever sees half a file.
#pragma once

#include <string>

// Writes content to path with mode 0600 through a temporary file in the
// same directory, renamed over path. On failure path is left as it was and
// error says why.
bool write_private_file(const std::string& path, const std::string& content, std::string* error);

// Writes content to path for another program to read: a regular file, or a
// new one, is replaced as write_private_file does; a FIFO, a terminal or
// another device that path names (also through a link) is written to in
// place, and a directory is refused. Which it is, the descriptor opened
// tells (opened with O_NOFOLLOW | O_NONBLOCK, a link followed only to a FIFO
// or a device), so the name cannot change between a look and the write; a
// FIFO that nothing reads is refused at once rather than waited on.
bool write_handed_back_file(const std::string& path, const std::string& content,
                            std::string* error);

// Creates directory and its missing parents (mode 0700 for the new ones).
bool make_private_directories(const std::string& directory, std::string* error);
