// The part of libserialport's C interface that the tool calls, declared here because the
// library is loaded at run time: a machine without it still starts, and LIBSERIALPORT_PATH can
// point the tool at another build of it. The types are libserialport's own, so that a call
// through these pointers has exactly the type of the function it reaches.
#pragma once

#include <cstddef>

extern "C" {
struct sp_port;
struct sp_port_config;

enum sp_return { SP_OK = 0, SP_ERR_ARG = -1, SP_ERR_FAIL = -2, SP_ERR_MEM = -3, SP_ERR_SUPP = -4 };
enum sp_mode { SP_MODE_READ = 1, SP_MODE_WRITE = 2, SP_MODE_READ_WRITE = 3 };
enum sp_parity {
    SP_PARITY_INVALID = -1,
    SP_PARITY_NONE = 0,
    SP_PARITY_ODD = 1,
    SP_PARITY_EVEN = 2,
    SP_PARITY_MARK = 3,
    SP_PARITY_SPACE = 4
};
enum sp_rts { SP_RTS_INVALID = -1, SP_RTS_OFF = 0, SP_RTS_ON = 1, SP_RTS_FLOW_CONTROL = 2 };
enum sp_dtr { SP_DTR_INVALID = -1, SP_DTR_OFF = 0, SP_DTR_ON = 1, SP_DTR_FLOW_CONTROL = 2 };
enum sp_xonxoff {
    SP_XONXOFF_INVALID = -1,
    SP_XONXOFF_DISABLED = 0,
    SP_XONXOFF_IN = 1,
    SP_XONXOFF_OUT = 2,
    SP_XONXOFF_INOUT = 3
};
}

namespace kelvaro::sp {

using ListPorts = sp_return (*)(sp_port*** list);
using GetPortName = char* (*)(const sp_port* port);
using FreePortList = void (*)(sp_port** ports);
using GetPortByName = sp_return (*)(const char* name, sp_port** port);
using FreePort = void (*)(sp_port* port);
using NewConfig = sp_return (*)(sp_port_config** config);
using FreeConfig = void (*)(sp_port_config* config);
template <typename Value>
using SetConfigValue = sp_return (*)(sp_port_config* config, Value value);
using SetConfig = sp_return (*)(sp_port* port, const sp_port_config* config);
using Open = sp_return (*)(sp_port* port, sp_mode mode);
using Close = sp_return (*)(sp_port* port);
using InputWaiting = sp_return (*)(sp_port* port);
using NonblockingRead = sp_return (*)(sp_port* port, void* buffer, std::size_t count);
using LastErrorMessage = char* (*)();
using FreeErrorMessage = void (*)(char* message);
using LastErrorCode = int (*)();
using GetPortHandle = sp_return (*)(const sp_port* port, void* resultPointer);
using GetPortUsbSerial = char* (*)(const sp_port* port);

struct Api {
    ListPorts listPorts;
    GetPortName getPortName;
    FreePortList freePortList;
    GetPortByName getPortByName;
    FreePort freePort;
    NewConfig newConfig;
    FreeConfig freeConfig;
    SetConfigValue<int> setConfigBits;
    SetConfigValue<sp_parity> setConfigParity;
    SetConfigValue<int> setConfigStopbits;
    SetConfigValue<sp_rts> setConfigRts;
    SetConfigValue<sp_dtr> setConfigDtr;
    SetConfigValue<sp_xonxoff> setConfigXonXoff;
    SetConfigValue<int> setConfigBaudrate;
    SetConfig setConfig;
    Open open;
    Close close;
    InputWaiting inputWaiting;
    NonblockingRead nonblockingRead;
    LastErrorMessage lastErrorMessage;
    FreeErrorMessage freeErrorMessage;
    LastErrorCode lastErrorCode;
    // Absent from some builds of the library: null then.
    GetPortHandle getPortHandle;
    GetPortUsbSerial getPortUsbSerial;
};

}  // namespace kelvaro::sp
