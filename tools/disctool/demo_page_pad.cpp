/*
 * Builds the pad script that walks the demo page, releasing each button kDemoPageHeld frames after
 * its press, so "up" lasts from frame 60 to 66.
 */
#include "disctool/demo_page_pad.h"

#include "pad_script/pad_script_writer.h"

std::string DemoPagePadScript() {
    PadScriptWriter pad;
    pad.Comment("the front end's demo page: focus down to Options, back up to Play, select Play");
    pad.State(kDemoPageDown, 0, "down").State(kDemoPageDown + kDemoPageHeld, 0, "-");
    pad.State(kDemoPageUp, 0, "up").State(kDemoPageUp + kDemoPageHeld, 0, "-");
    pad.State(kDemoPageSelect, 0, "cross").State(kDemoPageSelect + kDemoPageHeld, 0, "-");
    return pad.Text();
}
