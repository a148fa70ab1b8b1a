#pragma once
// The demo page: "DEMO.layout" on the page layer, run through the page
// manager's frames while the pad moves the focus; its waiting text counts
// dots. Each frame reads the controller input and begins and ends as the
// program's frames do (the front end's services). Ends when the first
// button is selected.

struct RwCamera;

enum eUiDemoPageResult : int {
    kUiDemoPageFailed = -1,    // the page did not build (nothing drawn)
    kUiDemoPageTimedOut = 0,   // the frames ran out
    kUiDemoPageSelected = 1,   // "Play" was selected
};

// Up to that many frames, each 1/60 s on the page's clock.
int UiDemoPageRun(RwCamera* camera, int frames);
