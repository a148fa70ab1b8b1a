/*
 * Default behaviour for records: reading consumes nothing and answers 1, releasing frees nothing.
 */
#include "god/god_asset.h"

int GodAsset::Read(GodStream&, const GodRecordHeader&) { return 1; }

void GodAsset::Release() {}

int GodAsset::GetType() const { return 0; }
