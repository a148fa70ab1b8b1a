#pragma once
// A disc folder for the harnesses that read files the way the game does:
// one temporary folder for the process, the engine's file-function table
// pointing at the disc file system, and its files replaced input by input.

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the folder on the first call; removed when the process ends.
const std::string& FuzzDiscRoot();
// Writes the file below the root ('/'-separated; folders are made).
void FuzzDiscWrite(const std::string& relPath, const std::uint8_t* data, std::size_t size);
void FuzzDiscWrite(const std::string& relPath, const std::string& bytes);
// Empties the folder.
void FuzzDiscClear();
