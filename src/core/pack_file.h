#pragma once
// The pack file ZEB.PAK and its hooks over the file-function table.
// (Placeholder until the pack reader lands: no pack, loose files only.)

// Opens the pack and lays its hooks over the file-function table.
int PackOpen();
// Restores the table.
void PackClose();
