#pragma once
// The campaign's HUD as the suites set it up on an engine they started: its
// form, the design fonts and a texture for every textured element on a
// temporary disc, a 512x448 main camera with the 2D layer open, a pad
// present, the level's pause settings (490 ms, half dim, tags 30 over the
// head), and the HUD made and its textures loaded. Stop puts back what
// Start changed.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "core/settings_record.h"
#include "fonttool/font_writer.h"
#include "framework/camera_setup.h"
#include "input/controller_input.h"
#include "levelobjects/mission/objective_manager.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_render_state.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "shell/hud.h"
#include "singleplayer/hud/campaign_hud_form.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"

struct CampaignHudRig {
    void Start() {
        Hud::SetForm(&SinglePlayer::CampaignHudForm());
        ObjectiveManager::SetCampaignForms(true);
        disc.emplace();
        ASSERT_TRUE(fonttool::WriteDesignFonts(disc->Root()));
        rwwriter::TexDictionaryDesc d;
        std::set<std::string> names;
        const HudForm& form = SinglePlayer::CampaignHudForm();
        for (int i = 0; i < form.elements; ++i)
            if (form.defs[i].name && form.defs[i].textured) names.insert(form.defs[i].name);
        int n = 0;
        for (const std::string& name : names)
            d.textures.push_back(rwwriter::SolidTexture(name, 16, 8, static_cast<std::uint8_t>(++n), 100, 100));
        disc->Write("SHELL/HUD/INSTANCE/SKY/HUD_MP.TXD", rwwriter::WriteTexDictionary(d));
        cam = TestCamera::Create(512, 448, 1.0f, 1000.0f);
        Rt2dOpen(cam.camera);
        Rt2dFontSetPath("SHELL\\FONTS\\");
        RwRenderStateReset();
        m_wide = CameraWideScreen();
        CameraSetWideScreen(false);
        m_pad = PadPresent;
        PadPresent = 1;
        m_savedCamera = MainCamera();
        SetMainCamera(cam.camera);
        settings.defaultHudAlpha = 0.25f;
        settings.levelHudWord4 = 255;
        settings.setting173 = 490.0f;  // pause delay, ms
        settings.setting174 = 0.5f;    // dim
        settings.pair175[0] = 0.1f;
        settings.pair175[1] = 0.2f;
        settings.render12 = 30.0f;     // the tags' height over the head
        for (int i = 0; i < 4; ++i) settings.colours90[i] = {static_cast<std::uint8_t>(10 * (i + 1)), 0, 0, 255};
        hud.emplace();
        ASSERT_EQ(hud->Init(cam.camera, &settings), 1);
        hud->LoadTextures("SHELL\\HUD\\INSTANCE\\SKY\\HUD_MP.TXD");
        ASSERT_TRUE(hud->TexturesLoaded());
    }
    void Stop() {
        if (hud) hud->LevelEnd();
        hud.reset();
        SetMainCamera(m_savedCamera);
        PadPresent = m_pad;
        CameraSetWideScreen(m_wide);
        Rt2dFontSetPath("");
        Rt2dClose();
        cam.Destroy();
        RwDrawRecordEnable(false);
        RwDrawRecordClear();
        disc.reset();
        ObjectiveManager::SetCampaignForms(false);
        Hud::SetForm(nullptr);
    }

    std::optional<TempDisc> disc;
    TestCamera cam;
    DisplayShellSettings settings{};
    std::optional<Hud> hud;

private:
    bool m_wide = false;
    std::int32_t m_pad = 0;
    RwCamera* m_savedCamera = nullptr;
};
