#pragma once
// Lists the records of a stream: each header and the start of its body,
// nested records indented under their parent. Stops, with a note, where the
// stream stops making sense.

#include "godwriter/god_writer.h"

#include <string>

std::string GodDumpRecords(const GodBytes& stream);
