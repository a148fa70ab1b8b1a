#include "framework/level_record_stream.h"

void LevelDataInit() {}
void LevelDataRestart() {}
void LevelDataShutdown() {}
