#pragma once
// Writes a record stream in the text form that `godtool build` compiles
// (god_text_format.h), so that the text builds back into the same bytes:
// records with their header options, bodies as bytes, nested records inside
// their parent, and database record sets as `set { ... }`.

#include "godwriter/god_writer.h"

#include <string>

// False when part of the stream is neither a record nor a set (a length
// below the header, a body or nested record past the end, header bits the
// text form has no words for): that part is written as top-level bytes
// under a comment starting with '!'.
bool GodDumpRecords(const GodBytes& stream, std::string& text);
