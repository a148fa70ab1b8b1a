#pragma once
// The host's starting view: until something else moves the level camera
// (a player), the renderer places it here at its start and at every frame.
// Yaw turns about world y (0 looks along +z, 90 along +x), pitch raises the
// view, both in degrees.

struct RwCamera;

struct HostView {
    float x = 0, y = 0, z = 0;
    float yaw = 0, pitch = 0;
};

// None clears the view.
void SetHostView(const HostView* view);
bool HostViewActive();
// The camera frame's modelling matrix for the view, unless the camera was
// moved since the last placement, which ends the host view.
void ApplyHostView(RwCamera* camera);
