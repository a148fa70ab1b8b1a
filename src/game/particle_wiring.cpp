#include "game/particle_wiring.h"

#include "framework/framework_hooks.h"
#include "render/particle_definitions.h"

void InstallParticleWiring() {
    FrameworkHooks framework = GetFrameworkHooks();
    framework.readParticleDefinitions = [](const std::uint8_t* bytes, std::uint32_t size) {
        ReadParticleDefinitions(bytes, size);
    };
    framework.readParticleTexDictionary = ReadParticleTexDictionary;
    framework.reportOwedParticleLoadPart = ReportOwedParticleLoadPart;
    SetFrameworkHooks(framework);
}
