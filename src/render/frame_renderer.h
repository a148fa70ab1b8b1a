#pragma once
// The frame renderer. (Placeholder: sends the framework's render events,
// then presents the frame, which waits for the vertical blank, and writes
// it out when frame shots are on.)

// Start-list hook: renderer defaults (clip planes, render state, lights).
void RendererInit();
// Restart-list hook: resets the main camera, frees the sprite buffers.
void RendererLevelStart();
// Shutdown-list hook.
void RendererLevelEnd();

void RenderFrame(int flags);
