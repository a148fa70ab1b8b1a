#include "animwriter/face_anims.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace animwriter {

namespace {

constexpr std::uint16_t kEndEvent = 1;

struct Move {
    float x = 0, y = 0, z = 0;
};

// The face at a moment: the head's move, the jaw's drop and the brows'
// rise, each from its rest.
struct FaceKey {
    float seconds;
    Move head;
    float jawDrop = 0;
    float browRise = 0;
};

std::int16_t Ticks60(float seconds) { return static_cast<std::int16_t>(std::lround(seconds * 60.0f)); }

TranslationKey Moved(int node, std::int16_t tick, const Move& by) {
    TranslationKey k = FaceRestKey(node, tick);
    k.x += by.x;
    k.y += by.y;
    k.z += by.z;
    return k;
}

Clip FaceClip(const char* name, float seconds, const std::vector<FaceKey>& keys, bool reportsEnd) {
    Clip c;
    c.name = name;
    c.duration = seconds;
    c.keys.nodeCount = kFaceNodes;
    TranslationTrack head{kFaceHeadNode, {}}, jaw{kFaceJawNode, {}}, brow{kFaceBrowNode, {}};
    for (const FaceKey& k : keys) {
        const std::int16_t tick = Ticks60(k.seconds);
        head.keys.push_back(Moved(kFaceHeadNode, tick, k.head));
        jaw.keys.push_back(Moved(kFaceJawNode, tick, Move{0, -k.jawDrop, 0}));
        brow.keys.push_back(Moved(kFaceBrowNode, tick, Move{0, k.browRise, 0}));
    }
    c.keys.translations = {head, jaw, brow};
    if (reportsEnd) {
        Event done;
        done.id = kEndEvent;
        // Event ticks are 1/120 second: one before the last frame.
        done.tick = static_cast<std::int16_t>(std::max(0L, std::lround(seconds * 120.0f) - 1));
        c.events.push_back(done);
    }
    return c;
}

// The mask the face rests on: a blink, a few words' worth of mouth and a
// lifted brow, then still.
Clip IdleMask() {
    return FaceClip(kIdleFaceClip, kIdleFaceSeconds,
                    {{0.0f, {}, 0, 0},
                     {0.9f, {}, 0, 0},
                     {1.0f, {}, 0, -1.2f},
                     {1.15f, {}, 0, 0},
                     {1.6f, {}, 0, 0},
                     {1.8f, {}, 0.8f, 0},
                     {2.0f, {}, 0.2f, 0},
                     {2.2f, {}, 0.9f, 0},
                     {2.5f, {}, 0, 0},
                     {3.2f, {}, 0, 0.6f},
                     {3.6f, {}, 0, 0},
                     {kIdleFaceSeconds, {}, 0, 0}},
                    false);
}

// A pain face: the head flinches, the mouth opens and the brows go up (or
// knit), held a moment, then back to rest.
Clip HitFace(const char* name, Move flinch, float jaw, float brow) {
    const Move held{flinch.x * 0.7f, flinch.y * 0.7f, flinch.z * 0.7f};
    return FaceClip(name, kHitFaceSeconds,
                    {{0.0f, {}, 0, 0},
                     {0.1f, flinch, jaw, brow},
                     {0.45f, held, jaw * 0.7f, brow * 0.7f},
                     {kHitFaceSeconds, {}, 0, 0}},
                    true);
}

// A death face: a last gasp, then the jaw hangs, the brows fall over the
// eyes and the head sags, and it stays so.
Clip DeathFace(const char* name, Move sag) {
    return FaceClip(name, kDeathFaceSeconds,
                    {{0.0f, {}, 0, 0},
                     {0.15f, {}, kFaceDeathJawDrop + 0.5f, kFaceBrowRaise},
                     {kDeathFaceSeconds, sag, kFaceDeathJawDrop, -kFaceDeathBrowDrop}},
                    false);
}

}  // namespace

TranslationKey FaceRestKey(int node, std::int16_t tick) {
    TranslationKey k;
    k.tick = tick;
    if (node == kFaceHeadNode) {
        k.x = -kFaceReferenceHead[0];
        k.y = -kFaceReferenceHead[1];
        k.z = -kFaceReferenceHead[2];
    } else if (node == kFaceJawNode) {
        k.x = kFaceReferenceHead[0] - kFaceReferenceJaw[0];
        k.y = kFaceReferenceHead[1] - kFaceReferenceJaw[1];
        k.z = kFaceReferenceHead[2] - kFaceReferenceJaw[2];
    }
    return k;
}

std::vector<Clip> FaceClips() {
    std::vector<Clip> clips{IdleMask()};
    clips.push_back(HitFace(kHitFaceClips[0], {0, 0.5f, -1.5f}, kFaceJawDrop, kFaceBrowRaise));
    clips.push_back(HitFace(kHitFaceClips[1], {-1.5f, 0, -0.5f}, kFaceJawDrop + 0.5f, kFaceBrowRaise * 0.7f));
    clips.push_back(HitFace(kHitFaceClips[2], {1.5f, 0, -0.5f}, kFaceJawDrop * 0.8f, -1.0f));
    clips.push_back(HitFace(kHitFaceClips[3], {0, -1.0f, -1.0f}, kFaceJawDrop + 0.5f, kFaceBrowRaise + 0.5f));
    clips.push_back(HitFace(kHitFaceClips[4], {0, 0.5f, -2.0f}, kFaceJawDrop * 0.8f, -kFaceBrowRaise));
    clips.push_back(DeathFace(kDeathFaceClips[0], {0, -1.5f, 0.5f}));
    clips.push_back(DeathFace(kDeathFaceClips[1], {-1.5f, -1.0f, 0}));
    clips.push_back(DeathFace(kDeathFaceClips[2], {1.5f, -1.0f, 0}));
    clips.push_back(DeathFace(kDeathFaceClips[3], {0, -2.0f, -1.0f}));
    return clips;
}

void AddFaceClips(Bank& bank) {
    for (Clip& c : FaceClips()) bank.entries.push_back(Entry{std::move(c), 0});
}

}  // namespace animwriter
