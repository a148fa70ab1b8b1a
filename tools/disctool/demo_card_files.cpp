/*
 * Adds two generated files to the caller's list.
 */
#include "disctool/demo_card_files.h"

#include "cardtool/mc_csv_file.h"
#include "cardtool/save_icon_file.h"

void AddDemoCardFiles(std::vector<DemoLevelFile>& files) {
    files.push_back({"SHELL/FEND/INSTANCE/SKY/zeb.ico", SaveIconBytes()});
    const std::string csv = McCsvText();
    // The text goes in byte for byte, without a terminating zero.
    files.push_back({"SHELL/FEND/INSTANCE/SKY/MC.CSV", std::vector<std::uint8_t>(csv.begin(), csv.end())});
}
