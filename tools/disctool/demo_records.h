#pragma once
// What every part of the demo level writes its database records with: the
// command stream's form of a key's id, and a record in the level file's
// database chunk.

#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "godwriter/god_writer.h"
#include "platform/rw/rw_matrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demorecords {

// The id of a database key as the command stream carries it.
CmdGodId Id(const std::string& key);
// The record (kind 8) as a database chunk: the chunk holds the first
// record; the nested ones follow it outside.
void DatabaseRecord(CommandStreamWriter& w, GodRecordTree tree);
// A path's spline as a streamed resource of the spline's name, and the
// SplinePath object of that instance and key that holds it, with its end
// mode (2 back and forth).
void AddSplinePath(CommandStreamWriter& w, const CmdId16& resource, const std::string& splineName,
                   std::uint32_t instance, const std::string& key, std::vector<RwV3d> points, std::uint32_t endMode);

}  // namespace demorecords
