// libserialport's functions as the tool calls them, answering as the library does for a machine
// with one port, COM7, that cannot be opened.
#include <cstdlib>
#include <cstring>

#include "serial/sp_api.h"

// Exports C functions that list one port and then fail when it is opened, configured or read. The
// handle given out for the port is the address of its name, so no port object is ever allocated.
// Failing calls return SP_ERR_FAIL, and the message and code functions give the same fixed answer
// whichever call failed.
#define STAND_IN extern "C" __declspec(dllexport)

namespace {

char portName[] = "COM7";
char failure[] = "no device behind COM7";

}  // namespace

STAND_IN sp_return sp_list_ports(sp_port*** list) {
    // Two zeroed entries: the port, then the null pointer that ends the list.
    auto** ports = static_cast<sp_port**>(std::calloc(2, sizeof(sp_port*)));
    ports[0] = reinterpret_cast<sp_port*>(portName);
    *list = ports;
    return SP_OK;
}
STAND_IN char* sp_get_port_name(const sp_port* port) {
    // The handle is the name itself, so the cast back is the whole lookup.
    return reinterpret_cast<char*>(const_cast<sp_port*>(port));
}
STAND_IN void sp_free_port_list(sp_port** ports) {
    // Only the array came from the heap; its entry points to static storage and must not be freed.
    std::free(ports);
}
// The name asked for is ignored, so any name gives COM7's handle and failure comes only at
// sp_open.
STAND_IN sp_return sp_get_port_by_name(const char*, sp_port** port) {
    *port = reinterpret_cast<sp_port*>(portName);
    return SP_OK;
}
STAND_IN void sp_free_port(sp_port*) {}
// A null configuration is enough because the setters below ignore it and sp_free_config does
// nothing.
STAND_IN sp_return sp_new_config(sp_port_config** config) {
    *config = nullptr;
    return SP_OK;
}
STAND_IN void sp_free_config(sp_port_config*) {}
STAND_IN sp_return sp_set_config_bits(sp_port_config*, int) {
    return SP_OK;
}
STAND_IN sp_return sp_set_config_parity(sp_port_config*, sp_parity) {
    return SP_OK;
}
STAND_IN sp_return sp_set_config_stopbits(sp_port_config*, int) {
    return SP_OK;
}
STAND_IN sp_return sp_set_config_rts(sp_port_config*, sp_rts) {
    return SP_OK;
}
STAND_IN sp_return sp_set_config_dtr(sp_port_config*, sp_dtr) {
    return SP_OK;
}
STAND_IN sp_return sp_set_config_xon_xoff(sp_port_config*, sp_xonxoff) {
    return SP_OK;
}
STAND_IN sp_return sp_set_config_baudrate(sp_port_config*, int) {
    return SP_OK;
}
STAND_IN sp_return sp_set_config(sp_port*, const sp_port_config*) {
    return SP_ERR_FAIL;
}
STAND_IN sp_return sp_open(sp_port*, sp_mode) {
    return SP_ERR_FAIL;
}
STAND_IN sp_return sp_close(sp_port*) {
    return SP_OK;
}
STAND_IN sp_return sp_input_waiting(sp_port*) {
    return SP_ERR_FAIL;
}
STAND_IN sp_return sp_nonblocking_read(sp_port*, void*, std::size_t) {
    return SP_ERR_FAIL;
}
STAND_IN char* sp_last_error_message() {
    // The caller hands the message to sp_free_error_message, which calls free, so it needs a heap
    // copy. sizeof counts the closing null too: 21 characters make 22 bytes.
    char* copy = static_cast<char*>(std::malloc(sizeof failure));
    std::memcpy(copy, failure, sizeof failure);
    return copy;
}
STAND_IN void sp_free_error_message(char* message) {
    std::free(message);
}
STAND_IN int sp_last_error_code() {
    return 2;  // ERROR_FILE_NOT_FOUND, as Windows says of a COM port with no device
}
