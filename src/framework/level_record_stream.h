#pragma once
// The level record stream's module hooks. (Placeholder until the level loading is built.)

void LevelDataInit();
void LevelDataRestart();
void LevelDataShutdown();
