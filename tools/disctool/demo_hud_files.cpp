#include "disctool/demo_hud_files.h"

#include "fonttool/font_writer.h"
#include "rwwriter/tex_dictionary_writer.h"

#include <cstdio>

void AddDemoHudFiles(std::vector<DemoLevelFile>& files) {
    for (const fonttool::FontFile& f : fonttool::DesignFontFiles()) files.push_back({f.path, f.bytes});
    rwwriter::TexDictionaryDesc pad;
    auto picture = [&pad](int number) {
        char name[16];
        std::snprintf(name, sizeof name, "%.4d", number);
        // A button's colour from its number, so pictures tell apart in shots.
        pad.textures.push_back(rwwriter::SolidTexture(name, 8, 8, static_cast<std::uint8_t>(80 + 8 * (number % 20)),
                                                      static_cast<std::uint8_t>(200 - 6 * (number % 20)), 60));
    };
    for (int n = 0; n <= 19; ++n) picture(n);
    for (int n = 1001; n <= 1003; ++n) picture(n);
    files.push_back({"SHELL/PAD/PAD.TXD", rwwriter::WriteTexDictionary(pad)});
    rwwriter::TexDictionaryDesc banner;
    banner.textures.push_back(rwwriter::SolidTexture("ldbanner_eng", 16, 16, 40, 60, 110));
    files.push_back({"SHELL/FEND/INSTANCE/SKY/LDBAN_MP.TXD", rwwriter::WriteTexDictionary(banner)});
    rwwriter::TexDictionaryDesc load;
    load.textures.push_back(rwwriter::SolidTexture("mp_1_dm", 16, 16, 70, 50, 30));
    files.push_back({"SHELL/LOAD/MP_1_DM.txd", rwwriter::WriteTexDictionary(load)});
}
