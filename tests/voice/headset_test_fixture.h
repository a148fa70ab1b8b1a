#pragma once
// A headset on the stand-in for voice tests: the disc holds
// TNETMODS\LGAUD.IRX, the network module services load it through the IOP
// stand-in (keeping the argument block they were given), the clock is
// virtual. Everything is put back when the fixture ends.

#include "platform/headset/lg_aud.h"
#include "platform/iop/iop.h"
#include "platform/kernel/clock_source.h"
#include "support/temp_disc.h"
#include "tnet/net_modules.h"

#include <gtest/gtest.h>

#include <string>

struct HeadsetStandIn {
    HeadsetStandIn() {
        ClockSourceSetMode(ClockMode::Virtual);
        ClockSourceReset();
        LgAudReset();
        disc.Write("TNETMODS/LGAUD.IRX", std::string("module"));
        saved = GetNetModuleServices();
        NetModuleServices s;
        s.load = [](const char* name, int argLength, const char* args) {
            if (LoadedId() >= 0) return true;
            LastArgs() = args ? std::string(args, static_cast<std::size_t>(argLength)) : std::string();
            int result = 0;
            LoadedId() = sceSifLoadStartModule((std::string("cdrom0:\\TNETMODS\\") + name + ";1").c_str(), argLength,
                                               args, &result);
            return LoadedId() >= 0;
        };
        SetNetModuleServices(s);
    }
    ~HeadsetStandIn() {
        if (LoadedId() >= 0) sceSifUnloadModule(LoadedId());
        LoadedId() = -1;
        LastArgs().clear();
        SetNetModuleServices(saved);
        LgAudReset();
        ClockSourceReset();
    }
    static int& LoadedId() {
        static int id = -1;
        return id;
    }
    static std::string& LastArgs() {
        static std::string args;
        return args;
    }
    static void AdvanceMs(int ms) { ClockSourceAdvance(kBusClockHz / 1000 * static_cast<std::uint64_t>(ms)); }

    TempDisc disc;
    NetModuleServices saved;
};
