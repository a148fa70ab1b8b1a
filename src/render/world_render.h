#pragma once
// World-render support: clone table, visibility table, helper lights and
// pipelines. (Placeholder until the effects are built.)

// The clone table (500), the visibility table, two helper lights, the pipelines.
void WorldRenderInit();
void WorldRenderLevelStart();
void WorldRenderLevelEnd();
void WorldRenderUpdate();
