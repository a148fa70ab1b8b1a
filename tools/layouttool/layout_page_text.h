#pragma once
// The text form of layout page files (docs/formats.md "Layout page text
// form"), compiled against the page schema the UI's widget factory builds,
// so the file's schema id agrees with what pages load; and a loaded page
// file printed back in that form.

#include <cstdint>
#include <string>
#include <vector>

class cParsedFileNode;
class cParsedFileSchema;

namespace layouttool {

// False with the line in error: an undeclared key or section, a value that
// fits none of its key's forms, an "end" without a section, a section left
// open, a name where a section takes none (or none where it needs one), or
// a section or value count over the reader's limits.
bool CompilePageText(const std::string& text, std::vector<std::uint8_t>& out, std::string& error);
// The same against another schema (tests, other node-tree files).
bool CompileText(const std::string& text, const cParsedFileSchema& schema, std::vector<std::uint8_t>& out,
                 std::string& error);

// The tree as text: a node's values first, then its sections.
std::string DumpText(const cParsedFileNode& root);
// Loads the bytes as a page file; false with a message when they do not load.
bool DumpPageBytes(const std::vector<std::uint8_t>& bytes, std::string& text, std::string& error);

}  // namespace layouttool
