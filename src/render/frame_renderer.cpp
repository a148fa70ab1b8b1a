#include "render/frame_renderer.h"

#include "platform/gs/gs_display.h"

void RenderFrame(int) { GsPresentFrame(); }
