/*
 * Creates, replaces, places and updates one engine light from attribute packets. HandleAttributes
 * stores the settings in fields, and ApplySettings copies them all to the light, so values read
 * before a light exists are used once it is made. A change of type releases the old light and goes
 * through CreateLight, which places the new one from the same packet and adds it to the level's
 * lights.
 */
#include "levelobjects/scenery/world_light.h"

#include "core/host_log.h"
#include "framework/attribute_packet.h"
#include "framework/level_lights.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rw_frame.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

WorldLight::~WorldLight() { m_light.Release(); }

std::int32_t WorldLight::LightTypeOf(std::int32_t data) {
    switch (data) {
    case 3: return rpLIGHTPOINT;
    case 4: return rpLIGHTSPOT;
    case 5: return rpLIGHTSPOTSOFT;
    default: return data;  // 0, 1 and 2 are the engine's own numbers
    }
}

void WorldLight::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // An existing light is moved before its attributes are read. A light made further down is
    // placed by CreateLight instead.
    if (m_light.Get()) HandleSystemCommands(packet);
    bool changed = false;
    bool made = false;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        // The read below takes four bytes before the id is looked at, so shorter payloads are
        // passed over.
        if (it.PayloadSize() < 4) continue;
        const auto data = static_cast<std::int32_t>(it.ReadU32());
        switch (it.Id()) {
        case eAttrType: {
            const std::int32_t type = LightTypeOf(data);
            if (type == m_lightType) break;
            m_lightType = type;
            // The old light goes first, so type 0 simply leaves the trigger without one.
            m_light.Release();
            if (type != 0) made = CreateLight(packet);
            break;
        }
        // Degrees become radians: 45 gives about 0.7854, the field's default.
        case eAttrConeAngle: m_coneAngle = it.ReadFloat() * kRadiansPerDegree, changed = true; break;
        case eAttrRadius: m_radius = it.ReadFloat(), changed = true; break;
        case eAttrFlags:
            // Data above 2 names no flags and leaves them.
            if (data == 0) m_lightFlags = rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD;
            else if (data == 1 || data == 2) m_lightFlags = data;
            changed = true;
            break;
        case eAttrColour: m_colour = static_cast<std::uint32_t>(data), changed = true; break;
        default: break;
        }
    }
    // Applied after the loop, so settings that follow the type attribute in the packet still reach
    // the new light.
    if (changed) ApplySettings();
    if (made)
        HostLog("world light: a light of type %d, colour %08x\n", m_lightType, m_colour);
}

bool WorldLight::CreateLight(const AttributePacket& packet) {
    RpLight* light = RpLightCreate(m_lightType);
    if (!light) return false;  // later settings wait for a light
    if (!LightGameData(light)) {
        // Without the engine's light data it could not be tracked or listed.
        HostLog("world light: lights carry no game data in this engine; no light is made\n");
        // The light is not yet held by m_light, so it has to be destroyed by hand here.
        RpLightDestroy(light);
        return false;
    }
    m_light.Set(light);
    RwFrame* frame = RwFrameCreate();
    if (frame) {
        RwFrameSetIdentity(frame);
        RpLightSetFrame(light, frame);
    }
    // The packet that makes the light also places it.
    HandleSystemCommands(packet);
    // Uses the settings read so far and the defaults for the rest, so the light is set up before
    // it joins the level's list.
    ApplySettings();
    LevelLightAdd(light);
    return true;
}

void WorldLight::HandleSystemCommands(const AttributePacket& packet) {
    RpLight* light = m_light.Get();
    RwFrame* frame = light ? RpLightGetFrame(light) : nullptr;
    // Covers both a missing light and one whose frame could not be created.
    if (!frame) return;
    for (AttributeIterator it(packet, kSystemCommandsSection); !it.AtEnd(); it.Next())
        if (it.Id() == kAttrPlacementMatrix) SetFrameMatrixFromAttribute(frame, it);
}

void WorldLight::ApplySettings() {
    if (RpLight* light = m_light.Get()) {
        // The colour word holds alpha, red, green and blue from the top byte down: 0xFF804020
        // gives red 0.502, green 0.251, blue 0.125 and alpha 1.
        const RwRGBAReal colour{static_cast<float>((m_colour >> 16) & 0xFF) / 255.0f,
                                static_cast<float>((m_colour >> 8) & 0xFF) / 255.0f,
                                static_cast<float>(m_colour & 0xFF) / 255.0f,
                                static_cast<float>(m_colour >> 24) / 255.0f};
        RpLightSetColor(light, &colour);
        if (RpLightGetType(light) == rpLIGHTAMBIENT) SetLevelAmbientColour(colour);
        RpLightSetRadius(light, m_radius);
        RpLightSetConeAngle(light, m_coneAngle);
        RpLightSetFlags(light, static_cast<RwUInt32>(m_lightFlags));
    }
    // Called for its effect on the level's lighting, as the result is not used; it runs even when
    // there is no light.
    GetLevelLightInfo();
}
