#pragma once
// Presenting a frame: the vertical-blank wait (which moves the clock on and
// delivers the timer interrupts that are due) and the optional frame shots.

#include <string>

// Writes every frame the display shows as PNG into this folder (empty: off),
// numbered in the order shown.
void GsSetShotFolder(const std::string& folder);
const std::string& GsShotFolder();
// The frames shown so far, drawn or held (the last shot's number).
unsigned GsShownFrames();
// Puts the GS's displayed buffer on the screen (the software framebuffer),
// as the display circuit shows it until the engine takes the display over.
void GsShowDisplayBuffer();
// Waits for the vertical blank and counts the frame; writes it out when
// frame shots are on.
void GsPresentFrame();
// Shows the frame without waiting for the vertical blank (a flip that does
// not wait): counted and written out as a presented frame. The real clock
// stays; the virtual clock moves on one sixtieth, as for every frame.
void GsPresentFrameAtOnce();
unsigned GsPresentedFrames();
// A frame of the game loop that drew nothing (a level's staged start, a
// restart that waits): the display goes on showing the last image, and a
// frame shot of it is written. No vertical blank is waited for and nothing
// counts as presented.
void GsHoldFrame();
// Waits for the vertical blank without showing a frame: the clock moves on
// and the timer interrupts that are due are delivered; nothing counts as
// presented.
void GsWaitVBlank();
// The display's two frame buffers in GS memory: 512 pixels wide (8 in the
// transfer's 64-pixel units), the second at block 3584, right after the
// first's 448 rows.
constexpr int kGsDisplayBufferBlocks[2] = {0, 3584};
constexpr int kGsDisplayBufferWidth = 8;
// Notes a host-to-local image transfer (block, width in 64-pixel units, the
// rectangle): one into a display buffer waits for the next DMA flush.
void GsNoteImageTransfer(int block, int bufferWidth, int x, int y, int w, int h);
// The DMA flush: the rectangles transferred into a display buffer since the
// last flush go from GS memory onto the screen (the software framebuffer),
// over what it holds; true when there were any.
bool GsFlushImageTransfers();
// Called after each presented frame with its number (the host's frame limit).
void GsSetFrameHook(void (*hook)(unsigned frame));
// Called with each frame the display shows, drawn or held, after its shot
// (the window of the display stand-in).
void GsSetShowHook(void (*hook)());
