#pragma once
// The frame renderer. (Placeholder: presents the frame, which waits for the
// vertical blank, and writes it out when frame shots are on.)

void RenderFrame(int flags);
