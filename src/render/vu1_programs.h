#pragma once
// The game's VU1 programs as host code: each reads what the pipelines'
// uploads left in VU1 data memory and draws the current mesh through the
// software renderer. Instance matrices stay world matrices (the renderer
// projects from world space), so the set-up each program does once per
// block is the check of its header and records; it then sets the header's
// z word, as the console programs do.
//   batch: header 0x2ff, up to 46 records at 0x300, tinted;
//   clip:  header 0x3ea, one record at 0x3eb, tinted;
//   lit:   header 0x2ff, up to 46 records at 0x300, ambient 0x2fd, light
//          colour 0x2fe, each record's local light direction;
//   entity: skin words 0x2d4, palette 0x2d5, LTM 0x3df, lights 0x3e3.

#include <cstdint>

struct RxPS2AllPipeData;

void Vu1BatchProgram(RxPS2AllPipeData* data);
void Vu1ClipProgram(RxPS2AllPipeData* data);
void Vu1LitProgram(RxPS2AllPipeData* data);
void Vu1EntityProgram(RxPS2AllPipeData* data);

struct Vu1ProgramStats {
    int runs;           // program runs (one per mesh)
    int instances;      // instances drawn
    int refusedBlocks;  // headers whose count was outside the program's range
    int triangles;      // triangles handed to the renderer
};
const Vu1ProgramStats& GetVu1ProgramStats();
void ResetVu1ProgramStats();
