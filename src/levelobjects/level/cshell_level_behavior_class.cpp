/*
 * Reads one level's shell rows from an attribute packet and writes them into the shell in use.
 * Most values land in the display settings record, which outlasts the loop; the two movie ids also
 * start an asset request. Rows apply in packet order, so a later value replaces an earlier one
 * with the same id.
 */
#include "levelobjects/level/cshell_level_behavior_class.h"

#include "god/god_database.h"
#include "levelobjects/level/level_shell.h"

namespace {
constexpr int kMovieRecord = 59;
}  // namespace

void CShellLevelBehaviorClass::HandleAttributes(const AttributePacket& packet) {
    LevelShell& shell = GetLevelShell();
    DisplayShellSettings& d = shell.Display();
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (id == 6 || id == 7) {
            std::uint32_t w[2];
            // A failed read or an all-zero id leaves the slot as it was instead of clearing it.
            if (!it.Read(w, sizeof w) || (w[0] == 0 && w[1] == 0)) continue;
            const GodID movie{w[0], w[1]};
            GodAssetRequest(movie, kMovieRecord, nullptr, nullptr, nullptr);
            if (id == 6)
                shell.SetMovieA(movie);
            else
                shell.SetMovieB(movie);
            continue;
        }
        // The rows below each read one four-byte word, so a shorter payload keeps the old setting.
        if (it.PayloadSize() < 4) continue;
        switch (id) {
            case 0: d.compassNorth = it.ReadFloat(); break;
            case 2: d.levelHudTime2Ms = it.ReadFloat() * 1000.0f; break;
            case 3: d.defaultHudAlpha = it.ReadFloat(); break;
            case 4: d.levelHudWord4 = static_cast<std::int32_t>(it.ReadU32()); break;
            case 5: {
                const std::uint32_t c = it.ReadU32();
                // The word holds alpha, red, green and blue from the top byte down: 0x80FF4020
                // gives r 255, g 64, b 32, a 128.
                const ShellColour colour{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                         static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)};
                d.crosshairColour = colour;
                if (shell.HasHud())
                    for (int e = 91; e <= 94; ++e) shell.SetElementColour(e, colour.r, colour.g, colour.b, colour.a);
                break;
            }
            case 8: d.credits = static_cast<std::int32_t>(it.ReadU32()); break;
            default: break;
        }
    }
}
