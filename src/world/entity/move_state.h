#pragma once
// The movement and contact record inside every entity. Vectors are in the
// entity's local frame (its root frame's axes), distances in world units,
// times in frames, angles in degrees.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

struct MoveState {
    RwV3d m_acceleration;  // this frame's; cleared after each move
    RwV3d m_prevAcceleration;
    RwV3d m_velocity;
    RwV3d m_angularAcceleration;  // this frame's; cleared after each move
    RwV3d m_angularVelocity;
    RwV3d m_prevAngularAcceleration;
    // Added to the vertical acceleration each frame; in limited mode also
    // the deceleration that friction scales.
    float m_gravity;
    RwV3d m_damping;  // ordinary mode: acceleration += damping x velocity
    RwV3d m_friction;  // limited mode, per axis
    RwV3d m_maxSpeed;  // limited mode, per axis
    std::int32_t m_limited;
    RwV3d m_angularDamping;
    // World position after the last world-collision step that found ground
    // or contact, and that step's step flag.
    RwV3d m_contactPosition;
    std::int32_t m_hasContactPosition;
    std::int32_t m_contactStep;
    RwV3d m_extraDisplacement;  // to add in this move; cleared after it
    RwV3d m_extraRotation;  // to add in this move; cleared after it
    RwV3d m_lastDisplacement;
    RwV3d m_lastRotation;
};

// Zeroed, gravity -5.
inline MoveState MoveStateReset() {
    MoveState m{};
    m.m_gravity = -5.0f;
    return m;
}
