// The part of libserialport's C interface that the tool calls, declared here because the
// library is loaded at run time: a machine without it still starts, and LIBSERIALPORT_PATH can
// point the tool at another build of it.
#pragma once

#include <cstddef>

extern "C" {
struct sp_port;
struct sp_port_config;
}

namespace kelvaro::sp {

// Values of libserialport's enums, as its header defines them.
enum Return : int { ok = 0, errArg = -1, errFail = -2, errMem = -3, errSupp = -4 };
enum Mode : int { modeRead = 1 };

using ListPorts = int (*)(sp_port*** list);
using GetPortName = char* (*)(const sp_port* port);
using FreePortList = void (*)(sp_port** ports);
using GetPortByName = int (*)(const char* name, sp_port** port);
using FreePort = void (*)(sp_port* port);
using NewConfig = int (*)(sp_port_config** config);
using FreeConfig = void (*)(sp_port_config* config);
using SetConfigInt = int (*)(sp_port_config* config, int value);
using SetConfig = int (*)(sp_port* port, const sp_port_config* config);
using Open = int (*)(sp_port* port, int mode);
using Close = int (*)(sp_port* port);
using InputWaiting = int (*)(sp_port* port);
using NonblockingRead = int (*)(sp_port* port, void* buffer, std::size_t count);
using LastErrorMessage = char* (*)();
using FreeErrorMessage = void (*)(char* message);
using LastErrorCode = int (*)();

struct Api {
    ListPorts listPorts;
    GetPortName getPortName;
    FreePortList freePortList;
    GetPortByName getPortByName;
    FreePort freePort;
    NewConfig newConfig;
    FreeConfig freeConfig;
    SetConfigInt setConfigBits;
    SetConfigInt setConfigParity;
    SetConfigInt setConfigStopbits;
    SetConfigInt setConfigRts;
    SetConfigInt setConfigDtr;
    SetConfigInt setConfigXonXoff;
    SetConfigInt setConfigBaudrate;
    SetConfig setConfig;
    Open open;
    Close close;
    InputWaiting inputWaiting;
    NonblockingRead nonblockingRead;
    LastErrorMessage lastErrorMessage;
    FreeErrorMessage freeErrorMessage;
    LastErrorCode lastErrorCode;
};

}  // namespace kelvaro::sp
