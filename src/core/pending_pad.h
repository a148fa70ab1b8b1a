#pragma once
// The pad library call the platform layer needs, until the pad stand-in lands.

int scePadSetActDirect(int port, int slot, const unsigned char* data);
