#pragma once
// The loader thread. (Placeholder: no loader yet; requests are never queued.)

// Start-list hook: the loader's semaphores, thread and timer.
void LoaderThreadStart();
// Shutdown-list hook: ends the thread before any pool it could touch goes.
void LoaderThreadStop();
// Restart-list hook: drops the queued load requests.
void LoaderRestart();
bool LoaderThreadRunning();
// The run loop's poll.
void LoaderPoll(bool forceSlice);
