#pragma once
// Fills the engine's file-function table with plain host files, for tests
// that stream from disk without the pack.

void InstallHostFileFunctions();
