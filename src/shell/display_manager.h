#pragma once
// The display manager: HUD, console text, loading bar and load screens.
// (Placeholder: keeps its mode and loading bar; draws nothing yet.)

struct RwCamera;

class DisplayManager {
public:
    static DisplayManager& Get();
    void Init(int flags, RwCamera* camera);
    void LevelStart();
    void LevelEnd();
    void Update(float frameTime);
    void LoadHudTextures();
    void ShowLoadScreen();
    void Hook();
    void LoadingStep(int stepKind);
    static void ShowLoadingBanner();

    int flags() const { return m_flags; }
    float loadingBar() const { return m_loadingBar; }

private:
    int m_flags = 0;
    RwCamera* m_camera = nullptr;
    float m_loadingBar = 0;
};
