/*
 * Appends one generated atlas, as two files, to the caller's list.
 */
#include "disctool/demo_ui_files.h"

#include "layouttool/layout_tool.h"

void AddDemoUiFiles(std::vector<DemoLevelFile>& files) {
    const layouttool::AtlasFiles atlas = layouttool::DemoAtlas("uiatlas");
    // Nothing checks for existing names, so a second call adds duplicates.
    files.push_back({"uiatlas.txd", atlas.txd});
    files.push_back({"uiatlas.index", atlas.index});
}
