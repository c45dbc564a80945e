/*
 * Builds the one shared record on first use, as a function-local static.
 */
#include "classes/serialport_selected.h"

namespace kelvaro {

SerialportSelected& SerialportSelected::instance() {
    static SerialportSelected selected;
    return selected;
}

}  // namespace kelvaro
