/*
 * Builds the twin gun's bank of three clips: fire, alternate fire and rest. Both fire clips come
 * from FireClip and differ in name, the recoil node they move, the sign of its height and the two
 * attach points that flash. The clips use translation keys only.
 */
#include "animwriter/twin_gun_anims.h"

#include "animwriter/model_container_writer.h"

#include <algorithm>
#include <cmath>

namespace animwriter {

namespace {

constexpr std::uint16_t kEndEvent = 1;
constexpr std::uint16_t kParticleEvent = 1302;

// A flash at the point that follows it as the barrels turn.
Event Flash(std::uint32_t tag, std::uint32_t particle) {
    Event e;
    e.id = kParticleEvent;
    e.tick = 0;
    e.data[0] = tag;
    e.data[1] = 1;
    e.data[3] = particle;
    return e;
}

Clip FireClip(const char* name, int node, float y, const char (&a)[5], const char (&b)[5], float seconds,
              std::uint32_t particle) {
    Clip c;
    c.name = name;
    c.duration = seconds;
    c.keys.nodeCount = kTwinGunNodes;
    // Key times are 1/60 second: 0.5 seconds ends at tick 30 with the middle at 15. An odd end
    // rounds the middle down, 15 giving 7.
    const auto end = static_cast<std::int16_t>(std::lround(seconds * 60.0f));
    const auto mid = static_cast<std::int16_t>(end / 2);
    TranslationTrack t;
    t.node = node;
    // The node starts a full kick back along z, has half of it left at the middle and ends at its
    // rest position, so the clip can be followed by the rest without a jump.
    t.keys = {TranslationKey{0, y, kTwinGunRecoilZ - kTwinGunKick, 0},
              TranslationKey{0, y, kTwinGunRecoilZ - kTwinGunKick * 0.5f, mid},
              TranslationKey{0, y, kTwinGunRecoilZ, end}};
    c.keys.translations.push_back(t);
    // Both flashes are at tick 0 and go in before the end event, which keeps the list in time
    // order.
    c.events.push_back(Flash(AttachTag(a), particle));
    c.events.push_back(Flash(AttachTag(b), particle));
    Event done;
    done.id = kEndEvent;
    // Event ticks are 1/120 second: one tick before the last frame.
    done.tick = static_cast<std::int16_t>(std::max(0L, std::lround(seconds * 120.0f) - 1));
    c.events.push_back(done);
    return c;
}

}  // namespace

Bank TwinGunBank(const TwinGunClipNames& names, float fireSeconds, std::uint32_t flashParticle) {
    Bank bank;
    bank.entries.push_back(Entry{FireClip(names.fire, kTwinGunLowerRecoilNode, -kTwinGunRecoilY, "FR03", "FR04",
                                          fireSeconds, flashParticle),
                                 0});
    bank.entries.push_back(Entry{FireClip(names.altFire, kTwinGunUpperRecoilNode, kTwinGunRecoilY, "FR01", "FR02",
                                          fireSeconds, flashParticle),
                                 0});
    // The rest: every node where the model puts it, for a second.
    Clip rest;
    rest.name = names.rest;
    rest.duration = 1.0f;
    rest.keys.nodeCount = kTwinGunNodes;
    TranslationTrack still;
    still.node = kTwinGunUpperRecoilNode;
    // A single key holds the node still, at the place where the alternate fire clip ends.
    still.keys = {TranslationKey{0, kTwinGunRecoilY, kTwinGunRecoilZ, 0}};
    rest.keys.translations.push_back(still);
    bank.entries.push_back(Entry{rest, 0});
    return bank;
}

}  // namespace animwriter
