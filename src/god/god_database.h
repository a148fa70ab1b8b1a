#pragma once
// The game object database's pools and pending requests.
// (Placeholder: no records yet; nothing is ever pending.)

#include "god/god_id.h"

void GodAssetPoolsInit();
void GodAssetPoolsShutdown();
// The id of the newest pending request's record, or (0, 0) when none.
void GodAssetFirstPending(GodID* out);
