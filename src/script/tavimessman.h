#pragma once
// The named-message manager: registrations by message name and the
// chain-head index. (Placeholder until the run-time is built: only the index
// exists.)

class tavimessman {
public:
    // Module start hook: the pools and the chain-head index (2700 bytes of 0xff).
    static void Start();
    // Module clear hook: drops all registrations.
    static void Clear();
    // Module stop hook: drops the registrations, frees the index.
    static void Stop();
    static bool HasIndex();
};
