#pragma once
// The script assembler: compiles the text form of a compiled script image
// or of one script blob (a performance definition, script class, script
// data file or task definition) into the bytes the run-time reads. The
// syntax is described in docs/formats.md. Errors name the source line.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace scriptasm {

// Where the parts of an image lie (byte offsets; 0 for an empty table).
struct ImageLayout {
    std::uint32_t nativeTable = 0;
    std::uint32_t functionTable = 0;
    std::uint32_t messageTable = 0;
    std::uint32_t namedTable = 0;
    std::uint32_t typeTable = 0;
};

// Where the parts of a blob lie (byte offsets in the blob; 0 for none).
struct BlobLayout {
    std::uint32_t payload = 4;
    std::uint32_t stateTable = 0;
    std::uint32_t rows = 0;
    std::uint32_t dependencies = 0;
    std::uint32_t code = 0;  // the first code word
    std::uint32_t data = 0;  // a task's data record
    std::map<std::string, std::uint32_t> labels;  // byte offsets in the blob
};

struct Output {
    bool image = false;
    std::vector<std::uint8_t> bytes;
    ImageLayout imageLayout;
    BlobLayout blobLayout;
};

// False with a message "line N: ..." on a fault.
bool Assemble(const std::string& source, Output& out, std::string& error);

// Little-endian patching, for fixtures with one field changed.
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint32_t value);
void PutU16(std::vector<std::uint8_t>& bytes, std::uint32_t at, std::uint16_t value);
std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::uint32_t at);

}  // namespace scriptasm
