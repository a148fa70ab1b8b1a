/*
 * Turns triggered presets into a small rotation of the camera matrix. Trigger picks a preset,
 * checks priority and interval, then has Start load the noise generators and sends a vibration to
 * g_controllerInput. Update counts the running channels down once per frame, sums their noise into
 * one rotation vector and applies it to the matrix. Main and background presets share the
 * generators of m_main, so a background preset is heard only while no main one runs, whereas the
 * impact channel adds on top. Trigger times live in the preset table itself, not in the shaker.
 */
#include "input/camera_shaker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/math_routines.h"
#include "input/controller_input.h"
#include "input/input_services.h"

// The one shaker, used by name by the camera, the weapons and the projectiles.
CameraShaker g_cameraShaker;

namespace {

// Far enough in the past that the first trigger passes every minimum interval in the table.
constexpr float kNeverTriggered = -9999.9f;
constexpr float kFrameSeconds = 16.666666f / 1000.0f;
constexpr float kFadeSeconds = 0.1f;
constexpr float kNearestShakeDistance = 200.0f;
constexpr int kShakeOctaves = 2;
constexpr int kVibrationPort = 0;
constexpr float kMotorMax = 255.0f;

// A vibration level or time in the controller's units, capped so that no
// strength or duration a caller passes overflows the conversion.
int MotorUnits(float value, float lowest) {
    // The test is negated because each comparison with NaN is false, so NaN lands here and never
    // reaches the integer cast.
    if (!(value > lowest)) return static_cast<int>(lowest);  // NaN included
    return static_cast<int>(std::min(value, kMotorMax));
}

// The fixed preset table, found by id by any caller; the shaker's Reset clears its trigger times.
ShakePreset g_presets[] = {
    {0, eShakeMain, 0.0f, 0.0f, 0.0f, 1.0f, 0, 0.0f, kNeverTriggered},
    {1, eShakeBackground, 1.0f, 0.09f, 0.05f, 1.0f, 0, 0.0f, kNeverTriggered},
    {2, eShakeMain, 0.07f, 40.2f, 0.1f, 1.0f, 80, 0.05f, kNeverTriggered},
    {3, eShakeMain, 0.15f, 40.2f, 0.02f, 1.0f, 80, 0.05f, kNeverTriggered},
    {4, eShakeImpact, 0.2f, 1.0f, 0.1f, 1.0f, 100, 0.0f, kNeverTriggered},
    {5, eShakeImpact, 0.6f, 0.2f, 0.3f, 1.0f, 80, 0.0f, kNeverTriggered},
    {6, eShakeImpact, 0.6f, 4.6f, 0.35f, 1.0f, 40, 0.0f, kNeverTriggered},
    {7, eShakeImpact, 0.75f, 5.2f, 0.5f, 0.8f, 80, 0.0f, kNeverTriggered},
    {8, eShakeImpact, 0.75f, 5.2f, 0.63f, 0.8f, 120, 0.0f, kNeverTriggered},
    {9, eShakeMain, 0.8f, 40.0f, 0.07f, 1.0f, 127, 0.0f, kNeverTriggered},
    {10, eShakeMain, 999.9f, 12.0f, 0.02f, 1.0f, 127, 0.0f, kNeverTriggered},
    {-1, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f},
};

}  // namespace

ShakePreset* CameraShakeFindPreset(int id) {
    // Rejects -1 as well, so the end marker of the table cannot be returned as a preset.
    if (id < 0) return nullptr;
    for (ShakePreset* p = g_presets; p->id != -1; ++p) {
        if (p->id == id) return p;
    }
    return nullptr;
}

CameraShaker::CameraShaker()
    : m_distanceFactor(0.0f),
      m_lastFrame(-1),
      m_mainRate(0.0f),
      m_impactRate(0.0f),
      m_impact{},
      m_main{},
      m_backgroundId(0),
      m_backgroundStrength(0.0f),
      m_output{},
      m_step(0.0f),
      m_stepTaken(false) {}

// Clearing the three ids is what silences the shaker, since Update returns early when all are 0.
// The noise generators keep their old contents until the next Start.
void CameraShaker::Reset() {
    m_impact.presetId = 0;
    m_impact.timeLeft = 0.0f;
    m_impact.strength = 0.0f;
    m_main.presetId = 0;
    m_main.timeLeft = 0.0f;
    m_main.strength = 0.0f;
    m_backgroundId = 0;
    m_backgroundStrength = 0.0f;
    for (ShakePreset* p = g_presets; p->id != -1; ++p) p->lastTrigger = kNeverTriggered;
}

void CameraShaker::Start(int id, float duration) {
    const ShakePreset* preset = CameraShakeFindPreset(id);
    if (!preset) return;
    // A background preset also lands on m_main. Its duration is stored there too, but Update does
    // not count it down while m_main.presetId is 0.
    Channel& channel = preset->channel == eShakeImpact ? m_impact : m_main;
    for (NoiseGenerator& g : channel.noise) {
        // Each axis gets its own random phase, so x and y do not move in step.
        g.phase = static_cast<float>(std::rand() % kNoisePhaseRange);
        g.octaves = kShakeOctaves;
        g.frequency = preset->frequency;
        g.amplitude = preset->amplitude;
    }
    channel.timeLeft = duration != 0.0f ? duration : preset->duration;
}

void CameraShaker::Trigger(int id, const RwV3d* position, float strength, float duration) {
    ShakePreset* preset = CameraShakeFindPreset(id);
    if (!preset) return;
    const int running = preset->channel == eShakeImpact ? m_impact.presetId : m_main.presetId;
    // A higher id wins and an equal one restarts the shake. A background preset is compared with
    // the main channel's id: preset 1 is refused while preset 2 runs, which keeps it from
    // overwriting the generators in use.
    if (preset->id < running) return;

    const float now = InputGameTime() * kFrameSeconds;
    if (now - preset->lastTrigger < preset->minInterval) return;
    // Recorded only after both checks, so a refused trigger does not push back the next permitted
    // one.
    preset->lastTrigger = now;

    // Must precede the switch, because the vibration times below are computed from the timeLeft
    // that Start sets.
    Start(preset->id, duration);

    switch (preset->channel) {
        case eShakeMain:
            m_main.presetId = preset->id;
            m_main.strength = strength;
            m_mainRate = 0.0f;
            if (preset->vibration) {
                g_controllerInput.SetVibration(kVibrationPort, 0, preset->vibration,
                                               MotorUnits(m_main.timeLeft * 4.0f, -kMotorMax));
            }
            break;
        case eShakeBackground:
            m_backgroundId = preset->id;
            m_backgroundStrength = strength;
            m_mainRate = 0.0f;
            break;
        case eShakeImpact: {
            // Stays in force when there is no position or no camera, giving the strongest factor,
            // 100 / 200 = 0.5.
            float distance = kNearestShakeDistance;
            RwV3d camera{};
            if (position && InputCameraPosition(&camera)) {
                distance = std::sqrt(DistanceSquared(&camera, position)) * preset->distanceScale;
                distance = std::max(distance, kNearestShakeDistance);
            }
            m_distanceFactor = 100.0f / distance;
            m_impact.presetId = preset->id;
            m_impact.strength = strength;
            m_impactRate = 0.0f;
            if (preset->vibration) {
                // With strength 1, preset 7 at distance 1000 gives 1000 * 0.8 = 800, a factor of
                // 0.125 and a level of 0.125 * 80 * 10 = 100. At the nearest distance the product
                // is 400 and is capped to 255.
                const int level =
                    MotorUnits(strength * m_distanceFactor * static_cast<float>(preset->vibration) * 10.0f, 0.0f);
                // Short impacts would truncate to no time at all: 0.2 seconds * 4 is 0.8, which
                // becomes 0 and is raised to 1.
                const int time = std::max(1, MotorUnits(m_impact.timeLeft * 4.0f, -kMotorMax));
                g_controllerInput.AddVibration(kVibrationPort, 0, level, time);
            }
            break;
        }
        default:
            break;
    }
}

float CameraShaker::FadedStrength(const Channel& channel) {
    // With 0.05 seconds left the strength is halved, and it reaches zero as the time does.
    if (channel.timeLeft < kFadeSeconds) return channel.strength * (channel.timeLeft / kFadeSeconds);
    return channel.strength;
}

bool CameraShaker::Advance(Channel* channel, float rate) {
    channel->strength += rate * m_step;
    channel->timeLeft -= m_step;
    return channel->timeLeft <= 0.0f;
}

void CameraShaker::Update(RwMatrix* matrix) {
    if (InputGamePaused()) return;
    if (m_main.presetId == 0 && m_impact.presetId == 0 && m_backgroundId == 0) return;

    // The step of the first update stands for every later one.
    if (!m_stepTaken) {
        m_step = InputFrameTime() * kFrameSeconds;
        m_stepTaken = true;
    }

    // The timers move only when the frame count changes, so a second call in the same frame
    // rotates the matrix again without shortening the shake.
    if (m_lastFrame != InputFrameCount()) {
        m_lastFrame = InputFrameCount();
        if (m_main.presetId != 0 && Advance(&m_main, m_mainRate)) {
            const ShakePreset* ended = CameraShakeFindPreset(m_main.presetId);
            if (ended && ended->vibration) g_controllerInput.SetVibration(kVibrationPort, 0, 0, 1);
            // Preset 0 has zero amplitude, so this silences the shared generators. It has to come
            // before the background preset is loaded back into them.
            Start(0, 0.0f);
            m_main.presetId = 0;
            if (m_backgroundId != 0) Start(m_backgroundId, 0.0f);
        }
        if (m_impact.presetId != 0 && Advance(&m_impact, m_impactRate)) {
            m_impact.presetId = 0;
            m_impact.timeLeft = 0.0f;
        }
    }

    RwV3d r{0.0f, 0.0f, 0.0f};
    if (m_main.presetId != 0) {
        const float s = FadedStrength(m_main);
        r.x += NoiseFractal(&m_main.noise[0]) * s;
        r.y += NoiseFractal(&m_main.noise[1]) * s;
    } else if (m_backgroundId != 0) {
        r.x += NoiseFractal(&m_main.noise[0]) * m_backgroundStrength;
        r.y += NoiseFractal(&m_main.noise[1]) * m_backgroundStrength;
    }
    if (m_impact.presetId != 0) {
        // The remaining time is a factor too, so an impact weakens over its whole life: at
        // strength 1 and factor 0.5 it starts at 0.375 with 0.75 seconds left and is at 0.1875
        // halfway.
        const float s = FadedStrength(m_impact) * m_impact.timeLeft * m_distanceFactor;
        r.x += NoiseFractal(&m_impact.noise[0]) * s;
        r.y += NoiseFractal(&m_impact.noise[1]) * s;
    }

    Quat shake{};
    QuatFromAxisAngle(&r, &shake);
    Quat camera{};
    QuatFromMatrix(&camera, matrix);
    Quat rotated{};
    QuatMultiply(&rotated, &shake, &camera);
    m_output.flags = matrix->flags;
    MatrixFromQuat(&m_output, &rotated);
    // A quaternion holds rotation only, so the position is carried over separately. Building the
    // result in m_output leaves the source matrix readable until the final copy.
    m_output.pos = matrix->pos;
    *matrix = m_output;
}
