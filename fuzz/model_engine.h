#pragma once
// What the harnesses of models and banks share: an engine with the game's
// plug-ins on its objects, the model record types, and a database, the
// level-wide texture dictionary and the banks made and given back around
// each input, so that an input leaves nothing behind.

#include "core/host_log.h"
#include "framework/anim_textures.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/rw_object_plugins.h"
#include "framework/tex_dict_list.h"
#include "god/god_database.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/bank_memory.h"
#include "world/banks/clump_banks.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_records.h"
#include "world/banks/weapon_banks.h"

#include <cstdint>
#include <vector>

inline bool StartModelEngine() {
    HostLogOpen("/dev/null");
    RwLogSetSink([](const char*) {});
    ModelRegisterGodRecords();
    if (!RwEngineInit(nullptr, 0, 0x10000)) return false;
    RpCollisionPluginAttach();
    RpHAnimPluginAttach();
    RpSkinPluginAttach();
    RpUserDataPluginAttach();
    RpMatFXPluginAttach();
    RpUVAnimPluginAttach();
    RegisterAtomicSpareWordPlugin();
    RegisterAtomicFlagPlugin();
    AtomicLinkPluginAttach();
    ClumpLinkPluginAttach();
    WorldLinkPluginAttach();
    LightLinkPluginAttach();
    FrameLinkPluginAttach();
    MaterialSurfacePluginAttach();
    ModelExtPluginAttach();
    const RwEngineOpenParams params{0};
    return RwEngineOpen(&params) && RwEngineStart();
}

// The database and banks of one input, with bank windows in a block whose
// frees are ignored as the level block's are.
class ModelInput {
public:
    ModelInput() {
        PendingLoadSteps = 0;
        GodAssetPoolsInit();
        TexDictListInit();
        AnimTexturesInit();
        ClumpBanks::Init();
        WeaponBanks::Init();
        ClumpBanks::SetWindowSize(16 * 1024);
        WeaponBanks::SetBudget(24 * 1024);
        m_block.assign(static_cast<std::size_t>(BankMemoryBytes()) * 4 + 64, 0);
        RwEngineSetIgnoredFreeRange(m_block.data(), m_block.size());
        SetBankMemory(m_block.data());
    }
    ~ModelInput() {
        ClumpBanks::Reset();
        WeaponBanks::Shutdown();
        SetBankMemory(nullptr);
        GodAssetPoolsShutdown();
        AnimTexturesShutdown();
        TexDictListShutdown();
        RwTexDictionarySetCurrent(nullptr);
        RtDictSchemaSetCurrentDict(RpUVAnimGetDictSchema(), nullptr);
        RwEngineSetIgnoredFreeRange(nullptr, 0);
        PendingLoadSteps = 0;
    }
    ModelInput(const ModelInput&) = delete;
    ModelInput& operator=(const ModelInput&) = delete;

private:
    std::vector<std::uint8_t> m_block;
};
