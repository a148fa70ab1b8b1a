#pragma once
// The disc is a host folder. Disc paths ("cdrom0:\A\B.IRX;1", "dvd:A/B",
// "A\B") map into it case-insensitively, with either separator and without
// the version suffix. A path never leaves the folder: ".." and devices
// other than the disc's are refused.

#include <optional>
#include <string>

void DiscSetRoot(const std::string& hostFolder);
const std::string& DiscRoot();

// The host path of an existing file or folder, or nothing.
std::optional<std::string> DiscResolve(const std::string& discPath);
// The disc-relative components of a path ("A/B.IRX"), or nothing when the
// path is refused; the file need not exist.
std::optional<std::string> DiscNormalise(const std::string& discPath);
