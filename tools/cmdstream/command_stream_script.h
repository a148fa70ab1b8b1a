#pragma once
// A small text form of command streams, for fixtures and hand-made levels,
// and a readable dump of a stream's chunks.
//
// One command per line; '#' starts a comment; words are separated by blanks.
//   clear-level | stop-system | frozen-mode | running-mode | start-system
//   reset | delete-all
//   preallocate CLASS COUNT [CLASS COUNT ...]
//   create [persistent] ID CLASS [ATTR ...]
//   attributes ID [SECTION] [ATTR ...]
//   delete ID
//   event NAME
//   load-resource ID NAME TYPE FILE [PATH] [keep]
//   load-streamed ID NAME TYPE DATA-FILE [keep]     (DATA-FILE: a host file)
//   unload-resource ID
//   ignored A B
//   discard BYTES
//   chunk COMMAND [HEX]     any chunk: its command number and payload bytes
//   raw HEX                 bytes outside any chunk (the nested records that
//                           follow a game data record of kind 8 or 9)
// ID is four numbers joined by dots (1.0.0.7); numbers are decimal or 0x hex.
// An ATTR is [SECTION] (opens a section) or NUMBER=KIND:VALUE with KIND
// u32, f32, str (no blanks), hex (bytes as hex digits), pos (X,Y,Z: an
// identity matrix at that position), id (A,B: a database id), msgs
// (A,B,P/A,B,P...: a trigger's message list of ids and parameters) or res
// (A.B.C.D: a resource id, as a spline path names its curve). The attributes of `create` before any
// [SECTION] belong to the class's own section.

#include "cmdstream/command_stream_writer.h"

#include <string>

// Host files named by load-streamed are read relative to `baseFolder`.
bool BuildCommandStreamFromScript(const std::string& script, const std::string& baseFolder, CmdBytes& out,
                                  std::string& error);

// The stream in the text form above, which BuildCommandStreamFromScript reads
// back into the same bytes: a comment line per chunk (offset, command,
// size), then its command, or a `chunk` line under comments with the decoded
// payload where the form has no words for it. False when the stream is
// damaged (a chunk that runs past the end, an unknown command or version
// stamp, a payload that does not parse): the text then stops at the damage
// and says what it is in a comment starting with '!'.
bool DumpCommandStream(const CmdBytes& stream, std::string& text);
