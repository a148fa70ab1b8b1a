/*
 * Registers every level-object class in one pass and reports whether all of them have enough room.
 * RegisterLevelObjectClasses passes its type list to RegisterAll, which calls RegisterOne for each
 * type; that in turn uses the registration template and logs a class that falls short.
 * Registration has to come before the level data that creates these objects by class name.
 */
#include "levelobjects/trigger/level_object_catalogue.h"

#include "core/host_log.h"
#include "levelobjects/mission/add_task_trigger.h"
#include "levelobjects/scenery/animated_bg_trigger.h"
#include "levelobjects/level/anim_pack_trigger.h"
#include "levelobjects/level/canim_bank_info.h"
#include "levelobjects/level/canim_pack_selector.h"
#include "levelobjects/spawning/ccess_pool_trigger.h"
#include "levelobjects/sound/cglobal_sounds.h"
#include "levelobjects/zones/confined_area_trigger.h"
#include "levelobjects/level/cpool_sizes.h"
#include "levelobjects/trigger/custom_trigger.h"
#include "levelobjects/level/cshell_behavior_class.h"
#include "levelobjects/level/cshell_level_behavior_class.h"
#include "levelobjects/sound/csound_bank_selector.h"
#include "levelobjects/mission/end_level_trigger.h"
#include "levelobjects/spawning/gimp_trigger.h"
#include "levelobjects/zones/ladder_trigger.h"
#include "levelobjects/level/level_clump_bank_param_trigger.h"
#include "levelobjects/level/level_info.h"
#include "levelobjects/trigger/level_object_create.h"
#include "levelobjects/mission/level_script_trigger.h"
#include "levelobjects/trigger/pas_trigger.h"
#include "levelobjects/spawning/cpickup_behavior.h"
#include "levelobjects/spawning/cpickup_selector.h"
#include "levelobjects/spawning/pickup_trigger.h"
#include "levelobjects/paths/path_node.h"
#include "levelobjects/particles/dravo_particle.h"
#include "levelobjects/particles/particle_editor.h"
#include "levelobjects/particles/particle_trigger.h"
#include "levelobjects/sound/play_sound_trigger.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/level/ps2_pad_map.h"
#include "levelobjects/zones/pulse_zone_trigger.h"
#include "levelobjects/level/render_trigger.h"
#include "levelobjects/trigger/scene_trigger.h"
#include "levelobjects/level/section_info.h"
#include "levelobjects/level/section_trigger.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "levelobjects/sound/sound_bank_trigger.h"
#include "levelobjects/level/starting_sections.h"
#include "levelobjects/streaming/stop_sound_stream_trigger.h"
#include "levelobjects/streaming/stream_clump_trigger.h"
#include "levelobjects/streaming/stream_trigger.h"
#include "levelobjects/streaming/stream_volume.h"
#include "levelobjects/paths/spline_path.h"
#include "levelobjects/trigger/trigger.h"
#include "levelobjects/spawning/vehicle_enter_exit_trigger.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "levelobjects/scenery/shrimp_trigger.h"
#include "levelobjects/scenery/simple_mechanic_trigger.h"
#include "levelobjects/scenery/destructable_object_trigger.h"
#include "levelobjects/spawning/dog_trigger.h"
#include "levelobjects/scenery/fog_trigger.h"
#include "levelobjects/spawning/gimp_vehicle_trigger.h"
#include "levelobjects/scenery/mesh_swap_destructable_object_trigger.h"
#include "levelobjects/scenery/world_light.h"

namespace {

// Fails when the registry's entry for this name is missing or smaller than T needs, as happens
// when another class took the name first. The needed size is the larger of console and host size,
// rounded up to 64: a console size of 256 and a host size of 300 need 320 bytes.
template <class T>
bool RegisterOne() {
    if (RegisterLevelObjectClass<T>()) return true;
    HostLog("level objects: %s is registered with less room than its %u bytes\n", T::kClassName,
            static_cast<unsigned>(LevelObjectSize<T>()));
    return false;
}

// The comma fold runs the registrations from left to right, in the order of the type list.
template <class... T>
bool RegisterAll() {
    // In the fold below RegisterOne stands to the left of "&& ok", so it still runs after an
    // earlier failure. Swapping the two would skip the remaining classes and log just the first
    // one that falls short.
    bool ok = true;
    ((ok = RegisterOne<T>() && ok), ...);
    return ok;
}

}  // namespace

bool RegisterLevelObjectClasses() {
    // A class added here needs its own kClassName and kConsoleSize, a default constructor and
    // CBehavior as a base, because the creation template builds it in place from those alone. A
    // class left out of the list is not registered by this call, and its type parameter order here
    // sets only the order of registration.
    const bool ok = RegisterAll<Trigger, SplinePath, SectionInfo, StartingSections, LevelInfo, CPoolSizes, PS2PadMap, PathNode,
                                SectionTrigger, StreamClumpTrigger, LevelClumpBankParamTrigger, CSoundBankSelector,
                                CGlobalSounds, CAnimBankInfo, CAnimPackSelector, SoundBankTrigger, PlaySoundTrigger, StreamTrigger, StreamVolume,
                                StopSoundStreamTrigger, CShellBehaviorClass, CShellLevelBehaviorClass, PlayerTrigger,
                                CCESSPoolTrigger, SoldierTrigger, CPickupSelector, CPickupBehavior, PickupTrigger,
                                ParticleTrigger, ParticleEditor, DravoParticle, RenderTrigger, AddTaskTrigger,
                                LevelScriptTrigger, CustomTrigger, ConfinedAreaTrigger, EndLevelTrigger, SceneTrigger,
                                PASTrigger, LadderTrigger, VehicleTrigger, FlakTrigger, VehicleEnterExitTrigger,
                                AnimatedBGTrigger, AnimPackTrigger, SimpleMechanicTrigger, ShrimpTrigger,
                                WorldLight, FogTrigger, DestructableObjectTrigger,
                                MeshSwapDestructableObjectTrigger, DogTrigger, PulseZoneTrigger, GimpTrigger,
                                GimpVehicleTrigger>();
    return ok;
}
