#pragma once
// The text form of a record stream that `godtool build` compiles:
//
//   # a comment, to the end of the line
//   record "Surfaces+Materials" {      an id: a quoted key, or 0xFIRST:0xSECOND
//       ref 1 "Surfaces+Group+1"       a reference entry: kind, id [low=N]
//       u32 7   i32 -1   f32 0.5       words
//       id "Some+Key"                  the two words of an id
//       text "Wave # of 5"             characters without a terminator
//       bytes 01 02 ff                 raw bytes in hex
//       record 0x1:0x2 { u32 3 }       a nested record (after the body)
//   }
//   set { record ... }                 a database record set: count, records
//   bytes 00 01                        raw bytes between records
//
// A record may carry header options after its id: kind=N, length=N,
// length4=N, count=N, variant=N, filekey=N (numbers decimal or 0x hex).

#include "godwriter/god_writer.h"

#include <string>

// False with a message naming the line on a syntax error.
bool GodCompileText(const std::string& text, GodBytes& out, std::string& error);
