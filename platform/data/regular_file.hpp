#pragma once
// Reading files that level data names (the level itself, its sprites). Only regular files are
// read: a FIFO or a device would block the reader or never end, so it is refused at once.
#include <cstddef>
#include <filesystem>
#include <string>

namespace gb {

enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads the whole file into `text` when it is a regular file of at most `maxBytes`. On anything
// else `problem` says what is wrong ("is a directory, not a regular file", ...) without the file's name.
FileRead ReadRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& text, std::string& problem);
// Whether the file exists and is a regular file that can be opened for reading, checked without
// blocking; `problem` as above.
bool IsReadableRegularFile(const std::filesystem::path& file, std::string& problem);

}  // namespace gb
