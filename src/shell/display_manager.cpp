#include "shell/display_manager.h"

DisplayManager& DisplayManager::Get() {
    static DisplayManager manager;
    return manager;
}

void DisplayManager::Init(int flags, RwCamera* camera) {
    m_flags = flags;
    m_camera = camera;
    m_loadingBar = 0;
}

void DisplayManager::LevelStart() {}

void DisplayManager::LevelEnd() {
    m_flags &= ~3;
    m_camera = nullptr;
}

void DisplayManager::Update(float) {}
void DisplayManager::LoadHudTextures() {}
void DisplayManager::ShowLoadScreen() {}
void DisplayManager::Hook() {}

void DisplayManager::LoadingStep(int stepKind) {
    if (stepKind < 1 || stepKind > 20) return;
    m_loadingBar += 0.05f;
    if (m_loadingBar > 1.0f) m_loadingBar = 1.0f;
}

void DisplayManager::ShowLoadingBanner() {}
