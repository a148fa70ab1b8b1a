/*
 * Registers the level object classes by type, from one list of template arguments.
 * RegisterLevelObjectClasses passes the list to RegisterAll, which calls RegisterOne for each type
 * and merges the results into a single flag. A failure is logged under the class's name and does
 * not stop the types after it, so one run reports every class that fails. A caller learns from the
 * result only that something failed; the log tells which class it was.
 */
#include "levelobjects/level_object_catalogue.h"

#include "core/host_log.h"
#include "levelobjects/add_task_trigger.h"
#include "levelobjects/animated_bg_trigger.h"
#include "levelobjects/anim_pack_trigger.h"
#include "levelobjects/canim_bank_info.h"
#include "levelobjects/canim_pack_selector.h"
#include "levelobjects/ccess_pool_trigger.h"
#include "levelobjects/cglobal_sounds.h"
#include "levelobjects/confined_area_trigger.h"
#include "levelobjects/cpool_sizes.h"
#include "levelobjects/custom_trigger.h"
#include "levelobjects/cshell_behavior_class.h"
#include "levelobjects/cshell_level_behavior_class.h"
#include "levelobjects/csound_bank_selector.h"
#include "levelobjects/end_level_trigger.h"
#include "levelobjects/gimp_trigger.h"
#include "levelobjects/ladder_trigger.h"
#include "levelobjects/level_clump_bank_param_trigger.h"
#include "levelobjects/level_info.h"
#include "levelobjects/level_object_create.h"
#include "levelobjects/level_script_trigger.h"
#include "levelobjects/pas_trigger.h"
#include "levelobjects/cpickup_behavior.h"
#include "levelobjects/cpickup_selector.h"
#include "levelobjects/pickup_trigger.h"
#include "levelobjects/path_node.h"
#include "levelobjects/dravo_particle.h"
#include "levelobjects/particle_editor.h"
#include "levelobjects/particle_trigger.h"
#include "levelobjects/play_sound_trigger.h"
#include "levelobjects/player_trigger.h"
#include "levelobjects/ps2_pad_map.h"
#include "levelobjects/pulse_zone_trigger.h"
#include "levelobjects/render_trigger.h"
#include "levelobjects/scene_trigger.h"
#include "levelobjects/section_info.h"
#include "levelobjects/section_trigger.h"
#include "levelobjects/soldier_trigger.h"
#include "levelobjects/sound_bank_trigger.h"
#include "levelobjects/starting_sections.h"
#include "levelobjects/stop_sound_stream_trigger.h"
#include "levelobjects/stream_clump_trigger.h"
#include "levelobjects/stream_trigger.h"
#include "levelobjects/stream_volume.h"
#include "levelobjects/spline_path.h"
#include "levelobjects/trigger.h"
#include "levelobjects/vehicle_enter_exit_trigger.h"
#include "levelobjects/vehicle_trigger.h"
#include "levelobjects/shrimp_trigger.h"
#include "levelobjects/simple_mechanic_trigger.h"
#include "levelobjects/destructable_object_trigger.h"
#include "levelobjects/dog_trigger.h"
#include "levelobjects/fog_trigger.h"
#include "levelobjects/gimp_vehicle_trigger.h"
#include "levelobjects/mesh_swap_destructable_object_trigger.h"
#include "levelobjects/world_light.h"

namespace {

// Wraps the registration of one class so that a failure leaves a log line naming the class and the
// size it needs, then passes the result on.
template <class T>
bool RegisterOne() {
    if (RegisterLevelObjectClass<T>()) return true;
    // The size goes through a variable argument list, where no conversion to the type %u expects
    // takes place, hence the explicit cast to unsigned.
    HostLog("level objects: %s is registered with less room than its %u bytes\n", T::kClassName,
            static_cast<unsigned>(LevelObjectSize<T>()));
    return false;
}

// Expands to one RegisterOne call per type, made from left to right in the order of the argument
// list.
template <class... T>
bool RegisterAll() {
    // The call stands to the left of && on purpose. Written as ok && RegisterOne<T>(), the first
    // failure would short-circuit all later calls and leave their classes unregistered. As it is,
    // results of true, false, true still make three calls, and ok ends as false because a later
    // success cannot turn it back.
    bool ok = true;
    ((ok = RegisterOne<T>() && ok), ...);
    return ok;
}

}  // namespace

// Returns true only if every class in the list registered.
bool RegisterLevelObjectClasses() {
    // A new level object class has to be added to this list, and its header included above, for
    // this function to register it.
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
