/*
 * Declares a table of function pointers that share one signature, so each handler carries out a
 * whole native: it gets the owner handle and the call record, takes the arguments from the record
 * and answers through it. That is why even the handlers that ask a question return void.
 */
#pragma once
// The handlers of the mounted-weapon and prop natives, installed by the
// game from the actors (soldiers, the player and mounted weapons live
// there). A handler left out takes the native's arguments and leaves zeros.

#include "script/natives/core/script_natives.h"

// Every pointer starts null, so a table may be filled in part and a caller must allow for an empty
// entry.
struct MountedWeaponNativeServices {
    void (*attachToMountedWeapon)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*detachFromMountedWeapon)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*areWeUsingAMountedWeapon)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isPlayerUsingAMountedWeapon)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setMyMMGToFireEvenIfICantSeeTarget)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setMyMMGYawAndPitch)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getMyMMGMinBurstLength)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getMyMMGMaxBurstLength)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getMyMMGMinPauseLength)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getMyMMGMaxPauseLength)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*mountedWeaponReloaded)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*resetNPCMountedWeaponAimMatrix)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*snapToCover)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*attachProp)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*attachPropEx)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*detachProp)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
};

// Copies the whole table, so entries left null in a second call remove handlers installed by the
// first.
void SetMountedWeaponNativeServices(const MountedWeaponNativeServices& services);
// Refers to the installed table itself, so a later Set shows through a reference already held.
const MountedWeaponNativeServices& GetMountedWeaponNativeServices();
