#pragma once
// The loader thread's poll from the run loop. (Placeholder: no loader yet.)

void LoaderPoll(bool forceSlice);
