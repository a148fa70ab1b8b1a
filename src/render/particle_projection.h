#pragma once
// The sprite particles' own projection: the view, projection and guard-band
// clip matrices their vector-unit program uses, computed once per sprite
// drawing pass, and the small 4x4 helpers they are built with. Matrices are
// four rows of four; a point is the row (x, y, z, 1) times the matrix.

struct RwCamera;
struct RwV3d;

struct ParticleMatrix4 {
    float m[4][4];
};

// GS drawing coordinates of the screen window (its centre is 2048, 2048),
// the guard band and the GS depth of the near and far planes.
constexpr float kParticleScreenX0 = 1792.0f;
constexpr float kParticleScreenX1 = 2303.0f;
constexpr float kParticleScreenY0 = 1824.0f;
constexpr float kParticleScreenY1 = 2271.0f;
constexpr float kParticleGuardBand0 = 256.0f;
constexpr float kParticleGuardBand1 = 3839.0f;
constexpr float kParticleNearDepth = 1048575.0f;
constexpr float kParticleFarDepth = 1048575.0f + (0.5f - 1048575.0f) * 0.9999f;
constexpr float kParticleFieldOfView = 70.0f;
constexpr float kParticleOffsetFieldOfView = 35.0f;
constexpr float kParticleAspect = 0.7f;
constexpr float kParticleWideScreen = 0.7518797f;

struct ParticleProjection {
    ParticleMatrix4 view;         // world to camera (x right, y down, z ahead)
    ParticleMatrix4 inverseView;  // camera to world
    ParticleMatrix4 projection;   // camera to GS window coordinates and depth
    ParticleMatrix4 clip;         // camera to the guard-band cube [-1, 1]^3
    ParticleMatrix4 screenClip;   // camera to the screen window's cube
    ParticleMatrix4 fullClip;     // camera to the full GS range's cube
    float fieldOfView;            // degrees
    float nearPlane;
    float farPlane;
};

// Of the last SetupParticleProjection.
const ParticleProjection& CurrentParticleProjection();

ParticleMatrix4 IdentityMatrix4();
ParticleMatrix4 MultiplyMatrix4(const ParticleMatrix4& a, const ParticleMatrix4& b);  // a then b
ParticleMatrix4 MultiplyMatrixChain(const ParticleMatrix4& a, const ParticleMatrix4& b, const ParticleMatrix4& c,
                                    const ParticleMatrix4& d);
// (x, y, z, w) times the matrix.
void TransformPoint4(const ParticleMatrix4& m, const float in[4], float out[4]);

// Gauss-Jordan with partial pivoting; the determinant (0 for a singular
// matrix, whose result is then the partly reduced right half).
float InvertMatrix4(const ParticleMatrix4& source, ParticleMatrix4* destination);

// scale and offset mapping [a, b] onto [c, d].
void LinearMapCoefficients(float a, float b, float c, float d, float* scale, float* offset);
ParticleMatrix4 ViewportMatrix(float x0, float x1, float y0, float y1);
ParticleMatrix4 DepthMapMatrix(float a, float b, float c, float d);
// z and w trade places: after the divide, what maps depth sees is 1 / z.
ParticleMatrix4 PerspectiveTemplateMatrix();
ParticleMatrix4 ProjectionScaleMatrix(float fieldOfView, float aspect, bool wideScreen);
// The box [x0, x1] x [y0, y1] x [z0, z1] onto [-1, 1]^3, after `m`.
ParticleMatrix4 RangeToUnitCubeMatrix(const ParticleMatrix4& m, float x0, float x1, float y0, float y1, float z0,
                                      float z1);

// The view matrix from the camera's position, at and up vectors (y is the
// negated up: down the screen), and its inverse.
void SetupParticleViewMatrix(const RwV3d& position, const RwV3d& at, const RwV3d& up);
// Everything for one drawing pass with the camera.
void SetupParticleProjection(RwCamera* camera);
// The field of view it uses: 70 degrees, or the local player's own.
float ParticleFieldOfView();
