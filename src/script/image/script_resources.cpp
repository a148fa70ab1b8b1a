/*
 * Keeps four id-keyed tables of script blobs and asks the object database for what a newly
 * registered blob depends on. The public register, unregister and find functions are thin wrappers
 * that pick a table for the shared helpers Register, Unregister and Find. Classes also take a
 * place in a slot array, which turns a blob pointer into a small token and back.
 * ScriptResourcesStart has to run before the first registration, and ScriptResourcesStop empties
 * tables and slots together. The tables hold pointers to the callers' blobs, so a blob must be
 * unregistered before its memory is freed.
 */
#include "script/image/script_resources.h"

#include "core/host_log.h"
#include "core/tavihash.h"
#include "god/god_database.h"
#include "script/image/script_image.h"

#include <strings.h>

namespace {

// Tokens therefore run from 1 to 50.
constexpr int kClassSlots = 50;

// The level's one set of script resources, found by id from every area.
tavihash g_classes;
tavihash g_tasks;
tavihash g_dataFiles;
tavihash g_performances;
// The classes in token order (a token is a slot + 1).
const ScriptBlob* g_classSlots[kClassSlots] = {};

std::uint32_t IdHash(const void* item) { return static_cast<const ScriptBlob*>(item)->id; }
bool IdEqual(const void* a, const void* b) {
    return static_cast<const ScriptBlob*>(a)->id == static_cast<const ScriptBlob*>(b)->id;
}

// A temporary blob with just its id set serves as the key, since IdHash and IdEqual read no other
// field. A hash or comparison that used more fields would break every lookup.
const ScriptBlob* Find(const tavihash& table, std::uint32_t id) {
    ScriptBlob key;
    key.id = id;
    return static_cast<const ScriptBlob*>(table.Find(&key));
}

// A caller learns whether its own blob went in by comparing the returned pointer with the one it
// passed. Dependencies are requested after the insert succeeds, so neither a duplicate id nor a
// full table causes requests.
const ScriptBlob* Register(tavihash& table, const ScriptBlob* blob, std::uint8_t type, const char* what,
                           bool dependencies) {
    if (!blob || !blob->relocated || blob->type != type) return nullptr;
    if (const ScriptBlob* registered = Find(table, blob->id)) return registered;
    if (!table.Insert(const_cast<ScriptBlob*>(blob))) {
        HostLog("script: the %s table is %s; %08x is not registered\n", what, table.IsCreated() ? "full" : "not made",
                blob->id);
        return nullptr;
    }
    if (dependencies) ResolveScriptBlobDependencies(*blob);
    return blob;
}

// Comparing pointers matters when two blobs share an id: if A is registered under 7 and B was
// turned away, unregistering B must leave A's entry in place.
void Unregister(tavihash& table, const ScriptBlob* blob) {
    if (blob && Find(table, blob->id) == blob) table.Remove(blob);
}

struct TypedRequest {
    const char* name;
    int godType;  // 0: nothing to request
};

constexpr TypedRequest kTypedRequests[] = {
    {"god_int", 1},    {"god_float", 1},      {"god_unique", 1}, {"god_string", 2},
    {"god_clump", 3},  {"god_namedpoint", 45}, {"god_set", 46},
};

}  // namespace

// A class takes the lowest free slot: with slots 0 and 1 in use the next one gets slot 2 and so
// token 3. A different blob that lost to an earlier one with the same id gets no slot.
const ScriptBlob* RegisterScriptClass(const ScriptBlob* blob) {
    const ScriptBlob* registered = Register(g_classes, blob, eScriptBlobClass, "script class", true);
    if (registered == blob && blob) {
        for (const ScriptBlob*& slot : g_classSlots) {
            if (!slot) {
                slot = blob;
                break;
            }
        }
    }
    return registered;
}

const ScriptBlob* RegisterScriptDataFile(const ScriptBlob* blob) {
    return Register(g_dataFiles, blob, eScriptBlobDataFile, "script data file", true);
}

const ScriptBlob* RegisterTaskDef(const ScriptBlob* blob) {
    return Register(g_tasks, blob, eScriptBlobTask, "task definition", true);
}

// Unlike the other three kinds, a performance definition is registered without requesting its
// dependencies.
const ScriptBlob* RegisterPerformanceDef(const ScriptBlob* blob) {
    return Register(g_performances, blob, eScriptBlobPerformance, "performance definition", false);
}

void UnregisterScriptClass(const ScriptBlob* blob) {
    Unregister(g_classes, blob);
    // This runs after the table removal, so the lookup shows whether the id is really gone. The
    // slot is emptied and the others are not moved up, which keeps the tokens of the remaining
    // classes valid; the freed token can later stand for another class.
    for (const ScriptBlob*& slot : g_classSlots) {
        if (slot == blob && !FindScriptClass(blob->id)) slot = nullptr;
    }
}

void UnregisterScriptDataFile(const ScriptBlob* blob) { Unregister(g_dataFiles, blob); }
void UnregisterTaskDef(const ScriptBlob* blob) { Unregister(g_tasks, blob); }
void UnregisterPerformanceDef(const ScriptBlob* blob) { Unregister(g_performances, blob); }

void UnregisterScriptBlob(const ScriptBlob* blob) {
    if (!blob) return;
    switch (blob->type) {
        case eScriptBlobClass: UnregisterScriptClass(blob); break;
        case eScriptBlobDataFile: UnregisterScriptDataFile(blob); break;
        case eScriptBlobTask: UnregisterTaskDef(blob); break;
        case eScriptBlobPerformance: UnregisterPerformanceDef(blob); break;
        default: break;
    }
}

const ScriptBlob* FindScriptClass(std::uint32_t id) { return Find(g_classes, id); }
const ScriptBlob* FindScriptDataFile(std::uint32_t id) { return Find(g_dataFiles, id); }
const ScriptBlob* FindTaskDef(std::uint32_t id) { return Find(g_tasks, id); }
const ScriptBlob* FindPerformanceDef(std::uint32_t id) { return Find(g_performances, id); }

std::uint32_t ScriptClassToken(std::uint32_t classId) {
    const ScriptBlob* blob = FindScriptClass(classId);
    if (!blob) return 0;
    for (int i = 0; i < kClassSlots; ++i) {
        if (g_classSlots[i] == blob) return static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

// The upper bound is inclusive because a token is one more than its slot: 50 reads slot 49. A
// token whose class was unregistered gives null until the slot is taken again.
const ScriptBlob* ScriptClassFromToken(std::uint32_t token) {
    if (token == 0 || token > static_cast<std::uint32_t>(kClassSlots)) return nullptr;
    return g_classSlots[token - 1];
}

// A type name that is not in the table requests nothing and logs nothing.
void ResolveTypedDependency(std::uint32_t idFirst, std::uint32_t idSecond, const char* typeName) {
    if (!typeName) return;
    for (const TypedRequest& request : kTypedRequests) {
        if (strcasecmp(request.name, typeName) == 0) {
            GodAssetRequest(GodID{idFirst, idSecond}, request.godType, nullptr, nullptr, nullptr);
            return;
        }
    }
}

void ResolveScriptBlobDependencies(const ScriptBlob& blob) {
    for (int i = 0; i < blob.dependencyCount; ++i) {
        ScriptDependency d = ScriptBlobDependency(blob, i);
        GodID id{d.idFirst, d.idSecond};
        // The top four bits are the tag and the lower 28 the type record's id. For example,
        // 0x10000005 has tag 1 and requests type 11, while 0x00000005 has tag 0 and looks up type
        // record 5 in the current image; without such a record nothing is requested.
        switch (d.tagAndId >> 28) {
            case 0:
                if (const ScriptTypeRecord* type = FindScriptTypeRecord(d.tagAndId & 0x0FFFFFFF)) {
                    ResolveTypedDependency(d.idFirst, d.idSecond, type->typeName);
                }
                break;
            case 1: GodAssetRequest(id, 11, nullptr, nullptr, nullptr); break;
            case 2: GodAssetRequest(id, 12, nullptr, nullptr, nullptr); break;
            default: break;
        }
    }
}

void ScriptResourcesStart() {
    g_classes.Create(50, 25, IdHash, IdEqual);
    g_tasks.Create(450, 225, IdHash, IdEqual);
    g_dataFiles.Create(50, 25, IdHash, IdEqual);
    g_performances.Create(3000, 750, IdHash, IdEqual);
    for (const ScriptBlob*& slot : g_classSlots) slot = nullptr;
}

void ScriptResourcesClear() {}

void ScriptResourcesStop() {
    g_classes.Destroy();
    g_tasks.Destroy();
    g_dataFiles.Destroy();
    g_performances.Destroy();
    for (const ScriptBlob*& slot : g_classSlots) slot = nullptr;
}
