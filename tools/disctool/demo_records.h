#pragma once
// What every part of the demo level writes its database records with: the
// command stream's form of a key's id, and a record in the level file's
// database chunk.

#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "godwriter/god_writer.h"

#include <string>

namespace demorecords {

// The id of a database key as the command stream carries it.
CmdGodId Id(const std::string& key);
// The record (kind 8) as a database chunk: the chunk holds the first
// record; the nested ones follow it outside.
void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree);

}  // namespace demorecords
