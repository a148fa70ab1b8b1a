#pragma once
// The object handle table of the script run-time: 5188 slots of
// (generation, slot) handles. (Placeholder until the run-time is built.)

// Module start hook: clears the slots, generation 1.
void HandleTableStart();
void HandleTableClear();
void HandleTableStop();
